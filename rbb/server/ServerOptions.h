// zeqjtag-rbb-server's command line: the options, the chain they name and
// the warning for a listening address beyond loopback.
#pragma once

#include "sim/Chain.h"

#include <cstdint>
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
    std::string recordPath; // empty: no recording
};

// Each option as "--option value" or "--option=value". nullopt with error
// set on a fault; with help set for --help.
std::optional<ServerOptions> ParseServerArguments(const std::vector<std::string> &args, std::string &error, bool &help);
extern const char *const ServerUsage;

// The chain of the named adapter of a configuration file (or of the
// library's own adapters); nullopt with error set when there is none, an
// unknown name answered with the names there are.
std::optional<zeqsim::Chain> LoadServedChain(const ServerOptions &options, std::string &error);

// The warning for listening on a numeric address beyond loopback; empty for loopback.
std::string ListenWarning(const std::string &address);

} // namespace zeqrbb
