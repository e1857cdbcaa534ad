// Files that cannot be read say so in one line: the file, the line at fault
// and what is wrong there. Each row breaks the fixture in one place.
#include "TrapFixture.h"

#include <gtest/gtest.h>

#include <variant>

namespace {

struct Broken {
    Replacements replacements;
    std::string package;
    std::string error;
};

const Broken Rows[] = {
    // The boundary register against its length, its ports and control cells.
    {{{"entity is 6;", "entity is 7;"}}, "", "trap.bsd:23: BOUNDARY_LENGTH is 7, but cell 6 is not listed"},
    {{{"entity is 6;", "entity is 5;"}}, "", "trap.bsd:29: cell 5 lies beyond BOUNDARY_LENGTH 5 (cells 0 to 4)"},
    {{{"3 (BC_7, IO,", "3 (BC_7, IOX,"}}, "", "trap.bsd:27: cell 3 names port IOX, which the port list does not declare"},
    {{{"5 (BC_1, *, internal, X)", "5 (BC_1, D(2), input, X)"}},
     "",
     "trap.bsd:29: cell 5 names port D(2), which the port list does not declare"},
    {{{"X, 4, 0, Z)", "X, 9, 0, Z)"}},
     "",
     "trap.bsd:27: cell 3 names cell 9 as its control cell; the register has cells 0 to 5"},
    {{{"5 (BC_1, *, internal, X)", "2 (BC_1, *, control, 1)"}},
     "",
     "trap.bsd:29: cell 2 is listed again (first at line 26)"},
    {{{"5 (BC_1, *, internal, X)", "5 (BC_1, *, input, X)"}},
     "",
     "trap.bsd:29: cell 5: a cell of function INPUT needs a port, not *"},
    {{{"(BC_1, *, internal, X)", "(BC_1, *, internal, 2)"}}, "", "trap.bsd:29: BOUNDARY_REGISTER: cell 5: safe value 2: 0, 1 or X"},
    {{{"X, 4, 0, Z)", "X, 4, 0, HIGH)"}},
     "",
     "trap.bsd:27: BOUNDARY_REGISTER: disable result HIGH: Z, WEAK0, WEAK1, PULL0, PULL1 or KEEPER"},
    // Packages: a vendor's, which is not built in, and 1149.6 cells without its clause.
    {{{"  use STD_1149_1_2001.all;", "  use STD_1149_1_2001.all;\n  use ACME_CELLS.all;"},
      {"5 (BC_1, *, internal, X)", "5 (ACME_BC_1, *, internal, X)"}},
     "",
     "trap.bsd:30: cell 5: cell type ACME_BC_1 is not a standard cell; it comes from the file's package ACME_CELLS, "
     "which is not built in"},
    {{{"(BC_7, IO, bidir", "(AC_1, IO, bidir"}},
     "",
     "trap.bsd:27: cell 3: cell type AC_1 is defined in STD_1149_6_2003, which the file does not use"},
    {{{"5 (BC_1, *, internal, X)", "5 (BC_99, *, internal, X)"}},
     "",
     "trap.bsd:29: cell 5: cell type BC_99 is defined by none of the packages the file uses"},
    // The instruction register.
    {{{"SAMPLE (0001)", "SAMPLE (00010)"}},
     "",
     "trap.bsd:18: INSTRUCTION_OPCODE: SAMPLE (00010) is not 4 bits of 0, 1 and X (INSTRUCTION_LENGTH)"},
    {{{"SAMPLE (0001)", "SAMPLE (0001"}}, "", "trap.bsd:18: INSTRUCTION_OPCODE: expected ')', found '('"},
    {{{"  attribute INSTRUCTION_LENGTH of TRAP : entity is 4;\n", ""}}, "", "trap.bsd:2: no INSTRUCTION_LENGTH"},
    {{{"entity is 4;", "entity is 4;\n  attribute INSTRUCTION_LENGTH of TRAP : entity is 5;"}},
     "",
     "trap.bsd:17: INSTRUCTION_LENGTH is given again (first at line 16)"},
    {{{"entity is 4;", "entity is 0;"}}, "", "trap.bsd:16: INSTRUCTION_LENGTH 0: must be a whole number from 1 to 1024"},
    {{{"entity is \"XX01\"", "entity is \"X01\""}}, "", "trap.bsd:19: INSTRUCTION_CAPTURE: 3 bits where 4 belong"},
    {{{"\"00000001111\"", "\"0000000111\""}}, "", "trap.bsd:21: IDCODE_REGISTER: 31 bits where 32 belong"},
    {{{"\"00000001111\"", "\"0000000111Z\""}}, "", "trap.bsd:21: IDCODE_REGISTER: 'Z' is not 0, 1 or X"},
    // Ports, pins and packages.
    {{{"VCC:8", "VDD:8"}}, "", "trap.bsd:10: PIN_MAP_STRING maps port VDD, which the port list does not declare"},
    {{{"D:(6,7)", "D:(6)"}}, "", "trap.bsd:10: PIN_MAP_STRING gives port D, of 2 bits, 1 pin"},
    {{}, "PKG_C", "trap.bsd: no package PKG_C: the file maps PKG_A, PKG_B"},
    {{{"string := \"PKG_A\"", "string := \"PKG_Z\""}},
     "",
     "trap.bsd:2: the generic names package PKG_Z, but the file maps PKG_A, PKG_B"},
    {{{"TAP_SCAN_IN of TDI", "TAP_SCAN_IN of TDX"}},
     "",
     "trap.bsd:12: TAP_SCAN_IN is of TDX, which the port list does not declare"},
    {{{"IO : inout bit;", "IO : inout bit; TDI : in bit;"}}, "", "trap.bsd:5: port TDI is declared again"},
    {{{"IO : inout bit;", "IO : sideways bit;"}},
     "",
     "trap.bsd:5: port mode 'sideways': in, out, inout, buffer or linkage"},
    {{{"(1 downto 0)", "(0 downto 1)"}}, "", "trap.bsd:6: the range 0 downto 1 is empty"},
    // The language itself.
    {{{"\"0 (BC_1, D(0), output3, X, 2, 0, Z), \" &", "\"0 (BC_1, D(0), output3, X, 2, 0, Z), &"}},
     "",
     "trap.bsd:24: a string is not closed on its line"},
    {{{"\"1 (BC_1, D(1)", "& \"1 (BC_1, D(1)"}}, "", "trap.bsd:25: BOUNDARY_REGISTER: expected a string, found '&'"},
    {{{"end TRAP;", "end TRAPS;"}}, "", "trap.bsd:30: 'end TRAPS' closes entity TRAP"},
    {{{"end TRAP;\n", ""}}, "", "trap.bsd:29: the file ends before 'end TRAP;'"},
    {{{"entity TRAP is", "entity TRAP"}}, "", "trap.bsd:3: expected 'IS', found 'generic'"},
    {{{"-- a small part", "$ a small part"}}, "", "trap.bsd:1: unexpected character '$' outside a string or comment"},
};

TEST(BsdlErrors, EachSaysWhereAndWhat)
{
    for (const Broken &row : Rows) {
        SCOPED_TRACE(row.error);
        const auto read = ReadBsdl(TrapVariant(row.replacements), "trap.bsd", row.package);
        ASSERT_TRUE(std::holds_alternative<BsdlError>(read));
        EXPECT_EQ(std::get<BsdlError>(read).text(), row.error);
    }
}

TEST(BsdlErrors, TextWithoutAnEntityIsNoBsdl)
{
    for (const std::string text : {"", "-- only a comment\n", "library ieee;\nuse ieee.std_logic_1164.all;\n"}) {
        const auto read = ReadBsdl(text, "x.bsd");
        ASSERT_TRUE(std::holds_alternative<BsdlError>(read));
        EXPECT_EQ(std::get<BsdlError>(read).text(),
                  "x.bsd:1: no entity: a BSDL file describes one 'entity NAME is ... end NAME;'");
    }
}

} // namespace
