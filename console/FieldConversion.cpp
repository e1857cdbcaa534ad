/*
 * Turns a field's text into a signed 64-bit number, or into nothing when any part of it does not
 * belong to one. A single index moves left to right over leading blanks, one sign, a hexadecimal
 * prefix and the digits, and must finish at the end of the text.
 */
#include "FieldConversion.h"

#include <cstddef>
#include <limits>

namespace {

int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int64_t> ConvertFieldText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;

    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }

    // The sign comes before the prefix, so -$10 gives -16.
    bool hex = false;
    if (i < text.size()) {
        const char c = text[i];
        if (c == '$' || c == 'x' || c == 'X') {
            hex = true;
            i += 1;
        } else if (c == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
            hex = true;
            i += 2;
        }
    }

    constexpr std::uint64_t maxU64 = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i) {
        const int d = DigitValue(text[i], hex);
        if (d < 0)
            break;
        // A digit that would carry past 64 bits ends the number; since it
        // still follows the digits read, the text then fails below.
        if (hex ? (value >> 60) != 0 : value > (maxU64 - static_cast<std::uint64_t>(d)) / 10)
            break;
        value = value * (hex ? 16 : 10) + static_cast<std::uint64_t>(d);
        ++digits;
    }
    // Refuses a bare prefix such as $, which has no digits, and a trailing blank: "12 " stops at
    // index 2 of 3.
    if (digits == 0 || i != text.size())
        return std::nullopt;

    if (!hex) {
        constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
        // The negative side reaches one further: 9223372036854775808 is accepted only with a minus
        // sign.
        if (value > (negative ? maxPositive + 1 : maxPositive))
            return std::nullopt;
    }
    // Hexadecimal wraps into the signed range: $FFFFFFFFFFFFFFFF is -1.
    const std::uint64_t bits = negative ? 0 - value : value;
    return static_cast<std::int64_t>(bits);
}
