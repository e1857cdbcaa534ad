// The board of tests/support/boards/three.json served by zeqjtag-rbb-server
// and reached through the shared library's remote_bitbang adapter: the same
// tests as in process (tests/library/api/ThreeDevicesTest.cpp).
#include "BoardSession.h"
#include "TestTargets.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace boardtest {

std::string BoardFilesDir()
{
    return ZEQ_BOARDS_DIR "/";
}

} // namespace boardtest

namespace {

// Starts the server before the library reads its configuration, which names
// the server's port as adapter "Board".
class ServedBoard : public ::testing::Environment {
public:
    void SetUp() override
    {
        server_ = std::make_unique<rbbtest::ServerProcess>(
            std::vector<std::string>{"--config", boardtest::BoardFilesDir() + "three.json", "--adapter", "Board"});
        ASSERT_NE(server_->port(), 0) << server_->firstLine();
        const std::string config = ::testing::TempDir() + "zeq_served_board.json";
        std::ofstream(config) << R"({"adapters": [{"name": "Board", "location": 7001, "remote_bitbang": "127.0.0.1:)"
                              << server_->port() << "\"}]}\n";
        ::setenv("ZEQJTAG_SIM_CONFIG", config.c_str(), 1);
    }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<rbbtest::ServerProcess> server_;
};

const auto *const Served = ::testing::AddGlobalTestEnvironment(new ServedBoard);

} // namespace
