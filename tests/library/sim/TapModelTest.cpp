// The TAP controller and the scan chain against IEEE 1149.1.

#include "ChainHelpers.h"

#include "sim/Chain.h"
#include "sim/TapController.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace zeqsim;
using namespace zeqtest;

namespace {

using S = TapState;

TEST(TapController, TransitionTableFollowsTheStandard)
{
    struct Row {
        S state;
        S onLow;
        S onHigh;
    };
    const Row rows[] = {
        {S::TestLogicReset, S::RunTestIdle, S::TestLogicReset},
        {S::RunTestIdle, S::RunTestIdle, S::SelectDrScan},
        {S::SelectDrScan, S::CaptureDr, S::SelectIrScan},
        {S::CaptureDr, S::ShiftDr, S::Exit1Dr},
        {S::ShiftDr, S::ShiftDr, S::Exit1Dr},
        {S::Exit1Dr, S::PauseDr, S::UpdateDr},
        {S::PauseDr, S::PauseDr, S::Exit2Dr},
        {S::Exit2Dr, S::ShiftDr, S::UpdateDr},
        {S::UpdateDr, S::RunTestIdle, S::SelectDrScan},
        {S::SelectIrScan, S::CaptureIr, S::TestLogicReset},
        {S::CaptureIr, S::ShiftIr, S::Exit1Ir},
        {S::ShiftIr, S::ShiftIr, S::Exit1Ir},
        {S::Exit1Ir, S::PauseIr, S::UpdateIr},
        {S::PauseIr, S::PauseIr, S::Exit2Ir},
        {S::Exit2Ir, S::ShiftIr, S::UpdateIr},
        {S::UpdateIr, S::RunTestIdle, S::SelectDrScan},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::string(TapStateName(row.state)));
        EXPECT_EQ(NextTapState(row.state, false), row.onLow);
        EXPECT_EQ(NextTapState(row.state, true), row.onHigh);
    }
}

TEST(TapController, FiveClocksWithTmsHighResetFromEveryState)
{
    for (int i = 0; i < TapStateCount; ++i) {
        S state = static_cast<S>(i);
        for (int clock = 0; clock < 5; ++clock)
            state = NextTapState(state, true);
        EXPECT_EQ(state, S::TestLogicReset) << i;
    }
}

std::string bits(const std::vector<bool> &path)
{
    std::string text;
    for (bool tms : path)
        text += tms ? '1' : '0';
    return text;
}

TEST(TapController, PathsToAndFromScansAreTheShortestStandardOnes)
{
    struct Row {
        S from;
        S to;
        const char *tms;
    };
    const Row rows[] = {
        // After the last bit of a scan, to each exit state.
        {S::Exit1Dr, S::TestLogicReset, "1111"},
        {S::Exit1Dr, S::RunTestIdle, "10"},
        {S::Exit1Dr, S::PauseDr, "0"},
        {S::Exit1Dr, S::PauseIr, "111010"},
        {S::Exit1Dr, S::ShiftDr, "010"},
        {S::Exit1Dr, S::ShiftIr, "11100"},
        {S::Exit1Ir, S::TestLogicReset, "1111"},
        {S::Exit1Ir, S::RunTestIdle, "10"},
        {S::Exit1Ir, S::PauseDr, "11010"},
        {S::Exit1Ir, S::PauseIr, "0"},
        {S::Exit1Ir, S::ShiftDr, "1100"},
        {S::Exit1Ir, S::ShiftIr, "010"},
        // From each exit state into a scan.
        {S::TestLogicReset, S::ShiftDr, "0100"},
        {S::TestLogicReset, S::ShiftIr, "01100"},
        {S::RunTestIdle, S::ShiftDr, "100"},
        {S::RunTestIdle, S::ShiftIr, "1100"},
        {S::PauseDr, S::ShiftDr, "10"},
        {S::PauseDr, S::ShiftIr, "111100"},
        {S::PauseIr, S::ShiftDr, "11100"},
        {S::PauseIr, S::ShiftIr, "10"},
        {S::ShiftDr, S::ShiftDr, ""},
        {S::ShiftDr, S::ShiftIr, "111100"},
        {S::ShiftIr, S::ShiftDr, "11100"},
        {S::ShiftIr, S::ShiftIr, ""},
    };
    for (const Row &row : rows) {
        const std::vector<bool> path = TmsPath(row.from, row.to);
        EXPECT_EQ(bits(path), row.tms) << TapStateName(row.from) << " to " << TapStateName(row.to);
        S state = row.from;
        for (bool tms : path)
            state = NextTapState(state, tms);
        EXPECT_EQ(state, row.to);
    }
}

TEST(Chain, ResetSelectsIdcodeOrBypassAndIrCapturesEndIn01)
{
    Chain chain({idDevice(4, 0x4BA00477, 0xE), bypassDevice(6, 0b100101), idDevice(5, 0x12345679, 6)});
    EXPECT_EQ(chain.device(0).instruction(), 0xEu);
    EXPECT_EQ(chain.device(1).instruction(), 0x3Fu); // BYPASS, all ones
    EXPECT_EQ(chain.device(2).instruction(), 6u);

    // The IR path is 4 + 6 + 5 bits, the last device's capture first.
    BitVector expected;
    append(expected, 0b00001, 5);
    append(expected, 0b100101, 6);
    append(expected, 0b0001, 4);
    append(expected, 0b1101, 4); // what went in first comes out after 15 bits
    EXPECT_EQ(scan(chain, true, BitVector::fromUint(0b1101, 19), S::PauseIr), expected);
}

TEST(Chain, DataPathAfterResetIs32PerIdcodeDeviceAndOnePerOther)
{
    Chain chain({idDevice(4, 0x4BA00477, 0xE), bypassDevice(8), bypassDevice(3), idDevice(10, 0x020F30DD, 6)});
    chain.moveTo(S::TestLogicReset);
    BitVector marker;
    append(marker, 0xFF, 8);
    marker.resize(100);

    BitVector expected;
    append(expected, 0x020F30DD, 32);
    append(expected, 0, 2);
    append(expected, 0x4BA00477, 32);
    append(expected, 0xFF, 8);
    expected.resize(100);
    EXPECT_EQ(scan(chain, false, marker, S::RunTestIdle), expected);
}

TEST(Chain, AnInstructionReadLeavesEveryDeviceInBypass)
{
    Chain chain({idDevice(4, 0x4BA00477, 0xE), bypassDevice(8), idDevice(5, 0x12345679, 6)});
    scan(chain, true, BitVector(17, true), S::RunTestIdle);
    for (std::size_t i = 0; i < chain.size(); ++i)
        EXPECT_EQ(chain.device(i).selectedLength(), 1u);
    // Three bypass bits, then the marker.
    EXPECT_EQ(scan(chain, false, BitVector::fromUint(0b101, 8), S::RunTestIdle), BitVector::fromUint(0b101000, 8));
}

TEST(Chain, UserRegistersCaptureTheirValueOrTheLastUpdate)
{
    DeviceSpec setup = idDevice(5, 0x12345679, 6);
    setup.registers.push_back({3, 16, false, BitVector::fromUint(0x1234, 16)});
    setup.registers.push_back({4, 40, true, {}});
    Chain chain({setup});

    scan(chain, true, BitVector::fromUint(3, 5), S::RunTestIdle);
    EXPECT_EQ(scan(chain, false, BitVector::fromUint(0xFFFF, 16), S::RunTestIdle), BitVector::fromUint(0x1234, 16));
    EXPECT_EQ(scan(chain, false, BitVector(16), S::RunTestIdle), BitVector::fromUint(0x1234, 16));

    scan(chain, true, BitVector::fromUint(4, 5), S::RunTestIdle);
    EXPECT_EQ(scan(chain, false, BitVector::fromUint(0xAB12345678, 40), S::RunTestIdle), BitVector(40));
    EXPECT_EQ(scan(chain, false, BitVector(40), S::RunTestIdle), BitVector::fromUint(0xAB12345678, 40));
    // That read wrote zeros. Without Update-DR nothing is kept: TRST ends
    // the next scan in Pause-DR.
    scan(chain, false, BitVector(40, true), S::PauseDr);
    chain.setResetHeld(true);
    chain.setResetHeld(false);
    scan(chain, true, BitVector::fromUint(4, 5), S::RunTestIdle);
    EXPECT_EQ(scan(chain, false, BitVector(40), S::RunTestIdle), BitVector(40));
}

TEST(Chain, ScanEndingInShiftDrContinuesWithoutANewCapture)
{
    Chain chain({idDevice(5, 0x12345679, 6)});
    chain.moveTo(S::TestLogicReset);
    EXPECT_EQ(scan(chain, false, BitVector(8), S::ShiftDr), BitVector::fromUint(0x79, 8));
    EXPECT_EQ(chain.state(), S::ShiftDr);
    // Exit1, Pause, Exit2 and back: the same register goes on shifting.
    EXPECT_EQ(scan(chain, false, BitVector(24), S::RunTestIdle), BitVector::fromUint(0x123456, 24));
}

TEST(Chain, TrstHoldsEveryTapInResetAndDrivesNothing)
{
    for (bool idle : {true, false}) {
        Chain chain({idDevice(5, 0x12345679, 6), bypassDevice(3)}, idle);
        scan(chain, true, BitVector(8, true), S::RunTestIdle); // all BYPASS
        chain.setResetHeld(true);
        EXPECT_EQ(chain.state(), S::TestLogicReset);
        EXPECT_EQ(chain.device(0).instruction(), 6u);
        EXPECT_EQ(scan(chain, false, BitVector(40), S::RunTestIdle), BitVector(40, idle));
        EXPECT_EQ(chain.state(), S::TestLogicReset);

        chain.setResetHeld(false);
        BitVector expected;
        append(expected, 0, 1);
        append(expected, 0x12345679, 32);
        EXPECT_EQ(scan(chain, false, BitVector(33), S::RunTestIdle), expected);
    }
}

TEST(Chain, EmptyChainReadsTheIdleLevel)
{
    Chain low({}, false);
    EXPECT_EQ(scan(low, false, BitVector(20, true), S::RunTestIdle), BitVector(20, false));
    Chain high({}, true);
    EXPECT_EQ(scan(high, true, BitVector(20, false), S::RunTestIdle), BitVector(20, true));
}

TEST(Chain, IdleClocksSettleAndCostNothingOnceSettled)
{
    Chain chain({idDevice(5, 0x12345679, 6), bypassDevice(4)});
    chain.idleClocks(2000000000, true);
    EXPECT_EQ(chain.state(), S::RunTestIdle); // TMS low leaves Test-Logic-Reset

    scan(chain, false, BitVector(4), S::ShiftDr);
    chain.idleClocks(2000000000, true);
    EXPECT_EQ(chain.state(), S::ShiftDr);
    EXPECT_EQ(scan(chain, false, BitVector(40), S::RunTestIdle).slice(0, 33), BitVector(33, true));
}

// The bulk paths against one clock at a time, on random scans and pulses.
TEST(Chain, BulkScansMatchClockByClockSteps)
{
    DeviceSpec user = idDevice(6, 0x0362D093, 9);
    user.registers.push_back({2, 70, true, {}});
    user.registers.push_back({3, 5, false, BitVector::fromUint(0b10110, 5)});
    const std::vector<DeviceSpec> setups = {idDevice(4, 0x4BA00477, 0xE), user, bypassDevice(8, 0b10000001),
                                            idDevice(10, 0x020F30DD, 6)};
    Chain bulk(setups);
    Chain single(setups);
    std::mt19937 random(1149);
    const S exits[] = {S::TestLogicReset, S::RunTestIdle, S::PauseDr, S::PauseIr, S::ShiftDr, S::ShiftIr};

    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE(round);
        if (random() % 5 == 0) {
            const unsigned count = random() % 200 + 1;
            bulk.idleClocks(count, true);
            for (unsigned i = 0; i < count; ++i)
                single.step(false, true);
        } else {
            const bool ir = random() % 2;
            const S exit = exits[random() % 6];
            BitVector tdi;
            const std::size_t length = random() % 150 + 2;
            for (std::size_t i = 0; i < length; ++i)
                tdi.pushBack(random() % 2);
            // Mostly instructions the devices know, so their registers are used.
            // The IR path is 28 bits; bits 18..23 are the second device's.
            if (ir && random() % 2)
                tdi = BitVector::fromUint((std::uint64_t{random() % 4} << 18) | (random() & 0x3FFFF), 28);

            const BitVector fast = scan(bulk, ir, tdi, exit);
            single.moveTo(ir ? S::ShiftIr : S::ShiftDr);
            BitVector slow;
            for (std::size_t i = 0; i < tdi.size(); ++i)
                slow.pushBack(single.step(i + 1 == tdi.size(), tdi.get(i)));
            single.moveTo(exit);
            ASSERT_EQ(fast, slow);
        }
        ASSERT_EQ(bulk.state(), single.state());
        for (std::size_t i = 0; i < setups.size(); ++i)
            ASSERT_EQ(bulk.device(i).instruction(), single.device(i).instruction());
    }
}

} // namespace
