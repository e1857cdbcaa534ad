// Counting, naming, opening and closing adapters through the window, over the
// recording fake.
#include "ConsoleFixture.h"

#include "DeviceTable.h"
#include "SelectorComboBox.h"

#include <QLineEdit>

using Lines = std::vector<std::string>;

namespace {

// Fixture for the adapter tests: it sets up named rows and reads back what the window shows, so a
// test can compare log lines, selector items, panels and handles after one click. Some tests also
// look into Devices itself, because a row can hold a handle that no selector item shows.
class DeviceTable : public ConsoleFixture {
protected:
    // Three adapters the library names as rows 0, 1 and 2.
    void nameThreeDevices()
    {
        // The position in this list is the row number, and the second value is the location
        // identifier that the log lines repeat: row 1 is 'B' at 22.
        fake.devices = {{"A", 11}, {"B", 22}, {"C", 33}};
        click(window->btnJTAG_GetDeviceNameLocID);
    }

    // Item texts in display order. Labels such as "1: B" carry the row number, so a list that
    // starts with "1: B" shows that item index and row have moved apart.
    Lines selectorItems() const
    {
        Lines items;
        for (int i = 0; i < window->cmbDevices->count(); ++i)
            items.push_back(window->cmbDevices->itemText(i).toStdString());
        return items;
    }

    // Not the opposite of panelsHidden: with just one of the two panels visible both helpers
    // return false, so a half-switched window fails whichever one a test expects.
    bool panelsShown() const { return window->pnlHandles->isVisible() && window->pnlFunctions->isVisible(); }
    bool panelsHidden() const { return !window->pnlHandles->isVisible() && !window->pnlFunctions->isVisible(); }

    // The handle a device-level operation passes, read back from the fake.
    std::int64_t handleActedOn()
    {
        // Earlier calls must go first, or front() would be an old call and not the one this click
        // makes.
        fake.forgetCalls();
        click(window->btnJTAG_SetLoopback);
        // -1 means that no call was recorded. It has to differ from 0, which is what the window
        // passes when no item is selected.
        return fake.calls.empty() ? -1 : fake.calls.front().args.at(0);
    }
};

// One answer of the library, as count and status, with the single log line it must lead to.
struct CountCase {
    std::int32_t count;
    ZEQ_STATUS status;
    const char *line;
};

class DeviceCount : public DeviceTable, public ::testing::WithParamInterface<CountCase> {};

// Comparing with a one-element list also fails on an extra line, so the error case proves that the
// count of 2 is not logged beside the error.
TEST_P(DeviceCount, LogsOneLinePerAnswer)
{
    fake.deviceCount = GetParam().count;
    fake.status["JTAG_GetNumDevices"] = GetParam().status;
    EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{GetParam().line});
}

// The wording changes between none, one and several, hence 0, 1 and 2. The last case repeats 2
// with a failing status to show that the status is looked at before the count.
INSTANTIATE_TEST_SUITE_P(Counts, DeviceCount,
                         ::testing::Values(CountCase{0, 0, "JTAG_GetNumDevices: no ZW4402D device available"},
                                           CountCase{1, 0, "JTAG_GetNumDevices: 1 ZW4402D device available"},
                                           CountCase{2, 0, "JTAG_GetNumDevices: 2 ZW4402D devices available"},
                                           CountCase{2, ZEQ_IO_ERROR, "JTAG_GetNumDevices error: ZEQ_IO_ERROR"}));

// Row 0 has neither name nor handle yet, so both buttons stop at their own check. The empty call
// list is tested after both clicks and covers the two together.
TEST_F(DeviceTable, AtStartOpenExAndCloseEachWriteOneLineAndCallNothing)
{
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              Lines{"JTAG_OpenEx: Device number 0 not assigned, use JTAG_GetDeviceNameLocID first"});
    EXPECT_EQ(clicked(window->btnJTAG_Close),
              Lines{"JTAG_Close: Device ('') with location 0 has no handle to close (use JTAG_Open or JTAG_OpenEx "
                    "first)"});
    EXPECT_TRUE(fake.calls.empty());
}

TEST_F(DeviceTable, OnlyDeviceZeroNamedThenOpenExOpensRowZeroAlone)
{
    fake.devices = {{"ZW A", 273}};
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('ZW A') has location identifier 273"});
    // Rows 0 to 9 are all asked for although one adapter exists; the nine failures leave no line.
    // The last call therefore carries row 9 and the name buffer's size, 50.
    EXPECT_EQ(fake.count("JTAG_GetDeviceNameLocID"), 10);
    EXPECT_EQ(fake.last("JTAG_GetDeviceNameLocID")->args, (std::vector<std::int64_t>{9, 50}));

    // 41 matches no row number, item index or default handle, so finding it in the log and in
    // handleActedOn proves that it came from the library.
    fake.nextHandle = 41;
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              Lines{"JTAG_OpenEx: Device ('ZW A') with location 273 has open handle 41"});
    // Stops the test before last() is dereferenced without a call. The count of 1 also shows that
    // the nine unnamed rows are passed over without asking the library.
    ASSERT_EQ(fake.count("JTAG_OpenEx"), 1);
    EXPECT_EQ(fake.last("JTAG_OpenEx")->text, "ZW A");
    EXPECT_EQ(fake.last("JTAG_OpenEx")->args, std::vector<std::int64_t>{273});
    EXPECT_EQ(selectorItems(), Lines{"0: ZW A"});
    EXPECT_EQ(window->cmbDevices->selectedIndex(), 0);
    EXPECT_TRUE(panelsShown());
    EXPECT_EQ(handleActedOn(), 41);
}

TEST_F(DeviceTable, SecondOpenIsRefusedAndCloseNamesAnUnnamedRow)
{
    // JTAG_Open needs no name query first. Row 0 gets the handle but keeps an empty name and
    // location 0, which is what the close line further down prints.
    click(window->btnJTAG_Open);
    EXPECT_EQ(lastLine(), "JTAG_Open: Handle openend (1)");
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open: an opened handle already exists, use JTAG_Close first"});
    // Still one call after two clicks: the second was refused by the window before it reached the
    // library.
    EXPECT_EQ(fake.count("JTAG_Open"), 1);
    EXPECT_EQ(selectorItems(), Lines{"First available device"});

    EXPECT_EQ(clicked(window->btnJTAG_Close), Lines{"JTAG_Close: Device ('') with location 0 handle closed"});
    EXPECT_EQ(fake.last("JTAG_Close")->args, std::vector<std::int64_t>{1});
    EXPECT_TRUE(selectorItems().empty());
    EXPECT_TRUE(panelsHidden());
}

TEST_F(DeviceTable, OpenThenNameQueryThenOpenExOpensTheOtherRows)
{
    click(window->btnJTAG_Open);
    // Drops the JTAG_Open call, so the count and the first call checked below belong to the name
    // query alone.
    fake.forgetCalls();
    fake.devices = {{"A", 11}, {"B", 22}, {"C", 33}};
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              (Lines{"JTAG_GetDeviceNameLocID: Device number 0 is already opened, use JTAG_Close first",
                     "JTAG_GetDeviceNameLocID: Device number 1 ('B') has location identifier 22",
                     "JTAG_GetDeviceNameLocID: Device number 2 ('C') has location identifier 33"}));
    // Nine calls starting at row 1: an open row is skipped and not renamed, so row 0 stays without
    // the name 'A'.
    EXPECT_EQ(fake.count("JTAG_GetDeviceNameLocID"), 9);
    EXPECT_EQ(fake.calls.front().args.at(0), 1);

    // The new handles are 2 and 3 because JTAG_Open already took 1. Row 0 is reported as open
    // before its missing name could matter.
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              (Lines{"JTAG_OpenEx: Device number 0 is already opened, use JTAG_Close first",
                     "JTAG_OpenEx: Device ('B') with location 22 has open handle 2",
                     "JTAG_OpenEx: Device ('C') with location 33 has open handle 3"}));
    // Row 0 keeps the label it got from JTAG_Open, and the new items are added behind it without
    // moving the selection.
    EXPECT_EQ(selectorItems(), (Lines{"First available device", "1: B", "2: C"}));
    EXPECT_EQ(window->cmbDevices->selectedIndex(), 0);
    EXPECT_EQ(handleActedOn(), 1);
    window->cmbDevices->selectItem(2);
    EXPECT_EQ(handleActedOn(), 3);
}

// A failed open leaves the row closed whatever the library wrote, and the
// item of a later row then acts on that row, not on the row its index names.
TEST_F(DeviceTable, FailedOpenExLeavesRowClosedAndItemsKeepTheirRows)
{
    nameThreeDevices();
    // The queue serves one call and then runs out, so row 0 fails while rows 1 and 2 succeed. The
    // failed call uses up no handle number, which is why 'B' gets 1.
    fake.statusQueue["JTAG_OpenEx"] = {ZEQ_DEVICE_IN_USE};
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              (Lines{"JTAG_OpenEx: Device ('A') with location 11 has error: ZEQ_DEVICE_IN_USE",
                     "JTAG_OpenEx: Device ('B') with location 22 has open handle 1",
                     "JTAG_OpenEx: Device ('C') with location 33 has open handle 2"}));
    EXPECT_EQ(Devices[0].Handle, 0); // the fake wrote 77 on failure
    EXPECT_EQ(selectorItems(), (Lines{"1: B", "2: C"}));
    // Item 0 is "1: B" and must give handle 1. Taking the item index as the row would read row 0
    // and pass 0.
    EXPECT_EQ(handleActedOn(), 1);
    // Item 1 is "2: C" with handle 2; the index taken as a row would give 1, the handle of 'B'.
    window->cmbDevices->selectItem(1);
    EXPECT_EQ(handleActedOn(), 2);
}

// Names show without loss and go back to the library byte for byte:
// well-formed UTF-8 as its characters, any other text one character per byte.
TEST_F(DeviceTable, NamesShowWithoutLossAndGoBackUnchanged)
{
    const std::string loneByte = "M\xE4rz";                    // 0xE4 alone is not UTF-8
    const std::string utf8 = "M\xC3\xA4rz";                    // "ä" in UTF-8
    const std::string mixed = "\xC3\xA4\xE4";                  // not UTF-8 as a whole
    const std::string shown = "M\xC3\xA4rz";                   // "März" as the test reads the log
    const std::string mixedShown = "\xC3\x83\xC2\xA4\xC3\xA4"; // U+00C3 U+00A4 U+00E4
    fake.devices = {{loneByte, 11}, {utf8, 22}, {mixed, 33}};

    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              (Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('" + shown + "') has location identifier 11",
                     "JTAG_GetDeviceNameLocID: Device number 1 ('" + shown + "') has location identifier 22",
                     "JTAG_GetDeviceNameLocID: Device number 2 ('" + mixedShown + "') has location identifier 33"}));
    // Needed so that calls[0] to calls[2] below are the three opens and not name queries.
    fake.forgetCalls();
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              (Lines{"JTAG_OpenEx: Device ('" + shown + "') with location 11 has open handle 1",
                     "JTAG_OpenEx: Device ('" + shown + "') with location 22 has open handle 2",
                     "JTAG_OpenEx: Device ('" + mixedShown + "') with location 33 has open handle 3"}));
    ASSERT_EQ(fake.count("JTAG_OpenEx"), 3);
    // The first two names look the same on screen but differ in bytes, four against five. Encoding
    // the shown text again would send the same bytes for both, so the row has to keep the bytes it
    // received.
    EXPECT_EQ(fake.calls[0].text, loneByte);
    EXPECT_EQ(fake.calls[1].text, utf8);
    EXPECT_EQ(fake.calls[2].text, mixed);
    EXPECT_EQ(selectorItems(), (Lines{"0: " + shown, "1: " + shown, "2: " + mixedShown}));

    EXPECT_EQ(clicked(window->btnJTAG_Close)[0], "JTAG_Close: Device ('" + shown + "') with location 11 handle closed");
}

TEST_F(DeviceTable, FailedOpenLeavesRowZeroClosed)
{
    // An entry in status holds for later calls too, unlike statusQueue, which is used up call by
    // call.
    fake.status["JTAG_Open"] = ZEQ_DEVICE_NOT_FOUND;
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open error: ZEQ_DEVICE_NOT_FOUND"});
    // Handle 0 marks a closed row, so a later open is not refused.
    EXPECT_EQ(Devices[0].Handle, 0);
    EXPECT_TRUE(selectorItems().empty());
    EXPECT_TRUE(panelsHidden());
}

TEST_F(DeviceTable, WithNoItemSelectedTheLibraryGetsHandleZero)
{
    click(window->btnJTAG_Open);
    // Typed text that matches no item leaves the combo box without a selection, while row 0 stays
    // open with handle 1.
    QTest::keyClicks(window->cmbDevices->lineEdit(), "x");
    ASSERT_EQ(window->cmbDevices->selectedIndex(), -1);
    fake.status["JTAG_SetLoopback"] = ZEQ_INVALID_HANDLE;
    // 0 and not -1: the window still makes the call and leaves it to the library to reject the
    // handle.
    EXPECT_EQ(handleActedOn(), 0);
    EXPECT_EQ(lastLine(), "JTAG_SetLoopback error: ZEQ_INVALID_HANDLE");
}

TEST_F(DeviceTable, SecondCloseFailingLeavesThatRowOpenUntilProgramEnd)
{
    fake.devices = {{"A", 11}, {"B", 22}};
    click(window->btnJTAG_GetDeviceNameLocID);
    click(window->btnJTAG_OpenEx);
    ASSERT_EQ(selectorItems(), (Lines{"0: A", "1: B"}));

    // Two statuses for each of the two close clicks, in row order: 'A' closes and 'B' fails, both
    // times.
    fake.statusQueue["JTAG_Close"] = {ZEQ_SUCCESS, ZEQ_IO_ERROR, ZEQ_SUCCESS, ZEQ_IO_ERROR};
    EXPECT_EQ(clicked(window->btnJTAG_Close),
              (Lines{"JTAG_Close: Device ('A') with location 11 handle closed",
                     "JTAG_Close: Device ('B') with location 22 has error: ZEQ_IO_ERROR"}));
    // The selector is emptied and the panels are hidden even though row 1 keeps handle 2, so from
    // here on just Devices and the log tell that it is open.
    EXPECT_TRUE(selectorItems().empty());
    EXPECT_TRUE(panelsHidden());
    EXPECT_EQ(Devices[1].Handle, 2);

    // Row 0 reopens with the name it kept; row 1 is still open.
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              (Lines{"JTAG_OpenEx: Device ('A') with location 11 has open handle 3",
                     "JTAG_OpenEx: Device number 1 is already opened, use JTAG_Close first"}));
    EXPECT_EQ(fake.last("JTAG_OpenEx")->text, "A");
    // Row 1 is open but gets no item back, because items are added for rows opened by this click.
    EXPECT_EQ(selectorItems(), Lines{"0: A"});

    fake.forgetCalls();
    EXPECT_EQ(clicked(window->btnJTAG_Close),
              (Lines{"JTAG_Close: Device ('A') with location 11 handle closed",
                     "JTAG_Close: Device ('B') with location 22 has error: ZEQ_IO_ERROR"}));
    ASSERT_EQ(fake.count("JTAG_Close"), 2);
    EXPECT_EQ(fake.last("JTAG_Close")->args, std::vector<std::int64_t>{2});

    // Program end closes what is still open, silently.
    const std::size_t before = mark();
    // Leaves the calls of the program end alone in the list. Row 0 was closed above, so the one
    // call expected is for handle 2.
    fake.forgetCalls();
    CloseAllDevices();
    ASSERT_EQ(fake.callNames(), Lines{"JTAG_Close"});
    EXPECT_EQ(fake.calls.front().args, std::vector<std::int64_t>{2});
    // An unchanged mark means that nothing was added to the log.
    EXPECT_EQ(mark(), before);
}

// Each row's line names its own status; a status without a name leaves the
// line ending in "error: ".
TEST_F(DeviceTable, FailureLinesCarryTheirOwnStatusName)
{
    // A status that has no name: the text after "error: " is empty and no number takes its place.
    fake.status["JTAG_Open"] = 6;
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open error: "});

    nameThreeDevices();
    // One status per row: unnamed, named, success. A line built from an earlier row's status would
    // show up in the second or third line. 'C' gets handle 1 since the two failures took none.
    fake.statusQueue["JTAG_OpenEx"] = {48, ZEQ_TOO_MANY_DEVICES, ZEQ_SUCCESS};
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              (Lines{"JTAG_OpenEx: Device ('A') with location 11 has error: ",
                     "JTAG_OpenEx: Device ('B') with location 22 has error: ZEQ_TOO_MANY_DEVICES",
                     "JTAG_OpenEx: Device ('C') with location 33 has open handle 1"}));

    // Name query failures: row 0 is logged, rows 1 to 9 are silent.
    click(window->btnJTAG_Close);
    fake.devices.clear();
    // Set for the entry point as a whole, so all ten queries fail and row 0 alone reports it.
    fake.status["JTAG_GetDeviceNameLocID"] = 19;
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              Lines{"JTAG_GetDeviceNameLocID: Device number 0 has error: "});
    EXPECT_EQ(Devices[2].DeviceName, "C"); // a failed query keeps what the row had
    EXPECT_EQ(Devices[2].LocationID, 33);
}

// A library that forgets the zero byte must not take the console past its buffer.
TEST_F(DeviceTable, NameWithoutZeroByteIsCutAtTheBufferSize)
{
    // The entry is still needed for row 0 to be found and to supply location 5; its name is
    // replaced by rawName.
    fake.devices = {{"ignored", 5}};
    // 64 bytes without a zero are more than the 50 the window offers, so neither a terminator nor
    // the end of the text can stop the reading in time.
    fake.rawName = std::vector<char>(64, 'N');
    click(window->btnJTAG_GetDeviceNameLocID);
    // All 50 bytes count as name: no place is held back for a zero byte.
    const std::string name(50, 'N');
    EXPECT_EQ(lastLine(), "JTAG_GetDeviceNameLocID: Device number 0 ('" + name + "') has location identifier 5");
    EXPECT_EQ(Devices[0].DeviceName, name);
}

} // namespace
