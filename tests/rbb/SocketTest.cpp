// The socket layer's failures: each names its own reason, on POSIX and
// under Winsock alike.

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

} // namespace
