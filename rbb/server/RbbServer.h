#pragma once

#include "remote/Socket.h"
#include "sim/Chain.h"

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
std::optional<ServerOptions> ParseServerArguments(const std::vector<std::string> &args, std::string &error,
                                                  bool &help);
extern const char *const ServerUsage;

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
    // closes or stops reading answers; says so in one line on log. False
    // when the listener fails.
    bool serveOne(std::FILE *log);

    zeqsim::Chain &chain() { return chain_; }

private:
    zeqsim::Chain chain_;
    Socket listener_;
};

} // namespace zeqrbb
