// How zeqjtag prints: text lines for people, one JSON document per command
// for scripts (with a schema number), and the helpers both use.
#pragma once

#include "BitStringCodec.h"
#include "Jep106.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

using Json = nlohmann::ordered_json;

// The schema of every JSON document zeqjtag prints; raised when a key
// changes meaning or goes away.
inline constexpr int JsonSchema = 1;

// {"schema": 1, "command": name}, to which a command adds its keys.
Json JsonDocument(const std::string &command);
// One line; text that is not UTF-8 is printed with replacement characters.
void PrintJson(const Json &document);
void PrintLine(const std::string &line);
void PrintLines(const std::vector<std::string> &lines);

// 0x and eight upper-case hex digits.
std::string Hex32(std::uint32_t value);
// 0x and hex digits for the first bitCount bits, most significant first.
std::string ScanHex(const TByteArray &bytes, std::uint32_t bitCount);
// The console's bit text of the first bitCount bits (groups of eight).
std::string ScanText(TByteArray bytes, std::uint32_t bitCount);

// {"bank": 1, "code": 110, "name": "Altera"}; name "unknown" when unassigned.
Json ManufacturerJson(std::uint32_t idcode);

// Columns padded to their widest cell, two blanks apart.
std::vector<std::string> Columns(const std::vector<std::vector<std::string>> &rows);
