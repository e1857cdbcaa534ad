#include "ChainWalk.h"

#include "IdcodeDecoder.h"
#include "LineFormat.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace {

constexpr std::uint32_t EndOfChainMarker = 0x000000FF;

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
    const Idcode id = DecodeIdcode(word);

    lines.push_back(FormatLine("  Device %2.2d:", number));
    lines.push_back(
        FormatLine("    IDCODE returned: $%8.8X == %%%s", static_cast<unsigned>(word), id.fullBits.c_str()));
    lines.push_back(FormatLine("      Manufacturer : $     %3.3X == %%                      %s",
                               unsigned{id.manufacturer.value}, id.manufacturer.bits.c_str()));
    lines.push_back(FormatLine("      Part number  : $ %4.4X    == %%     %s", unsigned{id.partNumber.value},
                               id.partNumber.bits.c_str()));
    lines.push_back(
        FormatLine("      Version      : $%1.1X        == %%%s", unsigned{id.version.value}, id.version.bits.c_str()));
}

} // namespace

TByteArray ChainScanPattern()
{
    TByteArray pattern(ChainScanBytes, 0x00);
    pattern[0] = 0xFF;
    return pattern;
}

ChainRegisterWalk WalkChainRegisters(TByteArray received, std::uint32_t receivedCount)
{
    const std::size_t n =
        std::min({static_cast<std::size_t>(receivedCount), received.size(), static_cast<std::size_t>(ChainScanBytes)});

    ChainRegisterWalk result;
    std::size_t offset = 0;
    std::size_t bitCount = 0;
    while (offset + 4 <= n) {
        const std::uint32_t word = LittleEndianWord(received.data() + offset);
        if (word == EndOfChainMarker) {
            result.endOfChainFound = true;
            break;
        }
        if (word & 1u) {
            result.registers.emplace_back(word);
            offset += 4;
            bitCount += 32;
        } else {
            result.registers.emplace_back(std::nullopt);
            DropOneBit(received, offset, n);
            bitCount += 1;
        }
        if (bitCount > 8 * n)
            break;
    }
    return result;
}

std::vector<std::string> ChainDeviceLines(const ChainRegisters &registers)
{
    std::vector<std::string> lines;
    int number = 0;
    for (const std::optional<std::uint32_t> &idcode : registers) {
        ++number;
        if (idcode)
            AddDeviceLines(lines, number, *idcode);
        else
            lines.push_back(FormatLine("  Device %2.2d has no identification (bypass detected)", number));
    }
    return lines;
}

ChainWalkResult WalkChain(TByteArray received, std::uint32_t receivedCount)
{
    ChainRegisterWalk walk = WalkChainRegisters(std::move(received), receivedCount);
    return {walk.endOfChainFound, ChainDeviceLines(walk.registers)};
}
