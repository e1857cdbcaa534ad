// BSDL files as vendors ship them (data/README.md says where each comes
// from), each with facts read off the file by hand: the instruction
// register, the opcodes of the four instructions every part has, the IDCODE
// pattern, the boundary register's length and a few of its cells and ports.
#include "BsdlRead.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <variant>

namespace {

struct CellFact {
    unsigned number;
    CellFunction function;
    const char *type;
    const char *port; // "" for *
    char safe;
    std::optional<unsigned> controlCell;
    std::optional<unsigned> disableValue;
    std::optional<DisableResult> disableResult;
};

struct PortFact {
    const char *name;
    std::vector<std::string> pins;
    std::optional<unsigned> inputCell, outputCell, controlCell;
};

struct RealFile {
    const char *file;
    const char *entity;
    const char *package;
    unsigned instructionLength;
    std::vector<std::string> bypass, idcode, sample, extest;
    const char *idcodePattern;
    unsigned boundaryLength;
    std::vector<CellFact> cells;
    std::vector<PortFact> ports;
};

const RealFile Files[] = {
    // Lattice MachXO2, genBSDL 2012, 1149.1-2001: SAMPLE and PRELOAD share an
    // opcode; one PRIVATE instruction carries 75 opcodes.
    {"BSDLLCMXO2-256HCQFN32.BSM",
     "LCMXO2_256HC_QFN32",
     "qfn32",
     8,
     {"11111111"},
     {"11100000"},
     {"00011100"},
     {"00010101"},
     "00000001001010111000000001000011",
     104,
     {{95, CellFunction::Bidir, "BC_7", "PT8C", 'X', 94, 1, DisableResult::Z},
      {94, CellFunction::Control, "BC_2", "", '1', {}, {}, {}},
      {29, CellFunction::Bidir, "BC_7", "PB2A", 'X', 28, 1, DisableResult::Z},
      {0, CellFunction::Internal, "BC_1", "", '1', {}, {}, {}},
      {103, CellFunction::Internal, "BC_1", "", 'X', {}, {}, {}}},
     {{"PT8C", {"28"}, 95, 95, 94},
      {"PL5C", {"4"}, 21, 21, 20},
      {"TDO", {"1"}, {}, {}, {}},
      {"GND(1)", {"3"}, {}, {}, {}},
      {"GND(2)", {"22"}, {}, {}, {}},
      {"VCC(2)", {"2"}, {}, {}, {}}}},
    // Xilinx Spartan-3 automotive, createBSDL 2.21, 2006, 1149.1-1994: an
    // IDCODE whose version is X, CONTROLR cells, PULL0 and PULL1 results,
    // comments between an attribute's "is" and its strings.
    {"XA3S400_FG456.bsdl",
     "XA3S400_FG456",
     "FG456",
     6,
     {"111111"},
     {"001001"},
     {"000001"},
     {"000000"},
     "XXXX0001010000011100000010010011",
     815,
     {{0, CellFunction::Controlr, "BC_2", "", '1', {}, {}, {}},
      {1, CellFunction::Output3, "BC_2", "IO_B20", 'X', 0, 1, DisableResult::Pull0},
      {2, CellFunction::Input, "BC_2", "IO_B20", 'X', {}, {}, {}},
      {211, CellFunction::Internal, "BC_2", "", '1', {}, {}, {}},
      {618, CellFunction::Output3, "BC_2", "DONE_AB21", 'X', 617, 1, DisableResult::Pull1},
      {814, CellFunction::Input, "BC_2", "IO_C20", 'X', {}, {}, {}}},
     {{"IO_B20", {"B20"}, 2, 1, 0},
      {"DONE_AB21", {"AB21"}, 619, 618, 617},
      {"HSWAP_EN_B3", {"B3"}, 210, {}, {}},
      {"PROG_B", {"A2"}, {}, {}, {}},
      {"GND(1)", {"A1"}, {}, {}, {}},
      {"GND(52)", {"AB22"}, {}, {}, {}},
      {"VCCINT(12)", {"T16"}, {}, {}, {}}}},
    // Microchip PolarFire, Libero 2021.2, 1149.1-2001 with the 1149.6
    // package: AC_1 cells on the transceiver outputs, BC_4 clock and
    // observe-only cells, buffer ports, vectors from 0, CRLF line ends.
    {"MPF100Tfcg484.bsdl",
     "MPF100Tfcg484",
     "fcg484",
     8,
     {"11111111"},
     {"00001111"},
     {"00000001"},
     {"00000000"},
     "XXXX1111100000010001000111001111",
     944,
     {{0, CellFunction::Output3, "BC_1", "IO_B3", 'X', 1, 0, DisableResult::Z},
      {1, CellFunction::Control, "BC_1", "", '0', {}, {}, {}},
      {636, CellFunction::Clock, "BC_4", "IO_U19", 'X', {}, {}, {}},
      {638, CellFunction::Output2, "AC_1", "IO_AB22", 'X', {}, {}, {}},
      {639, CellFunction::Internal, "BC_1", "", '0', {}, {}, {}},
      {640, CellFunction::ObserveOnly, "BC_4", "IO_AA20", 'X', {}, {}, {}},
      {933, CellFunction::Input, "BC_1", "RESERVED", '1', {}, {}, {}},
      {943, CellFunction::Input, "BC_1", "SCK", 'X', {}, {}, {}}},
     {{"IO_B3", {"B3"}, 2, 0, 1},
      {"IO_AB22", {"AB22"}, {}, 638, {}},
      {"IO_AB21", {"AB21"}, {}, {}, {}},
      {"IO_U19", {"U19"}, 636, {}, {}},
      {"SDO", {"G5"}, {}, 936, 937},
      {"TRST", {"G7"}, {}, {}, {}},
      {"VSS(0)", {"Y18"}, {}, {}, {}},
      {"VSS(94)", {"W22"}, {}, {}, {}}}},
    // NXP i.MX 8M Nano, Synopsys BSD Compiler 2015 edited by hand, 2019,
    // 1149.1-2001: BYPASS with two opcodes, BC_0 cells, tabs and stray
    // blanks inside the strings, JTAG_ port names, linkage ports the pin map
    // leaves out, CRLF line ends and no line end after the last line.
    {"IMX8MN.bsdl",
     "IMX8MN",
     "IMX8MN_14X14",
     5,
     {"01111", "11111"},
     {"00100"},
     {"00011"},
     {"00010"},
     "00011100111110000000010101010011",
     383,
     {{382, CellFunction::Control, "BC_2", "", '0', {}, {}, {}},
      {381, CellFunction::Bidir, "BC_7", "DRAM_AC00", 'X', 382, 0, DisableResult::Z},
      {346, CellFunction::Internal, "BC_0", "", 'X', {}, {}, {}},
      {52, CellFunction::Input, "BC_2", "BOOT_MODE0", 'X', {}, {}, {}},
      {0, CellFunction::Bidir, "BC_7", "ECSPI2_SCLK", 'X', 1, 0, DisableResult::Z}},
     {{"DRAM_AC00", {"F4"}, 381, 381, 382},
      {"ECSPI2_SCLK", {"E6"}, 0, 0, 1},
      {"SAI3_RXFS", {"AG8"}, 249, 249, 250},
      {"BOOT_MODE0", {"G26"}, 52, {}, {}},
      {"JTAG_TDO", {"E26"}, {}, {}, {}},
      {"ONOFF", {"A25"}, {}, {}, {}},
      {"MIPI_CSI_CLK_N", {}, {}, {}, {}}}},
};

std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

BsdlPart ReadData(const std::string &name)
{
    const std::string path = std::string(ZEQ_BSDL_DATA) + "/" + name;
    const std::string text = Slurp(path);
    EXPECT_FALSE(text.empty()) << path;
    auto read = ReadBsdl(text, name);
    if (const auto *error = std::get_if<BsdlError>(&read)) {
        ADD_FAILURE() << error->text();
        return {};
    }
    return std::get<BsdlPart>(std::move(read));
}

std::vector<std::string> Opcodes(const BsdlPart &part, const char *name)
{
    const BsdlInstruction *instruction = part.instruction(name);
    return instruction ? instruction->opcodes : std::vector<std::string>{};
}

TEST(BsdlRealFiles, FactsCheckedByHand)
{
    for (const RealFile &facts : Files) {
        SCOPED_TRACE(facts.file);
        const BsdlPart part = ReadData(facts.file);
        EXPECT_EQ(part.entity, facts.entity);
        EXPECT_EQ(part.package, facts.package);
        EXPECT_EQ(part.instructionLength, facts.instructionLength);
        EXPECT_EQ(Opcodes(part, "BYPASS"), facts.bypass);
        EXPECT_EQ(Opcodes(part, "IDCODE"), facts.idcode);
        EXPECT_EQ(Opcodes(part, "SAMPLE"), facts.sample);
        EXPECT_EQ(Opcodes(part, "EXTEST"), facts.extest);
        EXPECT_EQ(part.idcode, facts.idcodePattern);
        EXPECT_EQ(part.boundaryLength, facts.boundaryLength);
        for (const CellFact &fact : facts.cells) {
            SCOPED_TRACE("cell " + std::to_string(fact.number));
            const BsdlCell *cell = nullptr;
            for (const BsdlCell &candidate : part.boundary)
                if (candidate.number == fact.number && candidate.function == fact.function)
                    cell = &candidate;
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->type, fact.type);
            EXPECT_EQ(cell->port, fact.port);
            EXPECT_EQ(cell->safe, fact.safe);
            EXPECT_EQ(cell->controlCell, fact.controlCell);
            EXPECT_EQ(cell->disableValue, fact.disableValue);
            EXPECT_EQ(cell->disableResult, fact.disableResult);
        }
        for (const PortFact &fact : facts.ports) {
            SCOPED_TRACE(fact.name);
            const BsdlPort *port = part.port(fact.name);
            ASSERT_NE(port, nullptr);
            EXPECT_EQ(port->pins, fact.pins);
            EXPECT_EQ(port->inputCell, fact.inputCell);
            EXPECT_EQ(port->outputCell, fact.outputCell);
            EXPECT_EQ(port->controlCell, fact.controlCell);
        }
    }
}

// What is particular to one file.
TEST(BsdlRealFiles, LatticeKeepsEveryOpcodeOfItsPrivateInstruction)
{
    const BsdlPart part = ReadData("BSDLLCMXO2-256HCQFN32.BSM");
    const BsdlInstruction *hidden = part.instruction("PRIVATE");
    ASSERT_NE(hidden, nullptr);
    EXPECT_TRUE(hidden->isPrivate);
    ASSERT_EQ(hidden->opcodes.size(), 75u);
    EXPECT_EQ(hidden->opcodes.front(), "00000010");
    EXPECT_EQ(hidden->opcodes.back(), "01000111");
    EXPECT_EQ(Opcodes(part, "PRELOAD"), Opcodes(part, "SAMPLE"));
    EXPECT_EQ(part.instructionCapture, "XXXXXX01");
    EXPECT_EQ(part.tap.tck, "TCK");
    EXPECT_EQ(part.tap.maxTckHz, 25e6);
    ASSERT_EQ(part.registers.size(), 9u);
    EXPECT_EQ(part.registers[7].reg, "BOUNDARY");
    EXPECT_EQ(part.registers[7].instructions, (std::vector<std::string>{"EXTEST", "PRELOAD", "SAMPLE"}));
    EXPECT_EQ(part.registers[4].length, 504u);
}

TEST(BsdlRealFiles, XilinxNamesItsPrivateInstructionsAndItsTapClock)
{
    const BsdlPart part = ReadData("XA3S400_FG456.bsdl");
    std::vector<std::string> hidden;
    for (const BsdlInstruction &instruction : part.instructions)
        if (instruction.isPrivate)
            hidden.push_back(instruction.name);
    EXPECT_EQ(hidden, (std::vector<std::string>{"USER1", "USER2", "CFG_OUT", "CFG_IN", "JPROGRAM", "JSTART",
                                                "JSHUTDOWN", "ISC_ENABLE", "ISC_PROGRAM", "ISC_NOOP", "ISC_READ",
                                                "ISC_DISABLE"}));
    EXPECT_EQ(part.instructionCapture, "XXXX01");
    EXPECT_EQ(part.usercode, std::string(32, 'X'));
    EXPECT_EQ(part.conformance, "STD_1149_1_1993");
    EXPECT_EQ(part.tap.maxTckHz, 33e6);
}

TEST(BsdlRealFiles, PolarFireUsesThe1149Dot6PackageAndTrst)
{
    const BsdlPart part = ReadData("MPF100Tfcg484.bsdl");
    EXPECT_EQ(part.packagesUsed, (std::vector<std::string>{"STD_1149_1_2001", "STD_1149_6_2003"}));
    EXPECT_EQ(part.tap.trst, "TRST");
    EXPECT_EQ(part.tap.maxTckHz, 25e6);
    EXPECT_EQ(Opcodes(part, "EXTEST_PULSE"), std::vector<std::string>{"00000110"});
    EXPECT_EQ(Opcodes(part, "PRELOAD"), Opcodes(part, "SAMPLE"));
    unsigned acCells = 0;
    for (const BsdlCell &cell : part.boundary)
        acCells += cell.type == "AC_1";
    EXPECT_EQ(acCells, 8u);
    EXPECT_EQ(part.port("IO_B22")->direction, PortDirection::Buffer);
    EXPECT_EQ(part.registers.front().instructions.size(), 6u);
}

} // namespace
