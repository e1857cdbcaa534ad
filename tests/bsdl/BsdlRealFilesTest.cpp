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

} // namespace
