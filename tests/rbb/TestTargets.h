// Targets on 127.0.0.1 for the remote_bitbang tests: a simulated chain
// served from a thread (recording what the host sent), a target that takes
// bytes and never answers, and the real server program as a child process.
#pragma once

#include "remote/Socket.h"
#include "sim/Chain.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace rbbtest {

// Serves a chain to one connection after another until destroyed, and
// keeps every byte the hosts sent.
class ThreadTarget {
public:
    explicit ThreadTarget(zeqsim::Chain chain);
    ~ThreadTarget();

    std::uint16_t port() const { return port_; }
    std::string received();
    // Connections served so far, counting the current one.
    int connections() const { return connections_; }

private:
    void run();

    zeqsim::Chain chain_;
    zeqrbb::Socket listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

// Accepts connections and reads what comes, answering nothing; with a
// greeting, sends it to each connection at once, as a server that refuses
// hosts does.
class SilentTarget {
public:
    explicit SilentTarget(std::string greeting = {});
    ~SilentTarget();
    std::uint16_t port() const { return port_; }

private:
    zeqrbb::Socket listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// A loopback port with nothing listening on it.
std::uint16_t UnusedPort();

#ifndef _WIN32
// zeqjtag-rbb-server as a child process, killed with the test (and with the
// test process, should that die first).
class ServerProcess {
public:
    // args come after the program name; "--port 0" is added unless given.
    // With stderrToo its standard error comes through moreLines as well.
    explicit ServerProcess(std::vector<std::string> args, bool stderrToo = false);
    ~ServerProcess() { kill(); }
    ServerProcess(const ServerProcess &) = delete;
    ServerProcess &operator=(const ServerProcess &) = delete;

    // The port from its first line, 0 when it did not start.
    std::uint16_t port() const { return port_; }
    const std::string &firstLine() const { return firstLine_; }
    // Further lines of its standard output, waiting up to timeoutMs for
    // at least `atLeast` of them.
    std::vector<std::string> moreLines(std::size_t atLeast, int timeoutMs);
    void kill();

private:
    bool readLine(std::string &line, int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::string firstLine_;
    std::uint16_t port_ = 0;
};
#endif

} // namespace rbbtest
