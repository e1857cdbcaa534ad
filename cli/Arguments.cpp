#include "Arguments.h"

#include "HexDigit.h"

#include "TapStates.h"

#include "zeqjtag.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>
#include <utility>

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

std::optional<ScanBits> Refuse(std::string *why, std::string reason)
{
    if (why)
        *why = std::move(reason);
    return std::nullopt;
}

const std::string LongerThanTheLibrarysMaximum =
    "longer than the library's maximum of " + std::to_string(ZEQ_MAX_SCAN_BITS) + " bits";

// 0xHEX:LENGTH; the last hex digit holds bits 3..0.
std::optional<ScanBits> ParseHexBits(std::string_view text, std::string *why)
{
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos)
        return Refuse(why, "a hex value needs its length in bits: 0xHEX:LENGTH");
    const std::string_view lengthText = text.substr(colon + 1);
    if (lengthText.empty())
        return Refuse(why, "no length after the colon: 0xHEX:LENGTH");
    if (!std::all_of(lengthText.begin(), lengthText.end(),
                                           [](char c) { return c >= '0' && c <= '9'; }))
        return Refuse(why, "the length " + std::string(lengthText) + " is not a number");
    const auto length = ParseNumber(lengthText, 0, ZEQ_MAX_SCAN_BITS);
    if (!length) // digits only: too many for the library
        return Refuse(why, LongerThanTheLibrarysMaximum);
    if (*length == 0)
        return Refuse(why, "a scan is at least 1 bit long");
    const std::string_view digits = text.substr(2, colon - 2);
    if (digits.empty())
        return Refuse(why, "no hex digits before the length");
    ScanBits bits;
    bits.bitCount = static_cast<std::uint32_t>(*length);
    bits.bytes.assign(ZEQ_BytesForBits(bits.bitCount), 0);
    std::size_t position = 0; // bit position of the digit's lowest bit
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, position += 4) {
        const int digit = HexDigit(*it);
        if (digit < 0)
            return Refuse(why, std::string(1, *it) + " is not a hex digit");
        for (unsigned b = 0; b < 4; ++b) {
            if (!((digit >> b) & 1))
                continue;
            if (position + b >= bits.bitCount)
                return Refuse(why, "0x" + std::string(digits) + " is wider than its length of " +
                                       std::to_string(bits.bitCount) + (bits.bitCount == 1 ? " bit" : " bits"));
            bits.bytes[(position + b) / 8] |= static_cast<std::uint8_t>(1u << ((position + b) % 8));
        }
    }
    return bits;
}

} // namespace

std::optional<ScanBits> ParseScanBits(std::string_view text, std::string *why)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHexBits(text, why);
    ScanBits bits;
    if (!BitStringToBytes(text, bits.bitCount, bits.bytes))
        return Refuse(why, "not scan bits (a bit text of 0, 1 and blanks, or 0xHEX:LENGTH)");
    if (bits.bitCount > ZEQ_MAX_SCAN_BITS)
        return Refuse(why, std::to_string(bits.bitCount) + " bits, " + LongerThanTheLibrarysMaximum);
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
