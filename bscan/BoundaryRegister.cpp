#include "BoundaryRegister.h"

#include "ScanBits.h"

#include <cctype>

namespace zeqbscan {

namespace {

bool IsOutput(const BsdlCell &cell)
{
    return cell.function == CellFunction::Output2 || cell.function == CellFunction::Output3 ||
           cell.function == CellFunction::Bidir;
}

// The cell entry that drives the port (a merged cell is listed once per function).
const BsdlCell *OutputEntry(const BsdlPart &part, const BsdlPort &port)
{
    if (!port.outputCell)
        return nullptr;
    for (const BsdlCell &cell : part.boundary)
        if (cell.number == *port.outputCell && IsOutput(cell))
            return &cell;
    return nullptr;
}

void SetCell(TByteArray &bits, const BsdlPart &part, unsigned cell, bool value)
{
    if (cell < part.boundaryLength)
        SetScanBit(bits, cell, value);
}

} // namespace

const BsdlPort *FindPort(const BsdlPart &part, const std::string &name)
{
    if (const BsdlPort *port = part.port(name))
        return port;
    const auto upper = [](std::string text) {
        for (char &c : text)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return text;
    };
    const std::string pin = upper(name);
    for (const BsdlPort &port : part.ports)
        for (const std::string &number : port.pins)
            if (upper(number) == pin)
                return &port;
    return nullptr;
}

std::optional<std::string> DriveProblem(const BsdlPart &part, const BsdlPort &port, PinLevel level)
{
    if (port.direction == PortDirection::Linkage)
        return port.name + " is a linkage port; it cannot drive";
    if (port.direction == PortDirection::In)
        return port.name + " is an input; it cannot drive";
    const BsdlCell *output = OutputEntry(part, port);
    if (!output)
        return port.name + " has no output cell; it cannot drive";
    if (level == PinLevel::Z && !(output->controlCell && output->disableValue))
        return port.name + " has no control cell; it cannot be released to z";
    return std::nullopt;
}

std::optional<PinLevel> ParsePinLevel(const std::string &text)
{
    if (text == "0")
        return PinLevel::Low;
    if (text == "1")
        return PinLevel::High;
    if (text == "z" || text == "Z")
        return PinLevel::Z;
    return std::nullopt;
}

char PinLevelChar(PinLevel level)
{
    return level == PinLevel::Low ? '0' : level == PinLevel::High ? '1' : 'z';
}

TByteArray PreloadBits(const BsdlPart &part, const std::vector<PortDrive> &drives)
{
    TByteArray bits((part.boundaryLength + 7) / 8, 0);
    // A merged cell's entries may give it a safe value each; a 1 from either wins over X.
    for (const BsdlCell &cell : part.boundary)
        if (cell.safe == '1')
            SetCell(bits, part, cell.number, true);
    // Each drive's output entry by cell number: a board test drives hundreds of ports.
    std::vector<const BsdlCell *> outputs(part.boundaryLength, nullptr);
    for (const BsdlCell &cell : part.boundary)
        if (IsOutput(cell) && cell.number < outputs.size() && !outputs[cell.number])
            outputs[cell.number] = &cell;
    for (const PortDrive &drive : drives) {
        const std::optional<unsigned> cell = drive.port->outputCell;
        const BsdlCell *output = cell && *cell < outputs.size() ? outputs[*cell] : nullptr;
        if (!output)
            continue;
        const bool controlled = output->controlCell && output->disableValue;
        if (drive.level == PinLevel::Z) {
            if (controlled)
                SetCell(bits, part, *output->controlCell, *output->disableValue != 0);
            continue;
        }
        const bool high = drive.level == PinLevel::High;
        // An open-drain output is its own control cell: its level is all there is to set.
        if (controlled && *output->controlCell != output->number)
            SetCell(bits, part, *output->controlCell, *output->disableValue == 0);
        SetCell(bits, part, output->number, high);
    }
    return bits;
}

std::optional<bool> PortLevel(const BsdlPort &port, const TByteArray &captured)
{
    const std::optional<unsigned> cell = port.inputCell ? port.inputCell : port.outputCell;
    if (!cell || *cell / 8 >= captured.size())
        return std::nullopt;
    return ScanBit(captured, *cell);
}

std::vector<PortReading> PortLevels(const BsdlPart &part, const TByteArray &captured)
{
    std::vector<PortReading> readings;
    for (const BsdlPort &port : part.ports)
        if (const std::optional<bool> level = PortLevel(port, captured))
            readings.push_back({&port, *level});
    return readings;
}

std::optional<TByteArray> OpcodeBits(const BsdlPart &part, const std::string &instruction)
{
    const BsdlInstruction *entry = part.instruction(instruction);
    if (!entry || entry->opcodes.empty())
        return std::nullopt;
    const std::string &text = entry->opcodes.front();
    const unsigned length = part.instructionLength;
    if (text.size() != length || length == 0)
        return std::nullopt;
    TByteArray bits((length + 7) / 8, 0);
    for (unsigned k = 0; k < length; ++k)
        SetScanBit(bits, k, text[length - 1 - k] == '1');
    return bits;
}

namespace {

std::optional<TByteArray> FirstOf(const BsdlPart &part, std::initializer_list<const char *> names)
{
    for (const char *name : names)
        if (auto bits = OpcodeBits(part, name))
            return bits;
    return std::nullopt;
}

} // namespace

std::optional<TByteArray> SampleOpcode(const BsdlPart &part)
{
    return FirstOf(part, {"SAMPLE", "SAMPLE/PRELOAD", "SAMPLE_PRELOAD", "PRELOAD"});
}

std::optional<TByteArray> PreloadOpcode(const BsdlPart &part)
{
    return FirstOf(part, {"PRELOAD", "SAMPLE/PRELOAD", "SAMPLE_PRELOAD", "SAMPLE"});
}

std::optional<TByteArray> ExtestOpcode(const BsdlPart &part)
{
    return OpcodeBits(part, "EXTEST");
}

TByteArray BypassOpcode(const BsdlPart &part)
{
    if (auto bits = OpcodeBits(part, "BYPASS"))
        return *bits;
    TByteArray ones((part.instructionLength + 7) / 8, 0);
    for (unsigned k = 0; k < part.instructionLength; ++k)
        SetScanBit(ones, k, true);
    return ones;
}

} // namespace zeqbscan
