// The server program as a child process: fork, exec and a pipe, so POSIX
// only; the Windows build of the tests has no ServerProcess.
#include "TestTargets.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace rbbtest {

ServerProcess::ServerProcess(std::vector<std::string> args, bool stderrToo)
{
    bool portGiven = false;
    // Only the separate word "--port" counts here, so a caller that picks the port passes it as
    // two arguments.
    for (const std::string &a : args)
        portGiven = portGiven || a == "--port";
    if (!portGiven) {
        args.push_back("--port");
        args.push_back("0");
    }
    std::vector<std::string> all{ZEQ_RBB_SERVER_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    // The copies dup2 makes in the child lack O_CLOEXEC, so they outlive execv while both original
    // ends close.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
    // Taken before the fork: a parent that dies before prctl runs triggers no signal, and the
    // child can tell only by its changed parent id.
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    if (pid_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
        ::dup2(pipeFds[1], STDOUT_FILENO);
        if (stderrToo)
            ::dup2(pipeFds[1], STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    // With the parent's write end closed, read returns 0 once the child is gone, and readLine need
    // not wait out its timeout.
    out_ = pipeFds[0];
    if (pid_ < 0)
        return;
    if (readLine(firstLine_, 10000)) {
        // The last colon precedes the port even in "listening on [::1]:4000", which gives 4000.
        const auto colon = firstLine_.rfind(':');
        if (firstLine_.rfind("listening on ", 0) == 0 && colon != std::string::npos)
            port_ = static_cast<std::uint16_t>(std::atoi(firstLine_.c_str() + colon + 1));
    }
}

// Text past the newline stays in pending_ for the next call. timeoutMs bounds each wait for data,
// not the whole line.
bool ServerProcess::readLine(std::string &line, int timeoutMs)
{
    for (;;) {
        const auto newline = pending_.find('\n');
        if (newline != std::string::npos) {
            line = pending_.substr(0, newline);
            pending_.erase(0, newline + 1);
            return true;
        }
        pollfd p{out_, POLLIN, 0};
        if (out_ < 0 || ::poll(&p, 1, timeoutMs) <= 0)
            return false;
        char chunk[512];
        const ssize_t n = ::read(out_, chunk, sizeof chunk);
        if (n <= 0)
            return false;
        pending_.append(chunk, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> ServerProcess::moreLines(std::size_t atLeast, int timeoutMs)
{
    std::vector<std::string> lines;
    std::string line;
    // Once atLeast lines are in, a zero timeout takes only what has already arrived.
    while (readLine(line, lines.size() < atLeast ? timeoutMs : 0))
        lines.push_back(line);
    return lines;
}

void ServerProcess::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // Reset so that the destructor can call this again after a test has.
        pid_ = -1;
    }
    if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
    }
}

} // namespace rbbtest
