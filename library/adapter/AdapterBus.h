#pragma once

#include "adapter/Adapter.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zeqlib {

// The adapters attached to this machine and their handles. Handles are
// non-zero and never given out twice.
class AdapterBus {
public:
    enum class OpenOutcome { Opened, NoAdapters, InUse, UnknownName, WrongLocation, OutOfHandles, Unreachable };
    struct OpenResult {
        OpenOutcome outcome;
        std::int32_t handle = 0;
        std::string error = {}; // why a remote target is unreachable
    };

    explicit AdapterBus(std::vector<zeqsim::AdapterSpec> setups = {});

    std::size_t size() const { return adapters_.size(); }
    const Adapter &at(std::size_t index) const { return adapters_[index]; }

    // The first adapter not in use.
    OpenResult openFirstFree();
    OpenResult open(std::string_view name, std::int32_t location);

    // The open adapter with this handle, or null.
    Adapter *find(std::int32_t handle);
    // The adapter opened first among those open, or null.
    Adapter *firstOpened();

private:
    OpenResult openAdapter(Adapter &adapter);

    std::vector<Adapter> adapters_;
    std::int32_t lastHandle_ = 0;
};

} // namespace zeqlib
