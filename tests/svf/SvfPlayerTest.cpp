// The player against a recording fake: where it stops, what it reads back,
// how long scans go in pieces, what it reports; and the four files on which
// OpenOCD 0.12's svf command reports success, each failing here as it must.
#include "FakePort.h"
#include "MismatchReport.h"
#include "SvfPlayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zeqsvf::test {
namespace {

class Player : public ::testing::Test {
protected:
    PlaySummary play(const std::string &svf)
    {
        file.reset(Stream(svf));
        const auto error = CheckSvf(file.get(), options);
        EXPECT_FALSE(error) << error->what;
        std::rewind(file.get());
        clock.calls = &port.calls;
        return PlaySvf(file.get(), port, options, clock);
    }

    PlayOptions options;
    FakePort port;
    FakeClock clock;
    std::unique_ptr<std::FILE, int (*)(std::FILE *)> file{nullptr, std::fclose};
};

TEST_F(Player, StopsAtTheFailingStatementBeforeTheNextReachesTheDevice)
{
    const PlaySummary summary = play("SIR 5 TDI(06);\nSDR 8 TDI(00) TDO(00);\nSDR 8 TDI(11);\nSIR 5 TDI(1F);\n");
    EXPECT_EQ(port.calls, (std::vector<std::string>{"ir 5 06 idle", "dr 8 00 idle read"}));
    ASSERT_EQ(summary.mismatches.size(), 1u);
    EXPECT_EQ(summary.mismatches[0].line, 2u);
    EXPECT_TRUE(summary.stopped);
    EXPECT_EQ(summary.statements, 2u);
}

TEST_F(Player, KeepsGoingWhenToldAndReportsEachMismatchAtItsOwnLine)
{
    options.keepGoing = true;
    std::vector<std::uint64_t> seen;
    options.mismatch = [&](const Mismatch &m) { seen.push_back(m.line); };
    const PlaySummary summary = play("SDR 8 TDI(00) TDO(00);\nSDR 8 TDI(11);\nSDR 8 TDI(00) TDO(FF);\n\nSDR 8 TDI(00)\n TDO(0F);");
    EXPECT_EQ(seen, (std::vector<std::uint64_t>{1, 5}));
    EXPECT_FALSE(summary.stopped);
    EXPECT_EQ(summary.statements, 4u);
    EXPECT_EQ(summary.scans, 4u);
    EXPECT_EQ(summary.bits, 32u);
    EXPECT_EQ(summary.checks, 3u);
}

// Only statements that check TDO read it back.
TEST_F(Player, ReadsBackOnlyWhatItChecks)
{
    play("SIR 5 TDI(06); SDR 32 TDI(0); SDR 32 TDI(0) TDO(FFFFFFFF); SDR 32 TDI(0) MASK(0);");
    EXPECT_EQ(port.calls, (std::vector<std::string>{"ir 5 06 idle", "dr 32 00000000 idle",
                                                    "dr 32 00000000 idle read", "dr 32 00000000 idle"}));
}

// A scan longer than the library takes goes in whole-byte pieces that end
// in Shift-DR, the last never shorter than two bits; what is read comes back
// together at the right offsets.
TEST_F(Player, SplitsALongScanAndReassemblesWhatItReads)
{
    const std::uint32_t bits = 2 * MaxScanBits + 1;
    std::string value(bits / 4 + 1, '5');
    value[0] = '1'; // the top digit holds one bit
    const std::string svf = "SDR " + std::to_string(bits) + " TDI(" + value + ") TDO(" + value + ");";

    // The device reads back what it was given: a loop.
    std::uint64_t at = 0;
    std::uint64_t flip = UINT64_MAX;
    port.answer = [&](const std::uint8_t *tdi, std::uint32_t n, std::uint8_t *tdo) {
        for (std::uint32_t i = 0; i < (n + 7) / 8; ++i)
            tdo[i] = tdi[i];
        if (flip >= at && flip < at + n)
            tdo[(flip - at) / 8] ^= static_cast<std::uint8_t>(1u << ((flip - at) % 8));
        at += n;
    };
    PlaySummary summary = play(svf);
    EXPECT_EQ(port.calls, (std::vector<std::string>{"dr 524280 shift-dr read", "dr 524272 shift-dr read",
                                                    "dr 9 155 idle read"}));
    EXPECT_TRUE(summary.mismatches.empty());

    for (const std::uint64_t bit : {std::uint64_t{0}, std::uint64_t{524279}, std::uint64_t{524280},
                                    std::uint64_t{bits - 1}}) {
        port.calls.clear();
        at = 0;
        flip = bit;
        summary = play(svf);
        ASSERT_EQ(summary.mismatches.size(), 1u) << bit;
        EXPECT_EQ(DifferingBits(summary.mismatches[0]), std::vector<std::uint32_t>{static_cast<std::uint32_t>(bit)});
    }
}

TEST_F(Player, ProgressReachesTheWholeFile)
{
    const std::string svf = "SIR 5 TDI(06);\n" + std::string(200000, '!') + "\nSDR 8 TDI(00);";
    std::vector<std::uint64_t> seen;
    options.progress = [&](std::uint64_t done) { seen.push_back(done); };
    play(svf);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), svf.size());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

// OpenOCD 0.12 reports success on each of these files; here each fails, at
// the line of the statement whose check failed. The device reads all ones.
TEST_F(Player, TheSecondStatementOnALineIsPlayed)
{
    const PlaySummary summary = play("SIR 8 TDI(01); SDR 32 TDI(0) TDO(12345678);\n");
    ASSERT_EQ(summary.mismatches.size(), 1u);
    EXPECT_EQ(summary.mismatches[0].line, 1u);
}

TEST_F(Player, TheLastStatementWithoutANewlineIsPlayed)
{
    const PlaySummary summary = play("SIR 8 TDI(01);\nSDR 32 TDI(0) TDO(12345678);");
    ASSERT_EQ(summary.mismatches.size(), 1u);
    EXPECT_EQ(summary.mismatches[0].line, 2u);
}

TEST_F(Player, AScanWithoutTdoKeepsTheMask)
{
    const PlaySummary summary = play("SDR 8 TDI(00) TDO(FF) MASK(FF);\nSDR 8 TDI(00);\nSDR 8 TDI(00) TDO(5A);\n");
    ASSERT_EQ(summary.mismatches.size(), 1u);
    EXPECT_EQ(summary.mismatches[0].line, 3u);
    EXPECT_EQ(HexText(summary.mismatches[0].mask, 8), "FF");
}

TEST_F(Player, AMismatchIsReportedAtOnceAndNothingAfterItIsPlayed)
{
    std::string svf = "SIR 8 TDI(01);\nSDR 32 TDI(0) TDO(0);\n";
    for (int i = 0; i < 500; ++i)
        svf += "SDR 32 TDI(0);\n";
    const PlaySummary summary = play(svf);
    ASSERT_EQ(summary.mismatches.size(), 1u);
    EXPECT_EQ(summary.mismatches[0].line, 2u);
    EXPECT_EQ(port.calls.size(), 2u);
}

TEST(MismatchReport, ShowsWantReadAndMaskWithTheDifferingBitsMarked)
{
    Mismatch m{12, Command::Sdr, 8, {0x5A}, {0xFF}, {0xF3}};
    EXPECT_EQ(MismatchText("erase.svf", m), "erase.svf:12: TDO mismatch in SDR (8 bits)\n"
                                             "  want 01011010\n"
                                             "  read 11111111\n"
                                             "  mask 11110011\n"
                                             "       ^ ^    ^\n"
                                             "  3 bits differ: 0, 5, 7\n");
}

TEST(MismatchReport, ShowsTheSixtyFourBitsAroundTheFirstDifferenceOfALongScan)
{
    Mismatch m{3, Command::Sir, 200, TByteArray(25, 0), TByteArray(25, 0), TByteArray(25, 0xFF)};
    m.read[12] = 0x02; // bit 97
    const std::string text = MismatchText("f.svf", m);
    EXPECT_NE(text.find("f.svf:3: TDO mismatch in SIR (200 bits)\n  bits 127..64:\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  read " + std::string(30, '0') + "1" + std::string(33, '0') + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("1 bit differs: 97\n"), std::string::npos) << text;
    EXPECT_EQ(HexText(m.read, 200), std::string(25, '0') + "2" + std::string(24, '0'));
}

} // namespace
} // namespace zeqsvf::test
