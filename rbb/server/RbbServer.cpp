#include "RbbServer.h"

#include "TargetSession.h"
#include "config/SimConfig.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <utility>

namespace zeqrbb {

namespace {

// How long a host may leave answers unread before it is dropped.
constexpr Millis AnswerTimeout{30000};
constexpr std::size_t ReadBytes = 256 * 1024;
constexpr Millis NewcomerGrace{200};

} // namespace

const char *const BusyLine = "zeqjtag-rbb-server: busy: another host is connected; try again later\n";

const char *const ServerUsage =
    "usage: zeqjtag-rbb-server [--config FILE] --adapter NAME [--port N] [--listen ADDRESS]\n"
    "       zeqjtag-rbb-server --version\n"
    "Serves the simulated chain of one adapter over the remote_bitbang protocol.\n"
    "  --config FILE      the adapters, as for ZEQJTAG_SIM_CONFIG (default: the library's own)\n"
    "  --adapter NAME     the adapter whose chain is served\n"
    "  --port N           TCP port, 0 for any free one (default 44853)\n"
    "  --listen ADDRESS   numeric address to listen on (default 127.0.0.1)\n";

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
    // Non-blocking, so that a connection that goes away between poll and
    // accept never stalls the session being served.
    return listener_.valid() && SetNonBlocking(listener_);
}

bool RbbServer::serveOne(std::FILE *log, std::FILE *warnings)
{
    std::string peer;
    std::string error;
    Socket client;
    while (!client.valid()) {
        SocketWait waiting{&listener_, false};
        if (WaitAny(&waiting, 1, NoTimeout) < 0) {
            std::fprintf(warnings, "zeqjtag-rbb-server: accept failed: %s\n", std::strerror(errno));
            return false;
        }
        client = AcceptTcp(listener_, peer, error);
        if (!client.valid() && !AcceptWouldBlock()) {
            std::fprintf(warnings, "zeqjtag-rbb-server: accept failed: %s\n", error.c_str());
            return false;
        }
    }
    std::fprintf(log, "connection from %s\n", peer.c_str());
    std::fflush(log);

    TargetSession session(chain_);
    std::vector<char> buffer(ReadBytes);
    // Answers not yet taken by the host. The host's bytes are read only once
    // every answer has gone out, so a host that sends without reading stops
    // being read (TCP then stops it sending) and this never holds more than
    // the answers of one read.
    std::string answers;
    std::size_t answersSent = 0;
    bool quitting = false;
    // A newcomer gets a short grace before it is refused: the host being
    // served may have left already, with its last bytes (and so its FIN)
    // still on the way, and then the newcomer is simply next.
    bool hostLeaving = false;
    bool newcomer = false;
    auto newcomerSince = std::chrono::steady_clock::now();
    auto lastProgress = std::chrono::steady_clock::now();
    for (;;) {
        const bool writing = answersSent < answers.size();
        if (!writing) {
            answers.clear();
            answersSent = 0;
            if (quitting)
                break;
        }
        const auto now = std::chrono::steady_clock::now();
        if (newcomer && !hostLeaving) {
            if (PeerFinishedSending(client)) {
                hostLeaving = true; // it has said all it will: the newcomer waits in the queue
            } else if (now - newcomerSince >= NewcomerGrace) {
                refuse(peer, warnings);
                newcomer = false;
            }
        }
        Millis wait = NoTimeout;
        if (writing) {
            const auto waited = std::chrono::duration_cast<Millis>(now - lastProgress);
            if (waited >= AnswerTimeout)
                break; // the host stopped reading its answers
            wait = AnswerTimeout - waited;
        }
        if (newcomer && !hostLeaving) {
            const Millis left =
                std::max(Millis(0), NewcomerGrace - std::chrono::duration_cast<Millis>(now - newcomerSince));
            wait = wait == NoTimeout ? left : std::min(wait, left);
        }
        SocketWait waits[2] = {{&client, writing}, {&listener_, false}};
        const bool watchListener = !newcomer && !hostLeaving;
        const int ready = WaitAny(waits, watchListener ? 2 : 1, wait);
        if (ready < 0)
            break;
        if (ready == 0)
            continue;
        if (watchListener && waits[1].ready) {
            newcomer = true;
            newcomerSince = std::chrono::steady_clock::now();
        }
        if (!waits[0].ready)
            continue;
        if (writing) {
            std::size_t sent = 0;
            if (SendSome(client, answers.data() + answersSent, answers.size() - answersSent, sent) != IoResult::Done)
                break;
            if (sent > 0)
                lastProgress = std::chrono::steady_clock::now();
            answersSent += sent;
            continue;
        }
        std::size_t got = 0;
        const IoResult read = ReceiveSome(client, buffer.data(), buffer.size(), got, Millis(0));
        if (read == IoResult::TimedOut)
            continue;
        if (read != IoResult::Done)
            break; // the host went away, perhaps in the middle of a scan
        quitting = !session.feed(buffer.data(), got, answers);
        if (answers.size() > peakAnswers_)
            peakAnswers_ = answers.size();
        lastProgress = std::chrono::steady_clock::now();
    }
    return true;
}

void RbbServer::refuse(const std::string &serving, std::FILE *warnings)
{
    std::string peer;
    std::string error;
    const Socket other = AcceptTcp(listener_, peer, error);
    if (!other.valid())
        return;
    std::size_t sent = 0;
    SendSome(other, BusyLine, std::strlen(BusyLine), sent);
    // Whatever it already sent is dropped, so that closing does not reset the
    // connection before the line gets there.
    char sink[4096];
    std::size_t got = 0;
    for (int i = 0; i < 16 && ReceiveSome(other, sink, sizeof sink, got, Millis(0)) == IoResult::Done; ++i) {
    }
    ShutdownSend(other);
    std::fprintf(warnings, "zeqjtag-rbb-server: refused %s: already serving %s\n", peer.c_str(), serving.c_str());
    std::fflush(warnings);
}

std::string ListenWarning(const std::string &address)
{
    if (IsLoopbackAddress(address))
        return {};
    return "zeqjtag-rbb-server: warning: listening on " + address +
           ", not loopback: anyone who can reach that address can drive the chain";
}

} // namespace zeqrbb
