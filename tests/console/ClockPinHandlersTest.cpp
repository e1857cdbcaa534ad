// Clock, loop-back, pins, clock pulses and the OpenOCD initialisation through
// the window, over the recording fake, with row 0 open (handle 1).
#include "ConsoleFixture.h"

#include "SelectorComboBox.h"

#include <QCheckBox>

#include <map>

using Lines = std::vector<std::string>;
using Args = std::vector<std::int64_t>;

namespace {

constexpr std::int64_t True = ZEQ_TRUE;
constexpr std::int64_t False = ZEQ_FALSE;

class ClockPins : public ConsoleFixture {
protected:
    void SetUp() override
    {
        ConsoleFixture::SetUp();
        openFirstDevice();
    }

    // Parameter tables are built without a window, so they name a button and the test looks it up
    // here. The map is made anew on each call because the pointers belong to the current test's
    // window. An unknown name makes at() throw, which fails the test.
    QAbstractButton *button(const char *name) const
    {
        const std::map<std::string, QAbstractButton *> buttons = {
            {"init", window->btnJTAG_InitDevice},
            {"getclock", window->btnJTAG_GetClock},
            {"setclock", window->btnJTAG_SetClock},
            {"openocd", window->btnOpenOCD_JTAG_Initdevice},
        };
        return buttons.at(name);
    }
};

// --- clock divisor

struct DivisorCase {
    const char *button;
    const char *entryPoint;
    // The arguments the entry point must receive, in its own order; the handle comes first where
    // the call takes one.
    Args args;
    const char *success;
    const char *failure;
};

class ClockDivisor : public ClockPins, public ::testing::WithParamInterface<DivisorCase> {};

// One click with the call succeeding, then one with it failing. The first also checks that exactly
// one call was made, so opening the device in SetUp must leave nothing in the recorded calls.
TEST_P(ClockDivisor, PassesTheDivisorAndLogsTheAnswer)
{
    const DivisorCase &c = GetParam();
    // The clock rate the fake reports. It shows up in the lines of the get and set cases, 1200000
    // Hz, while the init line gives the divisor alone.
    fake.frequency = 1200000;
    EXPECT_EQ(clicked(button(c.button)), Lines{c.success});
    ASSERT_EQ(fake.callNames(), Lines{c.entryPoint});
    EXPECT_EQ(fake.calls.front().args, c.args);

    // The status is set by entry point name, so the same button now takes its error path with no
    // other change.
    fake.status[c.entryPoint] = ZEQ_INVALID_CLOCK_DIVISOR;
    EXPECT_EQ(clicked(button(c.button)), Lines{c.failure});
}

// The divisor field shows "1-000": a sign after a digit does not convert.
TEST_P(ClockDivisor, DivisorThatDoesNotConvertCallsNothing)
{
    typeInto(window->mskClockDivisor, "1-");
    EXPECT_EQ(clicked(button(GetParam().button)), Lines{"ClockDivisor conversion error"});
    EXPECT_TRUE(fake.calls.empty());
}

// No case types a divisor, so the 5 in the arguments and lines is the field's start value. A
// change of that start value breaks these cases.
INSTANTIATE_TEST_SUITE_P(Handlers, ClockDivisor,
                         ::testing::Values(DivisorCase{"init",
                                                       "JTAG_InitDevice",
                                                       {1, 5},
                                                       "JTAG_InitDevice: Initialized with clock divisor of 5",
                                                       "JTAG_InitDevice error: ZEQ_INVALID_CLOCK_DIVISOR"},
                                           // No handle: the clock question needs no adapter.
                                           DivisorCase{"getclock",
                                                       "JTAG_GetClock",
                                                       {5},
                                                       "JTAG_GetClock: Clock divisor 5 equals 1200000 Hz",
                                                       "JTAG_GetClock error: ZEQ_INVALID_CLOCK_DIVISOR"},
                                           DivisorCase{"setclock",
                                                       "JTAG_SetClock",
                                                       {1, 5},
                                                       "JTAG_SetClock: Clock has been set to divisor 5 (== 1200000 Hz)",
                                                       "JTAG_SetClock error: ZEQ_INVALID_CLOCK_DIVISOR"}));

// --- loop-back

TEST_F(ClockPins, LoopbackLineFollowsTheCheckBox)
{
    window->chkLoopback->setChecked(true);
    EXPECT_EQ(clicked(window->btnJTAG_SetLoopback), Lines{"JTAG_SetLoopback: Loopback set on"});
    // Calls pile up over the three clicks, so the newest one of this name is looked at.
    EXPECT_EQ(fake.last("JTAG_SetLoopback")->args, (Args{1, True}));

    window->chkLoopback->setChecked(false);
    EXPECT_EQ(clicked(window->btnJTAG_SetLoopback), Lines{"JTAG_SetLoopback: Loopback set off"});
    EXPECT_EQ(fake.last("JTAG_SetLoopback")->args, (Args{1, False}));

    // The error line is the same for on and off; the wording that depends on the box belongs to
    // success only.
    fake.status["JTAG_SetLoopback"] = ZEQ_IO_ERROR;
    EXPECT_EQ(clicked(window->btnJTAG_SetLoopback), Lines{"JTAG_SetLoopback error: ZEQ_IO_ERROR"});
}

// --- reading the pins

struct ReadPinsCase {
    bool upper;
    bool lower;
    Lines lines;
};

class ReadPins : public ClockPins, public ::testing::WithParamInterface<ReadPinsCase> {};

// The fake's arrays start at pin 1 but the text starts at pin 4: upper {1, 0, 0, 0} reads 0001 and
// lower {0, 1, 0, 1} reads 1010. Neither pattern is the same backwards, so a wrong order shows.
TEST_P(ReadPins, ShowsEachTickedBankPinFourFirst)
{
    fake.upperPins = {ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
    fake.lowerPins = {ZEQ_FALSE, 1, ZEQ_FALSE, ZEQ_TRUE}; // any non-zero value is a high pin
    window->chkUpperGpios->setChecked(GetParam().upper);
    window->chkLowerGpios->setChecked(GetParam().lower);
    EXPECT_EQ(clicked(window->btnJTAG_GetGPIOs), GetParam().lines);
    // The call takes the lower bank before the upper one, the reverse of the order in the log.
    EXPECT_EQ(fake.last("JTAG_GetGPIOs")->args,
              (Args{1, GetParam().lower ? True : False, GetParam().upper ? True : False}));
}

// With neither box ticked the call is still made, with both flags false, and the title line stands
// alone.
INSTANTIATE_TEST_SUITE_P(
    Banks, ReadPins,
    ::testing::Values(ReadPinsCase{true, false, {"JTAG_GetGPIOs:", "  Upper pins: 0001"}},
                      ReadPinsCase{false, true, {"JTAG_GetGPIOs:", "  Lower pins: 1010"}},
                      ReadPinsCase{true, true, {"JTAG_GetGPIOs:", "  Upper pins: 0001", "  Lower pins: 1010"}},
                      ReadPinsCase{false, false, {"JTAG_GetGPIOs:"}}));

TEST_F(ClockPins, FailedPinReadShowsNoBank)
{
    fake.status["JTAG_GetGPIOs"] = ZEQ_IO_ERROR;
    EXPECT_EQ(clicked(window->btnJTAG_GetGPIOs), Lines{"JTAG_GetGPIOs error: ZEQ_IO_ERROR"});
}

// --- driving the pins

TEST_F(ClockPins, DefaultBoxesDriveUpperPinOneHighOnly)
{
    // No box is touched: at the start the upper bank and its pin 1 are ticked, and the lower bank
    // is not.
    EXPECT_EQ(clicked(window->btnJTAG_SetGPIOs), Lines{"JTAG_SetGPIOs: Pins set"});
    const FakeCall *call = fake.last("JTAG_SetGPIOs");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, (Args{1, False, True}));
    // Lower pins 1..4, then upper pins 1..4.
    EXPECT_EQ(call->data, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
}

// Both records follow their pin boxes whatever the bank boxes say.
TEST_F(ClockPins, PinBoxesFillBothRecords)
{
    // Upper pin 1 keeps its start tick, so the upper record is 1, 0, 0, 1 although its bank is
    // off. The bank boxes reach the call only as the two flags.
    window->chkUpperGpios->setChecked(false);
    window->chkLowerGpios->setChecked(true);
    window->chkUpper4->setChecked(true);
    window->chkLower3->setChecked(true);
    // The fake records a call that fails too, so one click covers both the error line and the data
    // passed.
    fake.status["JTAG_SetGPIOs"] = ZEQ_FAILED_TO_COMPLETE_COMMAND;
    EXPECT_EQ(clicked(window->btnJTAG_SetGPIOs), Lines{"JTAG_SetGPIOs error: ZEQ_FAILED_TO_COMPLETE_COMMAND"});
    const FakeCall *call = fake.last("JTAG_SetGPIOs");
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->args, (Args{1, True, False}));
    EXPECT_EQ(call->data, (std::vector<std::uint8_t>{0, 0, 1, 0, 1, 0, 0, 1}));
}

// --- clock pulses

struct PulseCase {
    const char *text;
    const char *line;
    std::int64_t passed; // -1: no call
};

class ClockPulses : public ClockPins, public ::testing::WithParamInterface<PulseCase> {};

// Both ends of the range count as inside: 1 and 2000000000 are passed on, 0 and 2000000001 are
// not. A refused count must log its line without reaching the adapter.
TEST_P(ClockPulses, RangeIsOneToTwoBillionUnsigned)
{
    const QString text = QString::fromLatin1(GetParam().text);
    if (text.size() > window->mskClockPulses->positions()) {
        // Wider than the six positions the user can fill: put it straight into
        // the field so the handler's bound itself is tried.
        window->mskClockPulses->setMaxLength(static_cast<int>(text.size()));
        // The length limit has to be raised first, since a line edit cuts text set beyond it;
        // 2000000000 has ten characters and would lose its end.
        window->mskClockPulses->setText(text);
    } else {
        typeInto(window->mskClockPulses, text);
    }
    EXPECT_EQ(clicked(window->btnJTAG_GenerateClockPulses), Lines{GetParam().line});
    if (GetParam().passed < 0) {
        EXPECT_TRUE(fake.calls.empty());
    } else {
        ASSERT_EQ(fake.callNames(), Lines{"JTAG_GenerateClockPulses"});
        EXPECT_EQ(fake.calls.front().args, (Args{1, GetParam().passed}));
    }
}

const char *const OutOfRange = "JTAG_GenerateClockPulses: Nothing to generate (must be in range 1..2000000000)";

// The two minus cases part ways: "-00001" converts and is turned down by the range, while "1-"
// does not convert at all and gets the other message. Leading zeros vanish in the log, so 000016
// is reported as 16.
INSTANTIATE_TEST_SUITE_P(
    Counts, ClockPulses,
    ::testing::Values(PulseCase{"000000", OutOfRange, -1},
                      PulseCase{"000001", "JTAG_GenerateClockPulses: 1 JTAG clock pulses generated", 1},
                      PulseCase{"000016", "JTAG_GenerateClockPulses: 16 JTAG clock pulses generated", 16},
                      PulseCase{"2000000000", "JTAG_GenerateClockPulses: 2000000000 JTAG clock pulses generated",
                                2000000000},
                      PulseCase{"2000000001", OutOfRange, -1}, PulseCase{"-00001", OutOfRange, -1},
                      PulseCase{"1-", "Clock pulses to output conversion error", -1}));

// The field is left as it starts, which must be a count in range, or the call and its error would
// not be reached.
TEST_F(ClockPins, FailedPulsesLogTheStatus)
{
    fake.status["JTAG_GenerateClockPulses"] = ZEQ_INVALID_NUMBER_CLOCK_PULSES;
    EXPECT_EQ(clicked(window->btnJTAG_GenerateClockPulses),
              Lines{"JTAG_GenerateClockPulses error: ZEQ_INVALID_NUMBER_CLOCK_PULSES"});
}

// --- OpenOCD initialisation

struct OpenOcdCase {
    const char *name;
    const char *divisorText; // nullptr: the start value
    // One status for each of the three calls, in the order they are made; 0 is success. A case may
    // set a status for a call that is then not reached.
    ZEQ_STATUS initStatus;
    ZEQ_STATUS pinStatus;
    ZEQ_STATUS readStatus;
    Lines calls;
    Lines lines;
};

class OpenOcdInit : public ClockPins, public ::testing::WithParamInterface<OpenOcdCase> {};

// Logged once the read has succeeded, not after the pin write, so it is absent when either of
// these fails.
const char *const Released = "JTAG_Read: OpenOCD TRST de-asserted (first high GPIO pin)";
const char *const Initialised = "JTAG_InitDevice: Initialized with clock divisor of 5";

// The sequence is initialise, write the pins, read. A failed or skipped initialisation is logged
// and the rest goes on; a failed pin write ends it, so the read is not made.
TEST_P(OpenOcdInit, GoesOnAfterInitialisingAndStopsAtAFailedPinWrite)
{
    const OpenOcdCase &c = GetParam();
    if (c.divisorText)
        typeInto(window->mskClockDivisor, c.divisorText);
    fake.status["JTAG_InitDevice"] = c.initStatus;
    fake.status["JTAG_SetGPIOs"] = c.pinStatus;
    fake.status["JTAG_Read"] = c.readStatus;
    // Boxes away from their start values: the pin write does not read them.
    window->chkUpper1->setChecked(false);
    // Taken from the boxes, the data would be 0, 1, 0, 0, 0, 0, 0, 0 with both banks on. The
    // handler must instead send its fixed pattern, upper pin 1 high and the upper bank only.
    window->chkLower2->setChecked(true);
    window->chkLowerGpios->setChecked(true);
    // The read is expected to ask for Test-Logic-Reset whatever the selector holds.
    window->cmbTapState->selectItem(4);

    EXPECT_EQ(clicked(window->btnOpenOCD_JTAG_Initdevice), c.lines);
    EXPECT_EQ(fake.callNames(), c.calls);

    // Every case gets as far as the pin write, even where that write fails, so the call must be
    // there.
    const FakeCall *pins = fake.last("JTAG_SetGPIOs");
    ASSERT_NE(pins, nullptr);
    EXPECT_EQ(pins->args, (Args{1, False, True}));
    EXPECT_EQ(pins->data, (std::vector<std::uint8_t>{0, 0, 0, 0, 1, 0, 0, 0}));
    // Absent when the pin write failed; whether it should be there is settled by the list of calls
    // above.
    if (const FakeCall *read = fake.last("JTAG_Read")) { // handle, data register, 2 bits, Test-Logic-Reset
        EXPECT_EQ(read->args, (Args{1, False, 2, ZEQ_TAP_TEST_LOGIC_RESET}));
    }
    // Upper pin 1 was driven high, yet its box stays unticked: the handler leaves the user's
    // choices as they were.
    EXPECT_FALSE(window->chkUpper1->isChecked());
    EXPECT_TRUE(window->chkLower2->isChecked());
}

const Lines AllThree = {"JTAG_InitDevice", "JTAG_SetGPIOs", "JTAG_Read"};
// For a divisor that does not convert: there is no value to initialise with, so that call alone is
// left out.
const Lines PinsAndRead = {"JTAG_SetGPIOs", "JTAG_Read"};

// The last argument turns the case name into the test's name in place of a number. GoogleTest
// accepts only letters, digits and underscores there, and each name once, so new cases must keep
// to that.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, OpenOcdInit,
    ::testing::Values(
        OpenOcdCase{"all_succeed", nullptr, 0, 0, 0, AllThree, {Initialised, Released}},
        OpenOcdCase{
            "divisor_does_not_convert", "1-", 0, 0, 0, PinsAndRead, {"ClockDivisor conversion error", Released}},
        OpenOcdCase{
            "init_fails", nullptr, ZEQ_IO_ERROR, 0, 0, AllThree, {"JTAG_InitDevice error: ZEQ_IO_ERROR", Released}},
        OpenOcdCase{"pin_write_fails",
                    nullptr,
                    0,
                    ZEQ_IO_ERROR,
                    0,
                    {"JTAG_InitDevice", "JTAG_SetGPIOs"},
                    {Initialised, "JTAG_SetGPIOs error: ZEQ_IO_ERROR"}},
        OpenOcdCase{"read_fails",
                    nullptr,
                    0,
                    0,
                    ZEQ_FAILED_TO_COMPLETE_COMMAND,
                    AllThree,
                    {Initialised, "JTAG_Read error: ZEQ_FAILED_TO_COMPLETE_COMMAND"}}),
    [](const ::testing::TestParamInfo<OpenOcdCase> &info) { return std::string(info.param.name); });

} // namespace
