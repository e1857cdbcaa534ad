// The socket layer on POSIX and under Winsock alike: failures that name
// their own reason, and the addresses it reports.

#include "RbbServer.h"
#include "remote/Socket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string Contents(std::FILE *file)
{
    std::string text;
    std::rewind(file);
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, file))
        text += buffer;
    return text;
}

// A server whose listener is no socket: its wait fails at once, and the
// warning says why instead of repeating what an earlier call left in errno.
TEST(RbbSocketFailures, AFailedWaitSaysWhy)
{
    std::vector<zeqsim::DeviceSpec> devices(1);
    devices[0].irLength = 5;
    zeqrbb::RbbServer server{zeqsim::Chain(devices)};
    std::FILE *warnings = std::tmpfile();
    ASSERT_NE(warnings, nullptr);
    errno = EAGAIN; // left behind by some earlier call
    EXPECT_FALSE(server.serveOne(stdout, warnings));
    const std::string text = Contents(warnings);
    std::fclose(warnings);
    const std::string prefix = "zeqjtag-rbb-server: accept failed: ";
    ASSERT_EQ(text.rfind(prefix, 0), 0u) << text;
    EXPECT_GT(text.size(), prefix.size() + 1) << text;
    EXPECT_EQ(text.find(std::strerror(EAGAIN)), std::string::npos) << text;
}

// Address text, the address a listener took and the loopback check, the
// same from both systems' calls; IPv6 where the machine has it.
TEST(RbbSocketAddresses, TextAndLoopback)
{
    for (const char *loopback : {"127.0.0.1", "127.1.2.3", "::1", "::ffff:127.0.0.1"})
        EXPECT_TRUE(zeqrbb::IsLoopbackAddress(loopback)) << loopback;
    for (const char *open :
         {"0.0.0.0", "::", "10.0.0.1", "fe80::1", "::ffff:10.0.0.1", "128.0.0.1", "::2", "localhost"})
        EXPECT_FALSE(zeqrbb::IsLoopbackAddress(open)) << open;

    struct Case {
        const char *listen;
        const char *host;
        const char *bracketed;
    };
    for (const Case &c : {Case{"127.0.0.1", "127.0.0.1", "127.0.0.1"}, Case{"::1", "::1", "[::1]"}}) {
        std::string error;
        const zeqrbb::Socket listener = zeqrbb::ListenTcp(c.listen, 0, error);
        if (!listener.valid() && std::string(c.host) == "::1")
            continue; // no IPv6 here
        ASSERT_TRUE(listener.valid()) << error;
        EXPECT_EQ(zeqrbb::LocalHost(listener), c.host);
        const zeqrbb::Socket host =
            zeqrbb::ConnectTcp(c.listen, zeqrbb::LocalPort(listener), zeqrbb::Millis(2000), error);
        ASSERT_TRUE(host.valid()) << error;
        ASSERT_TRUE(zeqrbb::WaitReadable(listener, zeqrbb::Millis(2000)));
        std::string peer;
        const zeqrbb::Socket served = zeqrbb::AcceptTcp(listener, peer, error);
        ASSERT_TRUE(served.valid()) << error;
        EXPECT_EQ(peer, std::string(c.bracketed) + ":" + std::to_string(zeqrbb::LocalPort(host)));
    }

    // A name of this machine: one of its addresses, a loopback one.
    std::string error;
    const zeqrbb::Socket named = zeqrbb::ListenTcp("localhost", 0, error);
    ASSERT_TRUE(named.valid()) << error;
    EXPECT_TRUE(zeqrbb::IsLoopbackAddress(zeqrbb::LocalHost(named))) << zeqrbb::LocalHost(named);
    EXPECT_FALSE(zeqrbb::ListenTcp("nowhere.invalid", 0, error).valid());
    EXPECT_FALSE(error.empty());
}

} // namespace
