#include "TestTargets.h"

#include "TargetSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace rbbtest {

namespace {

constexpr zeqrbb::Millis Tick{50};

zeqrbb::Socket listenLoopback(std::uint16_t &port)
{
    std::string error;
    zeqrbb::Socket listener = zeqrbb::ListenTcp("127.0.0.1", 0, error);
    port = zeqrbb::LocalPort(listener);
    return listener;
}

bool readable(const zeqrbb::Socket &socket, zeqrbb::Millis timeout)
{
    pollfd p{socket.fd(), POLLIN, 0};
    return ::poll(&p, 1, static_cast<int>(timeout.count())) > 0;
}

} // namespace

ThreadTarget::ThreadTarget(zeqsim::Chain chain) : chain_(std::move(chain))
{
    listener_ = listenLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

ThreadTarget::~ThreadTarget()
{
    stopping_ = true;
    thread_.join();
}

std::string ThreadTarget::received()
{
    const std::lock_guard lock(mutex_);
    return received_;
}

void ThreadTarget::run()
{
    std::vector<char> buffer(256 * 1024);
    while (!stopping_) {
        if (!readable(listener_, Tick))
            continue;
        std::string peer;
        std::string error;
        const zeqrbb::Socket client = zeqrbb::AcceptTcp(listener_, peer, error);
        if (!client.valid())
            continue;
        ++connections_;
        zeqrbb::TargetSession session(chain_);
        for (bool more = true; more && !stopping_;) {
            std::size_t got = 0;
            const zeqrbb::IoResult r = zeqrbb::ReceiveSome(client, buffer.data(), buffer.size(), got, Tick);
            if (r == zeqrbb::IoResult::TimedOut)
                continue;
            if (r != zeqrbb::IoResult::Done)
                break;
            {
                const std::lock_guard lock(mutex_);
                received_.append(buffer.data(), got);
            }
            std::string answers;
            more = session.feed(buffer.data(), got, answers);
            if (!answers.empty() &&
                zeqrbb::SendAll(client, answers.data(), answers.size(), zeqrbb::Millis(5000)) != zeqrbb::IoResult::Done)
                break;
        }
    }
}

SilentTarget::SilentTarget()
{
    listener_ = listenLoopback(port_);
    thread_ = std::thread([this] {
        std::vector<zeqrbb::Socket> clients;
        std::vector<char> sink(65536);
        while (!stopping_) {
            if (readable(listener_, zeqrbb::Millis(10))) {
                std::string peer, error;
                clients.push_back(zeqrbb::AcceptTcp(listener_, peer, error));
            }
            for (const zeqrbb::Socket &c : clients) {
                std::size_t got = 0;
                if (c.valid())
                    zeqrbb::ReceiveSome(c, sink.data(), sink.size(), got, zeqrbb::Millis(0));
            }
        }
    });
}

SilentTarget::~SilentTarget()
{
    stopping_ = true;
    thread_.join();
}

std::uint16_t UnusedPort()
{
    std::uint16_t port = 0;
    listenLoopback(port); // closed again at once
    return port;
}

ServerProcess::ServerProcess(std::vector<std::string> args, bool stderrToo)
{
    bool portGiven = false;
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
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return;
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
    out_ = pipeFds[0];
    if (pid_ < 0)
        return;
    if (readLine(firstLine_, 10000)) {
        const auto colon = firstLine_.rfind(':');
        if (firstLine_.rfind("listening on ", 0) == 0 && colon != std::string::npos)
            port_ = static_cast<std::uint16_t>(std::atoi(firstLine_.c_str() + colon + 1));
    }
}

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
    while (readLine(line, lines.size() < atLeast ? timeoutMs : 0))
        lines.push_back(line);
    return lines;
}

void ServerProcess::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
    }
}

} // namespace rbbtest
