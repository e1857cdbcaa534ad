// libzeqjtag's ZEQX_ extension on "ZW4402D A" (one device, IR 5, IDCODE
// 0x12345679, selected after reset): a TMS walk, and scans of 0 and 1 bits.
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr std::uint32_t Idcode = 0x12345679;

class Extension : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(JTAG_OpenEx("ZW4402D A", 273, &a), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_InitDevice(a, 0), ZEQ_SUCCESS);
    }
    void TearDown() override { JTAG_Close(a); }

    // 32 data-register bits read from where the TAP stands; from Pause-DR
    // no new capture happens on the way to Shift-DR.
    std::uint32_t read32()
    {
        std::uint8_t bytes[4] = {};
        std::uint32_t count = 0;
        EXPECT_EQ(JTAG_Read(a, ZEQ_FALSE, 32, bytes, &count, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
        return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
    }

    ZEQ_HANDLE a = 0;
};

TEST_F(Extension, ATmsWalkPassesCaptureAndStopsInPause)
{
    // Reset, Idle, Select-DR, Capture-DR, Exit1-DR, Pause-DR.
    const std::uint8_t walk = 0b01010;
    ASSERT_EQ(ZEQX_TmsSequence(a, &walk, 5), ZEQ_SUCCESS);
    EXPECT_EQ(read32(), Idcode);
}

TEST_F(Extension, AZeroBitScanCapturesWithoutShifting)
{
    ASSERT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 0, nullptr, 0, nullptr, nullptr, ZEQ_TAP_PAUSE_DR), ZEQ_SUCCESS);
    EXPECT_EQ(read32(), Idcode);
}

TEST_F(Extension, AOneBitScanShiftsOneBitAndReadsIt)
{
    const std::uint8_t one = 1;
    std::uint8_t got = 0xA4;
    std::uint32_t count = 9;
    ASSERT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 1, &one, 1, &got, &count, ZEQ_TAP_PAUSE_DR), ZEQ_SUCCESS);
    EXPECT_EQ(got, Idcode & 1);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(read32(), Idcode >> 1 | 1u << 31);
}

TEST_F(Extension, RefusesWhatItCannotDo)
{
    const std::uint8_t bits[2] = {};
    std::uint8_t out[2] = {};
    EXPECT_EQ(ZEQX_TmsSequence(a, bits, 0), ZEQ_INVALID_NUMBER_CLOCK_PULSES);
    EXPECT_EQ(ZEQX_TmsSequence(a, bits, ZEQX_MAX_TMS_CLOCKS + 1), ZEQ_INVALID_NUMBER_CLOCK_PULSES);
    EXPECT_EQ(ZEQX_TmsSequence(a, nullptr, 3), ZEQ_NULL_WRITE_DATA_BUFFER_POINTER);
    EXPECT_EQ(ZEQX_TmsSequence(0x7777, bits, 3), ZEQ_INVALID_HANDLE);
    EXPECT_EQ(ZEQX_Scan(a, ZEQ_FALSE, ZEQ_MAX_SCAN_BITS + 1, bits, 2, nullptr, nullptr, 2), ZEQ_INVALID_NUMBER_BITS);
    EXPECT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 1, nullptr, 1, nullptr, nullptr, 2), ZEQ_NULL_WRITE_DATA_BUFFER_POINTER);
    EXPECT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 9, bits, 1, nullptr, nullptr, 2), ZEQ_NUMBER_BYTES_TOO_SMALL);
    EXPECT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 1, bits, 1, out, nullptr, 2), ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER);
    EXPECT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 1, bits, 1, nullptr, nullptr, 7), ZEQ_INVALID_TAP_CONTROLLER_STATE);
    // No way out of Shift-DR without a Shift clock.
    ASSERT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 1, bits, 1, nullptr, nullptr, ZEQ_TAP_SHIFT_DR), ZEQ_SUCCESS);
    EXPECT_EQ(ZEQX_Scan(a, ZEQ_FALSE, 0, nullptr, 0, nullptr, nullptr, 2), ZEQ_INVALID_NUMBER_BITS);
}

} // namespace
