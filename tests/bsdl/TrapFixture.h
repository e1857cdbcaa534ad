// A small part written for these tests, and variants of it: each variant
// replaces pieces of its text, so a table row shows only the piece of BSDL
// that is its point.
#pragma once

#include "BsdlRead.h"

#include <string>
#include <utility>
#include <vector>

// Line numbers matter: the error rows name them.
inline const std::string TrapText = R"BSDL(-- a small part with one of everything
entity TRAP is
  generic (PHYSICAL_PIN_MAP : string := "PKG_A");
  port (TCK, TMS, TDI : in bit; TDO : out bit;
        IO : inout bit;
        D : out bit_vector (1 downto 0);
        VCC : linkage bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of TRAP : entity is PHYSICAL_PIN_MAP;
  constant PKG_A : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, IO:5, D:(6,7), VCC:8";
  constant PKG_B : PIN_MAP_STRING := "TCK:A1, TMS:A2, TDI:A3, TDO:A4, IO:B1, D:(B2,B3), VCC:(C1,C2)";
  attribute TAP_SCAN_IN of TDI : signal is true;
  attribute TAP_SCAN_OUT of TDO : signal is true;
  attribute TAP_SCAN_MODE of TMS : signal is true;
  attribute TAP_SCAN_CLOCK of TCK : signal is (10.0e6, BOTH);
  attribute INSTRUCTION_LENGTH of TRAP : entity is 4;
  attribute INSTRUCTION_OPCODE of TRAP : entity is
    "BYPASS (1111), EXTEST (0000), SAMPLE (0001), IDCODE (0011)";
  attribute INSTRUCTION_CAPTURE of TRAP : entity is "XX01";
  attribute IDCODE_REGISTER of TRAP : entity is
    "XXXX" & "0000000000000001" & "00000001111" & "1";
  attribute BOUNDARY_LENGTH of TRAP : entity is 6;
  attribute BOUNDARY_REGISTER of TRAP : entity is
    "0 (BC_1, D(0), output3, X, 2, 0, Z), " &
    "1 (BC_1, D(1), output3, X, 2, 0, Z), " &
    "2 (BC_1, *, control, 0), " &
    "3 (BC_7, IO, bidir, X, 4, 0, Z), " &
    "4 (BC_2, *, control, 0), " &
    "5 (BC_1, *, internal, X)";
end TRAP;
)BSDL";

using Replacements = std::vector<std::pair<std::string, std::string>>;

// The fixture with each `from` (which must occur) replaced by its `to`.
inline std::string TrapVariant(const Replacements &replacements)
{
    std::string text = TrapText;
    for (const auto &[from, to] : replacements) {
        const std::size_t at = text.find(from);
        if (at == std::string::npos)
            return "-- the fixture has no '" + from + "'";
        text.replace(at, from.size(), to);
    }
    return text;
}
