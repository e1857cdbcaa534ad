#include "IdcodeRead.h"

#include "IdcodeDecoder.h"
#include "LineFormat.h"


TByteArray BuildIdcodeInstruction(std::uint32_t irLength, std::uint32_t bitCode)
{
    TByteArray data((static_cast<std::uint64_t>(irLength) + 7) / 8, 0);
    if (!data.empty())
        data[0] = static_cast<std::uint8_t>(bitCode & 0xFFu);
    // Bits 15..8 go into byte 1 whatever the array's length; the routine
    // this replaces dropped them for registers of 17 bits and more.
    if (data.size() >= 2)
        data[1] = static_cast<std::uint8_t>((bitCode >> 8) & 0xFFu);
    return data;
}

std::vector<std::string> IdcodeReportLines(std::uint32_t word)
{
    std::string fullBits, manufacturerBits, partNumberBits, versionBits;
    std::uint16_t manufacturer = 0, partNumber = 0;
    std::uint8_t version = 0;
    const bool valid = DecodeIdcode(word, fullBits, manufacturer, manufacturerBits, partNumber,
                                    partNumberBits, version, versionBits);

    if (!valid)
        return {FormatLine("No valid IDCODE was returned: $%8.8X", static_cast<unsigned>(word))};
    return {
        FormatLine("IDCODE returned: $%8.8X (%s)", static_cast<unsigned>(word), fullBits.c_str()),
        FormatLine("  Manufacturer: $%3.3X (%s)", static_cast<unsigned>(manufacturer), manufacturerBits.c_str()),
        FormatLine("  Part number : $%4.4X (%s)", static_cast<unsigned>(partNumber), partNumberBits.c_str()),
        FormatLine("  Version     : $%1.1X (%s)", static_cast<unsigned>(version), versionBits.c_str()),
    };
}
