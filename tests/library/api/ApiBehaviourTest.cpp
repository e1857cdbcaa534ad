// What the exported API does on the default adapters: "ZW4402D A" (one
// device, IR 5, IDCODE 0x12345679 by opcode 6) and "ZW4402D B" (TRST on
// upper pin 1; DP 0x4BA00477 IR 4, Artix-7 0x0362D093 IR 6, a buffer without
// IDCODE IR 8, Cyclone IV 0x020F30DD IR 10, TDI end first).

#include "ChainHelpers.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using zeqsim::BitVector;
using zeqtest::append;

namespace {

class Api : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_OpenEx("ZW4402D B", 274, &b), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(b, 0), ZEQ_SUCCESS);
    }
    void TearDown() override
    {
        JTAG_Close(a);
        JTAG_Close(b);
    }

    // Reads bits through JTAG_Read, checking the byte count and that nothing
    // is written past ceil(bits / 8).
    BitVector read(ZEQ_HANDLE h, bool ir, std::uint32_t bits, std::uint32_t exit = ZEQ_TAP_RUN_TEST_IDLE)
    {
        std::vector<std::uint8_t> buffer((bits + 7) / 8 + 1, 0xA5);
        std::uint32_t count = 0;
        EXPECT_EQ(JTAG_Read(h, ir ? ZEQ_TRUE : ZEQ_FALSE, bits, buffer.data(), &count, exit), ZEQ_SUCCESS);
        EXPECT_EQ(count, (bits + 7) / 8);
        EXPECT_EQ(buffer.back(), 0xA5);
        if (bits % 8) {
            EXPECT_EQ(buffer[bits / 8] >> (bits % 8), 0);
        }
        return BitVector::fromBytes(buffer.data(), bits);
    }
    BitVector writeRead(ZEQ_HANDLE h, bool ir, const BitVector &tdi, std::uint32_t exit = ZEQ_TAP_RUN_TEST_IDLE)
    {
        const std::uint32_t bytes = static_cast<std::uint32_t>((tdi.size() + 7) / 8);
        std::vector<std::uint8_t> out(bytes), in(bytes + 1, 0xA5);
        tdi.toBytes(out.data());
        std::uint32_t count = 0;
        EXPECT_EQ(JTAG_WriteRead(h, ir ? ZEQ_TRUE : ZEQ_FALSE, static_cast<std::uint32_t>(tdi.size()), out.data(),
                                 bytes, in.data(), &count, exit),
                  ZEQ_SUCCESS);
        EXPECT_EQ(count, bytes);
        EXPECT_EQ(in.back(), 0xA5);
        return BitVector::fromBytes(in.data(), tdi.size());
    }
    void write(ZEQ_HANDLE h, bool ir, const BitVector &tdi, std::uint32_t exit = ZEQ_TAP_RUN_TEST_IDLE)
    {
        std::vector<std::uint8_t> out((tdi.size() + 7) / 8);
        tdi.toBytes(out.data());
        EXPECT_EQ(JTAG_Write(h, ir ? ZEQ_TRUE : ZEQ_FALSE, static_cast<std::uint32_t>(tdi.size()), out.data(),
                             static_cast<std::uint32_t>(out.size()), exit),
                  ZEQ_SUCCESS);
    }
    // TRST high, then the console's reset read: 2 bits ending in Test-Logic-Reset.
    void releaseTrst(ZEQ_HANDLE h)
    {
        const TGpioPins upper{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
        const TGpioPins lower{};
        ASSERT_EQ(JTAG_SetGPIOs(h, ZEQ_FALSE, &lower, ZEQ_TRUE, &upper), ZEQ_SUCCESS);
        read(h, false, 2, ZEQ_TAP_TEST_LOGIC_RESET);
    }

    ZEQ_HANDLE a = 0;
    ZEQ_HANDLE b = 0;
};

TEST(ApiIdentity, TwoDefaultAdaptersAndHandlesNeverReused)
{
    std::int32_t count = 0;
    ASSERT_EQ(JTAG_GetNumDevices(&count), ZEQ_SUCCESS);
    EXPECT_EQ(count, 2);
    char name[50];
    std::int32_t location = 0;
    ASSERT_EQ(JTAG_GetDeviceNameLocID(1, name, 10, &location), ZEQ_SUCCESS); // exactly fits
    EXPECT_STREQ(name, "ZW4402D B");
    EXPECT_EQ(location, 274);

    ZEQ_HANDLE previous = 0;
    for (int i = 0; i < 5; ++i) {
        ZEQ_HANDLE h = 0;
        ASSERT_EQ(i % 2 ? JTAG_Open(&h) : JTAG_OpenEx("ZW4402D A", 273, &h), ZEQ_SUCCESS);
        EXPECT_GT(h, previous);
        previous = h;
        ZEQ_HANDLE second = 0;
        ASSERT_EQ(JTAG_Open(&second), ZEQ_SUCCESS); // the first not in use: B
        EXPECT_EQ(JTAG_OpenEx("ZW4402D B", 274, &h), ZEQ_DEVICE_IN_USE);
        EXPECT_EQ(JTAG_Close(second), ZEQ_SUCCESS);
        EXPECT_EQ(JTAG_Close(previous), ZEQ_SUCCESS);
        EXPECT_EQ(JTAG_Close(previous), ZEQ_INVALID_HANDLE);
        previous = second;
    }
}

TEST(ApiIdentity, ClockIsSixMegahertzOverOnePlusDivisor)
{
    const std::pair<std::uint32_t, std::int32_t> table[] = {{0, 6000000}, {1, 3000000}, {2, 2000000},
                                                            {5, 1000000}, {6, 857142},  {65535, 91}};
    for (auto [divisor, hz] : table) {
        std::int32_t got = 0;
        EXPECT_EQ(JTAG_GetClock(divisor, &got), ZEQ_SUCCESS);
        EXPECT_EQ(got, hz) << divisor;
    }
    ZEQ_HANDLE h = 0;
    ASSERT_EQ(JTAG_Open(&h), ZEQ_SUCCESS);
    std::int32_t got = 0;
    EXPECT_EQ(JTAG_SetClock(h, 5, &got), ZEQ_SUCCESS); // needs no InitDevice
    EXPECT_EQ(got, 1000000);
    JTAG_Close(h);
}

TEST_F(Api, ReadIdcodeAsTheConsoleDoes)
{
    write(a, true, BitVector::fromUint(6, 5));
    EXPECT_EQ(read(a, false, 32).toUint64(), 0x12345679u);
    // Each exit state keeps the data path usable. (Shift-IR is left out:
    // leaving it, as the next scan must, clocks one more bit into the IR.)
    for (std::uint32_t exit = 1; exit <= 5; ++exit) {
        write(a, true, BitVector::fromUint(6, 5), exit);
        EXPECT_EQ(read(a, false, 12, exit).toUint64(), 0x679u) << exit;
    }
}

TEST_F(Api, AnInstructionReadLeavesBypassAndCapturesEndIn01)
{
    EXPECT_EQ(read(a, true, 10).toUint64(), 0b1111100001u); // capture 00001, then the ones shifted in
    EXPECT_EQ(read(a, false, 8).toUint64(), 0b11111110u);   // BYPASS: one 0, then ones
}

TEST_F(Api, ScansUseOnlyTheBytesTheyNeed)
{
    // Exactly ceil(bits / 8) bytes are read from the write buffer: the
    // buffer below holds 2 bytes for 9 bits, and ASan watches its end.
    const std::vector<std::uint8_t> data = {0xFF, 0x01};
    std::uint8_t in[2] = {};
    std::uint32_t count = 0;
    EXPECT_EQ(JTAG_WriteRead(a, ZEQ_FALSE, 9, data.data(), 2, in, &count, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(in[1], 0x00); // bit 8 of 0x12345679, high bits zero
    EXPECT_EQ(in[0], 0x79);
}

TEST_F(Api, LoopbackReturnsWhatIsSentAndInitTurnsItOff)
{
    ASSERT_EQ(JTAG_SetLoopback(a, ZEQ_TRUE), ZEQ_SUCCESS);
    const BitVector pattern = BitVector::fromUint(0x2DF5A, 20);
    EXPECT_EQ(writeRead(a, false, pattern), pattern);
    EXPECT_EQ(read(a, true, 12), BitVector(12, true));
    ASSERT_EQ(JTAG_InitDevice(a, 3), ZEQ_SUCCESS);
    EXPECT_EQ(writeRead(a, false, BitVector(32)).toUint64(), 0x12345679u);
}

TEST_F(Api, PinsReadBackWhatTheyDriveAndInitDrivesThemLow)
{
    const TGpioPins lower{ZEQ_TRUE, ZEQ_FALSE, ZEQ_TRUE, ZEQ_FALSE};
    const TGpioPins upper{ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE, 1};
    ASSERT_EQ(JTAG_SetGPIOs(a, ZEQ_TRUE, &lower, ZEQ_FALSE, nullptr), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_SetGPIOs(a, ZEQ_FALSE, nullptr, ZEQ_TRUE, &upper), ZEQ_SUCCESS);
    TGpioPins lo{}, up{};
    ASSERT_EQ(JTAG_GetGPIOs(a, ZEQ_TRUE, &lo, ZEQ_TRUE, &up), ZEQ_SUCCESS);
    EXPECT_TRUE(lo.Pin1 && !lo.Pin2 && lo.Pin3 && !lo.Pin4);
    EXPECT_TRUE(!up.Pin1 && !up.Pin2 && !up.Pin3 && up.Pin4);

    ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_GetGPIOs(a, ZEQ_TRUE, &lo, ZEQ_TRUE, &up), ZEQ_SUCCESS);
    EXPECT_TRUE(!lo.Pin1 && !lo.Pin3 && !up.Pin4);
}

TEST_F(Api, TrstLowHoldsTheChainAndTdoReadsIdleHigh)
{
    // InitDevice drove upper pin 1, and so TRST, low.
    EXPECT_EQ(read(b, false, 64), BitVector(64, true));
    EXPECT_EQ(read(b, true, 40), BitVector(40, true));
    releaseTrst(b);
    EXPECT_EQ(read(b, false, 32).toUint64(), 0x020F30DDu);
    // An instruction read leaves BYPASS; TRST brings the IDCODEs back.
    read(b, true, 28);
    EXPECT_EQ(read(b, false, 8).toUint64(), 0xF0u);
    const TGpioPins low{};
    ASSERT_EQ(JTAG_SetGPIOs(b, ZEQ_FALSE, nullptr, ZEQ_TRUE, &low), ZEQ_SUCCESS);
    releaseTrst(b);
    EXPECT_EQ(read(b, false, 32).toUint64(), 0x020F30DDu);
}

TEST_F(Api, BlindInterrogationOfTheSecondAdapter)
{
    releaseTrst(b);
    BitVector marker(544);
    for (int i = 0; i < 8; ++i)
        marker.set(static_cast<std::size_t>(i), true);

    BitVector expected; // the end of the chain first
    append(expected, 0x020F30DD, 32);
    append(expected, 0, 1);
    append(expected, 0x0362D093, 32);
    append(expected, 0x4BA00477, 32);
    append(expected, 0xFF, 8);
    expected.resize(544);
    EXPECT_EQ(writeRead(b, false, marker), expected);
}

TEST_F(Api, UserRegisterKeepsWhatWasWritten)
{
    releaseTrst(b);
    // USER1 (000010) on the Artix-7, BYPASS elsewhere: 4 + 6 + 8 + 10 IR bits,
    // the last device's first.
    BitVector ir(10, true);
    append(ir, 0xFF, 8);
    append(ir, 0b000010, 6);
    append(ir, 0xF, 4);
    write(b, true, ir);
    // DR path: 1 + 1 + 32 + 1 bits.
    BitVector dr;
    append(dr, 0, 2);
    append(dr, 0xCAFEF00D, 32);
    append(dr, 0, 1);
    writeRead(b, false, dr);
    EXPECT_EQ(writeRead(b, false, BitVector(35)).slice(2, 32).toUint64(), 0xCAFEF00Du);
}

TEST_F(Api, ClockPulsesOfAnyCountReturnAtOnce)
{
    write(a, true, BitVector::fromUint(6, 5));
    read(a, false, 8, ZEQ_TAP_SHIFT_DR);
    ASSERT_EQ(JTAG_GenerateClockPulses(a, 2000000000), ZEQ_SUCCESS);
    // Shift-DR clocked with TDI high: the IDCODE register is all ones now.
    EXPECT_EQ(read(a, false, 32), BitVector(32, true));
    ASSERT_EQ(JTAG_GenerateClockPulses(a, 2000000000), ZEQ_SUCCESS); // from Run-Test/Idle
    EXPECT_EQ(read(a, false, 32).toUint64(), 0x12345679u);
}

TEST_F(Api, SequencesRunInOrderEachReadFromAFreshByte)
{
    const std::uint8_t idcode = 6;
    // Plain variants go to the adapter opened first: a.
    ASSERT_EQ(JTAG_AddWriteCmd(ZEQ_TRUE, 5, &idcode, 1, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddReadCmd(ZEQ_FALSE, 12, ZEQ_TAP_PAUSE_DR), ZEQ_SUCCESS);
    const std::uint8_t zeros[4] = {};
    ASSERT_EQ(JTAG_AddDeviceWriteReadCmd(a, ZEQ_FALSE, 20, zeros, 4, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddWriteReadCmd(ZEQ_FALSE, 2, zeros, 1, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);

    std::vector<std::uint8_t> out(ZEQ_EXECUTE_BUFFER_SIZE, 0xA5);
    std::uint32_t count = 0;
    EXPECT_EQ(JTAG_ExecuteCmdSequence(b, out.data(), &count), ZEQ_NO_COMMAND_SEQUENCE);
    for (int run = 0; run < 2; ++run) { // the sequence stays after execution
        ASSERT_EQ(JTAG_ExecuteCmdSequence(a, out.data(), &count), ZEQ_SUCCESS);
        ASSERT_EQ(count, 6u);
        // 12 bits of the IDCODE; from Pause-DR no new capture, so its next 20
        // bits; a fresh capture's first 2.
        const std::vector<std::uint8_t> expected = {0x79, 0x06, 0x45, 0x23, 0x01, 0x01, 0xA5};
        EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.begin() + 7), expected);
    }
    EXPECT_EQ(JTAG_ClearCmdSequence(), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_ExecuteCmdSequence(a, out.data(), &count), ZEQ_NO_COMMAND_SEQUENCE);
}

TEST_F(Api, SequenceReadDataIsBoundedAt131072Bytes)
{
    ASSERT_EQ(JTAG_AddDeviceReadCmd(b, ZEQ_FALSE, 524280, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    std::vector<std::uint8_t> full(65535, 0x55);
    ASSERT_EQ(JTAG_AddDeviceWriteReadCmd(b, ZEQ_FALSE, 524280, full.data(), 65535, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_AddDeviceReadCmd(b, ZEQ_FALSE, 17, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_COMMAND_SEQUENCE_BUFFER_FULL);
    ASSERT_EQ(JTAG_AddDeviceReadCmd(b, ZEQ_FALSE, 16, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_AddDeviceWriteReadCmd(b, ZEQ_FALSE, 8, full.data(), 1, 2), ZEQ_COMMAND_SEQUENCE_BUFFER_FULL);
    ASSERT_EQ(JTAG_AddDeviceWriteCmd(b, ZEQ_FALSE, 8, full.data(), 1, 2), ZEQ_SUCCESS); // writes return nothing

    // Exactly the buffer the contract promises; ASan watches its end.
    std::vector<std::uint8_t> out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint32_t count = 0;
    ASSERT_EQ(JTAG_ExecuteCmdSequence(b, out.data(), &count), ZEQ_SUCCESS);
    EXPECT_EQ(count, 131072u);
    // TRST is low: everything reads the idle level.
    EXPECT_EQ(out[0], 0xFF);
    EXPECT_EQ(out[131071], 0xFF);
    EXPECT_EQ(JTAG_ClearDeviceCmdSequence(b), ZEQ_SUCCESS);
}

TEST(ApiSequenceTarget, PlainVariantsFollowTheFirstOpenedStillOpen)
{
    ZEQ_HANDLE b = 0, a = 0;
    ASSERT_EQ(JTAG_OpenEx("ZW4402D B", 274, &b), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_InitDevice(b, 0), ZEQ_SUCCESS);
    std::vector<std::uint8_t> out(ZEQ_EXECUTE_BUFFER_SIZE);
    std::uint32_t count = 0;

    ASSERT_EQ(JTAG_AddReadCmd(ZEQ_FALSE, 8, 2), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_ExecuteCmdSequence(b, out.data(), &count), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_ExecuteCmdSequence(a, out.data(), &count), ZEQ_NO_COMMAND_SEQUENCE);

    ASSERT_EQ(JTAG_Close(b), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_AddReadCmd(ZEQ_FALSE, 8, 2), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_ExecuteCmdSequence(a, out.data(), &count), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_Close(a), ZEQ_SUCCESS);
    // A closed adapter's sequence went with its handle.
    ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_ExecuteCmdSequence(a, out.data(), &count), ZEQ_NO_COMMAND_SEQUENCE);
    JTAG_Close(a);
}

TEST(ApiTexts, MessagesExactlyForTheNamedStatusesWithinTheirSizes)
{
    std::string described;
    for (std::uint32_t code = 0; code < 64; ++code) {
        char message[128];
        std::memset(message, 0x7F, sizeof message);
        if (JTAG_GetErrorCodeString("EN", code, message, sizeof message) != ZEQ_SUCCESS)
            continue;
        described += std::to_string(code) + " ";
        const std::size_t length = strnlen(message, sizeof message);
        ASSERT_LT(length, 128u) << code;
        EXPECT_GT(length, 10u) << code;
        EXPECT_EQ(message[length - 1], '.') << code;
        // It fits exactly its own length plus the zero, and not one byte less.
        std::vector<char> exact(length + 2, 0x7F);
        EXPECT_EQ(JTAG_GetErrorCodeString("EN", code, exact.data(), static_cast<std::uint32_t>(length + 1)),
                  ZEQ_SUCCESS);
        EXPECT_EQ(exact[length + 1], 0x7F);
        EXPECT_EQ(JTAG_GetErrorCodeString("EN", code, exact.data(), static_cast<std::uint32_t>(length)),
                  ZEQ_ERROR_MESSAGE_BUFFER_TOO_SMALL);
    }
    EXPECT_EQ(described, "0 1 2 3 4 5 20 21 22 23 24 25 26 27 28 29 30 31 32 33 34 35 36 37 38 39 40 41 42 43 44 "
                         "45 46 47 ");
    char message[128];
    ASSERT_EQ(JTAG_GetErrorCodeString("EN", ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG, message, 128), ZEQ_SUCCESS);
    EXPECT_NE(std::string(message).find("call JTAG_InitDevice first"), std::string::npos);

    char version[10];
    ASSERT_EQ(JTAG_GetDllVersion(version, sizeof version), ZEQ_SUCCESS);
    EXPECT_STREQ(version, "1.0.0");
    ASSERT_EQ(JTAG_GetDllVersion(version, 6), ZEQ_SUCCESS);
}

TEST(ApiThreads, ConcurrentCallersEachGetWholeAnswers)
{
    ZEQ_HANDLE a = 0;
    ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
    ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    std::vector<std::thread> threads;
    std::vector<int> wrong(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            const std::uint8_t idcode = 6;
            for (int i = 0; i < 200; ++i) {
                std::uint8_t word[4];
                std::uint32_t count = 0;
                // Each scan is whole: the read sees the IR just written, unless
                // another thread's write came between, which writes the same.
                if (JTAG_Write(a, ZEQ_TRUE, 5, &idcode, 1, 2) != ZEQ_SUCCESS ||
                    JTAG_Read(a, ZEQ_FALSE, 32, word, &count, 2) != ZEQ_SUCCESS ||
                    std::uint32_t(word[0] | word[1] << 8 | word[2] << 16 | word[3] << 24) != 0x12345679u)
                    ++wrong[t];
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(wrong, std::vector<int>(4, 0));
    JTAG_Close(a);
}

// Calls in any order with any arguments: nothing may crash or leak.
TEST(ApiHostile, RandomCallsNeverCrash)
{
    std::mt19937 random(4402);
    std::vector<std::uint8_t> buffer(ZEQ_EXECUTE_BUFFER_SIZE);
    std::vector<ZEQ_HANDLE> handles = {0, -1, 1};
    const auto pick = [&](auto... values) {
        const std::uint32_t options[] = {static_cast<std::uint32_t>(values)...};
        return options[random() % sizeof...(values)];
    };
    const auto handle = [&] { return handles[random() % handles.size()]; };
    const auto bits = [&] { return pick(0, 1, 2, 7, 8, 33, 544, 524280, 524281, random()); };
    const auto state = [&] { return pick(0, 1, 2, 3, 4, 5, 6, 7, random()); };
    const auto data = [&]() -> std::uint8_t * { return random() % 8 ? buffer.data() : nullptr; };
    std::uint32_t u32 = 0;
    std::int32_t i32 = 0;
    TGpioPins pins{};
    for (int i = 0; i < 3000; ++i) {
        const std::uint32_t bitCount = bits();
        const std::uint32_t bytes = random() % 4 ? (bitCount + 7) / 8 : pick(0, 65535, 65536, random());
        switch (random() % 16) {
        case 0: {
            ZEQ_HANDLE h = 0;
            if ((random() % 2 ? JTAG_Open(&h)
                              : JTAG_OpenEx(random() % 2 ? "ZW4402D A" : "ZW4402D B", 273 + random() % 2, &h)) == 0)
                handles.push_back(h);
            break;
        }
        case 1:
            JTAG_Close(handle());
            break;
        case 2:
            JTAG_InitDevice(handle(), pick(0, 1, 65535, 65536));
            break;
        case 3:
            JTAG_SetLoopback(handle(), random());
            break;
        case 4:
            JTAG_SetGPIOs(handle(), random() % 2, random() % 4 ? &pins : nullptr, random() % 2, &pins);
            break;
        case 5:
            JTAG_GetGPIOs(handle(), random() % 2, &pins, random() % 2, random() % 4 ? &pins : nullptr);
            break;
        case 6:
            JTAG_Write(handle(), random(), bitCount, data(), bytes, state());
            break;
        case 7:
            JTAG_Read(handle(), random(), bitCount, data(), random() % 8 ? &u32 : nullptr, state());
            break;
        case 8:
            JTAG_WriteRead(handle(), random(), bitCount, data(), bytes, data(), &u32, state());
            break;
        case 9:
            JTAG_GenerateClockPulses(handle(), pick(0, 1, 1000, 2000000000, 2000000001));
            break;
        case 10:
            random() % 2 ? JTAG_ClearCmdSequence() : JTAG_ClearDeviceCmdSequence(handle());
            break;
        case 11:
            JTAG_AddDeviceWriteReadCmd(handle(), random(), bitCount, data(), bytes, state());
            break;
        case 12:
            JTAG_AddReadCmd(random(), bitCount, state());
            break;
        case 13:
            JTAG_AddWriteCmd(random(), bitCount, data(), bytes, state());
            break;
        case 14:
            JTAG_ExecuteCmdSequence(handle(), data(), random() % 8 ? &u32 : nullptr);
            break;
        case 15:
            JTAG_GetDeviceNameLocID(random() % 3, random() % 8 ? reinterpret_cast<char *>(buffer.data()) : nullptr,
                                    pick(0, 9, 10, 50), &i32);
            break;
        }
    }
    for (ZEQ_HANDLE h : handles)
        JTAG_Close(h);
}

} // namespace
