#include "BsdlPart.h"

#include <cctype>

namespace {

bool SameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

const BsdlInstruction *BsdlPart::instruction(std::string_view name) const
{
    for (const BsdlInstruction &entry : instructions)
        if (SameName(entry.name, name))
            return &entry;
    return nullptr;
}

const BsdlPort *BsdlPart::port(std::string_view name) const
{
    for (const BsdlPort &entry : ports)
        if (SameName(entry.name, name))
            return &entry;
    return nullptr;
}

std::string BsdlError::text() const
{
    return file + ":" + (line > 0 ? std::to_string(line) + ":" : std::string()) + " " + message;
}

BitPatternValue PatternValue(std::string_view pattern)
{
    BitPatternValue result;
    const std::size_t count = pattern.size() < 64 ? pattern.size() : 64;
    for (std::size_t bit = 0; bit < count; ++bit) {
        const char c = pattern[pattern.size() - 1 - bit];
        if (c == 'X' || c == 'x')
            continue;
        result.mask |= std::uint64_t{1} << bit;
        if (c == '1')
            result.value |= std::uint64_t{1} << bit;
    }
    return result;
}

std::string_view DirectionName(PortDirection direction)
{
    switch (direction) {
    case PortDirection::In:
        return "in";
    case PortDirection::Out:
        return "out";
    case PortDirection::Inout:
        return "inout";
    case PortDirection::Buffer:
        return "buffer";
    case PortDirection::Linkage:
        break;
    }
    return "linkage";
}

std::string_view FunctionName(CellFunction function)
{
    switch (function) {
    case CellFunction::Input:
        return "INPUT";
    case CellFunction::Output2:
        return "OUTPUT2";
    case CellFunction::Output3:
        return "OUTPUT3";
    case CellFunction::Control:
        return "CONTROL";
    case CellFunction::Controlr:
        return "CONTROLR";
    case CellFunction::Bidir:
        return "BIDIR";
    case CellFunction::Clock:
        return "CLOCK";
    case CellFunction::Internal:
        return "INTERNAL";
    case CellFunction::ObserveOnly:
        break;
    }
    return "OBSERVE_ONLY";
}

std::string_view DisableResultName(DisableResult result)
{
    switch (result) {
    case DisableResult::Z:
        return "Z";
    case DisableResult::Weak0:
        return "WEAK0";
    case DisableResult::Weak1:
        return "WEAK1";
    case DisableResult::Pull0:
        return "PULL0";
    case DisableResult::Pull1:
        return "PULL1";
    case DisableResult::Keeper:
        break;
    }
    return "KEEPER";
}
