// zeqjtag-rbb-server against careless and hostile hosts: a second host while
// one is served, a listening address beyond loopback, and a host that sends
// without ever reading its answers.

#include "RbbServer.h"
#include "ServerOptions.h"
#include "TestTargets.h"
#include "config/SimConfig.h"
#include "remote/Protocol.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

zeqrbb::Socket Connect(std::uint16_t port)
{
    std::string error;
    zeqrbb::Socket s = zeqrbb::ConnectTcp("127.0.0.1", port, zeqrbb::Millis(2000), error);
    EXPECT_TRUE(s.valid()) << error;
    return s;
}

std::string LocalAddress(const zeqrbb::Socket &s)
{
    return "127.0.0.1:" + std::to_string(zeqrbb::LocalPort(s));
}

// Sends the clocks and returns the TDO bits they sampled ('0'/'1').
std::string Clock(const zeqrbb::Socket &s, const std::string &tms, const std::string &tdi, bool sample)
{
    std::string out;
    std::string error;
    char bytes[3];
    for (std::size_t i = 0; i < tms.size(); ++i)
        out.append(bytes, zeqrbb::EncodeClock(bytes, tms[i] == '1', tdi[i] == '1', sample));
    EXPECT_EQ(zeqrbb::SendAll(s, out.data(), out.size(), zeqrbb::Millis(2000), error), zeqrbb::IoResult::Done) << error;
    std::string answers;
    while (sample && answers.size() < tms.size()) {
        char buffer[256];
        std::size_t got = 0;
        if (zeqrbb::ReceiveSome(s, buffer, sizeof buffer, got, zeqrbb::Millis(2000), error) != zeqrbb::IoResult::Done)
            break;
        answers.append(buffer, got);
    }
    return answers;
}

// Everything until the server closes, or "<open>" when it does not within 2 s.
std::string ReadToEnd(const zeqrbb::Socket &s)
{
    std::string text;
    std::string error;
    for (;;) {
        char buffer[256];
        std::size_t got = 0;
        const zeqrbb::IoResult r = zeqrbb::ReceiveSome(s, buffer, sizeof buffer, got, zeqrbb::Millis(2000), error);
        if (r == zeqrbb::IoResult::TimedOut)
            return text + "<open>";
        if (r != zeqrbb::IoResult::Done)
            return text;
        text.append(buffer, got);
    }
}

TEST(RbbServerListen, WarnsBeyondLoopback)
{
    for (const char *loopback : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"}) {
        EXPECT_TRUE(zeqrbb::IsLoopbackAddress(loopback)) << loopback;
        EXPECT_EQ(zeqrbb::ListenWarning(loopback), "") << loopback;
    }
    for (const char *open : {"0.0.0.0", "::", "192.168.1.20", "10.0.0.1", "fe80::1", "::ffff:10.0.0.1", "128.0.0.1"})
        EXPECT_FALSE(zeqrbb::IsLoopbackAddress(open)) << open;

    rbbtest::ServerProcess server({"--adapter", "ZW4402D A", "--listen", "0.0.0.0"}, true);
    ASSERT_NE(server.port(), 0) << server.firstLine();
    EXPECT_EQ(server.firstLine(), "listening on 0.0.0.0:" + std::to_string(server.port()));
    EXPECT_EQ(server.moreLines(1, 5000),
              std::vector<std::string>{"zeqjtag-rbb-server: warning: listening on 0.0.0.0, not loopback: anyone who "
                                       "can reach that address can drive the chain"});
    // A name of this machine that resolves to loopback: no warning.
    rbbtest::ServerProcess named({"--adapter=ZW4402D A", "--listen=localhost"}, true);
    ASSERT_NE(named.port(), 0) << named.firstLine();
    const std::string port = std::to_string(named.port());
    EXPECT_TRUE(named.firstLine() == "listening on 127.0.0.1:" + port ||
                named.firstLine() == "listening on [::1]:" + port)
        << named.firstLine();
    EXPECT_EQ(named.moreLines(1, 300), std::vector<std::string>{});
}

// The first host reads the IDCODE of ZW4402D A in two halves; between them
// five more hosts connect, and each reads the refusal and is closed at once.
TEST(RbbServerSecondHost, RefusedAtOnceWhileTheFirstGoesOn)
{
    rbbtest::ServerProcess server({"--adapter", "ZW4402D A"}, true);
    ASSERT_NE(server.port(), 0) << server.firstLine();
    const zeqrbb::Socket first = Connect(server.port());
    // Test-Logic-Reset, then Shift-DR, where the IDCODE waits.
    Clock(first,
          "11111"
          "0100",
          "111111111", false);
    const std::string low = Clock(first, std::string(16, '0'), std::string(16, '1'), true);
    EXPECT_EQ(server.moreLines(1, 5000), std::vector<std::string>{"connection from " + LocalAddress(first)});

    for (int i = 0; i < 5; ++i) {
        const zeqrbb::Socket other = Connect(server.port());
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(ReadToEnd(other), zeqrbb::BusyLine);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
        EXPECT_EQ(server.moreLines(1, 5000),
                  std::vector<std::string>{"zeqjtag-rbb-server: refused " + LocalAddress(other) + ": already serving " +
                                           LocalAddress(first)});
    }

    const std::string high = Clock(first, std::string(16, '0'), std::string(16, '1'), true);
    // 0x12345679 comes out least significant bit first.
    EXPECT_EQ(low + high, "10011110011010100010110001001000");
}

// A host that sends 'R's and never reads: the server stops reading once its
// answers cannot go out, so TCP stops the host long before 100 MB, and the
// answers held never exceed one read's worth. Reading afterwards brings
// every answer, and the session ends cleanly with 'Q'.
TEST(RbbServerBackpressure, HostThatNeverReads)
{
    std::vector<zeqsim::DeviceSpec> devices(1);
    devices[0].irLength = 5;
    zeqrbb::RbbServer server{zeqsim::Chain(devices)};
    std::string error;
    ASSERT_TRUE(server.listen("127.0.0.1", 0, error)) << error;
    bool served = false;
    std::thread serving([&] { served = server.serveOne(stdout, stderr); });

    const zeqrbb::Socket host = Connect(server.port());
    const std::size_t limit = 100u << 20;
    const std::string chunk(64 * 1024, zeqrbb::ReadTdo);
    std::size_t sent = 0;
    while (sent < limit) {
        std::size_t n = 0;
        ASSERT_EQ(zeqrbb::SendSome(host, chunk.data(), chunk.size(), n, error), zeqrbb::IoResult::Done) << error;
        sent += n;
        if (n > 0)
            continue;
        pollfd p{host.fd(), POLLOUT, 0};
        if (::poll(&p, 1, 1000) == 0)
            break; // nothing taken for a second: stopped
    }
    EXPECT_LT(sent, limit);
    EXPECT_LE(server.peakAnswerBytes(), 256u * 1024);
    std::printf("the host got %zu bytes out before it was stopped; the server held at most %zu answers\n", sent,
                server.peakAnswerBytes());

    std::size_t answers = 0;
    bool onlyBits = true;
    std::vector<char> buffer(1 << 16);
    while (answers < sent) {
        std::size_t got = 0;
        if (zeqrbb::ReceiveSome(host, buffer.data(), buffer.size(), got, zeqrbb::Millis(5000), error) !=
            zeqrbb::IoResult::Done)
            break;
        for (std::size_t i = 0; i < got; ++i)
            onlyBits = onlyBits && (buffer[i] == '0' || buffer[i] == '1');
        answers += got;
    }
    EXPECT_EQ(answers, sent);
    EXPECT_TRUE(onlyBits);
    const char quit = zeqrbb::Quit;
    EXPECT_EQ(zeqrbb::SendAll(host, &quit, 1, zeqrbb::Millis(2000), error), zeqrbb::IoResult::Done) << error;
    serving.join();
    EXPECT_TRUE(served);
}

} // namespace
