// Read IDCODE and the blind interrogation against the real libzeqjtag, over
// simulated chains. Each test runs in a process of its own (see
// CMakeLists.txt): the library reads its configuration once per process.
#include "EndToEndFixture.h"

#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Heading = "Blind interrogation: First detected device is the device at the end of the chain";
const std::string NoEnd = "  Error: No end of chain detected (check target/power)";

const Lines Device12345679 = {
    "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1",
    "      Manufacturer : $     33C == %                      01100111100",
    "      Part number  : $ 2345    == %     0010001101000101",
    "      Version      : $1        == %0001",
};

const Lines Device4BA00477 = {
    "    IDCODE returned: $4BA00477 == %0100 1011101000000000 01000111011 1",
    "      Manufacturer : $     23B == %                      01000111011",
    "      Part number  : $ BA00    == %     1011101000000000",
    "      Version      : $4        == %0100",
};

// One adapter whose chain runs, TDI end first, through `chain` (JSON array).
std::string OneAdapter(const std::string &extra, const std::string &chain)
{
    return R"({"adapters": [{"name": "ZW4402D T", "location": 4660)" + extra + R"(, "chain": )" + chain + "}]}";
}

class ChainEndToEnd : public EndToEndFixture {
protected:
    // Starts over the configuration and opens its first adapter.
    void open(const std::string &config)
    {
        start(config);
        click(window->btnJTAG_Open);
        ASSERT_TRUE(window->pnlFunctions->isVisible()) << lastLine();
    }

    // Clicks a button whose lines must not be errors.
    void clickExpectingSuccess(QAbstractButton *button)
    {
        for (const std::string &line : clicked(button))
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }

    Lines interrogate() { return clicked(window->btnBlindInterrogation); }
};

// The listing of one identification device numbered `number`.
Lines Listed(const char *number, const Lines &device)
{
    Lines lines{std::string("  Device ") + number + ":"};
    lines.insert(lines.end(), device.begin(), device.end());
    return lines;
}

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ChainEndToEnd, DefaultAdapterReadsItsIdcodeWithTheStartValues)
{
    open("");
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    const std::size_t from = log().size();
    click(window->btnReadIDCODE);
    EXPECT_EQ(logSince(from), (Lines{"IDCODE returned: $12345679 (0001 0010001101000101 01100111100 1)",
                                     "  Manufacturer: $33C (01100111100)", "  Part number : $2345 (0010001101000101)",
                                     "  Version     : $1 (0001)"}));
}

TEST_F(ChainEndToEnd, MixedChainIsListedLastDeviceFirst)
{
    open(OneAdapter("", R"([
        {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
        {"ir_length": 6},
        {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}])"));
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), Concat({{Heading},
                                     Listed("01", Device12345679),
                                     {"  Device 02 has no identification (bypass detected)"},
                                     Listed("03", Device4BA00477),
                                     {""}}));
}

const std::string TrstWired =
    OneAdapter(R"(, "trst": "upper1")", R"([{"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}])");

TEST_F(ChainEndToEnd, TrstHeldUntilSetGpiosReleasesIt)
{
    open(TrstWired);
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));

    // The start values tick the upper bank and its pin 1.
    clickExpectingSuccess(window->btnJTAG_SetGPIOs);
    EXPECT_EQ(interrogate(), Concat({{Heading}, Listed("01", Device12345679), {""}}));
}

TEST_F(ChainEndToEnd, TrstHeldUntilOpenOcdInitialisationReleasesIt)
{
    open(TrstWired);
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));

    clickExpectingSuccess(window->btnOpenOCD_JTAG_Initdevice);
    EXPECT_EQ(interrogate(), Concat({{Heading}, Listed("01", Device12345679), {""}}));
}

// Without a device every word reads 0xFFFFFFFF and is taken for an IDCODE,
// until no four bytes remain.
TEST_F(ChainEndToEnd, NoChainWithDataLineHigh)
{
    open(OneAdapter(R"(, "tdo_idle": 1)", "[]"));
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));
}

// Without a device every bit reads 0 and counts as a bypass register, until
// more bits are used up than were received.
TEST_F(ChainEndToEnd, NoChainWithDataLineLow)
{
    open(OneAdapter(R"(, "tdo_idle": 0)", "[]"));
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));
}

} // namespace
