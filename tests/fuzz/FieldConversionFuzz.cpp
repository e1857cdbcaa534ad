// The numeric fields' conversion rule against a second, plainer reading of
// the same rule: both must agree on every text, and on the value.
#include "FieldConversion.h"
#include "FuzzCheck.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

int Digit(char c, unsigned base)
{
    int value = -1;
    if (c >= '0' && c <= '9')
        value = c - '0';
    else if (c >= 'a' && c <= 'f')
        value = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        value = c - 'A' + 10;
    return value >= 0 && static_cast<unsigned>(value) < base ? value : -1;
}

// Blanks, a sign, a base prefix, then nothing but digits whose value fits
// 64 bits; decimal values must also fit the signed range.
std::optional<std::int64_t> Reference(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(first);
    bool negative = false;
    if (text.front() == '-' || text.front() == '+') {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    unsigned base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.starts_with("$") || text.starts_with("x") || text.starts_with("X")) {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : text) {
        const int digit = Digit(c, base);
        if (digit < 0 || __builtin_mul_overflow(value, std::uint64_t{base}, &value) ||
            __builtin_add_overflow(value, static_cast<std::uint64_t>(digit), &value))
            return std::nullopt;
    }
    const std::uint64_t signedLimit = std::uint64_t{1} << 63;
    if (base == 10 && (negative ? value > signedLimit : value >= signedLimit))
        return std::nullopt;
    return static_cast<std::int64_t>(negative ? 0 - value : value);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::int64_t> value = ConvertFieldText(text);
    const std::optional<std::int64_t> expected = Reference(text);
    FUZZ_CHECK(value.has_value() == expected.has_value());
    if (!value)
        return 0;
    FUZZ_CHECK(*value == *expected);

    // The value written out plainly converts back to itself.
    FUZZ_CHECK(ConvertFieldText(std::to_string(*value)) == value);
    // What a masked field can hold (six positions of digits, blanks and
    // signs) never leaves the 32-bit range.
    if (size <= 6 && text.find_first_not_of("0123456789 +-") == std::string_view::npos)
        FUZZ_CHECK(*value >= INT32_MIN && *value <= INT32_MAX);
    return 0;
}
