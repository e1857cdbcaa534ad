// libzeqjtag's remote_bitbang adapters through the exported API, against
// zeqjtag-rbb-server processes and test targets on 127.0.0.1. The library
// reads its configuration once per process, so one configuration names
// every target: it is written before the first call.

#include "TestTargets.h"
#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

const char *const Chain = R"([
    {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
    {"ir_length": 8, "ir_capture": "0b10000001"},
    {"ir_length": 6, "idcode": "0x0362D093", "idcode_opcode": "0b001001",
     "registers": [{"opcode": "0b000010", "length": 64, "capture": "last"}]},
    {"ir_length": 10, "idcode": "0x020F30DD", "idcode_opcode": "0b0000000110"}])";

std::string TempPath(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(::getpid()) + ".json";
}

std::string RemoteEntry(const char *name, int location, std::uint16_t port, const char *extra = "")
{
    return std::string(R"({"name": ")") + name + R"(", "location": )" + std::to_string(location) +
           R"(, "remote_bitbang": "127.0.0.1:)" + std::to_string(port) + "\"" + extra + "}";
}

class RemoteApi : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        chainFile = TempPath("rbb_api_chain");
        std::ofstream(chainFile) << R"({"adapters": [{"name": "Local", "location": 2, "trst": "upper1", "chain": )"
                                 << Chain << "}]}\n";
        remote = std::make_unique<rbbtest::ServerProcess>(
            std::vector<std::string>{"--config", chainFile, "--adapter", "Local"});
        dropping = std::make_unique<rbbtest::ServerProcess>(
            std::vector<std::string>{"--config", chainFile, "--adapter", "Local"});
        silent = std::make_unique<rbbtest::SilentTarget>();
        busy = std::make_unique<rbbtest::ServerProcess>(
            std::vector<std::string>{"--config", chainFile, "--adapter", "Local"});
        refusedPort = rbbtest::UnusedPort();
        ASSERT_NE(remote->port(), 0) << remote->firstLine();
        ASSERT_NE(dropping->port(), 0) << dropping->firstLine();
        ASSERT_NE(busy->port(), 0) << busy->firstLine();

        configFile = TempPath("rbb_api_config");
        // "Refused" comes first, so that JTAG_Open tries it.
        std::ofstream(configFile) << R"({"adapters": [)" << RemoteEntry("Refused", 1, refusedPort) << ", "
                                  << R"({"name": "Local", "location": 2, "trst": "upper1", "chain": )" << Chain << "}, "
                                  << RemoteEntry("Remote", 3, remote->port(), R"(, "trst": "upper1")") << ", "
                                  << RemoteEntry("Dropping", 4, dropping->port(), R"(, "timeout_ms": 2000)") << ", "
                                  << RemoteEntry("Silent", 5, silent->port(), R"(, "timeout_ms": 200)") << ", "
                                  << RemoteEntry("Busy", 6, busy->port()) << ", "
                                  << R"({"name": "Nowhere", "location": 7, "remote_bitbang": "nowhere.invalid:1"})"
                                  << "]}\n";
        setenv("ZEQJTAG_SIM_CONFIG", configFile.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        remote.reset();
        dropping.reset();
        silent.reset();
        busy.reset();
        std::remove(chainFile.c_str());
        std::remove(configFile.c_str());
    }

    static ZEQ_HANDLE open(const char *name, int location)
    {
        ZEQ_HANDLE h = 0;
        EXPECT_EQ(JTAG_OpenEx(name, location, &h), ZEQ_SUCCESS) << name;
        return h;
    }
    static std::string where(std::uint16_t port) { return "127.0.0.1:" + std::to_string(port); }

    // Reads bits, "" on a failed status.
    static std::string read(ZEQ_HANDLE h, bool ir, std::uint32_t bits, ZEQ_STATUS *status = nullptr)
    {
        std::vector<std::uint8_t> data((bits + 7) / 8);
        std::uint32_t count = 0;
        const ZEQ_STATUS s = JTAG_Read(h, ir ? ZEQ_TRUE : ZEQ_FALSE, bits, data.data(), &count, ZEQ_TAP_RUN_TEST_IDLE);
        if (status)
            *status = s;
        return s == ZEQ_SUCCESS ? std::string(data.begin(), data.end()) : std::string();
    }
    static void releaseTrst(ZEQ_HANDLE h)
    {
        const TGpioPins upper{ZEQ_TRUE, ZEQ_FALSE, ZEQ_FALSE, ZEQ_FALSE};
        EXPECT_EQ(JTAG_SetGPIOs(h, ZEQ_FALSE, nullptr, ZEQ_TRUE, &upper), ZEQ_SUCCESS);
    }

    static inline std::string chainFile, configFile;
    static inline std::unique_ptr<rbbtest::ServerProcess> remote, dropping, busy;
    static inline std::unique_ptr<rbbtest::SilentTarget> silent;
    static inline std::uint16_t refusedPort = 0;
};

// Scans, pins, pulses and a command sequence answer as they do on the same
// chain in process; loop-back answers what was written.
TEST_F(RemoteApi, AnswersAsTheChainInProcess)
{
    const ZEQ_HANDLE local = open("Local", 2);
    const ZEQ_HANDLE far = open("Remote", 3);
    std::mt19937 random(11);
    for (ZEQ_HANDLE h : {local, far}) {
        ASSERT_EQ(JTAG_InitDevice(h, 3), ZEQ_SUCCESS);
        EXPECT_EQ(read(h, false, 128), std::string(16, '\xFF')) << "TRST holds the chain";
        releaseTrst(h);
    }
    EXPECT_EQ(read(far, false, 128), read(local, false, 128)); // the four IDCODEs, or bypass bits
    for (int i = 0; i < 40; ++i) {
        const std::uint32_t bits = 2 + random() % 2000;
        std::vector<std::uint8_t> out((bits + 7) / 8);
        for (auto &b : out)
            b = static_cast<std::uint8_t>(random());
        const bool ir = random() % 2;
        const std::uint32_t exit = 1 + random() % 6;
        std::vector<std::uint8_t> in[2];
        for (int k = 0; k < 2; ++k) {
            in[k].resize(out.size());
            std::uint32_t count = 0;
            ASSERT_EQ(JTAG_WriteRead(k ? far : local, ir, bits, out.data(), static_cast<std::uint32_t>(out.size()),
                                     in[k].data(), &count, exit),
                      ZEQ_SUCCESS);
        }
        ASSERT_EQ(in[1], in[0]) << i;
        if (i % 10 == 0) {
            const std::uint32_t pulses = 1 + random() % 50000;
            for (ZEQ_HANDLE h : {local, far}) {
                ASSERT_EQ(JTAG_GenerateClockPulses(h, pulses), ZEQ_SUCCESS);
            }
        }
    }
    std::vector<std::uint8_t> executed[2];
    for (int k = 0; k < 2; ++k) {
        const ZEQ_HANDLE h = k ? far : local;
        // 28 instruction bits, TDO end first: BYPASS, USER1 on the Artix-7, BYPASS, BYPASS.
        const std::uint8_t select[] = {0xFF, 0x0B, 0xFF, 0x0F};
        const std::uint8_t user[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
        ASSERT_EQ(JTAG_AddDeviceWriteCmd(h, ZEQ_TRUE, 28, select, 4, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_AddDeviceWriteReadCmd(h, ZEQ_FALSE, 40, user, 5, ZEQ_TAP_PAUSE_DR), ZEQ_SUCCESS);
        ASSERT_EQ(JTAG_AddDeviceReadCmd(h, ZEQ_FALSE, 67, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
        executed[k].resize(ZEQ_EXECUTE_BUFFER_SIZE);
        std::uint32_t count = 0;
        ASSERT_EQ(JTAG_ExecuteCmdSequence(h, executed[k].data(), &count), ZEQ_SUCCESS);
        executed[k].resize(count);
    }
    EXPECT_EQ(executed[1], executed[0]);

    ASSERT_EQ(JTAG_SetLoopback(far, ZEQ_TRUE), ZEQ_SUCCESS);
    const std::uint8_t pattern[] = {0xA5, 0x3C};
    std::uint8_t echoed[2] = {};
    std::uint32_t count = 0;
    ASSERT_EQ(JTAG_WriteRead(far, ZEQ_FALSE, 16, pattern, 2, echoed, &count, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_SUCCESS);
    EXPECT_EQ(echoed[0], 0xA5);
    EXPECT_EQ(echoed[1], 0x3C);

    EXPECT_EQ(JTAG_Close(local), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_Close(far), ZEQ_SUCCESS);
}

TEST_F(RemoteApi, RefusedAtOpen)
{
    const std::string line = "libzeqjtag: Refused: cannot connect to the remote_bitbang target at " +
                             where(refusedPort) + " (Connection refused)\n";
    ZEQ_HANDLE h = 0;
    testing::internal::CaptureStderr();
    EXPECT_EQ(JTAG_OpenEx("Refused", 1, &h), ZEQ_DEVICE_NOT_FOUND);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    testing::internal::CaptureStderr();
    EXPECT_EQ(JTAG_Open(&h), ZEQ_DEVICE_NOT_FOUND); // the first adapter not in use
    EXPECT_EQ(testing::internal::GetCapturedStderr(), line);
    EXPECT_EQ(h, 0);
}

// The server is killed while the adapter is open: the next call and every
// one after it report ZEQ_IO_ERROR, with one line on standard error, until
// the adapter is closed and opened again.
TEST_F(RemoteApi, DroppedServerUntilReopened)
{
    const std::uint16_t port = dropping->port();
    ZEQ_HANDLE h = open("Dropping", 4);
    ASSERT_EQ(JTAG_InitDevice(h, 0), ZEQ_SUCCESS);
    const std::string before = read(h, false, 128);
    EXPECT_EQ(before.size(), 16u);

    dropping->kill();
    testing::internal::CaptureStderr();
    ZEQ_STATUS status = 0;
    read(h, false, 128, &status);
    EXPECT_EQ(status, ZEQ_IO_ERROR);
    TGpioPins pins{};
    std::uint8_t data[16] = {};
    std::uint32_t count = 0;
    int frequency = 0;
    EXPECT_EQ(JTAG_Read(h, ZEQ_TRUE, 8, data, &count, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_Write(h, ZEQ_TRUE, 8, data, 1, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_InitDevice(h, 0), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_GetGPIOs(h, ZEQ_TRUE, &pins, ZEQ_FALSE, nullptr), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_SetClock(h, 1, &frequency), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_GenerateClockPulses(h, 10), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_AddDeviceReadCmd(h, ZEQ_FALSE, 8, ZEQ_TAP_RUN_TEST_IDLE), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_ExecuteCmdSequence(h, data, &count), ZEQ_IO_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "libzeqjtag: Dropping: remote_bitbang target at " + where(port) + ": the connection was closed\n");

    EXPECT_EQ(JTAG_Close(h), ZEQ_SUCCESS);
    testing::internal::CaptureStderr();
    EXPECT_EQ(JTAG_OpenEx("Dropping", 4, &h), ZEQ_DEVICE_NOT_FOUND); // nothing listens any more
    testing::internal::GetCapturedStderr();

    // A server on the same port again: the adapter works as before.
    dropping = std::make_unique<rbbtest::ServerProcess>(
        std::vector<std::string>{"--config", chainFile, "--adapter", "Local", "--port", std::to_string(port)});
    ASSERT_EQ(dropping->port(), port) << dropping->firstLine();
    h = open("Dropping", 4);
    ASSERT_EQ(JTAG_InitDevice(h, 0), ZEQ_SUCCESS);
    EXPECT_EQ(read(h, false, 128), before);
    EXPECT_EQ(JTAG_Close(h), ZEQ_SUCCESS);
}

// Connected, but the target never answers: the time-out ends the call.
TEST_F(RemoteApi, SilentServerTimesOut)
{
    const ZEQ_HANDLE h = open("Silent", 5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(JTAG_InitDevice(h, 0), ZEQ_IO_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "libzeqjtag: Silent: remote_bitbang target at " + where(silent->port()) + ": no answer within 200 ms\n");
    EXPECT_EQ(JTAG_InitDevice(h, 0), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_ClearDeviceCmdSequence(h), ZEQ_IO_ERROR);
    EXPECT_EQ(JTAG_Close(h), ZEQ_SUCCESS);
    EXPECT_EQ(JTAG_Close(h), ZEQ_INVALID_HANDLE);
}

// A host that leaves in the middle of a scan, without reading its answers,
// does not stop the server: the next one is served, and each connection
// gets its line.
TEST_F(RemoteApi, ServerOutlivesAHostThatLeavesMidScan)
{
    remote->moreLines(0, 0); // what earlier tests caused
    {
        std::string error;
        const zeqrbb::Socket host = zeqrbb::ConnectTcp("127.0.0.1", remote->port(), zeqrbb::Millis(2000), error);
        ASSERT_TRUE(host.valid()) << error;
        std::string halfScan = "r0415"
                               "15"
                               "15";
        for (int i = 0; i < 100000; ++i)
            halfScan += "1R5";
        ASSERT_EQ(zeqrbb::SendAll(host, halfScan.data(), halfScan.size(), zeqrbb::Millis(2000), error),
                  zeqrbb::IoResult::Done)
            << error;
    }
    const ZEQ_HANDLE h = open("Remote", 3);
    ASSERT_EQ(JTAG_InitDevice(h, 0), ZEQ_SUCCESS);
    releaseTrst(h);
    const std::string idcodes = read(h, false, 128);
    EXPECT_EQ(idcodes.substr(0, 4), "\xDD\x30\x0F\x02"); // the device nearest TDO first
    EXPECT_EQ(JTAG_Close(h), ZEQ_SUCCESS);
    const std::vector<std::string> lines = remote->moreLines(2, 5000);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string &line : lines)
        EXPECT_EQ(line.rfind("connection from 127.0.0.1:", 0), 0u) << line;
}

// A server busy with another host: the call that meets its refusal fails
// with ZEQ_IO_ERROR and the server's own words on standard error; that is
// the open when the words are there already, else the first call that
// talks to the server.
TEST_F(RemoteApi, BusyServerSaysWhy)
{
    std::string error;
    const zeqrbb::Socket first = zeqrbb::ConnectTcp("127.0.0.1", busy->port(), zeqrbb::Millis(2000), error);
    ASSERT_TRUE(first.valid()) << error;
    ASSERT_EQ(busy->moreLines(1, 5000).size(), 1u); // "connection from": the first host is being served

    testing::internal::CaptureStderr();
    ZEQ_HANDLE h = 0;
    ZEQ_STATUS status = JTAG_OpenEx("Busy", 6, &h);
    if (status == ZEQ_SUCCESS)
        status = JTAG_InitDevice(h, 0);
    EXPECT_EQ(status, ZEQ_IO_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "libzeqjtag: Busy: remote_bitbang target at " +
                                                          where(busy->port()) +
                                                          ": zeqjtag-rbb-server: busy: another host is connected; "
                                                          "try again later\n");
    if (h != 0) {
        EXPECT_EQ(JTAG_Close(h), ZEQ_SUCCESS);
    }
}

// A host that does not resolve: the open fails with the resolver's reason.
TEST_F(RemoteApi, UnresolvableHostSaysWhy)
{
    testing::internal::CaptureStderr();
    ZEQ_HANDLE h = 0;
    EXPECT_EQ(JTAG_OpenEx("Nowhere", 7, &h), ZEQ_DEVICE_NOT_FOUND);
    const std::string text = testing::internal::GetCapturedStderr();
    const std::string start = "libzeqjtag: Nowhere: cannot connect to the remote_bitbang target at nowhere.invalid:1 (";
    EXPECT_EQ(text.rfind(start, 0), 0u) << text;
    EXPECT_GT(text.size(), start.size() + 3) << text;
    EXPECT_EQ(text.substr(text.size() - 2), ")\n") << text;
    EXPECT_EQ(text.find('\n'), text.size() - 1) << text;
}

} // namespace
