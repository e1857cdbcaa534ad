// The one conversion rule for the masked numeric fields: the whole text the
// field shows, placeholders included, becomes a signed 64-bit number.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Leading blanks, an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Nothing may follow the digits. Fails on
// empty text, no digits, trailing characters, a decimal value outside the
// signed 64-bit range, or a hexadecimal value wider than 64 bits.
std::optional<std::int64_t> ConvertFieldText(std::string_view text);

// Handlers use the low 32 bits of a converted value.
constexpr std::uint32_t Low32(std::int64_t value)
{
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(value));
}
