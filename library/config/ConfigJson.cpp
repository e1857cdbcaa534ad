/*
 * Checks JSON values and converts them to bits, integers, levels and names, stopping at the first
 * mismatch with a Fault that carries the value's path. Callers build that path with member and
 * element, which gives text such as adapters[0].chain[2].idcode. The numeric readers all go
 * through readBits and judge width by significant bits, so leading zeros do no harm.
 */
#include "config/ConfigJson.h"

#include <charconv>
#include <system_error>

namespace zeqsim::configjson {

// With an empty where, the message is the text alone, without a colon.
[[noreturn]] void fail(const std::string &where, const std::string &what)
{
    throw Fault{where.empty() ? what : where + ": " + what};
}

std::string member(const std::string &where, std::string_view key)
{
    return where + "." + std::string(key);
}

std::string element(const std::string &where, std::size_t index)
{
    return where + "[" + std::to_string(index) + "]";
}

void requireObject(const json &value, const std::string &where)
{
    if (!value.is_object())
        fail(where, "must be an object");
}

// Turns a misspelt key into an error instead of a setting silently ignored. It does not check that
// a key is present; required does that.
void checkKeys(const json &object, const std::string &where, std::initializer_list<std::string_view> known)
{
    for (const auto &item : object.items()) {
        bool found = false;
        for (std::string_view key : known)
            found = found || item.key() == key;
        if (!found)
            fail(where, "unknown key \"" + item.key() + "\"");
    }
}

// The reference points into object, which must outlive its use.
const json &required(const json &object, const std::string &where, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        fail(where, std::string("missing key \"") + key + "\"");
    return *it;
}

// One digit of the base, or -1. Numbers of any width are read a digit at a time.
namespace {

// The range is exactly one character, so no terminator is needed. Hex letters of either case are
// accepted, and a sign is not.
int digitValue(char c, int base)
{
    unsigned v = 0;
    const auto [stop, error] = std::from_chars(&c, &c + 1, v, base);
    return error == std::errc() ? static_cast<int>(v) : -1;
}

// A JSON integer, or a string "0x..." or "0b..." of any width.
} // namespace

BitVector readBits(const json &value, const std::string &where)
{
    const char *const expected = "must be an integer, or a string starting with 0x or 0b";
    if (value.is_number_unsigned())
        return BitVector::fromUint(value.get<std::uint64_t>(), 64);
    // The parser stores non-negative integers as unsigned, so a parsed integer that gets this far
    // is negative.
    if (value.is_number_integer())
        fail(where, "must not be negative");
    if (!value.is_string())
        fail(where, expected);
    const std::string &text = value.get_ref<const std::string &>();
    // Two characters are only a prefix: "0x" without digits is refused.
    if (text.size() < 3 || text[0] != '0')
        fail(where, expected);
    int base = 0;
    if (text[1] == 'x' || text[1] == 'X')
        base = 16;
    else if (text[1] == 'b' || text[1] == 'B')
        base = 2;
    else
        fail(where, expected);
    const unsigned bitsPerDigit = base == 16 ? 4 : 1;
    BitVector bits;
    // Runs from the last digit back to the prefix, because BitVector is filled from bit 0 up.
    // "0x1A" pushes 0,1,0,1 for A and then 1,0,0,0 for 1, giving 26 in 8 bits.
    for (std::size_t i = text.size(); i-- > 2;) {
        const int digit = digitValue(text[i], base);
        if (digit < 0)
            fail(where, "\"" + text + "\" is not a valid number");
        for (unsigned b = 0; b < bitsPerDigit; ++b)
            bits.pushBack((digit >> b) & 1);
    }
    return bits;
}

std::uint64_t readUint(const json &value, const std::string &where, std::uint64_t min, std::uint64_t max)
{
    const BitVector bits = readBits(value, where);
    const std::uint64_t v = bits.toUint64();
    // The width test is needed beside v > max, because v can hold only 64 bits of a longer string.
    if (bits.significantBits() > 64 || v > max)
        fail(where, "must be at most " + std::to_string(max));
    if (v < min)
        fail(where, "must be at least " + std::to_string(min));
    return v;
}

// A value for a register of `length` bits.
BitVector readRegisterValue(const json &value, const std::string &where, std::size_t length, const char *what)
{
    BitVector bits = readBits(value, where);
    // For a 4-bit register "0x0005" passes with 3 significant bits and is cut from 16 bits to 4,
    // while "0x10" needs 5 and is refused. Short values are padded to the full length.
    if (bits.significantBits() > length)
        fail(where, "wider than the " + std::to_string(length) + "-bit " + what);
    bits.resize(length);
    return bits;
}

std::string readName(const json &value, const std::string &where, std::size_t maxBytes)
{
    if (!value.is_string())
        fail(where, "must be a string");
    const std::string &name = value.get_ref<const std::string &>();
    if (name.empty())
        fail(where, "must not be empty");
    // The limit counts bytes, so a non-ASCII UTF-8 character uses more than one.
    if (name.size() > maxBytes)
        fail(where, "longer than " + std::to_string(maxBytes) + " bytes");
    if (name.find('\0') != std::string::npos)
        fail(where, "must not contain a zero byte");
    return name;
}

bool readLevel(const json &value, const std::string &where)
{
    const BitVector level = readBits(value, where);
    if (level.significantBits() > 1)
        fail(where, "must be 0 or 1");
    // Bit 0 exists, because readBits returns at least one digit's bits.
    return level.get(0);
}

} // namespace zeqsim::configjson
