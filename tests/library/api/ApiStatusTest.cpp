// Every refusal of the exported API, as one table of calls against the
// default adapters; a refused call must leave everything as it was.

#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

// Drives the exported C functions with bad arguments, dead handles or missing set-up and checks
// the status each call returns. The fixture leaves one closed handle, one initialised adapter and
// one that is only open, and the table's lambdas aim at these. Scratch lends the calls their
// buffers, pre-filled with a known pattern, and a second Scratch that no call sees is the
// reference they are compared with after each row. Rows share adapter state and run in order, so a
// late row can vouch for earlier ones. A separate test without the fixture covers the handle-free
// sequence calls while no adapter is open.
struct Scratch {
    // The explicit vector type is needed: braces with a size and a value would be read as a list
    // of two elements. The buffer is bigger than any byte count in the table, the largest being
    // 70000, so a length row that was wrongly accepted would still stay inside it.
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(ZEQ_EXECUTE_BUFFER_SIZE, 0xA5);
    // Two bytes longer than 128, the largest size passed with it in the table, so a small overrun
    // lands in memory that is still compared.
    char text[130];
    // Shared by calls with different 32-bit outputs: the location, the handle from an open and the
    // clock frequency. A refused open must not store even a zero handle here.
    std::int32_t i32 = 0x5A5A5A5A;
    // Receives the returned byte count of reads and executed sequences, which must also stay as it
    // was on refusal.
    std::uint32_t u32 = 0x5A5A5A5A;
    // 7 is neither 0 nor 1, so a pin record filled in with plain levels would differ from it.
    TGpioPins pins{7, 7, 7, 7};

    // The array has no default initialiser, so it must be filled before the first comparison. The
    // fill leaves no terminating zero, so the text must be handled by length and not as a C
    // string.
    Scratch() { std::memset(text, 0xA5, sizeof text); }
    // Compares contents, not addresses, so two separately built objects are equal as long as
    // nothing has written to either. A new output field must be added here too, or writes to it go
    // unnoticed.
    bool operator==(const Scratch &o) const
    {
        // memcmp covers the whole array, including bytes past the size given to the call, and does
        // not stop at a zero byte as a string comparison would.
        return data == o.data && std::memcmp(text, o.text, sizeof text) == 0 && i32 == o.i32 && u32 == o.u32 &&
               std::memcmp(&pins, &o.pins, sizeof pins) == 0;
    }
};

// Sets up three kinds of handle, so that a row can pick the one fault it wants: a closed handle
// for the handle check, the open but uninitialised adapter for the synchronise check, and the
// initialised one for argument checks.
class ApiStatus : public ::testing::Test {
protected:
    // A failed ASSERT here ends the set-up and skips the test body, but TearDown still runs, with
    // handles that may still be 0.
    void SetUp() override
    {
        // A handle that was valid once and is closed now.
        ASSERT_EQ(JTAG_Open(&closed), ZEQ_SUCCESS);
        // Must come before the two named opens: JTAG_Open was not told which adapter to take, and
        // one still held would make its own OpenEx fail as in use.
        ASSERT_EQ(JTAG_Close(closed), ZEQ_SUCCESS);
        // Opened before B on purpose: the calls without a handle work on the adapter opened first,
        // so the refused plain adds in the table concern A's queue, the one executed later on.
        ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
        // With A and B both held no adapter is left, which the "Open all in use" row relies on.
        ASSERT_EQ(JTAG_OpenEx("ZW4402D B", 274, &b), ZEQ_SUCCESS);
        // Only A is initialised. Initialising B as well would break the rows that expect the
        // failed-to-synchronize status.
        ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    }
    void TearDown() override
    {
        // Results are ignored because a handle may still be 0 after a failed set-up, and closing 0
        // is merely refused. Closing matters beyond this test: adapters stay open across tests in
        // one process, and the no-device test needs none open.
        JTAG_Close(a);
        JTAG_Close(b);
    }

    // Keeps its old value after the close. The rows using it also need the later opens to hand out
    // different numbers, or it would name a live adapter again.
    ZEQ_HANDLE closed = 0;
    ZEQ_HANDLE a = 0; // initialised
    ZEQ_HANDLE b = 0; // open, not initialised
};

TEST_F(ApiStatus, EveryBadArgumentGetsItsStatusAndChangesNothing)
{
    // Must outlive the table and keep its vector unresized, since the lambdas hold references to
    // it and the pointers below point into it.
    Scratch s;
    // Serves as both write source and read destination; the WriteRead rows pass it twice.
    std::uint8_t *d = s.data.data();
    char *t = s.text;
    const ZEQ_HANDLE x = closed;
    // Some rows pass a bare 1 or 2 instead. SetGPIOs with 2 and a null lower record expects the
    // null pointer status, so any non-zero value must count as a request for that bank.
    const ZEQ_BOOL T = ZEQ_TRUE;
    const ZEQ_BOOL F = ZEQ_FALSE;
    // The label is there only for failure messages; without it a mismatch would not tell which row
    // it came from.
    struct Row {
        const char *call;
        // Holds the call unexecuted, so building the table touches nothing. std::function lets
        // lambdas of different types share one array.
        std::function<ZEQ_STATUS()> run;
        ZEQ_STATUS expected;
    };
    // Byte counts follow from bits rounded up to whole bytes: 9 bits need 2, 17 need 3, and 524280
    // need 65535, so 65534 is too short. Size 9 fails for a name because "ZW4402D A" is 9
    // characters plus a terminator. Add rows for new queueing calls above the "ExecuteCmdSequence
    // empty" row, or it cannot show that they queued nothing.
    const Row rows[] = {
        {"GetNumDevices null", [&] { return JTAG_GetNumDevices(nullptr); }, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"GetDeviceNameLocID index 2", [&] { return JTAG_GetDeviceNameLocID(2, t, 50, &s.i32); },
         ZEQ_INVALID_DEVICE_NAME_INDEX},
        {"GetDeviceNameLocID index max", [&] { return JTAG_GetDeviceNameLocID(0xFFFFFFFF, t, 50, &s.i32); },
         ZEQ_INVALID_DEVICE_NAME_INDEX},
        {"GetDeviceNameLocID null name", [&] { return JTAG_GetDeviceNameLocID(0, nullptr, 50, &s.i32); },
         ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER},
        {"GetDeviceNameLocID size 9", [&] { return JTAG_GetDeviceNameLocID(0, t, 9, &s.i32); },
         ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL},
        {"GetDeviceNameLocID size 0", [&] { return JTAG_GetDeviceNameLocID(1, t, 0, &s.i32); },
         ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL},
        {"GetDeviceNameLocID null location", [&] { return JTAG_GetDeviceNameLocID(0, t, 50, nullptr); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"Open null", [&] { return JTAG_Open(nullptr); }, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"Open all in use", [&] { return JTAG_Open(&s.i32); }, ZEQ_DEVICE_IN_USE},
        {"OpenEx null name", [&] { return JTAG_OpenEx(nullptr, 273, &s.i32); }, ZEQ_NULL_DEVICE_NAME_BUFFER_POINTER},
        {"OpenEx null handle", [&] { return JTAG_OpenEx("ZW4402D A", 273, nullptr); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"OpenEx unknown name", [&] { return JTAG_OpenEx("ZW4402D C", 273, &s.i32); }, ZEQ_INVALID_DEVICE_NAME},
        {"OpenEx empty name", [&] { return JTAG_OpenEx("", 273, &s.i32); }, ZEQ_INVALID_DEVICE_NAME},
        {"OpenEx name prefix", [&] { return JTAG_OpenEx("ZW4402D", 273, &s.i32); }, ZEQ_INVALID_DEVICE_NAME},
        {"OpenEx other location", [&] { return JTAG_OpenEx("ZW4402D A", 274, &s.i32); }, ZEQ_INVALID_LOCATION_ID},
        {"OpenEx in use", [&] { return JTAG_OpenEx("ZW4402D B", 274, &s.i32); }, ZEQ_DEVICE_IN_USE},
        {"Close 0", [&] { return JTAG_Close(0); }, ZEQ_INVALID_HANDLE},
        {"Close closed", [&] { return JTAG_Close(x); }, ZEQ_INVALID_HANDLE},
        {"Close unknown", [&] { return JTAG_Close(-7); }, ZEQ_INVALID_HANDLE},
        {"InitDevice closed", [&] { return JTAG_InitDevice(x, 0); }, ZEQ_INVALID_HANDLE},
        {"InitDevice divisor", [&] { return JTAG_InitDevice(b, 65536); }, ZEQ_INVALID_CLOCK_DIVISOR},
        {"GetClock divisor", [&] { return JTAG_GetClock(65536, &s.i32); }, ZEQ_INVALID_CLOCK_DIVISOR},
        {"GetClock null", [&] { return JTAG_GetClock(0, nullptr); }, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"SetClock closed", [&] { return JTAG_SetClock(x, 0, &s.i32); }, ZEQ_INVALID_HANDLE},
        {"SetClock divisor", [&] { return JTAG_SetClock(a, 0xFFFFFFFF, &s.i32); }, ZEQ_INVALID_CLOCK_DIVISOR},
        {"SetClock null", [&] { return JTAG_SetClock(a, 0, nullptr); }, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"SetLoopback closed", [&] { return JTAG_SetLoopback(x, T); }, ZEQ_INVALID_HANDLE},
        {"SetLoopback not initialised", [&] { return JTAG_SetLoopback(b, T); }, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"GetGPIOs closed", [&] { return JTAG_GetGPIOs(x, T, &s.pins, T, &s.pins); }, ZEQ_INVALID_HANDLE},
        {"GetGPIOs null lower", [&] { return JTAG_GetGPIOs(a, T, nullptr, T, &s.pins); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"GetGPIOs null upper", [&] { return JTAG_GetGPIOs(a, F, nullptr, 1, nullptr); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"GetGPIOs not initialised", [&] { return JTAG_GetGPIOs(b, T, &s.pins, F, nullptr); },
         ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"SetGPIOs closed", [&] { return JTAG_SetGPIOs(x, T, &s.pins, T, &s.pins); }, ZEQ_INVALID_HANDLE},
        {"SetGPIOs null lower", [&] { return JTAG_SetGPIOs(a, 2, nullptr, T, &s.pins); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"SetGPIOs null upper", [&] { return JTAG_SetGPIOs(a, T, &s.pins, T, nullptr); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"SetGPIOs not initialised", [&] { return JTAG_SetGPIOs(b, F, nullptr, F, nullptr); },
         ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"Write closed", [&] { return JTAG_Write(x, T, 8, d, 1, 2); }, ZEQ_INVALID_HANDLE},
        {"Write 0 bits", [&] { return JTAG_Write(a, T, 0, d, 1, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"Write 1 bit", [&] { return JTAG_Write(a, T, 1, d, 1, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"Write 524281 bits", [&] { return JTAG_Write(a, F, 524281, d, 65535, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"Write null data", [&] { return JTAG_Write(a, T, 8, nullptr, 1, 2); }, ZEQ_NULL_WRITE_DATA_BUFFER_POINTER},
        {"Write 65536 bytes", [&] { return JTAG_Write(a, T, 8, d, 65536, 2); }, ZEQ_INVALID_NUMBER_BYTES},
        {"Write bytes short", [&] { return JTAG_Write(a, T, 9, d, 1, 2); }, ZEQ_NUMBER_BYTES_TOO_SMALL},
        {"Write state 0", [&] { return JTAG_Write(a, T, 8, d, 1, 0); }, ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"Write state 7", [&] { return JTAG_Write(a, T, 8, d, 1, 7); }, ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"Write not initialised", [&] { return JTAG_Write(b, T, 8, d, 1, 2); }, ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"Read closed", [&] { return JTAG_Read(x, F, 8, d, &s.u32, 2); }, ZEQ_INVALID_HANDLE},
        {"Read 1 bit", [&] { return JTAG_Read(a, F, 1, d, &s.u32, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"Read null data", [&] { return JTAG_Read(a, F, 8, nullptr, &s.u32, 2); }, ZEQ_NULL_READ_DATA_BUFFER_POINTER},
        {"Read null count", [&] { return JTAG_Read(a, F, 8, d, nullptr, 2); }, ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"Read state 0", [&] { return JTAG_Read(a, F, 8, d, &s.u32, 0); }, ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"Read not initialised", [&] { return JTAG_Read(b, F, 8, d, &s.u32, 2); },
         ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"WriteRead closed", [&] { return JTAG_WriteRead(x, F, 8, d, 1, d, &s.u32, 2); }, ZEQ_INVALID_HANDLE},
        {"WriteRead 524281 bits", [&] { return JTAG_WriteRead(a, F, 524281, d, 65535, d, &s.u32, 2); },
         ZEQ_INVALID_NUMBER_BITS},
        {"WriteRead null write", [&] { return JTAG_WriteRead(a, F, 8, nullptr, 1, d, &s.u32, 2); },
         ZEQ_NULL_WRITE_DATA_BUFFER_POINTER},
        {"WriteRead 70000 bytes", [&] { return JTAG_WriteRead(a, F, 8, d, 70000, d, &s.u32, 2); },
         ZEQ_INVALID_NUMBER_BYTES},
        {"WriteRead bytes short", [&] { return JTAG_WriteRead(a, F, 524280, d, 65534, d, &s.u32, 2); },
         ZEQ_NUMBER_BYTES_TOO_SMALL},
        {"WriteRead null read", [&] { return JTAG_WriteRead(a, F, 8, d, 1, nullptr, &s.u32, 2); },
         ZEQ_NULL_READ_DATA_BUFFER_POINTER},
        {"WriteRead null count", [&] { return JTAG_WriteRead(a, F, 8, d, 1, d, nullptr, 2); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"WriteRead state 7", [&] { return JTAG_WriteRead(a, F, 8, d, 1, d, &s.u32, 7); },
         ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"WriteRead not initialised", [&] { return JTAG_WriteRead(b, F, 8, d, 1, d, &s.u32, 2); },
         ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"GenerateClockPulses closed", [&] { return JTAG_GenerateClockPulses(x, 1); }, ZEQ_INVALID_HANDLE},
        {"GenerateClockPulses 0", [&] { return JTAG_GenerateClockPulses(a, 0); }, ZEQ_INVALID_NUMBER_CLOCK_PULSES},
        {"GenerateClockPulses 2000000001", [&] { return JTAG_GenerateClockPulses(a, 2000000001); },
         ZEQ_INVALID_NUMBER_CLOCK_PULSES},
        {"GenerateClockPulses not initialised", [&] { return JTAG_GenerateClockPulses(b, 1); },
         ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        {"ClearDeviceCmdSequence closed", [&] { return JTAG_ClearDeviceCmdSequence(x); }, ZEQ_INVALID_HANDLE},
        {"AddDeviceWriteCmd closed", [&] { return JTAG_AddDeviceWriteCmd(x, T, 8, d, 1, 2); }, ZEQ_INVALID_HANDLE},
        {"AddDeviceWriteCmd 1 bit", [&] { return JTAG_AddDeviceWriteCmd(a, T, 1, d, 1, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"AddDeviceWriteCmd null data", [&] { return JTAG_AddDeviceWriteCmd(a, T, 8, nullptr, 1, 2); },
         ZEQ_NULL_WRITE_DATA_BUFFER_POINTER},
        {"AddDeviceWriteCmd 65536 bytes", [&] { return JTAG_AddDeviceWriteCmd(a, T, 8, d, 65536, 2); },
         ZEQ_INVALID_NUMBER_BYTES},
        {"AddDeviceWriteCmd bytes short", [&] { return JTAG_AddDeviceWriteCmd(a, T, 17, d, 2, 2); },
         ZEQ_NUMBER_BYTES_TOO_SMALL},
        {"AddDeviceWriteCmd state 0", [&] { return JTAG_AddDeviceWriteCmd(a, T, 8, d, 1, 0); },
         ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"AddWriteCmd 524281 bits", [&] { return JTAG_AddWriteCmd(T, 524281, d, 65535, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"AddWriteCmd null data", [&] { return JTAG_AddWriteCmd(T, 8, nullptr, 1, 2); },
         ZEQ_NULL_WRITE_DATA_BUFFER_POINTER},
        {"AddWriteCmd bytes short", [&] { return JTAG_AddWriteCmd(T, 8, d, 0, 2); }, ZEQ_NUMBER_BYTES_TOO_SMALL},
        {"AddWriteCmd state 7", [&] { return JTAG_AddWriteCmd(T, 8, d, 1, 7); }, ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"AddDeviceReadCmd closed", [&] { return JTAG_AddDeviceReadCmd(x, F, 8, 2); }, ZEQ_INVALID_HANDLE},
        {"AddDeviceReadCmd 0 bits", [&] { return JTAG_AddDeviceReadCmd(a, F, 0, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"AddDeviceReadCmd state 0", [&] { return JTAG_AddDeviceReadCmd(a, F, 8, 0); },
         ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"AddReadCmd 524281 bits", [&] { return JTAG_AddReadCmd(F, 524281, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"AddReadCmd state 9", [&] { return JTAG_AddReadCmd(F, 8, 9); }, ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"AddDeviceWriteReadCmd closed", [&] { return JTAG_AddDeviceWriteReadCmd(x, F, 8, d, 1, 2); },
         ZEQ_INVALID_HANDLE},
        {"AddDeviceWriteReadCmd 1 bit", [&] { return JTAG_AddDeviceWriteReadCmd(a, F, 1, d, 1, 2); },
         ZEQ_INVALID_NUMBER_BITS},
        {"AddDeviceWriteReadCmd null data", [&] { return JTAG_AddDeviceWriteReadCmd(a, F, 8, nullptr, 1, 2); },
         ZEQ_NULL_WRITE_DATA_BUFFER_POINTER},
        {"AddDeviceWriteReadCmd 65536 bytes", [&] { return JTAG_AddDeviceWriteReadCmd(a, F, 8, d, 65536, 2); },
         ZEQ_INVALID_NUMBER_BYTES},
        {"AddDeviceWriteReadCmd bytes short", [&] { return JTAG_AddDeviceWriteReadCmd(a, F, 9, d, 1, 2); },
         ZEQ_NUMBER_BYTES_TOO_SMALL},
        {"AddDeviceWriteReadCmd state 0", [&] { return JTAG_AddDeviceWriteReadCmd(a, F, 8, d, 1, 0); },
         ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"AddWriteReadCmd 1 bit", [&] { return JTAG_AddWriteReadCmd(F, 1, d, 1, 2); }, ZEQ_INVALID_NUMBER_BITS},
        {"AddWriteReadCmd null data", [&] { return JTAG_AddWriteReadCmd(F, 8, nullptr, 1, 2); },
         ZEQ_NULL_WRITE_DATA_BUFFER_POINTER},
        {"AddWriteReadCmd 65536 bytes", [&] { return JTAG_AddWriteReadCmd(F, 8, d, 65536, 2); },
         ZEQ_INVALID_NUMBER_BYTES},
        {"AddWriteReadCmd state 0", [&] { return JTAG_AddWriteReadCmd(F, 8, d, 1, 0); },
         ZEQ_INVALID_TAP_CONTROLLER_STATE},
        {"ExecuteCmdSequence closed", [&] { return JTAG_ExecuteCmdSequence(x, d, &s.u32); }, ZEQ_INVALID_HANDLE},
        {"ExecuteCmdSequence null data", [&] { return JTAG_ExecuteCmdSequence(a, nullptr, &s.u32); },
         ZEQ_NULL_READ_CMDS_DATA_BUFFER_POINTER},
        {"ExecuteCmdSequence null count", [&] { return JTAG_ExecuteCmdSequence(a, d, nullptr); },
         ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER},
        {"ExecuteCmdSequence not initialised", [&] { return JTAG_ExecuteCmdSequence(b, d, &s.u32); },
         ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG},
        // Also shows that none of the refused adds above queued anything.
        {"ExecuteCmdSequence empty", [&] { return JTAG_ExecuteCmdSequence(a, d, &s.u32); }, ZEQ_NO_COMMAND_SEQUENCE},
        {"GetDllVersion null", [&] { return JTAG_GetDllVersion(nullptr, 10); }, ZEQ_NULL_DLL_VERSION_BUFFER_POINTER},
        {"GetDllVersion size 0", [&] { return JTAG_GetDllVersion(t, 0); }, ZEQ_DLL_VERSION_BUFFER_TOO_SMALL},
        {"GetDllVersion size 5", [&] { return JTAG_GetDllVersion(t, 5); }, ZEQ_DLL_VERSION_BUFFER_TOO_SMALL},
        {"GetErrorCodeString null language", [&] { return JTAG_GetErrorCodeString(nullptr, 0, t, 128); },
         ZEQ_NULL_LANGUAGE_CODE_BUFFER_POINTER},
        {"GetErrorCodeString en", [&] { return JTAG_GetErrorCodeString("en", 0, t, 128); }, ZEQ_INVALID_LANGUAGE_CODE},
        {"GetErrorCodeString E", [&] { return JTAG_GetErrorCodeString("E", 0, t, 128); }, ZEQ_INVALID_LANGUAGE_CODE},
        {"GetErrorCodeString ENG", [&] { return JTAG_GetErrorCodeString("ENG", 0, t, 128); },
         ZEQ_INVALID_LANGUAGE_CODE},
        {"GetErrorCodeString empty", [&] { return JTAG_GetErrorCodeString("", 0, t, 128); }, ZEQ_INVALID_LANGUAGE_CODE},
        {"GetErrorCodeString 6", [&] { return JTAG_GetErrorCodeString("EN", 6, t, 128); }, ZEQ_INVALID_STATUS_CODE},
        {"GetErrorCodeString 48", [&] { return JTAG_GetErrorCodeString("EN", 48, t, 128); }, ZEQ_INVALID_STATUS_CODE},
        {"GetErrorCodeString max", [&] { return JTAG_GetErrorCodeString("EN", 0xFFFFFFFF, t, 128); },
         ZEQ_INVALID_STATUS_CODE},
        {"GetErrorCodeString null message", [&] { return JTAG_GetErrorCodeString("EN", 0, nullptr, 128); },
         ZEQ_NULL_ERROR_MESSAGE_BUFFER_POINTER},
        {"GetErrorCodeString size 0", [&] { return JTAG_GetErrorCodeString("EN", 0, t, 0); },
         ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL},
        {"GetErrorCodeString size 10", [&] { return JTAG_GetErrorCodeString("EN", 1, t, 10); },
         ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL},
    };
    // Holds the same fill patterns as the other object but is never handed to the library.
    const Scratch untouched;
    // Nothing is reset between rows, so after one stray write the later rows normally report it
    // too; the first row reported is the culprit.
    for (const Row &row : rows) {
        // Runs the call exactly once. EXPECT rather than ASSERT lets the remaining rows run after
        // a mismatch.
        EXPECT_EQ(row.run(), row.expected) << row.call;
        // Checked even when the status was wrong, and over all buffers, not just those the row
        // passed.
        EXPECT_TRUE(s == untouched) << row.call << " wrote into a buffer";
    }
    // Still usable: b was not initialised by the refused InitDevice.
    EXPECT_EQ(JTAG_SetLoopback(b, ZEQ_TRUE), ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG);
}

// Uses plain TEST under its own suite name, because GoogleTest does not allow TEST and TEST_F to
// share one. These calls take no handle, so the library has to find an adapter itself, and the
// test holds only while none is open in the process.
TEST(ApiStatusNoDevice, PlainSequenceCallsNeedAnOpenAdapter)
{
    // Real storage with more than the one byte announced below, so the data argument gives no
    // reason for a refusal.
    std::uint8_t data[4] = {};
    // Clearing is refused as well, rather than succeeding as a harmless no-op.
    EXPECT_EQ(JTAG_ClearCmdSequence(), ZEQ_DEVICE_NOT_OPENED);
    // 8 bits with 1 byte and end state 2 are arguments that succeed on an open adapter, which
    // leaves the missing adapter as the cause of the status.
    EXPECT_EQ(JTAG_AddWriteCmd(ZEQ_TRUE, 8, data, 1, 2), ZEQ_DEVICE_NOT_OPENED);
    EXPECT_EQ(JTAG_AddReadCmd(ZEQ_TRUE, 8, 2), ZEQ_DEVICE_NOT_OPENED);
    EXPECT_EQ(JTAG_AddWriteReadCmd(ZEQ_TRUE, 8, data, 1, 2), ZEQ_DEVICE_NOT_OPENED);
}

} // namespace
