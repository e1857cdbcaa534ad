// Calls out of order and with handles that are not, or no longer, open: each
// gets its status and writes nothing; and calls that succeed write no byte
// beyond what they may fill.
#include "Guarded.h"
#include "LibraryModel.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using abuse::BytesFor;
using abuse::Masked;

namespace {

class CallOrder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One handle closed after use, one left behind when its adapter was
        // opened again, and two open adapters, A initialised.
        ASSERT_EQ(JTAG_OpenEx("ZW4402D C", 275, &stale), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_Close(stale), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_OpenEx("ZW4402D C", 275, &closed), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_Close(closed), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_OpenEx("ZW4402D B", 274, &b), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    }
    void TearDown() override
    {
        JTAG_Close(a);
        JTAG_Close(b);
    }

    // Runs the queued commands of h into a fresh guarded buffer.
    ZEQ_STATUS execute(ZEQ_HANDLE h, std::uint32_t &count, Guarded &out)
    {
        return JTAG_ExecuteCmdSequence(h, out.data(), &count);
    }

    ZEQ_HANDLE stale = 0, closed = 0, a = 0, b = 0;
};

// Every entry point that takes a handle, with every kind of handle that
// names no open adapter, and otherwise good arguments.
TEST_F(CallOrder, HandlesThatNameNoOpenAdapterAreRefusedAndNothingIsWritten)
{
    const ZEQ_HANDLE unknownHandles[] = {0, -1, INT_MIN, INT_MAX, stale, closed, b + 1000};
    for (const ZEQ_HANDLE h : unknownHandles) {
        Guarded data(ZEQ_EXECUTE_BUFFER_SIZE);
        Guarded out(sizeof(std::uint32_t) + sizeof(TGpioPins) * 2);
        auto *count = reinterpret_cast<std::uint32_t *>(out.data());
        auto *lower = reinterpret_cast<TGpioPins *>(out.data() + 4);
        auto *upper = lower + 1;
        auto *frequency = reinterpret_cast<std::int32_t *>(out.data());
        const std::uint8_t write[1] = {0x06};
        const TGpioPins pins{ZEQ_TRUE, 0, 0, 0};
        const std::function<ZEQ_STATUS()> calls[] = {
            [&] { return JTAG_Close(h); },
            [&] { return JTAG_InitDevice(h, 5); },
            [&] { return JTAG_SetClock(h, 5, frequency); },
            [&] { return JTAG_SetLoopback(h, ZEQ_TRUE); },
            [&] { return JTAG_GetGPIOs(h, ZEQ_TRUE, lower, ZEQ_TRUE, upper); },
            [&] { return JTAG_SetGPIOs(h, ZEQ_TRUE, &pins, ZEQ_TRUE, &pins); },
            [&] { return JTAG_Write(h, ZEQ_TRUE, 5, write, 1, 2); },
            [&] { return JTAG_Read(h, ZEQ_FALSE, 32, data.data(), count, 2); },
            [&] { return JTAG_WriteRead(h, ZEQ_TRUE, 5, write, 1, data.data(), count, 2); },
            [&] { return JTAG_GenerateClockPulses(h, 16); },
            [&] { return JTAG_ClearDeviceCmdSequence(h); },
            [&] { return JTAG_AddDeviceWriteCmd(h, ZEQ_TRUE, 5, write, 1, 2); },
            [&] { return JTAG_AddDeviceReadCmd(h, ZEQ_FALSE, 32, 2); },
            [&] { return JTAG_AddDeviceWriteReadCmd(h, ZEQ_TRUE, 5, write, 1, 2); },
            [&] { return JTAG_ExecuteCmdSequence(h, data.data(), count); },
        };
        int index = 0;
        for (const auto &call : calls) {
            EXPECT_EQ(call(), ZEQ_INVALID_HANDLE) << "call " << index << " with handle " << h;
            EXPECT_TRUE(data.untouched() && out.untouched()) << "call " << index << " with handle " << h;
            ++index;
        }
    }
    // None of it reached the open adapters: A still has no queue, B is still
    // not initialised, and A's pins are as InitDevice left them.
    Guarded out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint32_t count = 0;
    EXPECT_EQ(execute(a, count, out), ZEQ_NO_COMMAND_SEQUENCE);
    EXPECT_EQ(JTAG_SetLoopback(b, ZEQ_TRUE), ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG);
    TGpioPins lower{7, 7, 7, 7}, upper{7, 7, 7, 7};
    ASSERT_EQ(JTAG_GetGPIOs(a, ZEQ_TRUE, &lower, ZEQ_TRUE, &upper), ZEQ_SUCCESS);
    EXPECT_EQ(lower.Pin1 | lower.Pin2 | lower.Pin3 | lower.Pin4 | upper.Pin1 | upper.Pin2 | upper.Pin3 | upper.Pin4,
              0u);
}

TEST_F(CallOrder, CloseTwiceThenUseTheHandle)
{
    const std::uint8_t idcode = 6;
    ASSERT_EQ(JTAG_AddDeviceWriteCmd(a, ZEQ_TRUE, 5, &idcode, 1, 2), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddDeviceReadCmd(a, ZEQ_FALSE, 32, 2), ZEQ_SUCCESS);
    const ZEQ_HANDLE old = a;
    ASSERT_EQ(JTAG_Close(a), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_Close(a), ZEQ_INVALID_HANDLE);

    // Executing, initialising or queueing on the closed handle: refused, and
    // it does not bring the adapter back.
    Guarded out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint32_t count = 0x5A5A5A5A;
    EXPECT_EQ(execute(old, count, out), ZEQ_INVALID_HANDLE);
    EXPECT_EQ(count, 0x5A5A5A5Au);
    EXPECT_TRUE(out.untouched());
    EXPECT_EQ(JTAG_InitDevice(old, 0), ZEQ_INVALID_HANDLE);
    EXPECT_EQ(JTAG_AddDeviceReadCmd(old, ZEQ_FALSE, 8, 2), ZEQ_INVALID_HANDLE);
    EXPECT_EQ(JTAG_Close(old), ZEQ_INVALID_HANDLE);

    // Opened again: a new handle, not initialised, and the queue is gone.
    ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
    EXPECT_GT(a, old);
    EXPECT_EQ(execute(a, count, out), ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG);
    ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    EXPECT_EQ(execute(a, count, out), ZEQ_NO_COMMAND_SEQUENCE);
    EXPECT_EQ(JTAG_InitDevice(old, 0), ZEQ_INVALID_HANDLE);
}

TEST_F(CallOrder, QueuesBelongToTheirAdapterWhateverHappensToTheOther)
{
    ASSERT_EQ(JTAG_InitDevice(b, 0), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_SetLoopback(a, ZEQ_TRUE), ZEQ_SUCCESS);
    const std::uint8_t onA[2] = {0x34, 0x01};
    ASSERT_EQ(JTAG_AddDeviceWriteReadCmd(a, ZEQ_FALSE, 9, onA, 2, 2), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddDeviceReadCmd(b, ZEQ_FALSE, 20, 2), ZEQ_SUCCESS);

    // Clearing, initialising and closing B leave A's queue alone.
    Guarded out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint32_t count = 0;
    ASSERT_EQ(JTAG_ClearDeviceCmdSequence(b), ZEQ_SUCCESS);
    EXPECT_EQ(execute(b, count, out), ZEQ_NO_COMMAND_SEQUENCE);
    ASSERT_EQ(JTAG_InitDevice(b, 3), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_Close(b), ZEQ_SUCCESS);
    ASSERT_EQ(execute(a, count, out), ZEQ_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(out.first(2), (std::vector<std::uint8_t>{0x34, 0x01}));
    EXPECT_TRUE(out.untouchedFrom(2));

    // Plain adds go to A, opened first; B, opened again, starts with
    // nothing queued.
    ASSERT_EQ(JTAG_AddReadCmd(ZEQ_FALSE, 8, 2), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_OpenEx("ZW4402D B", 274, &b), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_InitDevice(b, 0), ZEQ_SUCCESS);
    EXPECT_EQ(execute(b, count, out), ZEQ_NO_COMMAND_SEQUENCE);
    Guarded again(ZEQ_EXECUTE_BUFFER_SIZE);
    ASSERT_EQ(execute(a, count, again), ZEQ_SUCCESS);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(again.first(3), (std::vector<std::uint8_t>{0x34, 0x01, 0xFF}));
    EXPECT_TRUE(again.untouchedFrom(3));
}

TEST_F(CallOrder, ScansFillExactlyTheBytesTheirBitsNeed)
{
    ASSERT_EQ(JTAG_InitDevice(b, 0), ZEQ_SUCCESS);
    const std::uint32_t counts[] = {2, 3, 7, 8, 9, 15, 16, 17, 31, 32, 33, 63, 64, 65, 544, 4097, 524273, 524280};
    for (const ZEQ_HANDLE h : {a, b})
        for (const ZEQ_BOOL loopback : {ZEQ_FALSE, ZEQ_TRUE})
            for (const ZEQ_BOOL ir : {ZEQ_FALSE, ZEQ_TRUE})
                for (const std::uint32_t bits : counts) {
                    ASSERT_EQ(JTAG_SetLoopback(h, loopback), ZEQ_SUCCESS);
                    const std::uint32_t bytes = BytesFor(bits);
                    const std::string what = "handle " + std::to_string(h) + ", " + std::to_string(bits) + " bits";
                    Guarded read(bytes);
                    std::uint32_t count = 0;
                    ASSERT_EQ(JTAG_Read(h, ir, bits, read.data(), &count, 2), ZEQ_SUCCESS) << what;
                    EXPECT_EQ(count, bytes) << what;
                    EXPECT_TRUE(read.guardIntact()) << what;
                    EXPECT_EQ(Masked(read.first(bytes), bits), read.first(bytes)) << what;

                    // The write buffer holds exactly its bytes: a read past it shows under ASan.
                    std::vector<std::uint8_t> write(bytes, 0x5C);
                    Guarded readBack(bytes);
                    ASSERT_EQ(JTAG_WriteRead(h, ir, bits, write.data(), bytes, readBack.data(), &count, 2), ZEQ_SUCCESS)
                        << what;
                    EXPECT_EQ(count, bytes) << what;
                    EXPECT_TRUE(readBack.guardIntact()) << what;
                    if (loopback) {
                        EXPECT_EQ(readBack.first(bytes), Masked(write, bits)) << what;
                    }
                    EXPECT_EQ(write, std::vector<std::uint8_t>(bytes, 0x5C)) << what;
                }
}

TEST_F(CallOrder, TextsAndRecordsStayWithinWhatTheyMayFill)
{
    // A name exactly as long as its buffer allows, and one with room to spare.
    for (const std::uint32_t size : {10u, 50u}) {
        Guarded name(size);
        std::int32_t location = 0;
        ASSERT_EQ(JTAG_GetDeviceNameLocID(2, name.text(), size, &location), ZEQ_SUCCESS);
        EXPECT_STREQ(name.text(), "ZW4402D C");
        EXPECT_TRUE(name.untouchedFrom(10));
        EXPECT_EQ(location, 275);
    }
    Guarded version(6);
    ASSERT_EQ(JTAG_GetDllVersion(version.text(), 6), ZEQ_SUCCESS);
    EXPECT_TRUE(version.untouchedFrom(6));
    Guarded none(0);
    EXPECT_EQ(JTAG_GetDllVersion(none.text(), 0), ZEQ_DLL_VERSION_BUFFER_TOO_SMALL);
    EXPECT_EQ(JTAG_GetErrorCodeString("EN", 0, none.text(), 0), ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL);
    EXPECT_EQ(JTAG_GetDeviceNameLocID(0, none.text(), 0, nullptr), ZEQ_DEVICE_NAME_BUFFER_TOO_SMALL);
    EXPECT_TRUE(none.untouched());

    // A bank that is not asked for is not written.
    const TGpioPins canary{0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5, 0xA5A5A5A5};
    TGpioPins lower = canary, upper = canary;
    ASSERT_EQ(JTAG_GetGPIOs(a, ZEQ_FALSE, &lower, ZEQ_TRUE, &upper), ZEQ_SUCCESS);
    EXPECT_EQ(std::memcmp(&lower, &canary, sizeof lower), 0);
    EXPECT_NE(std::memcmp(&upper, &canary, sizeof upper), 0);
    // Nor read: a bank left out may come without its record.
    EXPECT_EQ(JTAG_SetGPIOs(a, ZEQ_FALSE, nullptr, ZEQ_FALSE, nullptr), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_GetGPIOs(a, ZEQ_FALSE, nullptr, ZEQ_FALSE, nullptr), ZEQ_SUCCESS);
}

TEST_F(CallOrder, AFullQueueReturnsExactly131072Bytes)
{
    ASSERT_EQ(JTAG_SetLoopback(a, ZEQ_TRUE), ZEQ_SUCCESS);
    // Two of the largest reads, then single bytes up to the brim.
    ASSERT_EQ(JTAG_AddDeviceReadCmd(a, ZEQ_FALSE, 524280, 2), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddDeviceReadCmd(a, ZEQ_FALSE, 524280, 2), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddDeviceReadCmd(a, ZEQ_FALSE, 8, 2), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddDeviceReadCmd(a, ZEQ_FALSE, 8, 2), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_AddDeviceReadCmd(a, ZEQ_FALSE, 2, 2), ZEQ_COMMAND_SEQUENCE_BUFFER_FULL);
    Guarded out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint32_t count = 0;
    ASSERT_EQ(execute(a, count, out), ZEQ_SUCCESS);
    EXPECT_EQ(count, std::uint32_t{ZEQ_EXECUTE_BUFFER_SIZE});
    EXPECT_TRUE(out.guardIntact());
    EXPECT_EQ(out[ZEQ_EXECUTE_BUFFER_SIZE - 1], 0xFF);
}

} // namespace
