// The recorder's SVF for small sessions on the chain model: exact text for
// the walks SVF can and cannot name directly, the bulk forms against clock
// by clock, and the file it writes.
#include "ChainHelpers.h"
#include "sim/SvfRecorder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using zeqsim::BitVector;
using zeqsim::Chain;
using zeqsim::SvfRecorder;
using zeqsim::TapState;

struct Recording {
    explicit Recording(Chain c) : chain(std::move(c)), recorder([this](std::string_view t) { text += t; })
    {
        chain.setObserver(&recorder);
    }
    std::string finish()
    {
        recorder.finish();
        return text;
    }
    void clocks(std::initializer_list<bool> tms)
    {
        for (bool level : tms)
            chain.step(level, false);
    }
    BitVector shift(std::uint64_t value, std::size_t bits, bool lastTms)
    {
        return chain.shift(BitVector::fromUint(value, bits), lastTms);
    }

    std::string text;
    Chain chain;
    SvfRecorder recorder;
};

Chain OneDevice()
{
    return Chain({zeqtest::idDevice(4, 0x12345679, 2)});
}

TEST(SvfRecorder, HexIsMostSignificantFirstInWholeDigits)
{
    struct Case {
        BitVector bits;
        const char *hex;
    };
    BitVector wide = BitVector::fromUint(0x8000000000000001u, 64);
    wide.pushBack(true);
    const Case cases[] = {
        {BitVector(), ""},
        {BitVector::fromUint(1, 1), "1"},
        {BitVector::fromUint(0b10011, 5), "13"},
        {BitVector::fromUint(0xA5, 8), "A5"},
        {wide, "18000000000000001"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(zeqsim::SvfHex(c.bits), c.hex) << c.bits.size();
}

// A session the SVF player's own walks reproduce step for step: clocks in
// Idle and in Pause-DR, a scan paused and resumed, TRST, and a scan left
// through Test-Logic-Reset.
TEST(SvfRecorder, SessionOfStableStates)
{
    Recording r(OneDevice());
    r.chain.resetByTms(); // already there: nothing to record
    r.chain.moveTo(TapState::RunTestIdle);
    r.chain.idleClocks(3, false);
    r.chain.moveTo(TapState::ShiftIr);
    r.shift(2, 4, true);
    r.chain.moveTo(TapState::RunTestIdle);
    r.chain.moveTo(TapState::ShiftDr);
    r.shift(0, 32, true);
    r.chain.moveTo(TapState::PauseDr);
    r.chain.idleClocks(4, false);
    r.chain.moveTo(TapState::ShiftDr);
    r.shift(0xA5, 8, true);
    r.chain.moveTo(TapState::RunTestIdle);
    r.chain.setResetHeld(true);
    r.chain.step(false, false); // held: no effect
    r.chain.setResetHeld(true);
    r.chain.setResetHeld(false);
    r.chain.moveTo(TapState::ShiftDr);
    r.shift(0b101, 3, true);
    r.chain.resetByTms();
    EXPECT_EQ(r.finish(), "STATE IDLE;\n"
                          "RUNTEST IDLE 3 TCK;\n"
                          "SIR 4 TDI (2) TDO (1);\n"
                          "ENDDR DRPAUSE;\n"
                          "SDR 32 TDI (00000000) TDO (12345679);\n"
                          "RUNTEST DRPAUSE 4 TCK;\n"
                          "ENDDR IDLE;\n"
                          "SDR 8 TDI (A5) TDO (00);\n"
                          "TRST ON;\n"
                          "TRST OFF;\n"
                          "STATE IDLE;\n"
                          "ENDDR RESET;\n"
                          "SDR 3 TDI (5) TDO (1);\n");
}

// Walks with no SVF name: Update straight on to Capture rests in IDLE; a new
// scan of the paused register goes through IDLE, since SVF's walk from
// DRPAUSE into Shift-DR would resume the old one; the other register's scan
// is SVF's walk as it is. Capture straight to Exit1 is a STATE path. A
// session that ends mid-scan ends it in a Pause.
TEST(SvfRecorder, WalksSvfCannotNameRestInIdle)
{
    Recording r(OneDevice());
    r.chain.moveTo(TapState::ShiftIr);
    r.shift(2, 4, true);
    r.clocks({true, true, false, false}); // Update-IR, Select-DR, Capture-DR, Shift-DR
    r.shift(0, 8, true);
    r.clocks({false, true, true, true, false, false}); // Pause, Exit2, Update, Select, Capture, Shift
    r.shift(0xF, 4, true);
    r.clocks({false}); // Pause-DR
    r.clocks({true, true, true, false, true, true, false}); // ... Capture-DR, Exit1, Update, Idle
    r.chain.moveTo(TapState::ShiftIr);
    r.shift(3, 2, false);
    EXPECT_EQ(r.finish(), "STATE IDLE;\n"
                          "SIR 4 TDI (2) TDO (1);\n"
                          "ENDDR DRPAUSE;\n"
                          "SDR 8 TDI (00) TDO (79);\n"
                          "STATE IDLE;\n"
                          "SDR 4 TDI (F) TDO (9);\n"
                          "STATE IDLE;\n"
                          "STATE DRSELECT DRCAPTURE DREXIT1 DRUPDATE IDLE;\n"
                          "ENDIR IRPAUSE;\n"
                          "SIR 2 TDI (3) TDO (1);\n");
}

// Every bulk form against the same clocks one at a time: two devices, scans
// longer than a word, and runs of one TDI level in Shift-DR shorter and
// longer than the path.
TEST(SvfRecorder, BulkFormsRecordWhatSingleClocksDo)
{
    const auto session = [](bool bulk) {
        Recording r(Chain({zeqtest::idDevice(4, 0x12345679, 2), zeqtest::bypassDevice(6)}));
        const auto shift = [&](const BitVector &tdi, bool lastTms) {
            if (bulk)
                return r.chain.shift(tdi, lastTms);
            BitVector tdo;
            for (std::size_t i = 0; i < tdi.size(); ++i)
                tdo.pushBack(r.chain.step(i + 1 == tdi.size() && lastTms, tdi.get(i)));
            return tdo;
        };
        const auto idle = [&](std::uint64_t count, bool tdi) {
            if (bulk)
                r.chain.idleClocks(count, tdi);
            else
                for (std::uint64_t i = 0; i < count; ++i)
                    r.chain.step(false, tdi);
        };
        BitVector pattern;
        for (int i = 0; i < 150; ++i)
            pattern.pushBack(i % 3 == 0);
        r.chain.moveTo(TapState::RunTestIdle);
        idle(1000, true);
        r.chain.moveTo(TapState::ShiftIr);
        shift(BitVector::fromUint(0x0B2, 10), true); // IDCODE on the first: a path of 33
        r.chain.moveTo(TapState::ShiftDr);
        idle(5, true);
        shift(pattern, false);
        idle(200, false);
        shift(pattern, true);
        r.chain.moveTo(TapState::PauseDr);
        idle(70, false);
        r.chain.moveTo(TapState::ShiftDr);
        idle(20, true);
        shift(pattern, true);
        r.chain.moveTo(TapState::RunTestIdle);
        return r.finish();
    };
    const std::string bulk = session(true);
    EXPECT_EQ(bulk, session(false));
    EXPECT_NE(bulk.find("RUNTEST IDLE 1000 TCK;\nSIR 10 TDI (0B2) TDO (041);\nENDDR DRPAUSE;\nSDR 505 TDI ("), std::string::npos)
        << bulk;
    EXPECT_NE(bulk.find("RUNTEST DRPAUSE 70 TCK;\nENDDR IDLE;\nSDR 170 "), std::string::npos) << bulk;
}

// A session that ends in Shift-DR writes the scan so far, resting in
// DRPAUSE, from which SVF's walk back to Shift-DR continues the register
// with what the next session shifts.
TEST(SvfRecorder, ASessionEndingMidScanIsWrittenAndTheScanGoesOn)
{
    Recording r(OneDevice());
    r.chain.moveTo(TapState::ShiftDr);
    r.shift(0x5A, 8, false);
    r.recorder.sessionEnded();
    EXPECT_EQ(r.text, "STATE IDLE;\nENDDR DRPAUSE;\nSDR 8 TDI (5A) TDO (79);\n");
    r.shift(0x3, 4, true);
    r.chain.moveTo(TapState::RunTestIdle);
    EXPECT_EQ(r.finish(), "STATE IDLE;\nENDDR DRPAUSE;\nSDR 8 TDI (5A) TDO (79);\nENDDR IDLE;\nSDR 4 TDI (3) TDO (6);\n");
}

TEST(SvfRecorder, FileHoldsWholeStatementsAtEachSync)
{
    const std::string path = ::testing::TempDir() + "zeq-svfrec-" + std::to_string(getpid()) + ".svf";
    const auto contents = [&] {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    std::string error;
    {
        auto recorder = SvfRecorder::toFile(path, "a test", error);
        ASSERT_TRUE(recorder) << error;
        Chain chain = OneDevice();
        chain.setObserver(recorder.get());
        chain.moveTo(TapState::ShiftIr);
        chain.shift(BitVector::fromUint(2, 4), true);
        chain.moveTo(TapState::RunTestIdle);
        chain.idleClocks(10, false);
        recorder->sync();
        // The clocks may go on: not written until the session ends.
        EXPECT_EQ(contents(), "! a test\nSTATE IDLE;\nSIR 4 TDI (2) TDO (1);\n");
        chain.moveTo(TapState::ShiftDr);
        chain.shift(BitVector(32), true);
        recorder->sync(); // waiting for its end state
        EXPECT_EQ(contents(), "! a test\nSTATE IDLE;\nSIR 4 TDI (2) TDO (1);\nRUNTEST IDLE 10 TCK;\n");
    }
    EXPECT_EQ(contents(), "! a test\nSTATE IDLE;\nSIR 4 TDI (2) TDO (1);\nRUNTEST IDLE 10 TCK;\n"
                          "ENDDR DRPAUSE;\nSDR 32 TDI (00000000) TDO (12345679);\n");
    std::remove(path.c_str());
    EXPECT_FALSE(SvfRecorder::toFile("/nonexistent-dir/x.svf", "", error));
    EXPECT_NE(error.find("/nonexistent-dir/x.svf"), std::string::npos) << error;

#ifndef _WIN32
    // A full disk: said once, not passed over in silence.
    testing::internal::CaptureStderr();
    {
        auto full = SvfRecorder::toFile("/dev/full", "a test", error);
        ASSERT_TRUE(full) << error;
        Chain chain = OneDevice();
        chain.setObserver(full.get());
        for (int i = 0; i < 3; ++i) {
            chain.moveTo(TapState::ShiftIr);
            chain.shift(BitVector::fromUint(2, 4), true);
            chain.moveTo(TapState::RunTestIdle);
            full->sync();
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "libzeqjtag: the recording /dev/full is incomplete: No space left on device\n");
#endif
}

} // namespace
