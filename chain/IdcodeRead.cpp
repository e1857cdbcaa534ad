#include "IdcodeRead.h"

#include "IdcodeDecoder.h"
#include "LineFormat.h"
#include "zeqjtag.h"

TByteArray BuildIdcodeInstruction(std::uint32_t irLength, std::uint32_t bitCode)
{
    TByteArray data(ZEQ_BytesForBits(irLength), 0);
    if (!data.empty())
        data[0] = static_cast<std::uint8_t>(bitCode & 0xFFu);
    // Bits 15..8 of the code go into byte 1 for every register of 9 bits
    // and more, 17 and more included.
    if (data.size() >= 2)
        data[1] = static_cast<std::uint8_t>((bitCode >> 8) & 0xFFu);
    return data;
}

std::vector<std::string> IdcodeReportLines(std::uint32_t word)
{
    const Idcode id = DecodeIdcode(word);
    if (!id.valid)
        return {FormatLine("No valid IDCODE was returned: $%8.8X", static_cast<unsigned>(word))};
    return {
        FormatLine("IDCODE returned: $%8.8X (%s)", static_cast<unsigned>(word), id.fullBits.c_str()),
        FormatLine("  Manufacturer: $%3.3X (%s)", unsigned{id.manufacturer.value}, id.manufacturer.bits.c_str()),
        FormatLine("  Part number : $%4.4X (%s)", unsigned{id.partNumber.value}, id.partNumber.bits.c_str()),
        FormatLine("  Version     : $%1.1X (%s)", unsigned{id.version.value}, id.version.bits.c_str()),
    };
}
