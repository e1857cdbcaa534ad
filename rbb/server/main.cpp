// zeqjtag-rbb-server: serves a simulated scan chain over remote_bitbang, so
// that any remote_bitbang host (OpenOCD, the console through libzeqjtag) can
// drive it.

#include "RbbServer.h"
#include "ServerOptions.h"
#include "ZeqVersion.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char **argv)
{
#ifdef SIGPIPE // POSIX only; Winsock raises no signal on a closed peer
    std::signal(SIGPIPE, SIG_IGN);
#endif
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 1 && args[0] == "--version") {
        std::puts("zeqjtag-rbb-server " ZEQ_VERSION_TEXT);
        return 0;
    }
    std::string error;
    bool help = false;
    const auto options = zeqrbb::ParseServerArguments(args, error, help);
    if (!options) {
        if (help) {
            std::fputs(zeqrbb::ServerUsage, stdout);
            return 0;
        }
        std::fprintf(stderr, "zeqjtag-rbb-server: %s\n%s", error.c_str(), zeqrbb::ServerUsage);
        return 2;
    }
    auto chain = zeqrbb::LoadServedChain(*options, error);
    if (!chain) {
        std::fprintf(stderr, "zeqjtag-rbb-server: %s\n", error.c_str());
        return 1;
    }
    zeqrbb::RbbServer server(std::move(*chain));
    if (!options->recordPath.empty()) {
        auto recorder = zeqsim::SvfRecorder::toFile(
            options->recordPath, "recorded by zeqjtag-rbb-server from adapter " + options->adapter, error,
            "zeqjtag-rbb-server");
        if (!recorder) {
            std::fprintf(stderr, "zeqjtag-rbb-server: %s\n", error.c_str());
            return 1;
        }
        server.record(std::move(recorder));
    }
    if (!server.listen(options->listenAddress, options->port, error)) {
        std::fprintf(stderr, "zeqjtag-rbb-server: cannot listen on %s port %u: %s\n", options->listenAddress.c_str(),
                     options->port, error.c_str());
        return 1;
    }
    // The address taken, which for a name is one of its addresses.
    const std::string host = server.host();
    const bool v6 = host.find(':') != std::string::npos;
    std::printf(v6 ? "listening on [%s]:%u\n" : "listening on %s:%u\n", host.c_str(), server.port());
    std::fflush(stdout);
    if (const std::string warning = zeqrbb::ListenWarning(host); !warning.empty())
        std::fprintf(stderr, "%s\n", warning.c_str());
    while (server.serveOne(stdout)) {
    }
    return 1;
}
