#include "BoundaryRegister.h"
#include "Parts.h"
#include "ScanBits.h"

#include <gtest/gtest.h>

#include <map>

using namespace zeqbscan;

namespace {

// The register as text, cell 0 first.
std::string Cells(const TByteArray &bits, unsigned length)
{
    std::string text;
    for (unsigned k = 0; k < length; ++k)
        text += ScanBit(bits, k) ? '1' : '0';
    return text;
}

TByteArray FromCells(const std::string &text)
{
    TByteArray bits((text.size() + 7) / 8, 0);
    for (std::size_t k = 0; k < text.size(); ++k)
        SetScanBit(bits, k, text[k] == '1');
    return bits;
}

struct Drive {
    const char *port;
    const char *level;
};

struct PreloadRow {
    const char *what;
    std::vector<Drive> drives;
    const char *cells; // cell 0 first
};

std::vector<PortDrive> Drives(const BsdlPart &part, const std::vector<Drive> &rows)
{
    std::vector<PortDrive> drives;
    for (const Drive &row : rows)
        drives.push_back({part.port(row.port), *ParsePinLevel(row.level)});
    return drives;
}

} // namespace

TEST(BoundaryRegister, PreloadSetsSafeValuesThenEachDriveAndItsEnable)
{
    const BsdlPart pins6 = Pins6();
    // PINS6: cell 15 is OD's open-drain output (safe 1), 16 an internal cell with safe 1;
    // every control cell disables with 0.
    const std::vector<PreloadRow> rows = {
        {"safe values only", {}, "000000000000000110"},
        {"an output high, its control enabled", {{"OUT0", "1"}}, "011000000000000110"},
        {"an output low", {{"OUT0", "0"}}, "001000000000000110"},
        {"z: the control at its disable value", {{"IO_Z", "z"}}, "000000000000000110"},
        {"two bidirectionals, one released", {{"IO_W0", "1"}, {"IO_W1", "z"}}, "000001100000000110"},
        {"open drain low", {{"OD", "0"}}, "000000000000000010"},
        {"open drain released", {{"OD", "z"}}, "000000000000000110"},
    };
    for (const PreloadRow &row : rows)
        EXPECT_EQ(Cells(PreloadBits(pins6, Drives(pins6, row.drives)), 18), row.cells) << row.what;

    const BsdlPart mini = Mini();
    // MINI: control cells disable with 1, so enabling writes 0; cell 3 is A's input
    // merged with B's control (safe 1); B's own safe value is 1.
    const std::vector<PreloadRow> miniRows = {
        {"safe values, the merged cell's from its control entry", {}, "010110"},
        {"enable is the disable value's opposite", {{"Q", "1"}}, "100110"},
        {"a bidirectional low through the merged control cell", {{"B", "0"}}, "010000"},
        {"a two-state output", {{"OC", "1"}}, "011110"},
    };
    for (const PreloadRow &row : miniRows)
        EXPECT_EQ(Cells(PreloadBits(mini, Drives(mini, row.drives)), 6), row.cells) << row.what;
}

TEST(BoundaryRegister, PortsThatCannotDriveAreNamed)
{
    const BsdlPart pins6 = Pins6();
    const BsdlPart mini = Mini();
    struct Row {
        const BsdlPart &part;
        const char *port;
        PinLevel level;
        const char *problem; // empty: it can
    };
    const std::vector<Row> rows = {
        {pins6, "IN0", PinLevel::High, "IN0 is an input; it cannot drive"},
        {pins6, "VCC", PinLevel::Low, "VCC is a linkage port; it cannot drive"},
        {pins6, "OUT0", PinLevel::Z, ""},
        {pins6, "OD", PinLevel::Z, ""},
        {mini, "OC", PinLevel::Low, ""},
        {mini, "OC", PinLevel::Z, "OC has no control cell; it cannot be released to z"},
        {mini, "B", PinLevel::Z, ""},
    };
    for (const Row &row : rows) {
        const auto problem = DriveProblem(row.part, *row.part.port(row.port), row.level);
        EXPECT_EQ(problem.value_or(""), row.problem) << row.port;
    }
}

TEST(BoundaryRegister, CapturedLevelsComeFromInputCellsOrAnOutputsOwnCell)
{
    const BsdlPart pins6 = Pins6();
    // IN0 (cell 0) high, OUT0's output cell (1) high, IO_Z's bidir cell (3) low, OD (15) high.
    const TByteArray captured = FromCells("110000000000000100");
    std::map<std::string, bool> levels;
    for (const PortReading &reading : PortLevels(pins6, captured))
        levels[reading.port->name] = reading.level;
    EXPECT_EQ(levels.size(), 9u); // every port but the TAP's and VCC
    EXPECT_TRUE(levels.at("IN0"));
    EXPECT_TRUE(levels.at("OUT0"));
    EXPECT_FALSE(levels.at("IO_Z"));
    EXPECT_TRUE(levels.at("OD"));
    EXPECT_FALSE(levels.count("VCC"));
}

TEST(BoundaryRegister, OpcodesByNameWithXAsZero)
{
    const BsdlPart pins6 = Pins6();
    EXPECT_EQ(Cells(*SampleOpcode(pins6), 4), "1000"); // 0001, the last character first
    EXPECT_EQ(Cells(*ExtestOpcode(pins6), 4), "0000");
    EXPECT_EQ(Cells(BypassOpcode(pins6), 4), "1111");

    const BsdlPart mini = Mini();
    // No SAMPLE: PRELOAD (01X) serves both, its X as 0.
    EXPECT_EQ(Cells(*SampleOpcode(mini), 3), "010");
    EXPECT_EQ(Cells(*PreloadOpcode(mini), 3), "010");
    EXPECT_FALSE(OpcodeBits(mini, "IDCODE"));
    EXPECT_EQ(ParsePinLevel("Z"), PinLevel::Z);
    EXPECT_FALSE(ParsePinLevel("2"));
}
