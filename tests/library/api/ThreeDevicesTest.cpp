// The board of tests/support/boards/three.json, adapter "Board", through the
// shared library: in process (library.board.three) and served by
// zeqjtag-rbb-server (rbb.board); each binary says where the board's files are.
#include "BoardSession.h"

namespace boardtest {
namespace {

class ThreeDevices : public ::testing::Test {
protected:
    ThreeDevices() : board("Board", 7001)
    {
        board.add("u1", BoardFilesDir() + "../../bsdl/data/BSDLLCMXO2-256HCQFN32.BSM");
        board.add("u2", BoardFilesDir() + "../../bsdl/data/XA3S400_FG456.bsdl");
        board.add("u3", BoardFilesDir() + "pins6.bsd");
    }
    Board board;
};

TEST_F(ThreeDevices, IdcodesAreTheFilesPatternsWithXAsZero)
{
    // After InitDevice every device holds IDCODE (Test-Logic-Reset).
    const std::vector<bool> out = board.shift(false, std::vector<bool>(96, true));
    const std::vector<bool> u3(out.begin(), out.begin() + 32), u2(out.begin() + 32, out.begin() + 64),
        u1(out.begin() + 64, out.end());
    EXPECT_EQ(board.word(u1), 0x012B8043u);
    EXPECT_EQ(board.word(u2), PatternValue(*board["u2"].part.idcode).value);
    EXPECT_EQ(board.word(u3), 0x0A5360F3u);
    // USERCODE as the file gives it; an opcode the file marks private selects BYPASS.
    board["u3"].instruction = "USERCODE";
    board["u1"].instruction = "IDCODE";
    EXPECT_EQ(board.word(board.scan()["u3"]), 0xCAFEBABEu);
    board["u3"].instruction = "SECRET";
    EXPECT_EQ(board.scan()["u3"].size(), 1u);
}

TEST_F(ThreeDevices, ExtestOnOneDeviceIsSampledByTheOthers)
{
    board["u2"].instruction = "SAMPLE";
    board["u3"].instruction = "SAMPLE";
    board["u1"].instruction = "EXTEST";
    for (bool level : {false, true, false}) {
        board["u1"].drive("PL5C", level); // SDA
        board["u1"].drive("PT9A", level); // LED
        board.scan();                     // Update-DR drives; the next capture sees it
        auto captured = board.scan();
        EXPECT_EQ(board.sampled(captured, "u2", "IO_B20"), level);
        EXPECT_EQ(board.sampled(captured, "u3", "IO_Z"), level);
        // An output cell reads its pin back.
        EXPECT_EQ(captured["u3"].at(*board["u3"].part.port("OUT0")->outputCell), level);
        EXPECT_EQ(board.sampled(captured, "u1", "PL5C"), level);
    }
    // Released: the net's pull-up; a net without a pull: u3's WEAK0 on SCL.
    board["u1"].drive("PL5C", std::nullopt);
    board.scan();
    auto captured = board.scan();
    EXPECT_TRUE(board.sampled(captured, "u2", "IO_B20"));
    EXPECT_FALSE(board.sampled(captured, "u2", "IO_C19"));
}

TEST_F(ThreeDevices, DriversThatDisagreeReadLow)
{
    board["u1"].instruction = "EXTEST";
    board["u3"].instruction = "EXTEST";
    board["u1"].drive("PL5C", true);
    board["u3"].drive("IO_Z", false);
    board.scan();
    EXPECT_FALSE(board.sampled(board.scan(), "u1", "PL5C"));
}

TEST_F(ThreeDevices, HighzReleasesAndClampHoldsWithBypassSelected)
{
    board["u1"].instruction = "SAMPLE"; // PRELOAD: the update stage, pins untouched
    board["u3"].instruction = "PRELOAD";
    board["u1"].drive("PL5C", false);
    board["u3"].drive("OUT0", false);
    board.scan();
    board["u1"].instruction = "EXTEST";
    board["u3"].instruction = "SAMPLE";
    EXPECT_FALSE(board.sampled(board.scan(), "u3", "IO_Z")); // u1 drives SDA low from its preload
    board["u1"].instruction = "HIGHZ";
    auto captured = board.scan();
    EXPECT_EQ(captured["u1"].size(), 1u);
    captured = board.scan();
    EXPECT_TRUE(board.sampled(captured, "u3", "IO_Z")); // released: SDA's pull-up
    // CLAMP drives what was preloaded.
    board["u1"].instruction = "SAMPLE";
    board["u3"].instruction = "CLAMP";
    board.scan();
    captured = board.scan();
    EXPECT_EQ(captured["u3"].size(), 1u);
    EXPECT_FALSE(board.sampled(captured, "u1", "PT9A")); // LED low from u3's OUT0
}

TEST_F(ThreeDevices, ASquareWaveSourceChangesEveryScan)
{
    board["u3"].instruction = "SAMPLE";
    board.scan();
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i)
        seen.push_back(board.sampled(board.scan(), "u3", "IO_K"));
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_EQ(seen[0], seen[2]);
    EXPECT_EQ(seen[1], seen[3]);
}

} // namespace
} // namespace boardtest
