// The pieces of reading the configuration's JSON that its parts share: the
// fault that stops reading with where and what, and the readers of keys,
// numbers and names.
#pragma once

#include "sim/BitVector.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace zeqsim::configjson {

using nlohmann::json;

struct Fault {
    std::string message;
};

// Throws Fault "WHERE: WHAT".
[[noreturn]] void fail(const std::string &where, const std::string &what);
std::string member(const std::string &where, std::string_view key);
std::string element(const std::string &where, std::size_t index);
void requireObject(const json &value, const std::string &where);
void checkKeys(const json &object, const std::string &where, std::initializer_list<std::string_view> known);
const json &required(const json &object, const std::string &where, const char *key);
// A JSON integer, or a string "0x..." or "0b..." of any width.
BitVector readBits(const json &value, const std::string &where);
std::uint64_t readUint(const json &value, const std::string &where, std::uint64_t min, std::uint64_t max);
// A value for a register of `length` bits.
BitVector readRegisterValue(const json &value, const std::string &where, std::size_t length, const char *what);
// 0 or 1.
bool readLevel(const json &value, const std::string &where);
// A string of 1..maxBytes bytes without a zero byte.
std::string readName(const json &value, const std::string &where, std::size_t maxBytes);

} // namespace zeqsim::configjson
