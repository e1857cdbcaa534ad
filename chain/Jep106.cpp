#include "Jep106.h"

#include <algorithm>
#include <iterator>

namespace {

struct Jep106Entry {
    unsigned short bank;
    unsigned short code;
    const char *name;
};

// Generated at configure time from data/jep106.tsv, sorted by bank, then code.
#include "Jep106Table.inc"

} // namespace

std::string_view Jep106Name(Jep106Code manufacturer)
{
    const auto less = [](const Jep106Entry &entry, const Jep106Code &key) {
        return entry.bank != key.bank ? entry.bank < key.bank : entry.code < key.code;
    };
    const auto *found = std::lower_bound(std::begin(Jep106Table), std::end(Jep106Table), manufacturer, less);
    if (found == std::end(Jep106Table) || found->bank != manufacturer.bank || found->code != manufacturer.code)
        return {};
    return found->name;
}

std::string_view Jep106Revision()
{
    return Jep106TableRevision;
}

std::string ManufacturerText(std::uint32_t idcode)
{
    const Jep106Code code = Jep106CodeOf(idcode);
    const std::string_view name = Jep106Name(code);
    return (name.empty() ? std::string("unknown") : std::string(name)) + " (bank " + std::to_string(code.bank) +
           ", code " + std::to_string(code.code) + ")";
}
