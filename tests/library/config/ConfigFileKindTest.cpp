// ZEQJTAG_SIM_CONFIG naming something other than a regular file: a FIFO
// (whose open would wait for a writer forever), a character device or a
// directory. Each case runs the library in a child process, since a process
// reads its configuration once, with an alarm so that a hang fails the test
// instead of stalling it.

#include "zeqjtag.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

struct ChildResult {
    int status = -1;        // as waitpid gives it
    std::string stderrText; // everything the child wrote there
    double seconds = 0;
};

// The four calls that need the configuration must each answer ZEQ_IO_ERROR.
int CallsInChild(const std::string &path)
{
    ::alarm(5);
    ::setenv("ZEQJTAG_SIM_CONFIG", path.c_str(), 1);
    std::int32_t count = 0;
    char name[50];
    ZEQ_HANDLE h = 0;
    int wrong = 0;
    wrong += JTAG_GetNumDevices(&count) != ZEQ_IO_ERROR;
    wrong += JTAG_GetDeviceNameLocID(0, name, sizeof name, &count) != ZEQ_IO_ERROR;
    wrong += JTAG_Open(&h) != ZEQ_IO_ERROR;
    wrong += JTAG_OpenEx("ZW4402D A", 273, &h) != ZEQ_IO_ERROR;
    wrong += h != 0;
    return wrong;
}

ChildResult RunChild(const std::string &path)
{
    ChildResult result;
    int fds[2];
    if (::pipe(fds) != 0)
        return result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(fds[1], STDERR_FILENO);
        ::close(fds[0]);
        ::_exit(CallsInChild(path));
    }
    ::close(fds[1]);
    char chunk[512];
    ssize_t n = 0;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0)
        result.stderrText.append(chunk, static_cast<std::size_t>(n));
    ::close(fds[0]);
    ::waitpid(pid, &result.status, 0);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return result;
}

class ConfigFileKind : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = ::testing::TempDir() + "zeq_config_kind_" + std::to_string(::getpid());
        ::mkdir(dir_.c_str(), 0700);
    }
    void TearDown() override
    {
        ::unlink((dir_ + "/fifo").c_str());
        ::rmdir(dir_.c_str());
    }
    std::string dir_;
};

TEST_F(ConfigFileKind, RefusedAtOnceWithOneLine)
{
    const std::string fifo = dir_ + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string path;
        const char *kind;
    } cases[] = {
        {fifo, "a FIFO"},
        {"/dev/null", "a character device"},
        {dir_, "a directory"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        const ChildResult r = RunChild(c.path);
        ASSERT_TRUE(WIFEXITED(r.status)) << (WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGALRM
                                                 ? "hung until the alarm"
                                                 : "did not exit");
        EXPECT_EQ(WEXITSTATUS(r.status), 0) << "calls that did not answer ZEQ_IO_ERROR";
        EXPECT_EQ(r.stderrText, "libzeqjtag: " + c.path + ": is " + c.kind + ", not a regular file\n");
        EXPECT_LT(r.seconds, 2.0);
    }
}

// A regular file still reads as before, through the same child.
TEST_F(ConfigFileKind, RegularFileStillRead)
{
    const std::string path = dir_ + "/fifo"; // removed by TearDown
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const std::string text = R"({"adapters": [{"name": "One", "location": 9}]})";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::alarm(5);
        ::setenv("ZEQJTAG_SIM_CONFIG", path.c_str(), 1);
        std::int32_t count = 0;
        ::_exit(JTAG_GetNumDevices(&count) == ZEQ_SUCCESS && count == 1 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
