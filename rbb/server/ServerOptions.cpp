#include "ServerOptions.h"

#include "config/SimConfig.h"
#include "remote/Socket.h"

#include <array>
#include <charconv>
#include <string_view>
#include <utility>

namespace zeqrbb {

const char *const ServerUsage =
    "usage: zeqjtag-rbb-server [--config FILE] --adapter NAME [--port N] [--listen ADDRESS] [--record FILE]\n"
    "       zeqjtag-rbb-server --version\n"
    "Serves the simulated chain of one adapter over the remote_bitbang protocol.\n"
    "  --config FILE      the adapters, as for ZEQJTAG_SIM_CONFIG (default: the library's own)\n"
    "  --adapter NAME     the adapter whose chain is served\n"
    "  --port N           TCP port, 0 for any free one (default 44853)\n"
    "  --listen ADDRESS   address or local host name to listen on (default 127.0.0.1)\n"
    "  --record FILE      record what the hosts do to the chain as SVF in FILE\n"
    "Each option takes its value as the next argument or after '=' (--port=0).\n";

namespace {

constexpr std::array<std::string_view, 5> ValueOptions = {"--config", "--adapter", "--port", "--listen", "--record"};

bool TakesValue(std::string_view option)
{
    for (std::string_view known : ValueOptions)
        if (option == known)
            return true;
    return false;
}

bool ParsePort(const std::string &text, std::uint16_t &port)
{
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value > 65535)
        return false;
    port = static_cast<std::uint16_t>(value);
    return true;
}

} // namespace

std::optional<ServerOptions> ParseServerArguments(const std::vector<std::string> &args, std::string &error, bool &help)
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
        const std::size_t equals = arg.find('=');
        const std::string option = arg.substr(0, equals);
        if (!arg.starts_with("--") || !TakesValue(option)) {
            error = "unknown argument \"" + arg + "\"";
            return std::nullopt;
        }
        if (equals == std::string::npos && i + 1 == args.size()) {
            error = option + " needs a value";
            return std::nullopt;
        }
        const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
        if (option == "--config") {
            options.configPath = value;
        } else if (option == "--adapter") {
            options.adapter = value;
            haveAdapter = true;
        } else if (option == "--listen") {
            options.listenAddress = value;
        } else if (option == "--record") {
            if (value.empty()) {
                error = "--record needs a file name";
                return std::nullopt;
            }
            options.recordPath = value;
        } else if (!ParsePort(value, options.port)) {
            error = "--port needs a number from 0 to 65535";
            return std::nullopt;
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
    std::string names;
    for (zeqsim::AdapterSpec &adapter : config.adapters) {
        if (adapter.name == options.adapter) {
            if (adapter.remote) {
                error = "adapter \"" + adapter.name + "\" is itself a remote_bitbang target";
                return std::nullopt;
            }
            return zeqsim::Chain(std::move(adapter.chain), adapter.tdoIdle, adapter.board);
        }
        names += (names.empty() ? "\"" : ", \"") + adapter.name + "\"";
    }
    error = "no adapter named \"" + options.adapter + "\"; " +
            (names.empty() ? std::string("the configuration has none") : "the adapters are " + names);
    return std::nullopt;
}

std::string ListenWarning(const std::string &address)
{
    if (IsLoopbackAddress(address))
        return {};
    return "zeqjtag-rbb-server: warning: listening on " + address +
           ", not loopback: anyone who can reach that address can drive the chain";
}

} // namespace zeqrbb
