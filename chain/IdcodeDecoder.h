// IEEE 1149.1 device identification word: version (31..28), part number
// (27..12), manufacturer (11..1), and bit 0, always 1 in a real IDCODE.
#pragma once

#include <cstdint>
#include <string>

struct IdcodeField {
    std::uint16_t value = 0;
    std::string bits; // the field's bits, most significant first

    bool operator==(const IdcodeField &) const = default;
};

struct Idcode {
    bool valid = false;   // bit 0, the mark every real IDCODE carries
    std::string fullBits; // all 32 bits, bit 31 first, a blank after bits 28, 12 and 1
    IdcodeField version;
    IdcodeField partNumber;
    IdcodeField manufacturer;

    bool operator==(const Idcode &) const = default;
};

// A word without the valid mark is decoded just as fully.
Idcode DecodeIdcode(std::uint32_t word);

// Scan data arrives first bit first, so a word read back sits least
// significant byte first.
inline std::uint32_t LittleEndianWord(const std::uint8_t *bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
