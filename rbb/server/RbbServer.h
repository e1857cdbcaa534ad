#pragma once

#include "remote/Socket.h"
#include "sim/Chain.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zeqrbb {

inline constexpr std::uint16_t DefaultPort = 44853;

struct ServerOptions {
    std::string configPath; // empty: the library's own adapters
    std::string adapter;
    std::string listenAddress = "127.0.0.1";
    std::uint16_t port = DefaultPort;
};

// nullopt with error set on a fault; with help set for --help.
std::optional<ServerOptions> ParseServerArguments(const std::vector<std::string> &args, std::string &error, bool &help);
extern const char *const ServerUsage;

// What a host that connects while another is served reads before the server
// closes its connection: one line of text. remote_bitbang has no way to say
// "busy", and any byte but '0' or '1' where an answer is due makes a host
// give up at once instead of waiting for its time-out; a person at a
// terminal reads why.
extern const char *const BusyLine;

// The warning for a listening address beyond loopback; empty for loopback.
std::string ListenWarning(const std::string &address);

// The chain of the named adapter of a configuration file (or of the
// library's own adapters); nullopt with error set when there is none.
std::optional<zeqsim::Chain> LoadServedChain(const ServerOptions &options, std::string &error);

// Serves one chain over remote_bitbang, one connection at a time.
class RbbServer {
public:
    explicit RbbServer(zeqsim::Chain chain) : chain_(std::move(chain)) {}

    bool listen(const std::string &address, std::uint16_t port, std::string &error);
    std::uint16_t port() const { return LocalPort(listener_); }

    // Waits for the next connection and serves it until the host says 'Q',
    // closes or stops reading answers; says so in one line on log. A host
    // that connects meanwhile reads BusyLine and is closed within 0.2 s, with
    // one line on warnings naming it, unless the host served has hung up by
    // then. False when the listener fails.
    bool serveOne(std::FILE *log, std::FILE *warnings = stderr);

    // The most answers held at once for a host that had not taken them yet,
    // over every connection served.
    std::size_t peakAnswerBytes() const { return peakAnswers_; }

    zeqsim::Chain &chain() { return chain_; }

private:
    void refuse(const std::string &serving, std::FILE *warnings);

    zeqsim::Chain chain_;
    Socket listener_;
    std::atomic<std::size_t> peakAnswers_{0};
};

} // namespace zeqrbb
