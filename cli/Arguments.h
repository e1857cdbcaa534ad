// The values the command line takes, read without touching an adapter. Each
// reader gives its value or nothing; the caller says what was wrong.
#pragma once

#include "BitStringCodec.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Scan bits as the user gives them: a bit text in the console's notation
// (rightmost character first on the wire, blanks skipped) or 0xHEX:LENGTH,
// whose bit 0 goes first.
struct ScanBits {
    std::uint32_t bitCount = 0;
    TByteArray bytes;
};

// Bit texts and hex values alike: 1 to 524280 bits. A value wider than its
// length is refused, never cut. On refusal `why`, where given, says which
// rule the text broke.
std::optional<ScanBits> ParseScanBits(std::string_view text, std::string *why = nullptr);

// Decimal digits, or 0x and hex digits; within [min, max].
std::optional<std::uint64_t> ParseNumber(std::string_view text, std::uint64_t min, std::uint64_t max);

// A TAP exit state by its name ("Run-Test/Idle") or short name ("idle"):
// the library's code 1..6.
std::optional<std::uint32_t> ParseTapState(std::string_view text);
// The short names, in code order, for the usage text.
inline constexpr const char *TapStateShortNames = "reset, idle, pause-dr, pause-ir, shift-dr, shift-ir";

// One pin setting of `pins`: lower1..lower4 or upper1..upper4, =0 or =1.
struct PinSetting {
    bool upper = false;
    unsigned pin = 0; // 0..3
    bool high = false;
};
std::optional<PinSetting> ParsePinSetting(std::string_view text);
