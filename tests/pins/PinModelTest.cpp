// The pin view's Qt-free model on the demonstration board's fictional parts:
// where the pins go, what their levels look like, how changes are counted,
// what a click drives, and the command line.
#include "BsdlRead.h"
#include "PinModel.h"
#include "PinsOptions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace zeqpins;
using zeqbscan::PinLevel;

// Parses one BSDL file for a test. A parse error is recorded with its text first; std::get then
// throws std::bad_variant_access, so the test ends there instead of going on with an empty part.
BsdlPart Read(const std::string &file)
{
    // A file that can't be opened leaves the text empty, so the problem shows up in what ReadBsdl
    // makes of an empty string.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    auto read = ReadBsdl(text.str(), file);
    if (const auto *error = std::get_if<BsdlError>(&read))
        ADD_FAILURE() << error->text();
    return std::get<BsdlPart>(std::move(read));
}

// The reference points into the layout passed in, so that layout must outlive it. An unknown pin
// throws, which GoogleTest reports as a failure of the running test.
const PinPlace &Place(const PinLayout &layout, const std::string &pin)
{
    for (const PinPlace &place : layout.pins)
        if (place.pin == pin)
            return place;
    throw std::runtime_error("no pin " + pin);
}

// The index found here also addresses levels() and changes() in PortLevels, which are kept in the
// order of part.ports.
std::size_t PortIndex(const BsdlPart &part, const std::string &name)
{
    for (std::size_t i = 0; i < part.ports.size(); ++i)
        if (part.ports[i].name == name)
            return i;
    throw std::runtime_error("no port " + name);
}

TEST(PinLayout, AQuadPackageGoesRoundAnticlockwiseFromPinOne)
{
    const PinLayout layout = LayoutOf(Read(ZEQ_DEMO_DIR "/ZQ44.bsd"));
    ASSERT_EQ(layout.shape, Shape::Quad);
    // 44 pins make 11 a side, and the two side columns bring the width to 13.
    EXPECT_EQ(layout.columns, 13);
    ASSERT_EQ(layout.pins.size(), 44u);
    struct Case {
        const char *pin;
        int column, row;
    };
    // The first and last pin of each side. Pins 1 to 11 go down column 0, 12 to 22 rightwards
    // along row 12, 23 to 33 up column 12, and 34 to 44 leftwards along row 0. The corners stay
    // empty, so rows and columns along a side run from 1 to 11.
    for (const Case &c : {Case{"1", 0, 1}, Case{"11", 0, 11}, Case{"12", 1, 12}, Case{"22", 11, 12}, Case{"23", 12, 11},
                          Case{"33", 12, 1}, Case{"34", 11, 0}, Case{"44", 1, 0}}) {
        EXPECT_EQ(Place(layout, c.pin).column, c.column) << c.pin;
        EXPECT_EQ(Place(layout, c.pin).row, c.row) << c.pin;
    }
}

TEST(PinLayout, BallsMakeAGridAndAnythingElseAList)
{
    const BsdlPart bga = Read(ZEQ_DEMO_DIR "/ZQB36.bsd");
    const PinLayout grid = LayoutOf(bga);
    ASSERT_EQ(grid.shape, Shape::Grid);
    EXPECT_EQ(grid.columns, 6);
    EXPECT_EQ(grid.rows, 6);
    EXPECT_EQ(grid.pins.front().pin, "A1");
    EXPECT_EQ(grid.pins.back().pin, "F6");
    // Rows and columns count from 0: E is the fifth letter, so row 4, and 3 is column 2.
    EXPECT_EQ(Place(grid, "E3").row, 4);
    EXPECT_EQ(Place(grid, "E3").column, 2);
    EXPECT_EQ(bga.ports[Place(grid, "E3").port].name, "T(0)");

    // Fourteen numbered pins are too few sides' worth: a list, as declared.
    const PinLayout list = LayoutOf(Read(ZEQ_PINS6_BSD));
    EXPECT_EQ(list.shape, Shape::List);
    ASSERT_EQ(list.pins.size(), 14u);
    EXPECT_EQ(list.pins[4].pin, "5");
    // In a list the row is the pin's position, so pin 5 at index 4 has row 4.
    EXPECT_EQ(list.pins[4].row, 4);
}

TEST(PinLayout, BallRowsSkipTheLettersThatReadAsDigits)
{
    struct Case {
        const char *letters;
        std::optional<int> row;
    };
    // Twenty letters are in use, so Y ends the single letters at 19. Two letters count on in
    // twenties: AA is 1 * 20 + 0 = 20 and BA is 2 * 20 + 0 = 40. Lower case counts as upper case;
    // a skipped letter, no letters or three letters give no row.
    for (const Case &c :
         {Case{"A", 0}, Case{"h", 7}, Case{"J", 8}, Case{"Y", 19}, Case{"AA", 20}, Case{"AB", 21}, Case{"BA", 40},
          Case{"I", std::nullopt}, Case{"O", std::nullopt}, Case{"", std::nullopt}, Case{"AAA", std::nullopt}})
        EXPECT_EQ(BallRowIndex(c.letters), c.row) << c.letters;
}

TEST(PinLevels, ClassesAndChangesFollowTheCaptures)
{
    EXPECT_EQ(ClassOf(false, false), PinClass::Low);
    EXPECT_EQ(ClassOf(true, false), PinClass::High);
    // Being driven outranks the level that was read.
    EXPECT_EQ(ClassOf(true, true), PinClass::Driven);
    EXPECT_EQ(ClassOf(std::nullopt, false), PinClass::NotBoundary);

    const BsdlPart part = Read(ZEQ_DEMO_DIR "/ZQ44.bsd");
    const std::size_t clk = PortIndex(part, "CLK"), rst = PortIndex(part, "RST"), vcc = PortIndex(part, "VCC1");
    const unsigned clkCell = *part.ports[clk].inputCell;
    PortLevels levels(part);
    // One bit for each boundary cell, rounded up to whole bytes.
    TByteArray bits((part.boundaryLength + 7) / 8, 0);
    // The first capture sets the levels without counting a change.
    EXPECT_TRUE(levels.take(bits).empty());
    EXPECT_EQ(levels.levels()[clk], false);
    EXPECT_EQ(levels.levels()[vcc], std::nullopt);
    for (int i = 0; i < 5; ++i) {
        // Cell n is bit n % 8 of byte n / 8, lowest bit first: cell 10 would be mask 0x04 in byte
        // 1. The XOR flips CLK's cell on each pass, so take() must report that port alone.
        bits[clkCell / 8] ^= static_cast<std::uint8_t>(1u << (clkCell % 8));
        EXPECT_EQ(levels.take(bits), std::vector<std::size_t>{clk});
    }
    // An unchanged capture reports no port but still counts as a sample: 1 + 5 + 1 makes the 7
    // below.
    EXPECT_TRUE(levels.take(bits).empty());
    EXPECT_EQ(levels.changes(clk), 5u);
    EXPECT_EQ(levels.changes(rst), 0u);
    EXPECT_EQ(levels.samples(), 7u);
    // Five flips from low end at high.
    EXPECT_EQ(levels.levels()[clk], true);
}

TEST(PinDrive, AClickCyclesOneZeroZWhereThePortCanTakeIt)
{
    const BsdlPart part = Read(ZEQ_DEMO_DIR "/ZQ44.bsd");
    const BsdlPort &bidir = part.ports[PortIndex(part, "PA(3)")];
    const BsdlPort &output = part.ports[PortIndex(part, "PB(0)")];
    // Empty means not driven yet, and the first click then gives 1.
    std::optional<PinLevel> level;
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        level = NextDrive(part, bidir, level);
        seen += zeqbscan::PinLevelChar(*level);
    }
    EXPECT_EQ(seen, "10z1");
    EXPECT_EQ(NextDrive(part, output, PinLevel::Low), PinLevel::Z);
    // An input and a ground pin can't be driven, so a click yields no level.
    EXPECT_EQ(NextDrive(part, part.ports[PortIndex(part, "CLK")], std::nullopt), std::nullopt);
    EXPECT_EQ(NextDrive(part, part.ports[PortIndex(part, "GND2")], std::nullopt), std::nullopt);
}

TEST(PinsOptions, TheCommandLineChoosesTheDevice)
{
    const ParsedOptions full =
        ParsePinsOptions({"-a", "Demo", "--init", "openocd", "--device", "2", "--bsdl-dir", "d", "--package", "QFP44"});
    // An empty error string means the words were accepted.
    ASSERT_EQ(full.error, "");
    EXPECT_EQ(full.options.adapter, "Demo");
    EXPECT_TRUE(full.options.openOcd);
    EXPECT_EQ(full.options.device, 2u);
    EXPECT_EQ(full.options.bsdlDir, "d");
    EXPECT_EQ(full.options.package, "QFP44");
    EXPECT_TRUE(full.options.direct());
    EXPECT_FALSE(ParsePinsOptions({}).options.direct());
    EXPECT_EQ(ParsePinsOptions({"-l", "7100"}).options.location, 7100);

    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // Each refusal starts with the option at fault. Devices count from 1, so 0 is refused, and
    // options that name the same thing twice are refused as a pair.
    for (const Case &c :
         {Case{{"--device", "0"}, "--device: needs a number from 1"}, Case{{"-l", "x"}, "-l: needs a number"},
          Case{{"--init", "fast"}, "--init: plain or openocd"}, Case{{"--bsdl"}, "--bsdl: needs a value"},
          Case{{"-a", "A", "-l", "1"}, "-a and -l: name the adapter one way"},
          Case{{"--bsdl", "f", "--bsdl-dir", "d"}, "--bsdl and --bsdl-dir: give one"},
          Case{{"--frobnicate"}, "--frobnicate: not an option of zeqjtag-pins"}})
        EXPECT_EQ(ParsePinsOptions(c.words).error, c.error) << c.words.front();
}

} // namespace
