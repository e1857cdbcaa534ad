/*
 * Turns a parsed BSDL part into a database entry, rejecting it early when the IDCODE or
 * instruction length cannot serve.
 */
#include "BsdlPartEntry.h"

#include "Jep106.h"

std::optional<PartEntry> PartEntryOf(const BsdlPart &part, const std::string &file)
{
    if (!part.idcode || part.instructionLength < MinIrLength || part.instructionLength > MaxIrLength)
        return std::nullopt;
    const BitPatternValue id = PatternValue(*part.idcode);
    if (id.mask == 0)
        return std::nullopt;
    PartEntry entry;
    entry.idcode = static_cast<std::uint32_t>(id.value);
    entry.mask = static_cast<std::uint32_t>(id.mask);
    // Bits 1 to 11 hold the manufacturer code; if even one is X the code is uncertain and the
    // vendor stays "unknown".
    const std::string_view vendor = (id.mask & 0xFFEu) == 0xFFEu ? Jep106Name(Jep106CodeOf(entry.idcode)) : "";
    entry.vendor = vendor.empty() ? "unknown" : std::string(vendor);
    entry.part = part.entity;
    entry.irlen = part.instructionLength;
    // The IDCODE instruction's first opcode; an X in it may be either, 0 will do.
    if (const BsdlInstruction *idcode = part.instruction("IDCODE"))
        entry.idcodeOpcode = PatternValue(idcode->opcodes.front()).value;
    // Without a capture pattern the entry keeps its default capture value and mask.
    if (part.instructionCapture) {
        const BitPatternValue capture = PatternValue(*part.instructionCapture);
        entry.irCapture = capture.value;
        entry.irCaptureMask = capture.mask;
    }
    entry.source = file;
    return entry;
}
