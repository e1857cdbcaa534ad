// Read IDCODE through the window, over the recording fake.
#include "ConsoleFixture.h"
#include "SelectorComboBox.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Lines = std::vector<std::string>;
using Args = std::vector<std::int64_t>;

// Widened to the element type of Args, so they compare directly with the recorded call arguments.
constexpr std::int64_t True = ZEQ_TRUE;
constexpr std::int64_t False = ZEQ_FALSE;

// Every test starts with one adapter open under handle 41, which is why 41 leads the expected
// arguments of both calls.
class ReadIdcode : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        // Set before the device is opened, because the open is what takes this handle.
        fake.nextHandle = 41;
        openFirstDevice();
    }

    // Types both fields (four positions each) and clicks the button.
    Lines readWith(const QString &length, const QString &bitCode)
    {
        typeInto(window->mskIRLength, length);
        typeInto(window->mskIDCODEBitCode, bitCode);
        // Marked after the typing, so only lines logged from the click on are returned.
        const std::size_t from = mark();
        click(window->btnReadIDCODE);
        return logSince(from);
    }
};

TEST_F(ReadIdcode, DefaultsLoadOneByteInstructionThenRead32DataBits)
{
    // The answer holds the least significant byte first: these four bytes are the word $12345679.
    fake.readAnswers.push_back({{0x79, 0x56, 0x34, 0x12}, {}});
    const std::size_t from = mark();
    click(window->btnReadIDCODE);

    ASSERT_EQ(fake.callNames(), (Lines{"JTAG_Write", "JTAG_Read"}));
    // Handle, instruction register chosen, 5 bits, the 1 byte that holds them, end state. The read
    // below passes False for the data register and has no byte count.
    EXPECT_EQ(fake.calls[0].args, (Args{41, True, 5, 1, ZEQ_TAP_RUN_TEST_IDLE}));
    EXPECT_EQ(fake.calls[0].data, Bytes{0x06});
    EXPECT_EQ(fake.calls[1].args, (Args{41, False, 32, ZEQ_TAP_RUN_TEST_IDLE}));
    // A valid word logs four lines: the code itself, manufacturer, part number and version.
    EXPECT_EQ(logSince(from).size(), 4u);
}

TEST_F(ReadIdcode, BothScansEndInTheChosenTapState)
{
    window->cmbTapState->selectItem(4);
    click(window->btnReadIDCODE);

    ASSERT_EQ(fake.calls.size(), 2u);
    // The end state is the last argument of both calls, though their argument counts differ.
    EXPECT_EQ(fake.calls[0].args.back(), ZEQ_TAP_SHIFT_DR);
    EXPECT_EQ(fake.calls[1].args.back(), ZEQ_TAP_SHIFT_DR);
}

TEST_F(ReadIdcode, InstructionDataFollowsTheRegisterLength)
{
    struct Case {
        QString length;
        std::int64_t bits;
        Bytes data;
    };
    // Bits 15..8 of the code stay in byte 1 however long the register is.
    const Case cases[] = {
        {"0002", 2, {0xFE}},
        {"0008", 8, {0xFE}},
        {"0010", 10, {0xFE, 0x01}},
        {"0018", 18, {0xFE, 0x01, 0x00}},
        {"0040", 40, {0xFE, 0x01, 0x00, 0x00, 0x00}},
    };
    // The code is decimal: 510 is $01FE, sent low byte first. The byte count is the length rounded
    // up to whole bytes, so 10 bits take 2 and 18 take 3, the third being zero. A 2-bit register
    // still gets the full 0xFE, unmasked.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length.toStdString());
        // Without this, a case that made no call would find the write of the case before it.
        fake.forgetCalls();
        readWith(c.length, "0510");
        const FakeCall *write = fake.last("JTAG_Write");
        ASSERT_NE(write, nullptr);
        EXPECT_EQ(write->args[2], c.bits);
        EXPECT_EQ(write->args[3], static_cast<std::int64_t>(c.data.size()));
        EXPECT_EQ(write->data, c.data);
    }
}

TEST_F(ReadIdcode, RejectedLengthStopsBeforeTheBitCodeAndTheLibrary)
{
    struct Case {
        QString length;
        std::string line;
    };
    // "-005" converts to -5 and fails the range check, while "01-2" is no number at all and gets
    // the conversion message.
    const Case cases[] = {
        {"0000", "Instruction register must be >= 2"},
        {"0001", "Instruction register must be >= 2"},
        {"-005", "Instruction register must be >= 2"},
        {"01-2", "Instruction register length conversion error"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length.toStdString());
        // The bit code would not convert either: it must not be looked at.
        EXPECT_EQ(readWith(c.length, "1-2 "), Lines{c.line});
        EXPECT_TRUE(fake.calls.empty());
    }
}

TEST_F(ReadIdcode, BitCodeThatDoesNotConvertMakesNoCall)
{
    // The length is valid here, so the bit code is reached.
    EXPECT_EQ(readWith("0005", "1-2 "), Lines{"IDCODE bit code conversion error"});
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(ReadIdcode, ReportsTheWordReadBack)
{
    struct Case {
        Bytes answer;
        Lines lines;
    };
    // $12345679 splits from the top into 4 version bits, 16 part bits, 11 manufacturer bits and a
    // final 1: $679 shifted right by one gives $33C. $87654320 is refused although it is not zero,
    // as its lowest bit is 0.
    const Case cases[] = {
        {{0x79, 0x56, 0x34, 0x12},
         {"IDCODE returned: $12345679 (0001 0010001101000101 01100111100 1)", "  Manufacturer: $33C (01100111100)",
          "  Part number : $2345 (0010001101000101)", "  Version     : $1 (0001)"}},
        {{0x00, 0x00, 0x00, 0x00}, {"No valid IDCODE was returned: $00000000"}},
        {{0x20, 0x43, 0x65, 0x87}, {"No valid IDCODE was returned: $87654320"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines.front());
        fake.readAnswers.push_back({c.answer, {}});
        EXPECT_EQ(readWith("0005", "0006"), c.lines);
    }
}

TEST_F(ReadIdcode, FailedWriteMakesNoRead)
{
    fake.status["JTAG_Write"] = ZEQ_IO_ERROR;
    EXPECT_EQ(readWith("0005", "0006"), Lines{"JTAG_Write error: ZEQ_IO_ERROR"});
    EXPECT_EQ(fake.callNames(), Lines{"JTAG_Write"});
}

TEST_F(ReadIdcode, FailedReadIsReportedByStatusName)
{
    // Only the read fails, so the write is still recorded ahead of it.
    fake.status["JTAG_Read"] = ZEQ_INVALID_NUMBER_BITS;
    EXPECT_EQ(readWith("0005", "0006"), Lines{"Reading IDCODE failed with error: ZEQ_INVALID_NUMBER_BITS"});
    EXPECT_EQ(fake.callNames(), (Lines{"JTAG_Write", "JTAG_Read"}));
}

} // namespace
