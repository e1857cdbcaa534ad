#include "adapter/AdapterBus.h"

#include <limits>
#include <utility>

namespace zeqlib {

AdapterBus::AdapterBus(std::vector<zeqsim::AdapterSpec> setups)
{
    adapters_.reserve(setups.size());
    for (zeqsim::AdapterSpec &setup : setups)
        adapters_.emplace_back(std::move(setup));
}

AdapterBus::OpenResult AdapterBus::openFirstFree()
{
    if (adapters_.empty())
        return {OpenOutcome::NoAdapters};
    for (Adapter &adapter : adapters_)
        if (!adapter.isOpen())
            return openAdapter(adapter);
    return {OpenOutcome::InUse};
}

AdapterBus::OpenResult AdapterBus::open(std::string_view name, std::int32_t location)
{
    for (Adapter &adapter : adapters_) {
        if (adapter.name() != name)
            continue;
        if (adapter.location() != location)
            return {OpenOutcome::WrongLocation};
        if (adapter.isOpen())
            return {OpenOutcome::InUse};
        return openAdapter(adapter);
    }
    return {OpenOutcome::UnknownName};
}

AdapterBus::OpenResult AdapterBus::openAdapter(Adapter &adapter)
{
    if (lastHandle_ == std::numeric_limits<std::int32_t>::max())
        return {OpenOutcome::OutOfHandles};
    std::string error;
    if (!adapter.open(lastHandle_ + 1, error))
        return {OpenOutcome::Unreachable, 0, std::move(error)};
    return {OpenOutcome::Opened, ++lastHandle_};
}

Adapter *AdapterBus::find(std::int32_t handle)
{
    if (handle == 0)
        return nullptr;
    for (Adapter &adapter : adapters_)
        if (adapter.handle() == handle)
            return &adapter;
    return nullptr;
}

Adapter *AdapterBus::firstOpened()
{
    // Handles grow with every open, so the smallest is the oldest.
    Adapter *first = nullptr;
    for (Adapter &adapter : adapters_)
        if (adapter.isOpen() && (!first || adapter.handle() < first->handle()))
            first = &adapter;
    return first;
}

} // namespace zeqlib
