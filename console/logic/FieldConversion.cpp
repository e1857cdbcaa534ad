#include "FieldConversion.h"

#include <charconv>
#include <cstddef>
#include <limits>
#include <system_error>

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

    // The digits must run to the end of the text and fit 64 bits unsigned; an
    // unsigned parse takes no second sign, no blank and no prefix.
    const char *const end = text.data() + text.size();
    std::uint64_t value = 0;
    const auto [stop, error] = std::from_chars(text.data() + i, end, value, hex ? 16 : 10);
    if (error != std::errc() || stop != end)
        return std::nullopt;

    if (!hex) {
        constexpr std::uint64_t maxPositive = std::numeric_limits<std::int64_t>::max();
        if (value > (negative ? maxPositive + 1 : maxPositive))
            return std::nullopt;
    }
    // Hexadecimal wraps into the signed range: $FFFFFFFFFFFFFFFF is -1.
    const std::uint64_t bits = negative ? 0 - value : value;
    return static_cast<std::int64_t>(bits);
}
