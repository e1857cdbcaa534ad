#include "ChainWalk.h"

#include "IdcodeDecoder.h"
#include "LineFormat.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr std::uint32_t EndOfChainMarker = 0x000000FF;

std::uint32_t WordAt(const TByteArray &bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes[offset]) | static_cast<std::uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<std::uint32_t>(bytes[offset + 2]) << 16 | static_cast<std::uint32_t>(bytes[offset + 3]) << 24;
}

// Removes the bit at the offset: bytes offset .. n-1, one little-endian bit
// string, move down one place; bit 7 of byte n-1 becomes 0.
void DropOneBit(TByteArray &bytes, std::size_t offset, std::size_t n)
{
    unsigned carry = 0;
    for (std::size_t i = n; i-- > offset;) {
        const unsigned low = bytes[i] & 1u;
        bytes[i] = static_cast<std::uint8_t>((bytes[i] >> 1) | (carry << 7));
        carry = low;
    }
}

void AddDeviceLines(std::vector<std::string> &lines, int number, std::uint32_t word)
{
    std::string fullBits, manufacturerBits, partNumberBits, versionBits;
    std::uint16_t manufacturer = 0, partNumber = 0;
    std::uint8_t version = 0;
    DecodeIdcode(word, fullBits, manufacturer, manufacturerBits, partNumber, partNumberBits, version, versionBits);

    lines.push_back(FormatLine("  Device %2.2d:", number));
    lines.push_back(FormatLine("    IDCODE returned: $%8.8X == %%%s", static_cast<unsigned>(word), fullBits.c_str()));
    lines.push_back(FormatLine("      Manufacturer : $     %3.3X == %%                      %s",
                               static_cast<unsigned>(manufacturer), manufacturerBits.c_str()));
    lines.push_back(FormatLine("      Part number  : $ %4.4X    == %%     %s", static_cast<unsigned>(partNumber),
                               partNumberBits.c_str()));
    lines.push_back(
        FormatLine("      Version      : $%1.1X        == %%%s", static_cast<unsigned>(version), versionBits.c_str()));
}

} // namespace

TByteArray ChainScanPattern()
{
    TByteArray pattern(ChainScanBytes, 0x00);
    pattern[0] = 0xFF;
    return pattern;
}

ChainWalkResult WalkChain(TByteArray received, std::uint32_t receivedCount)
{
    const std::size_t n =
        std::min({static_cast<std::size_t>(receivedCount), received.size(), static_cast<std::size_t>(ChainScanBytes)});

    ChainWalkResult result;
    int counter = 0;
    std::size_t offset = 0;
    std::size_t bitCount = 0;
    while (offset + 4 <= n) {
        const std::uint32_t word = WordAt(received, offset);
        if (word & 1u) {
            if (word != EndOfChainMarker)
                AddDeviceLines(result.lines, counter + 1, word);
            offset += 4;
            bitCount += 32;
        } else {
            char line[80];
            std::snprintf(line, sizeof line, "  Device %2.2d has no identification (bypass detected)", counter + 1);
            result.lines.emplace_back(line);
            DropOneBit(received, offset, n);
            bitCount += 1;
        }
        ++counter;
        if (word == EndOfChainMarker) {
            result.endOfChainFound = true;
            break;
        }
        if (bitCount > 8 * n)
            break;
    }
    return result;
}
