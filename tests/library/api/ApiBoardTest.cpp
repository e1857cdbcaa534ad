// Simulated boards through the shared library: tests/support/boards/three.json
// (ThreeDevicesTest.cpp) and the adapters of configs/boards.json, each in its
// own process (see CMakeLists.txt).
#include "BoardSession.h"

#include <cstdlib>

namespace boardtest {

namespace {

std::string configDir()
{
    const std::string path = std::getenv("ZEQJTAG_SIM_CONFIG");
    return path.substr(0, path.find_last_of("/\\") + 1);
}

} // namespace

// library.board.three runs with three.json itself as the configuration.
std::string BoardFilesDir()
{
    return configDir();
}

namespace {

class LoneDevice : public ::testing::Test {
protected:
    LoneDevice() : board("Pins", 7100) { board.add("u3", configDir() + "../../../support/boards/pins6.bsd"); }
    bool after(const std::string &port, std::optional<bool> level)
    {
        board["u3"].drive(port, level);
        board.scan();
        return board.sampled(board.scan(), "u3", port);
    }
    Board board;
};

TEST_F(LoneDevice, EachDisableResultIsWhatAReleasedPinReads)
{
    board["u3"].instruction = "EXTEST";
    struct Row {
        const char *port;
        bool released;
    };
    for (const Row &row :
         {Row{"IO_Z", true}, Row{"IO_W0", false}, Row{"IO_W1", true}, Row{"IO_P0", false}, Row{"IO_P1", true}}) {
        SCOPED_TRACE(row.port);
        EXPECT_FALSE(after(row.port, false));
        EXPECT_TRUE(after(row.port, true));
        EXPECT_EQ(after(row.port, std::nullopt), row.released);
    }
    // A keeper holds the last level driven.
    EXPECT_FALSE(after("IO_K", false));
    EXPECT_FALSE(after("IO_K", std::nullopt));
    EXPECT_TRUE(after("IO_K", true));
    EXPECT_TRUE(after("IO_K", std::nullopt));
    // Open drain: 0 drives, 1 releases to its weak 1.
    board["u3"].drive("OD", false);
    board.scan();
    EXPECT_FALSE(board.scan()["u3"].at(*board["u3"].part.port("OD")->outputCell));
    board["u3"].drive("OD", true);
    board.scan();
    EXPECT_TRUE(board.scan()["u3"].at(*board["u3"].part.port("OD")->outputCell));
}

class Faulty : public ::testing::Test {
protected:
    Faulty() : board("Faulty", 7101)
    {
        board.add("u1", configDir() + "../../../bsdl/data/BSDLLCMXO2-256HCQFN32.BSM");
        board.add("u2", configDir() + "../../../bsdl/data/XA3S400_FG456.bsdl");
        board.add("u3", configDir() + "../../../support/boards/pins6.bsd");
        board["u1"].instruction = "EXTEST";
        board["u2"].instruction = "SAMPLE";
        board["u3"].instruction = "EXTEST";
    }
    Board board;
};

TEST_F(Faulty, EachFaultIsAWrongSample)
{
    board["u1"].drive("PL5C", false); // SDA, whose u3.IO_Z is open
    board["u1"].drive("PB2A", false); // SCL, shorted to RST
    board["u3"].drive("OUT0", false); // LED, stuck at 1
    board.scan();
    const auto captured = board.scan();
    EXPECT_FALSE(board.sampled(captured, "u2", "IO_B20"));
    EXPECT_TRUE(board.sampled(captured, "u3", "IO_Z"));    // cut off: floats
    EXPECT_FALSE(board.sampled(captured, "u2", "IO_B19")); // RST low through the short
    EXPECT_FALSE(board.sampled(captured, "u3", "IN0"));
    EXPECT_TRUE(board.sampled(captured, "u1", "PT9A")); // stuck
}

} // namespace
} // namespace boardtest
