// What the field's files do that readers get wrong, one row each: several
// opcodes for one instruction, opcodes with X, merged cells, disable results
// other than Z, the 1149.6 package, several package maps, vectors both ways,
// any case, strings joined across lines and comments, attributes skipped.
#include "TrapFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <variant>

namespace {

BsdlPart Read(const std::string &text, const std::string &package = {})
{
    auto read = ReadBsdl(text, "trap.bsd", package);
    if (const auto *error = std::get_if<BsdlError>(&read)) {
        ADD_FAILURE() << error->text();
        return {};
    }
    return std::get<BsdlPart>(std::move(read));
}

std::vector<std::string> Opcodes(const BsdlPart &part, const std::string &name)
{
    const BsdlInstruction *instruction = part.instruction(name);
    return instruction ? instruction->opcodes : std::vector<std::string>{"(no " + name + ")"};
}

const BsdlCell *CellOf(const BsdlPart &part, unsigned number, CellFunction function)
{
    for (const BsdlCell &cell : part.boundary)
        if (cell.number == number && cell.function == function)
            return &cell;
    return nullptr;
}

struct Trap {
    const char *name;
    Replacements replacements;
    std::function<void(const BsdlPart &)> check;
};

const Trap Traps[] = {
    {"the fixture itself",
     {},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.entity, "TRAP");
         EXPECT_EQ(part.package, "PKG_A");
         EXPECT_EQ(part.instructionLength, 4u);
         EXPECT_EQ(part.instructionCapture, "XX01");
         EXPECT_EQ(part.idcode, "XXXX0000000000000001000000011111");
         EXPECT_EQ(part.tap.tdi, "TDI");
         EXPECT_EQ(part.tap.maxTckHz, 10e6);
         ASSERT_EQ(part.boundary.size(), 6u);
         const BsdlPort *io = part.port("io");
         ASSERT_NE(io, nullptr);
         EXPECT_EQ(io->pins, std::vector<std::string>{"5"});
         EXPECT_EQ(io->inputCell, 3u);
         EXPECT_EQ(io->outputCell, 3u);
         EXPECT_EQ(io->controlCell, 4u);
         EXPECT_EQ(part.port("VCC")->direction, PortDirection::Linkage);
     }},
    {"an instruction with several opcodes keeps them all, in the file's order",
     {{"SAMPLE (0001)", "SAMPLE (0001, 0010,\" &\n    \"0110)"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(Opcodes(part, "SAMPLE"), (std::vector<std::string>{"0001", "0010", "0110"}));
     }},
    {"an instruction listed twice keeps the opcodes of both",
     {{"IDCODE (0011)", "IDCODE (0011), PRIVATE (1000), IDCODE (1011)"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(Opcodes(part, "IDCODE"), (std::vector<std::string>{"0011", "1011"}));
         EXPECT_EQ(part.instructions.size(), 5u);
     }},
    {"opcodes with X, and private instructions",
     {{"IDCODE (0011)", "IDCODE (0011), HIGHZ (x10X), PRIV (0100, 0101)"},
      {"  attribute IDCODE_REGISTER", "  attribute INSTRUCTION_PRIVATE of TRAP : entity is \"PRIV\";\n"
                                      "  attribute IDCODE_REGISTER"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(Opcodes(part, "HIGHZ"), std::vector<std::string>{"X10X"});
         EXPECT_TRUE(part.instruction("PRIV")->isPrivate);
         EXPECT_FALSE(part.instruction("BYPASS")->isPrivate);
     }},
    {"a merged cell is the port's input and the control of its own output",
     {{"\"3 (BC_7, IO, bidir, X, 4, 0, Z), \" &\n    \"4 (BC_2, *, control, 0), \"",
       "\"3 (BC_1, IO, output3, X, 4, 0, Z), \" &\n    \"4 (BC_2, *, control, 0), \" &\n"
       "    \"4 (BC_2, IO, input, X), \""}},
     [](const BsdlPart &part) {
         ASSERT_EQ(part.boundary.size(), 7u);
         EXPECT_NE(CellOf(part, 4, CellFunction::Control), nullptr);
         ASSERT_NE(CellOf(part, 4, CellFunction::Input), nullptr);
         EXPECT_EQ(CellOf(part, 4, CellFunction::Input)->port, "IO");
         const BsdlPort *io = part.port("IO");
         EXPECT_EQ(io->inputCell, 4u);
         EXPECT_EQ(io->outputCell, 3u);
         EXPECT_EQ(io->controlCell, 4u);
     }},
    {"disable results other than Z",
     {{"\"0 (BC_1, D(0), output3, X, 2, 0, Z), \" &\n    \"1 (BC_1, D(1), output3, X, 2, 0, Z), \"",
       "\"0 (BC_1, D(0), output3, X, 2, 0, WEAK0), \" &\n    \"1 (BC_1, D(1), output3, 1, 2, 1, pull1), \""},
      {"(BC_7, IO, bidir, X, 4, 0, Z)", "(BC_7, IO, bidir, 0, 4, 0, KEEPER)"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(CellOf(part, 0, CellFunction::Output3)->disableResult, DisableResult::Weak0);
         const BsdlCell *one = CellOf(part, 1, CellFunction::Output3);
         EXPECT_EQ(one->disableResult, DisableResult::Pull1);
         EXPECT_EQ(one->disableValue, 1u);
         EXPECT_EQ(one->safe, '1');
         EXPECT_EQ(CellOf(part, 3, CellFunction::Bidir)->disableResult, DisableResult::Keeper);
     }},
    {"the 1149.6 package and its AC cells",
     {{"  use STD_1149_1_2001.all;", "  use STD_1149_1_2001.all;\n  use STD_1149_6_2003.all;"},
      {"(BC_7, IO, bidir, X, 4, 0, Z)", "(AC_SelX, IO, output3, X, 4, 0, Z)"},
      {"  attribute BOUNDARY_LENGTH", "  attribute AIO_COMPONENT_CONFORMANCE of TRAP : entity is \"STD_1149_6_2003\";\n"
                                      "  attribute AIO_PIN_BEHAVIOR of TRAP : entity is \"IO : LP_time=22.5e-9\";\n"
                                      "  attribute BOUNDARY_LENGTH"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.packagesUsed, (std::vector<std::string>{"STD_1149_1_2001", "STD_1149_6_2003"}));
         EXPECT_EQ(CellOf(part, 3, CellFunction::Output3)->type, "AC_SELX");
     }},
    {"each package map gives its own pins",
     {},
     [](const BsdlPart &) {
         const BsdlPart b = Read(TrapText, "pkg_b");
         EXPECT_EQ(b.package, "PKG_B");
         EXPECT_EQ(b.packageMaps, (std::vector<std::string>{"PKG_A", "PKG_B"}));
         EXPECT_EQ(b.port("IO")->pins, std::vector<std::string>{"B1"});
         EXPECT_EQ(b.port("VCC")->pins, (std::vector<std::string>{"C1", "C2"}));
     }},
    {"several package maps and no default: no pins until one is chosen",
     {{"  generic (PHYSICAL_PIN_MAP : string := \"PKG_A\");", "  generic (PHYSICAL_PIN_MAP : string);"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.package, std::nullopt);
         EXPECT_TRUE(part.port("IO")->pins.empty());
     }},
    {"a vector downto is numbered from its left bound; its pins follow that order",
     {},
     [](const BsdlPart &part) {
         ASSERT_EQ(part.ports.size(), 8u);
         EXPECT_EQ(part.ports[5].name, "D(1)");
         EXPECT_EQ(part.ports[5].pins, std::vector<std::string>{"6"});
         EXPECT_EQ(part.port("D(0)")->pins, std::vector<std::string>{"7"});
         EXPECT_EQ(part.port("D(0)")->outputCell, 0u);
         EXPECT_EQ(part.port("D(0)")->controlCell, 2u);
     }},
    {"a vector to, with the pins given in its order",
     {{"bit_vector (1 downto 0)", "bit_vector (0 to 1)"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.ports[5].name, "D(0)");
         EXPECT_EQ(part.port("D(0)")->pins, std::vector<std::string>{"6"});
     }},
    {"any case, strings joined across lines with comments between, odd spacing",
     {{"entity TRAP is", "ENTITY trap IS"},
      {"  attribute INSTRUCTION_LENGTH of TRAP : entity is 4;", "  ATTRIBUTE Instruction_Length OF Trap:ENTITY IS 4 ;"},
      {"\"BYPASS (1111), EXTEST (0000), SAMPLE (0001), IDCODE (0011)\"",
       "\"bypass(1111),\" & -- the mandatory one\n  -- a comment line between pieces\n    \"Extest ( 0000 ) , \" "
       "&\"SAMPLE (0001), IDCODE (0011)\""},
      {"end TRAP;", "END Trap;"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.entity, "trap");
         EXPECT_EQ(Opcodes(part, "BYPASS"), std::vector<std::string>{"1111"});
         EXPECT_EQ(Opcodes(part, "EXTEST"), std::vector<std::string>{"0000"});
         EXPECT_EQ(part.instructions.size(), 4u);
     }},
    {"attributes and statements the reader does not use are skipped",
     {{"  attribute BOUNDARY_LENGTH",
       "  attribute DESIGN_WARNING of TRAP : entity is \"keep PROG high\" & \" during test\";\n"
       "  attribute COMPLIANCE_PATTERNS of TRAP : entity is \"(PROG) (1)\";\n"
       "  attribute BOUNDARY_CELLS of TRAP : entity is \"BC_1, BC_2, BC_7\";\n"
       "  attribute ISC_FLOW of TRAP : entity is \"flow_erase (ISC_ERASE 1:0 wait 1.0e-3)\";\n"
       "  attribute MY_OWN : string;\n"
       "  attribute BOUNDARY_LENGTH"}},
     [](const BsdlPart &part) { EXPECT_EQ(part.boundaryLength, 6u); }},
    {"register access with lengths and captures",
     {{"  attribute BOUNDARY_LENGTH",
       "  attribute REGISTER_ACCESS of TRAP : entity is\n"
       "    \"BOUNDARY (EXTEST, SAMPLE), DEVICE_ID (IDCODE), \" &\n"
       "    \"STATUS[8] (PRIV CAPTURES 0000XX01, PRIV2)\";\n"
       "  attribute BOUNDARY_LENGTH"}},
     [](const BsdlPart &part) {
         ASSERT_EQ(part.registers.size(), 3u);
         EXPECT_EQ(part.registers[0].reg, "BOUNDARY");
         EXPECT_EQ(part.registers[0].length, std::nullopt);
         EXPECT_EQ(part.registers[2].reg, "STATUS");
         EXPECT_EQ(part.registers[2].length, 8u);
         EXPECT_EQ(part.registers[2].instructions, (std::vector<std::string>{"PRIV", "PRIV2"}));
     }},
    {"an in-system-configuration file: 1532 beside 1149.1, its attributes skipped",
     {{"  use STD_1149_1_2001.all;", "  use STD_1149_1_2001.all;\n  use STD_1532_2002.all;"},
      {"  attribute BOUNDARY_LENGTH",
       "  attribute ISC_PIN_BEHAVIOR of TRAP : entity is \"HIGHZ\";\n"
       "  attribute ISC_STATUS of TRAP : entity is \"Implemented\";\n"
       "  attribute BOUNDARY_LENGTH"}},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.packagesUsed, (std::vector<std::string>{"STD_1149_1_2001", "STD_1532_2002"}));
     }},
    {"a 1990 file: no capture, no IDCODE register",
     {{"use STD_1149_1_2001.all;", "use STD_1149_1_1990.all;"},
      {"  attribute INSTRUCTION_CAPTURE of TRAP : entity is \"XX01\";\n", ""},
      {"  attribute IDCODE_REGISTER of TRAP : entity is\n    \"XXXX\" & \"0000000000000001\" & \"00000001111\" & "
       "\"1\";\n",
       ""}},
     [](const BsdlPart &part) {
         EXPECT_EQ(part.instructionCapture, std::nullopt);
         EXPECT_EQ(part.idcode, std::nullopt);
     }},
};

TEST(BsdlTraps, EachIsReadRight)
{
    for (const Trap &trap : Traps) {
        SCOPED_TRACE(trap.name);
        trap.check(Read(TrapVariant(trap.replacements)));
    }
}

} // namespace
