#include "RbbServer.h"

#include "TargetSession.h"
#include "config/SimConfig.h"

#include <charconv>
#include <utility>

namespace zeqrbb {

namespace {

// How long a host may leave answers unread before it is dropped.
constexpr Millis AnswerTimeout{30000};
constexpr std::size_t ReadBytes = 256 * 1024;

} // namespace

const char *const ServerUsage =
    "usage: zeqjtag-rbb-server [--config FILE] --adapter NAME [--port N] [--listen ADDRESS]\n"
    "       zeqjtag-rbb-server --version\n"
    "Serves the simulated chain of one adapter over the remote_bitbang protocol.\n"
    "  --config FILE      the adapters, as for ZEQJTAG_SIM_CONFIG (default: the library's own)\n"
    "  --adapter NAME     the adapter whose chain is served\n"
    "  --port N           TCP port, 0 for any free one (default 44853)\n"
    "  --listen ADDRESS   numeric address to listen on (default 127.0.0.1)\n";

std::optional<ServerOptions> ParseServerArguments(const std::vector<std::string> &args, std::string &error,
                                                  bool &help)
{
    ServerOptions options;
    bool haveAdapter = false;
    help = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--help" || arg == "-h") {
            help = true;
            return std::nullopt;
        }
        if (arg != "--config" && arg != "--adapter" && arg != "--port" && arg != "--listen") {
            error = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
        if (i + 1 == args.size()) {
            error = arg + " needs a value";
            return std::nullopt;
        }
        const std::string &value = args[++i];
        if (arg == "--config") {
            options.configPath = value;
        } else if (arg == "--adapter") {
            options.adapter = value;
            haveAdapter = true;
        } else if (arg == "--listen") {
            options.listenAddress = value;
        } else {
            unsigned port = 0;
            const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), port);
            if (ec != std::errc() || end != value.data() + value.size() || port > 65535) {
                error = "--port needs a number from 0 to 65535";
                return std::nullopt;
            }
            options.port = static_cast<std::uint16_t>(port);
        }
    }
    if (!haveAdapter) {
        error = "--adapter NAME is required";
        return std::nullopt;
    }
    return options;
}

std::optional<zeqsim::Chain> LoadServedChain(const ServerOptions &options, std::string &error)
{
    zeqsim::SimConfig config;
    if (options.configPath.empty())
        config.adapters = zeqsim::DefaultAdapters();
    else
        config = zeqsim::LoadSimConfigFile(options.configPath);
    if (!config.ok()) {
        error = config.error;
        return std::nullopt;
    }
    for (zeqsim::AdapterSpec &adapter : config.adapters) {
        if (adapter.name != options.adapter)
            continue;
        if (adapter.remote) {
            error = "adapter \"" + adapter.name + "\" is itself a remote_bitbang target";
            return std::nullopt;
        }
        return zeqsim::Chain(std::move(adapter.chain), adapter.tdoIdle);
    }
    error = "no adapter named \"" + options.adapter + "\"";
    return std::nullopt;
}

bool RbbServer::listen(const std::string &address, std::uint16_t port, std::string &error)
{
    listener_ = ListenTcp(address, port, error);
    return listener_.valid();
}

bool RbbServer::serveOne(std::FILE *log)
{
    std::string peer;
    std::string error;
    const Socket client = AcceptTcp(listener_, peer, error);
    if (!client.valid()) {
        std::fprintf(stderr, "zeqjtag-rbb-server: accept failed: %s\n", error.c_str());
        return false;
    }
    std::fprintf(log, "connection from %s\n", peer.c_str());
    std::fflush(log);

    TargetSession session(chain_);
    std::vector<char> buffer(ReadBytes);
    std::string answers;
    for (;;) {
        std::size_t got = 0;
        if (ReceiveSome(client, buffer.data(), buffer.size(), got, NoTimeout) != IoResult::Done)
            break; // the host went away, perhaps in the middle of a scan
        answers.clear();
        const bool more = session.feed(buffer.data(), got, answers);
        // All the answers of one read in one write.
        if (!answers.empty() && SendAll(client, answers.data(), answers.size(), AnswerTimeout) != IoResult::Done)
            break;
        if (!more)
            break;
    }
    return true;
}

} // namespace zeqrbb
