#include "Arguments.h"

#include "TapStates.h"

#include "zeqjtag.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>

std::optional<std::uint64_t> ParseNumber(std::string_view text, std::uint64_t min, std::uint64_t max)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // from_chars would take a sign; a number here never has one.
    if (text.empty() || !std::isxdigit(static_cast<unsigned char>(text.front())))
        return std::nullopt;
    std::uint64_t value = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, base);
    if (error != std::errc() || stop != end || value < min || value > max)
        return std::nullopt;
    return value;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// 0xHEX:LENGTH; the last hex digit holds bits 3..0.
std::optional<ScanBits> ParseHexBits(std::string_view text)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    const auto length = ParseNumber(text.substr(colon + 1), 1, ZEQ_MAX_SCAN_BITS);
    std::string_view digits = text.substr(2, colon - 2);
    if (!length || digits.empty())
        return std::nullopt;
    ScanBits bits;
    bits.bitCount = static_cast<std::uint32_t>(*length);
    bits.bytes.assign(ZEQ_BytesForBits(bits.bitCount), 0);
    std::size_t position = 0; // bit position of the digit's lowest bit
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, position += 4) {
        const int digit = HexDigit(*it);
        if (digit < 0)
            return std::nullopt;
        for (unsigned b = 0; b < 4; ++b) {
            if (!((digit >> b) & 1))
                continue;
            if (position + b >= bits.bitCount)
                return std::nullopt; // wider than its length
            bits.bytes[(position + b) / 8] |= static_cast<std::uint8_t>(1u << ((position + b) % 8));
        }
    }
    return bits;
}

} // namespace

std::optional<ScanBits> ParseScanBits(std::string_view text)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHexBits(text);
    ScanBits bits;
    if (!BitStringToBytes(text, bits.bitCount, bits.bytes) || bits.bitCount > ZEQ_MAX_SCAN_BITS)
        return std::nullopt;
    return bits;
}

std::optional<std::uint32_t> ParseTapState(std::string_view text)
{
    for (std::size_t i = 0; i < TapStateNames.size(); ++i)
        if (text == TapStateNames[i].full || text == TapStateNames[i].shortName)
            return TapStateCode(i);
    return std::nullopt;
}

std::optional<PinSetting> ParsePinSetting(std::string_view text)
{
    PinSetting setting;
    if (text.rfind("lower", 0) == 0) {
        text.remove_prefix(5);
    } else if (text.rfind("upper", 0) == 0) {
        setting.upper = true;
        text.remove_prefix(5);
    } else {
        return std::nullopt;
    }
    if (text.size() != 3 || text[0] < '1' || text[0] > '4' || text[1] != '=' || (text[2] != '0' && text[2] != '1'))
        return std::nullopt;
    setting.pin = static_cast<unsigned>(text[0] - '1');
    setting.high = text[2] == '1';
    return setting;
}
