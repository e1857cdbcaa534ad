// The console's real handlers against a libzeqjtag that misbehaves (see
// HostileLibrary.cpp), loaded through LoadJtagLibrary. Under AddressSanitizer
// and UndefinedBehaviorSanitizer this shows that the console reads nothing
// outside its buffers; here, that it logs the lines it must and keeps going.
#include "BitStringCodec.h"
#include "DeviceTable.h"
#include "HostileScript.h"
#include "IdcodeRead.h"
#include "SelectorComboBox.h"
#include "WindowDriver.h"
#include "ZEQJTAGDllInterface.h"

#include <dlfcn.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Button = QPushButton *TfrmJtagTest::*;

// This must match, trailing space included, the text the library writes in
// JTAG_GetDeviceNameLocID; the expected lines below quote it.
const std::string Name = "Hostile device name ";

// A library that behaves, until a test says otherwise.
HostileScript Plain()
{
    // The empty braces zero every field, so failOnly, reportBytes and unterminatedTexts are off
    // and status means success. Only the four values that the expected lines quote are then set.
    HostileScript s{};
    s.deviceCount = 1;
    s.location = 7;
    s.handle = 9;
    s.frequency = 1000000;
    return s;
}

// The fixture loads the library, takes hold of its script and opens a fresh window for each test.
// A test edits the script between clicks and compares the lines each click logs. TearDown needs
// the library still loaded, so a test must not unload it.
class HostileConsole : public WindowDriver {
protected:
    void SetUp() override
    {
        // This comes first because dlsym below needs the library handle that loading sets.
        ASSERT_TRUE(LoadJtagLibrary());
        JtagLibraryLoaded = true;
        const auto control = reinterpret_cast<HostileControl_fn *>(dlsym(JtagLibraryHandle, "HostileControl"));
        ASSERT_NE(control, nullptr) << "not the hostile library";
        // The pointer refers to the library's own static object, so a write through it takes
        // effect on the very next call.
        script = control();
        *script = Plain();
        // The device table is not part of the window, so rows are cleared here and again in
        // TearDown to keep one test's handles out of the next.
        ClearDeviceTable();
        showWindow();
    }
    void TearDown() override
    {
        // Still running: a plain call answers as usual.
        *script = Plain();
        // This click doubles as a check that the console still works after whatever the test did
        // to it. It can expect a fixed line only because the script was just reset.
        EXPECT_EQ(clicked(window->btnJTAG_GetDllVersion), Lines{"JTAG_GetDllVersion: DLL Version 'v6.6.6 '"});
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test; the words further along a line do not count.
        for (const std::string &line : log())
            EXPECT_NE(line.rfind("Internal error", 0), 0u) << line;
        // Closing calls into the library, so it must happen before the unload, and after the
        // script reset so that the close is not made to fail.
        CloseAllDevices();
        window.reset();
        UnloadJtagLibrary();
        JtagLibraryLoaded = false;
        ClearDeviceTable();
    }

    // Taking a pointer to member lets the tables below name a button without a window. Declaring
    // this overload would hide the inherited ones, hence the using line after it.
    Lines clicked(Button button) { return WindowDriver::clicked(window.get()->*button); }
    using WindowDriver::clicked;

    // The 9 is the handle from Plain, so this works only while the script still has that handle
    // and reports success. A failed assertion returns from this helper only, not from the test
    // that called it.
    void openDevice() { ASSERT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open: Handle openend (9)"}); }

    // Points into the loaded library and is not owned here; it is valid from SetUp until the
    // library is unloaded.
    HostileScript *script = nullptr;
};

// --- statuses without a name --------------------------------------------

class UnnamedStatus : public HostileConsole, public ::testing::WithParamInterface<ZEQ_STATUS> {};

TEST_P(UnnamedStatus, EveryFailureLineEndsWithAnEmptyName)
{
    // This runs while the library still succeeds, because the OpenEx and Close lines quote the
    // name and location 7 that this click stores in the row.
    clicked(window->btnJTAG_GetDeviceNameLocID); // row 0 assigned
    script->status = GetParam();
    // These buttons need no open device. Listing all error codes is expected to log nothing at all
    // when every lookup fails.
    const std::pair<Button, Lines> library[] = {
        {&TfrmJtagTest::btnJTAG_GetNumDevices, {"JTAG_GetNumDevices error: "}},
        {&TfrmJtagTest::btnJTAG_GetDeviceNameLocID, {"JTAG_GetDeviceNameLocID: Device number 0 has error: "}},
        {&TfrmJtagTest::btnJTAG_Open, {"JTAG_Open error: "}},
        {&TfrmJtagTest::btnJTAG_OpenEx, {"JTAG_OpenEx: Device ('" + Name + "') with location 7 has error: "}},
        {&TfrmJtagTest::btnJTAG_GetDllVersion, {"JTAG_GetDllVersion error: "}},
        {&TfrmJtagTest::btnJTAG_GetErrorCodeString, {"JTAG_GetErrorCodeString error: "}},
        {&TfrmJtagTest::btnGetAllErrorCodes, {}},
    };
    for (const auto &[button, lines] : library)
        EXPECT_EQ(clicked(button), lines);
    // The library writes 0x7777 through the handle pointer even when an open fails, so a 0 here
    // shows that the console ignored that value.
    EXPECT_EQ(Devices[0].Handle, 0) << "a failed open keeps no handle";

    // The device can only be opened with a success status, so the failure is switched off for this
    // one step.
    script->status = ZEQ_SUCCESS;
    openDevice();
    script->status = GetParam();
    // With every call failing, these lines also show where a handler stops. The OpenOCD button
    // goes on to JTAG_SetGPIOs after a failed init, but a failed JTAG_SetGPIOs ends it before its
    // read. The IDCODE button stops at its write and the interrogation at its first read. Close
    // comes last so that the row's state can be checked after it.
    const std::pair<Button, Lines> device[] = {
        {&TfrmJtagTest::btnJTAG_InitDevice, {"JTAG_InitDevice error: "}},
        {&TfrmJtagTest::btnJTAG_GetClock, {"JTAG_GetClock error: "}},
        {&TfrmJtagTest::btnJTAG_SetClock, {"JTAG_SetClock error: "}},
        {&TfrmJtagTest::btnJTAG_SetLoopback, {"JTAG_SetLoopback error: "}},
        {&TfrmJtagTest::btnJTAG_GetGPIOs, {"JTAG_GetGPIOs error: "}},
        {&TfrmJtagTest::btnJTAG_SetGPIOs, {"JTAG_SetGPIOs error: "}},
        {&TfrmJtagTest::btnJTAG_GenerateClockPulses, {"JTAG_GenerateClockPulses error: "}},
        {&TfrmJtagTest::btnOpenOCD_JTAG_Initdevice, {"JTAG_InitDevice error: ", "JTAG_SetGPIOs error: "}},
        {&TfrmJtagTest::btnJTAG_Write, {"JTAG_Write error: "}},
        {&TfrmJtagTest::btnJTAG_Read, {"JTAG_Read error: "}},
        {&TfrmJtagTest::btnJTAG_WriteRead, {"JTAG_WriteRead error: "}},
        {&TfrmJtagTest::btnJTAG_ClearCmdSequence, {"JTAG_ClearCmdSequences error: "}},
        {&TfrmJtagTest::btnJTAG_ClearDeviceCmdSequence, {"JTAG_ClearDeviceCmdSequence error: "}},
        {&TfrmJtagTest::btnJTAG_AddWriteCmd, {"JTAG_AddWriteCmd error: "}},
        {&TfrmJtagTest::btnJTAG_AddDeviceWriteCmd, {"JTAG_AddDeviceWriteCmd error: "}},
        {&TfrmJtagTest::btnJTAG_AddReadCmd, {"JTAG_AddReadCmd error: "}},
        {&TfrmJtagTest::btnJTAG_AddDeviceReadCmd, {"JTAG_AddDeviceReadCmd error: "}},
        {&TfrmJtagTest::btnJTAG_AddWriteReadCmd, {"JTAG_AddWriteReadCmd error: "}},
        {&TfrmJtagTest::btnJTAG_AddDeviceWriteReadCmd, {"JTAG_AddDeviceWriteReadCmd error: "}},
        {&TfrmJtagTest::btnJTAG_ExecuteCmdSequence, {"JTAG_ExecuteCmdSequence error: "}},
        {&TfrmJtagTest::btnReadIDCODE, {"JTAG_Write error: "}},
        {&TfrmJtagTest::btnBlindInterrogation, {"JTAG_Read error: "}},
        {&TfrmJtagTest::btnJTAG_Close, {"JTAG_Close: Device ('" + Name + "') with location 7 has error: "}},
    };
    for (const auto &[button, lines] : device) {
        // Cleared before each click, since a 9 left over from the previous button would otherwise
        // hide a call that passed no handle or the wrong one.
        script->lastHandle = 0;
        EXPECT_EQ(clicked(button), lines);
        // The calls that take a handle got the open one.
        if (button != &TfrmJtagTest::btnJTAG_GetClock && button != &TfrmJtagTest::btnJTAG_ClearCmdSequence &&
            button != &TfrmJtagTest::btnJTAG_AddWriteCmd && button != &TfrmJtagTest::btnJTAG_AddReadCmd &&
            button != &TfrmJtagTest::btnJTAG_AddWriteReadCmd) {
            // The five buttons left out call entry points without a handle parameter, which never
            // touch lastHandle.
            EXPECT_EQ(script->lastHandle, 9) << (window.get()->*button)->objectName().toStdString();
        }
    }
    // The failed close kept the device open.
    EXPECT_TRUE(window->pnlHandles->isVisible());
    // The row must keep its handle after a failed close, or CloseAllDevices in TearDown would have
    // nothing left to close.
    EXPECT_EQ(Devices[0].Handle, 9);
}

// The last value has all 32 bits set, so it would be -1 if the console treated a status as signed.
INSTANTIATE_TEST_SUITE_P(Hostile, UnnamedStatus, ::testing::Values(6u, 19u, 48u, 4294967295u));

TEST_F(HostileConsole, ASecondCallThatFailsIsNamedByItsOwnLine)
{
    // The open has to come before the status is set, since failOnly is still empty and the open
    // would fail too.
    openDevice();
    script->status = 48;
    // With failOnly set, the other entry points succeed, so a handler gets past its earlier calls.
    // The field holds 32 bytes including the zero byte, which is enough for these names.
    std::strcpy(script->failOnly, "JTAG_Read");
    // Here the write succeeds and the read fails, which has its own wording; a failing write logs
    // "JTAG_Write error: " instead.
    EXPECT_EQ(clicked(window->btnReadIDCODE), Lines{"Reading IDCODE failed with error: "});
    EXPECT_EQ(clicked(window->btnOpenOCD_JTAG_Initdevice),
              (Lines{"JTAG_InitDevice: Initialized with clock divisor of 5", "JTAG_Read error: "}));
    // The interrogation's first JTAG_Read now succeeds, so the failure comes from the scan that
    // follows it.
    std::strcpy(script->failOnly, "JTAG_WriteRead");
    EXPECT_EQ(clicked(window->btnBlindInterrogation), Lines{"JTAG_WriteRead error: "});
    std::strcpy(script->failOnly, "JTAG_SetGPIOs");
    EXPECT_EQ(clicked(window->btnOpenOCD_JTAG_Initdevice),
              (Lines{"JTAG_InitDevice: Initialized with clock divisor of 5", "JTAG_SetGPIOs error: "}));
}

// --- texts without a zero byte -------------------------------------------

// The library's text repeated to fill size bytes.
std::string Filled(const std::string &text, std::size_t size)
{
    // Whole copies are appended until there are enough bytes, then the surplus is cut: "v6.6.6 "
    // at size 10 grows to 14 characters and becomes "v6.6.6 v6.". This gives the same bytes as the
    // library's WriteText. An empty text with a size above 0 would loop forever.
    std::string filled;
    while (filled.size() < size)
        filled += text;
    return filled.substr(0, size);
}

TEST_F(HostileConsole, TextsWithoutAZeroByteEndAtTheirBuffer)
{
    script->unterminatedTexts = 1;
    const std::string name = Filled(Name, ZEQ_DEVICE_NAME_BUFFER_SIZE);
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('" + name + "') has location identifier 7"});
    // The name goes back to the library with a zero byte of the console's own.
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              Lines{"JTAG_OpenEx: Device ('" + name + "') with location 7 has open handle 9"});
    // The library measured this with strlen, so the string handed back held the full buffer's
    // worth of name with the zero byte one place after it.
    EXPECT_EQ(script->lastNameLength, ZEQ_DEVICE_NAME_BUFFER_SIZE);
    EXPECT_EQ(window->cmbDevices->itemText(0).toStdString(), "0: " + name);

    EXPECT_EQ(clicked(window->btnJTAG_GetDllVersion),
              Lines{"JTAG_GetDllVersion: DLL Version '" + Filled("v6.6.6 ", ZEQ_DLL_VERSION_BUFFER_SIZE) + "'"});
    const std::string message = Filled("Hostile message ", ZEQ_ERROR_MESSAGE_BUFFER_SIZE);
    EXPECT_EQ(clicked(window->btnJTAG_GetErrorCodeString),
              Lines{"JTAG_GetErrorCodeString: Error string '" + message + "'"});
    const Lines listing = clicked(window->btnGetAllErrorCodes);
    // One line per status code from 0 to 63. The library ignores the code it is asked about, so
    // every line carries the same message and checking both ends is enough.
    ASSERT_EQ(listing.size(), 64u);
    EXPECT_EQ(listing[0], "Status code 00: '" + message + "'");
    EXPECT_EQ(listing[63], "Status code 63: '" + message + "'");
    script->unterminatedTexts = 0;
}

// --- byte counts far above the buffer ------------------------------------

const Lines OneDeviceListing = {
    "Blind interrogation: First detected device is the device at the end of the chain",
    "  Device 01:",
    "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1",
    "      Manufacturer : $     33C == %                      01100111100",
    "      Part number  : $ 2345    == %     0010001101000101",
    "      Version      : $1        == %0001",
    "",
};

// The parameter is the byte count the library claims, which is independent of how many bytes it
// really writes.
class ReportedCount : public HostileConsole, public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(ReportedCount, OnlyTheBytesAskedForAreShown)
{
    openDevice();
    const std::uint32_t count = GetParam();
    script->reportBytes = 1;
    script->bytesReported = count;
    // 0xA5 is 10100101, which does not read the same backwards, so a reversed bit order would show
    // in the expected text.
    script->fill = 0xA5;
    script->executeBytesWritten = 3;

    // Four groups appear for every count, so the length comes from the bits requested and not from
    // the reported bytes.
    EXPECT_EQ(clicked(window->btnJTAG_Read), Lines{"JTAG_Read: JTAG data read (10100101 10100101 10100101 10100101)"});
    // Five bits are exchanged, so only the low five bits of 0xA5 are shown: 10100101 gives 00101.
    EXPECT_EQ(clicked(window->btnJTAG_WriteRead),
              (Lines{"JTAG_WriteRead: JTAG data written (00110)", "JTAG_WriteRead: JTAG data read (00101)"}));
    const std::vector<std::string> idcode = IdcodeReportLines(0xA5A5A5A5);
    EXPECT_EQ(clicked(window->btnReadIDCODE), Lines(idcode.begin(), idcode.end()));
    EXPECT_EQ(clicked(window->btnOpenOCD_JTAG_Initdevice),
              (Lines{"JTAG_InitDevice: Initialized with clock divisor of 5",
                     "JTAG_Read: OpenOCD TRST de-asserted (first high GPIO pin)"}));

    // The walk uses no more than the 68 bytes it received, whatever the
    // count says; the device and the end marker need the first 8.
    const Lines walk = clicked(window->btnBlindInterrogation);
    // The comparison is unsigned: 0xFFFFFFFF counts as plenty of data, not as -1. Of the
    // parameters, only 0 and 3 take the other branch.
    if (count >= 8) {
        // The listing splits 0x12345679 into version 1, part 0x2345, manufacturer 0x679 >> 1 =
        // 0x33C and a final 1 bit.
        EXPECT_EQ(walk, OneDeviceListing);
    } else {
        EXPECT_EQ(walk, (Lines{OneDeviceListing[0], "  Error: No end of chain detected (check target/power)"}));
    }

    // The count as a signed number; the data only when the buffer holds it.
    TByteArray buffer(ZEQ_EXECUTE_BUFFER_SIZE, 0);
    // Three bytes match executeBytesWritten and the rest stay zero. A reported 67 must therefore
    // show three 0xA5 bytes followed by 64 zero bytes, not leftovers from earlier reads.
    buffer[0] = buffer[1] = buffer[2] = 0xA5;
    std::string data;
    // The log prints the count as signed, so 0x80000000 appears as -2147483648 and 0xFFFFFFFF as
    // -1.
    const auto signedCount = static_cast<std::int32_t>(count);
    // The guard also keeps the multiplication by 8 in range, as the largest count let through is
    // 131072. For a refused count the text stays empty and the line ends in "()".
    if (signedCount >= 0 && count <= ZEQ_EXECUTE_BUFFER_SIZE)
        BytesToBitString(data, signedCount * 8, buffer);
    EXPECT_EQ(
        clicked(window->btnJTAG_ExecuteCmdSequence),
        (Lines{"JTAG_ExecuteCmdSequence: JTAG command buffer executed (" + std::to_string(signedCount) + " bytes read)",
               "JTAG_ExecuteCmdSequence: JTAG data read (" + data + ")"}));
}

// The counts sit on either side of limits: 68 is the scan's size and 131073 is one above the
// execute buffer. Multiplied by 8 in 32 bits, 0x10000001 becomes 0x80000008, which is negative
// when signed, and 0x20000001 wraps to 8, which would pass for a single byte. The last three
// surround the sign change.
INSTANTIATE_TEST_SUITE_P(Hostile, ReportedCount,
                         ::testing::Values(0u, 3u, 67u, 68u, 69u, 1000u, 131073u, 0x10000001u, 0x20000001u, 0x7FFFFFFFu,
                                           0x80000000u, 0xFFFFFFFFu));

// ExecuteCmdSequence is told no buffer size. A library that writes past
// 131072 bytes, up to the count it reports, must not reach the console's
// memory; the data it reports is refused like any count above the buffer.
TEST_F(HostileConsole, AnExecuteThatWritesPastItsBufferLeavesTheConsoleWhole)
{
    openDevice();
    script->fill = 0x5A;
    script->reportBytes = 1;
    // One byte too many, then 1 MiB and 16 MiB. The library really writes this many bytes, so the
    // memory behind the buffer is put to the test and not just the count check.
    for (const std::uint32_t written : {ZEQ_EXECUTE_BUFFER_SIZE + 1u, 1u << 20, 16u << 20}) {
        script->executeBytesWritten = written;
        script->bytesReported = written;
        EXPECT_EQ(
            clicked(window->btnJTAG_ExecuteCmdSequence),
            (Lines{"JTAG_ExecuteCmdSequence: JTAG command buffer executed (" + std::to_string(written) + " bytes read)",
                   "JTAG_ExecuteCmdSequence: JTAG data read ()"}));
    }
    // A full buffer is shown whole.
    script->executeBytesWritten = ZEQ_EXECUTE_BUFFER_SIZE;
    script->bytesReported = ZEQ_EXECUTE_BUFFER_SIZE;
    const Lines full = clicked(window->btnJTAG_ExecuteCmdSequence);
    ASSERT_EQ(full.size(), 2u);
    const std::string prefix = "JTAG_ExecuteCmdSequence: JTAG data read (";
    // Each byte takes eight digits and a space; the last byte has no space after it, but the
    // closing bracket adds one character back.
    EXPECT_EQ(full[1].size(), prefix.size() + ZEQ_EXECUTE_BUFFER_SIZE * 9 - 1 + 1);
    // Eighteen characters are two groups of nine, each 0x5A as 01011010 with its space.
    EXPECT_EQ(full[1].substr(0, prefix.size() + 18), prefix + "01011010 01011010 ");
}

// --- negative and huge counts, handles 0 and -1, odd booleans ------------

TEST_F(HostileConsole, NegativeAndHugeCountsAreShownAsSignedNumbers)
{
    // The wording depends on the value: "no" for 0, the singular for 1, the plural otherwise,
    // negatives included. The entry for 1 must stay last, because the name lookup after the loop
    // is refused when the device count is 0 or less.
    const std::pair<std::int32_t, std::string> counts[] = {
        {-1, "JTAG_GetNumDevices: -1 ZW4402D devices available"},
        {INT_MIN, "JTAG_GetNumDevices: -2147483648 ZW4402D devices available"},
        {INT_MAX, "JTAG_GetNumDevices: 2147483647 ZW4402D devices available"},
        {0, "JTAG_GetNumDevices: no ZW4402D device available"},
        {1, "JTAG_GetNumDevices: 1 ZW4402D device available"},
    };
    for (const auto &[count, line] : counts) {
        script->deviceCount = count;
        EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{line});
    }

    script->location = INT_MIN;
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('" + Name + "') has location identifier -2147483648"});
    // The location comes from the row that the previous click filled, so it has to survive being
    // stored as well as printed.
    EXPECT_EQ(clicked(window->btnJTAG_OpenEx),
              Lines{"JTAG_OpenEx: Device ('" + Name + "') with location -2147483648 has open handle 9"});

    script->frequency = INT_MIN;
    EXPECT_EQ(clicked(window->btnJTAG_GetClock), Lines{"JTAG_GetClock: Clock divisor 5 equals -2147483648 Hz"});
    EXPECT_EQ(clicked(window->btnJTAG_SetClock),
              Lines{"JTAG_SetClock: Clock has been set to divisor 5 (== -2147483648 Hz)"});
}

TEST_F(HostileConsole, OpensThatGiveHandleZeroOrMinusOne)
{
    // 0 names no device: the row stays closed, so nothing is closed later.
    script->handle = 0;
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open: Handle openend (0)"});
    // A value no open returned, so the 0 found below proves that the init call reached the library
    // with handle 0.
    script->lastHandle = 77;
    EXPECT_EQ(clicked(window->btnJTAG_InitDevice), Lines{"JTAG_InitDevice: Initialized with clock divisor of 5"});
    EXPECT_EQ(script->lastHandle, 0);
    EXPECT_EQ(clicked(window->btnJTAG_Close),
              Lines{"JTAG_Close: Device ('') with location 0 has no handle to close (use JTAG_Open or JTAG_OpenEx "
                    "first)"});
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open: Handle openend (0)"});
    EXPECT_EQ(window->cmbDevices->count(), 2);

    // -1 is as good as any other handle.
    script->handle = -1;
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open: Handle openend (-1)"});
    EXPECT_EQ(clicked(window->btnJTAG_InitDevice), Lines{"JTAG_InitDevice: Initialized with clock divisor of 5"});
    // The handle arrives unchanged, so only 0 may stand for a closed row; a check for handles
    // above 0 would lose this device.
    EXPECT_EQ(script->lastHandle, -1);
    EXPECT_EQ(clicked(window->btnJTAG_Close), Lines{"JTAG_Close: Device ('') with location 0 handle closed"});
    EXPECT_EQ(script->lastHandle, -1);
    EXPECT_FALSE(window->pnlHandles->isVisible());

    // A failed open that wrote a handle anyway leaves the row closed.
    script->status = ZEQ_IO_ERROR;
    EXPECT_EQ(clicked(window->btnJTAG_Open), Lines{"JTAG_Open error: ZEQ_IO_ERROR"});
    // The library left 0x7777 behind in this open, and the row must not take it over.
    EXPECT_EQ(Devices[0].Handle, 0);
}

TEST_F(HostileConsole, AnyPinValueButZeroIsHigh)
{
    openDevice();
    // 0x80000000 has only its top bit set, so comparing with 1 or cutting the value to a byte
    // would wrongly show the pin as low. The script gives all four pins the same value.
    const std::pair<std::uint32_t, std::string> values[] = {{0, "0000"}, {1, "1111"}, {0x80000000u, "1111"}};
    for (const auto &[value, pins] : values) {
        script->pinValue = value;
        EXPECT_EQ(clicked(window->btnJTAG_GetGPIOs), (Lines{"JTAG_GetGPIOs:", "  Upper pins: " + pins}));
    }
}

} // namespace
