// What the twelve scan and command-sequence buttons have in common: one call
// with the panel's operands, their own success lines, one error line on
// failure, and nothing sent for a bad bit text.
#include "ScanFixture.h"

#include <string>
#include <vector>

namespace {

// Stand-ins in the expected arguments for the handle, register flag and TAP state.
constexpr std::int64_t H = -101;
// The placeholders are negative and differ from one another, so they cannot be mistaken for a real
// operand in the table, such as 1, 5 or 32.
constexpr std::int64_t F = -102;
constexpr std::int64_t T = -103;

// What a handler takes from the panel besides handle, flag and state. The tests branch on BitText
// alone; the other two values just describe the row.
enum class Input { None, BitText, BitsToRead };

// One button and what a click on it must produce. The button is a pointer to member because the
// table is built before a window exists; clickAs applies it to the window of the running test.
struct Handler {
    QPushButton *TfrmJtagTest::*button;
    // Also the key under which the fake takes a status and records the call, so it must match the
    // library's name exactly.
    const char *entryPoint;
    const char *errorWord; // first word of the error line
    Input input;
    std::vector<std::int64_t> args; // for the start values: 5 bits "00110", 32 bits to read
    std::vector<std::string> lines; // on success, no data returned
};

// Rows are clicked in this order within one window. A BitText row must list its arguments as
// optional handle, flag, bit count, byte count, since the blanks test finds the counts by
// position. Five bits fit in one byte, hence 5, 1. The fake returns no data, so 32 bits read show
// as four groups of zeros.
const std::vector<Handler> Handlers = {
    {&TfrmJtagTest::btnJTAG_Write,
     "JTAG_Write",
     "JTAG_Write",
     Input::BitText,
     {H, F, 5, 1, T},
     {"JTAG_Write: JTAG data written (00110)"}},
    {&TfrmJtagTest::btnJTAG_Read,
     "JTAG_Read",
     "JTAG_Read",
     Input::BitsToRead,
     {H, F, 32, T},
     {"JTAG_Read: JTAG data read (00000000 00000000 00000000 00000000)"}},
    {&TfrmJtagTest::btnJTAG_WriteRead,
     "JTAG_WriteRead",
     "JTAG_WriteRead",
     Input::BitText,
     {H, F, 5, 1, T},
     {"JTAG_WriteRead: JTAG data written (00110)", "JTAG_WriteRead: JTAG data read (00000)"}},
    {&TfrmJtagTest::btnJTAG_ClearCmdSequence,
     "JTAG_ClearCmdSequence",
     "JTAG_ClearCmdSequences",
     Input::None,
     {},
     {"JTAG_ClearCmdSequences success"}},
    {&TfrmJtagTest::btnJTAG_ClearDeviceCmdSequence,
     "JTAG_ClearDeviceCmdSequence",
     "JTAG_ClearDeviceCmdSequence",
     Input::None,
     {H},
     {"JTAG_ClearDeviceCmdSequence success"}},
    {&TfrmJtagTest::btnJTAG_AddWriteCmd,
     "JTAG_AddWriteCmd",
     "JTAG_AddWriteCmd",
     Input::BitText,
     {F, 5, 1, T},
     {"JTAG_AddWriteCmd: JTAG data written to internal buffer (00110)"}},
    {&TfrmJtagTest::btnJTAG_AddDeviceWriteCmd,
     "JTAG_AddDeviceWriteCmd",
     "JTAG_AddDeviceWriteCmd",
     Input::BitText,
     {H, F, 5, 1, T},
     {"JTAG_AddDeviceWriteCmd: JTAG data written to internal buffer (00110)"}},
    {&TfrmJtagTest::btnJTAG_AddReadCmd,
     "JTAG_AddReadCmd",
     "JTAG_AddReadCmd",
     Input::BitsToRead,
     {F, 32, T},
     {"JTAG_AddReadCmd: JTAG data to read succesfully put in command buffer"}},
    {&TfrmJtagTest::btnJTAG_AddDeviceReadCmd,
     "JTAG_AddDeviceReadCmd",
     "JTAG_AddDeviceReadCmd",
     Input::BitsToRead,
     {H, F, 32, T},
     {"JTAG_AddDeviceReadCmd: JTAG data to read succesfully put in command buffer"}},
    {&TfrmJtagTest::btnJTAG_AddWriteReadCmd,
     "JTAG_AddWriteReadCmd",
     "JTAG_AddWriteReadCmd",
     Input::BitText,
     {F, 5, 1, T},
     {"JTAG_AddWriteReadCmd: JTAG data written to internal buffer (00110)",
      "JTAG_AddWriteReadCmd: JTAG data to read succesfully put in command buffer"}},
    {&TfrmJtagTest::btnJTAG_AddDeviceWriteReadCmd,
     "JTAG_AddDeviceWriteReadCmd",
     "JTAG_AddDeviceWriteReadCmd",
     Input::BitText,
     {H, F, 5, 1, T},
     {"JTAG_AddDeviceWriteReadCmd: JTAG data written to internal buffer (00110)",
      "JTAG_AddDeviceWriteReadCmd: JTAG data to read succesfully put in command buffer"}},
    {&TfrmJtagTest::btnJTAG_ExecuteCmdSequence,
     "JTAG_ExecuteCmdSequence",
     "JTAG_ExecuteCmdSequence",
     Input::None,
     {H},
     {"JTAG_ExecuteCmdSequence: JTAG command buffer executed (0 bytes read)",
      "JTAG_ExecuteCmdSequence: JTAG data read ()"}},
};

// Puts the real values where the placeholders stand and passes other numbers through. With handle
// 1, flag ZEQ_TRUE and state 2, the pattern {H, F, 5, 1, T} becomes {1, ZEQ_TRUE, 5, 1, 2}.
std::vector<std::int64_t> Expected(const std::vector<std::int64_t> &pattern, std::int64_t handle, std::int64_t flag,
                                   std::int64_t tap)
{
    std::vector<std::int64_t> args;
    for (const std::int64_t a : pattern)
        args.push_back(a == H ? handle : a == F ? flag : a == T ? tap : a);
    return args;
}

using HandlerTableTest = ScanFixture;

TEST_F(HandlerTableTest, StartValuesGoToTheLibraryAndTheSuccessLinesAreLogged)
{
    for (const Handler &h : Handlers) {
        SCOPED_TRACE(h.entryPoint);
        // Without this the calls of earlier rows would remain, and calls[0] would belong to the
        // first button in the table.
        fake.forgetCalls();
        const std::size_t before = mark();
        clickAs(h.button);
        // Exactly one call, and a stop here if there is none, before calls[0] is read.
        ASSERT_EQ(fake.callNames(), std::vector<std::string>{h.entryPoint});
        // Handle of row 0, instruction register (all bits set), Run-Test/Idle.
        EXPECT_EQ(fake.calls[0].args, Expected(h.args, 1, ZEQ_TRUE, 2));
        if (h.input == Input::BitText) {
            // The last character is the lowest bit: "00110" is 4 + 2 = 0x06. Read from the other
            // end it would be 0x0C.
            EXPECT_EQ(fake.calls[0].data, std::vector<std::uint8_t>{0x06});
        }
        EXPECT_EQ(logSince(before), h.lines);
    }
}

TEST_F(HandlerTableTest, AFailedCallLogsOnlyItsErrorLine)
{
    for (const Handler &h : Handlers) {
        SCOPED_TRACE(h.entryPoint);
        // Stays set for the rest of the loop, which does no harm because each entry point is
        // clicked once.
        fake.status[h.entryPoint] = ZEQ_IO_ERROR;
        const std::size_t before = mark();
        clickAs(h.button);
        // Uses errorWord because JTAG_ClearCmdSequence logs its line as JTAG_ClearCmdSequences.
        // The one-element list also rules out a success line after the failure.
        EXPECT_EQ(logSince(before), std::vector<std::string>{std::string(h.errorWord) + " error: ZEQ_IO_ERROR"});
    }
}

// No device item, no TAP item, data register: handles and states go as 0, and
// the plain add and clear handlers work just the same.
TEST_F(HandlerTableTest, NothingSelectedPassesZeros)
{
    // Typing over both boxes leaves them without a selected item, so the window has no handle and
    // no state to look up.
    typeOver(window->cmbDevices);
    typeOver(window->cmbTapState);
    selectDataRegister();
    for (const Handler &h : Handlers) {
        SCOPED_TRACE(h.entryPoint);
        fake.forgetCalls();
        const std::size_t before = mark();
        clickAs(h.button);
        ASSERT_EQ(fake.callNames(), std::vector<std::string>{h.entryPoint});
        // For JTAG_Read, {H, F, 32, T} becomes {0, 0, 32, 0}: the bit count still comes from the
        // panel.
        EXPECT_EQ(fake.calls[0].args, Expected(h.args, 0, 0, 0));
        EXPECT_EQ(logSince(before), h.lines);
    }
}

TEST_F(HandlerTableTest, BitTextKeepsItsBlanksInTheLog)
{
    // Nine bits once the blanks are left out, one more than a byte holds, so bit count and byte
    // count differ from the text length of 11.
    typeText(window->edtWrite, QStringLiteral("0000 0000 1"));
    for (const Handler &h : Handlers) {
        if (h.input != Input::BitText)
            continue;
        SCOPED_TRACE(h.entryPoint);
        fake.forgetCalls();
        const std::size_t before = mark();
        clickAs(h.button);
        ASSERT_EQ(fake.count(h.entryPoint), 1);
        const std::vector<std::int64_t> &args = fake.calls[0].args;
        // Device-level calls start with the handle, which moves the counts one place: {H, F, bits,
        // bytes} against {F, bits, bytes}.
        const bool withHandle = h.args.front() == H;
        EXPECT_EQ(args[withHandle ? 2 : 1], 9) << "bit count";
        EXPECT_EQ(args[withHandle ? 3 : 2], 2) << "byte count";
        // The final 1 is bit 0 of the first byte; the first character is the ninth bit and lands
        // alone in the second byte.
        EXPECT_EQ(fake.calls[0].data, (std::vector<std::uint8_t>{0x01, 0x00}));
        const std::vector<std::string> lines = logSince(before);
        ASSERT_FALSE(lines.empty());
        // The text is logged as typed, blanks included, and not rebuilt from the bits. Handlers
        // with a second line are checked on the first, the one for written data.
        EXPECT_TRUE(lines[0].ends_with("(0000 0000 1)")) << lines[0];
    }
}

TEST_F(HandlerTableTest, BadBitTextSendsNothing)
{
    // A foreign letter, nothing at all, blanks alone, a digit other than 0 and 1, and the letter O
    // in place of a zero. Blanks are allowed between bits, but at least one bit must be there.
    for (const QString &text : QStringList{"01x1", "", "   ", "0 1 2", "1O1"}) {
        typeText(window->edtWrite, text);
        for (const Handler &h : Handlers) {
            if (h.input != Input::BitText)
                continue;
            SCOPED_TRACE(std::string(h.entryPoint) + " with \"" + text.toStdString() + "\"");
            fake.forgetCalls();
            const std::size_t before = mark();
            clickAs(h.button);
            EXPECT_TRUE(fake.calls.empty());
            // The same line for all handlers, without the entry point's name, because the text is
            // rejected before a call is made.
            EXPECT_EQ(logSince(before), std::vector<std::string>{"Error in bit string"});
        }
    }
}

} // namespace
