// The parts these tests drive: the simulated boards' PINS6 (one pin per
// disable result, an open-drain output), and MINI, written here for what
// PINS6 lacks: a control cell whose disable value is 1, a two-state output,
// a merged cell and an opcode with an X.
#pragma once

#include "BsdlRead.h"
#include "Pins6Text.h"

#include <stdexcept>
#include <string>

inline const std::string MiniText = R"BSDL(entity MINI is
  generic (PHYSICAL_PIN_MAP : string := "SO8");
  port (TCK, TMS, TDI : in bit; TDO : out bit; A : in bit; Q : out bit; OC : out bit; B : inout bit);
  use STD_1149_1_2001.all;
  attribute PIN_MAP of MINI : entity is PHYSICAL_PIN_MAP;
  constant SO8 : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, A:5, Q:6, OC:7, B:8";
  attribute TAP_SCAN_IN of TDI : signal is true;
  attribute TAP_SCAN_OUT of TDO : signal is true;
  attribute TAP_SCAN_MODE of TMS : signal is true;
  attribute TAP_SCAN_CLOCK of TCK : signal is (10.0e6, BOTH);
  attribute INSTRUCTION_LENGTH of MINI : entity is 3;
  attribute INSTRUCTION_OPCODE of MINI : entity is "BYPASS (111), EXTEST (000), PRELOAD (01X)";
  attribute INSTRUCTION_CAPTURE of MINI : entity is "X01";
  attribute BOUNDARY_LENGTH of MINI : entity is 6;
  attribute BOUNDARY_REGISTER of MINI : entity is
    "0 (BC_1, Q, output3, X, 1, 1, Z), " &
    "1 (BC_1, *, control, 1), " &
    "2 (BC_1, OC, output2, X), " &
    "3 (BC_4, A, input, X), 3 (BC_1, *, control, 1), " &
    "4 (BC_7, B, bidir, 1, 3, 1, Z), " &
    "5 (BC_1, *, internal, 0)";
end MINI;
)BSDL";

inline BsdlPart PartOf(const std::string &text, const std::string &name)
{
    auto read = ReadBsdl(text, name);
    if (const auto *error = std::get_if<BsdlError>(&read))
        throw std::runtime_error(error->text());
    return std::get<BsdlPart>(std::move(read));
}

inline BsdlPart Mini()
{
    return PartOf(MiniText, "mini.bsd");
}

inline BsdlPart Pins6()
{
    return PartOf(Pins6Text, "pins6.bsd");
}
