// IEEE 1149.1 device identification word: version (31..28), part number
// (27..12), manufacturer (11..1), and bit 0, always 1 in a real IDCODE.
#pragma once

#include <cstdint>
#include <string>

// Splits word into its fields and their bit texts (most significant bit
// first). fullBits is all 32 bits with a blank after bits 28, 12 and 1.
// Every output is overwritten on every call. Returns bit 0 of the word.
bool DecodeIdcode(std::uint32_t word, std::string &fullBits, std::uint16_t &manufacturer,
                  std::string &manufacturerBits, std::uint16_t &partNumber, std::string &partNumberBits,
                  std::uint8_t &version, std::string &versionBits);
