// Data through the scans: the read range of the three read handlers, read
// buffers sized for every bit asked for, and the execute buffer's byte count
// trusted no further than the buffer.
#include "ScanFixture.h"

#include <string>
#include <vector>

namespace {

// n bits of one value rendered as the log shows them: groups of eight from the right.
std::string Rendered(std::size_t bits, char bit)
{
    std::string text(bits % 8 ? bits % 8 : 8, bit);
    for (std::size_t group = (bits - 1) / 8; group > 0; --group)
        text += ' ' + std::string(8, bit);
    return text;
}

using ScanDataTest = ScanFixture;

TEST_F(ScanDataTest, BitsToReadMustLieIn2To524280)
{
    struct Reader {
        QPushButton *TfrmJtagTest::*button;
        const char *entryPoint;
        std::size_t bitsArg; // position of the bit count among the recorded arguments
    };
    const Reader readers[] = {{&TfrmJtagTest::btnJTAG_Read, "JTAG_Read", 2},
                              {&TfrmJtagTest::btnJTAG_AddReadCmd, "JTAG_AddReadCmd", 1},
                              {&TfrmJtagTest::btnJTAG_AddDeviceReadCmd, "JTAG_AddDeviceReadCmd", 2}};
    struct Entry {
        const char *typed;     // over all six positions
        std::int64_t accepted; // bits passed, or 0 when refused
    };
    const Entry entries[] = {{"000000", 0}, {"000001", 0}, {"000002", 2}, {"524280", 524280},
                             {"524281", 0}, {"999999", 0}, {"-00001", 0}};
    for (const Reader &reader : readers)
        for (const Entry &entry : entries) {
            SCOPED_TRACE(std::string(reader.entryPoint) + " " + entry.typed);
            typeInto(window->mskReadBits, entry.typed);
            fake.forgetCalls();
            const std::size_t before = mark();
            clickAs(reader.button);
            if (entry.accepted == 0) {
                EXPECT_TRUE(fake.calls.empty());
                EXPECT_EQ(logSince(before), std::vector<std::string>{std::string(reader.entryPoint) +
                                                                     ": Nothing to read (must be in range 2..524280)"});
            } else {
                ASSERT_EQ(fake.count(reader.entryPoint), 1);
                EXPECT_EQ(fake.calls[0].args[reader.bitsArg], entry.accepted);
                EXPECT_EQ(logSince(before).size(), 1u);
            }
        }
    // A blank after a digit does not convert.
    typeInto(window->mskReadBits, "1 ");
    for (const Reader &reader : readers) {
        fake.forgetCalls();
        const std::size_t before = mark();
        clickAs(reader.button);
        EXPECT_TRUE(fake.calls.empty());
        EXPECT_EQ(logSince(before), std::vector<std::string>{"Bits to read conversion error"});
    }
}

// The library fills every byte promised; a short buffer would show under ASan.
TEST_F(ScanDataTest, TheLongestReadFillsAndShowsAll524280Bits)
{
    typeInto(window->mskReadBits, "524280");
    fake.readAnswers.push_back({std::vector<std::uint8_t>(65535, 0xFF), {}});
    click(window->btnJTAG_Read);
    EXPECT_EQ(lastLine(), "JTAG_Read: JTAG data read (" + Rendered(524280, '1') + ")");
}

// Bits not returned read as 0, whatever byte count the library reports.
TEST_F(ScanDataTest, ReadShowsExactlyTheBitsAskedFor)
{
    typeInto(window->mskReadBits, "000012");
    fake.readAnswers.push_back({{0xAB}, 0xFFFFFFFFu});
    click(window->btnJTAG_Read);
    EXPECT_EQ(fake.last("JTAG_Read")->args[2], 12);
    EXPECT_EQ(lastLine(), "JTAG_Read: JTAG data read (0000 10101011)");
}

TEST_F(ScanDataTest, WriteReadShowsAsManyBitsAsWereWritten)
{
    typeText(window->edtWrite, QStringLiteral("1 0101 0101"));
    fake.readAnswers.push_back({{0x3C, 0xFF}, 1000u});
    const std::size_t before = mark();
    click(window->btnJTAG_WriteRead);
    EXPECT_EQ(fake.last("JTAG_WriteRead")->data, (std::vector<std::uint8_t>{0x55, 0x01}));
    EXPECT_EQ(logSince(before), (std::vector<std::string>{"JTAG_WriteRead: JTAG data written (1 0101 0101)",
                                                          "JTAG_WriteRead: JTAG data read (1 00111100)"}));
}

TEST_F(ScanDataTest, ExecuteShowsTheBytesTheBufferHolds)
{
    struct Case {
        const char *name;
        FakeReadAnswer answer;
        std::string countText;
        std::string dataText;
    };
    const std::vector<Case> cases = {
        {"nothing", {{}, 0u}, "0", ""},
        {"three bytes", {{0x01, 0x02, 0x03}, {}}, "3", "00000011 00000010 00000001"},
        {"the whole buffer", {std::vector<std::uint8_t>(131072, 0xFF), {}}, "131072", Rendered(131072 * 8, '1')},
        {"more than the buffer", {{0x01}, 131073u}, "131073", ""},
        {"negative", {{0x01}, 0xFFFFFFFFu}, "-1", ""},
        {"wrapping to 8 bits", {{0x01}, 0x20000001u}, "536870913", ""},
        {"most negative", {{0x01}, 0x80000000u}, "-2147483648", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fake.readAnswers.push_back(c.answer);
        const std::size_t before = mark();
        click(window->btnJTAG_ExecuteCmdSequence);
        EXPECT_EQ(logSince(before),
                  (std::vector<std::string>{"JTAG_ExecuteCmdSequence: JTAG command buffer executed (" + c.countText +
                                                " bytes read)",
                                            "JTAG_ExecuteCmdSequence: JTAG data read (" + c.dataText + ")"}));
    }
}

} // namespace
