// Manufacturer names from JEDEC JEP106, as an IDCODE carries them: bits 11..8
// count the continuation codes (the bank less one), bits 7..1 are the
// identity code within the bank. Four bits of count reach banks 1 to 16 only,
// so bank 17 reads as bank 1, and so on: the IDCODE cannot tell them apart.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct Jep106Code {
    unsigned bank = 0; // 1..16
    unsigned code = 0; // 0..127; 0 and 127 are never assigned

    bool operator==(const Jep106Code &) const = default;
};

// The bank and code of an IDCODE's manufacturer field.
constexpr Jep106Code Jep106CodeOf(std::uint32_t idcode)
{
    return {((idcode >> 8) & 0xFu) + 1u, (idcode >> 1) & 0x7Fu};
}

// The name JEP106 gives (bank, code), or empty when it is unassigned.
std::string_view Jep106Name(Jep106Code manufacturer);

// The revision of JEP106 the table follows, such as "JEP106BB".
std::string_view Jep106Revision();

// "Altera (bank 1, code 110)", or "unknown (bank 3, code 17)": the chain's
// manufacturer column, in the command line and the pin view alike.
std::string ManufacturerText(std::uint32_t idcode);
