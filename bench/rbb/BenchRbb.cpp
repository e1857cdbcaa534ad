// bench_rbb [repetitions]: the remote_bitbang link over loopback against a
// simulated chain served from a second thread, next to the same chain in
// process, and in process with an SVF recording. Prints time, TCK rate,
// round trips and bytes per operation, and the recording's size.

#include "RbbServer.h"
#include "ServerOptions.h"
#include "adapter/Adapter.h"
#include "adapter/RemoteBitbangLink.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

using zeqlib::Adapter;
using zeqsim::BitVector;
using zeqsim::TapState;

namespace {

constexpr std::size_t FullScanBits = 524280;
constexpr std::size_t InterrogationBits = 544;

struct Figures {
    double medianMs;
    double minMs;
    std::uint64_t roundTrips; // per run
    std::uint64_t bytes;      // per run
};

Figures measure(Adapter &adapter, int repetitions, const std::function<void()> &run)
{
    auto *link = dynamic_cast<zeqlib::RemoteBitbangLink *>(&adapter.link());
    std::vector<double> ms;
    std::uint64_t trips = 0, bytes = 0;
    for (int i = 0; i < repetitions; ++i) {
        const std::uint64_t trips0 = link ? link->roundTrips() : 0, bytes0 = link ? link->bytesSent() : 0;
        const auto start = std::chrono::steady_clock::now();
        run();
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (link) {
            trips = link->roundTrips() - trips0;
            bytes = link->bytesSent() - bytes0;
        }
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), trips, bytes};
}

void print(const char *label, std::uint64_t clocks, const Figures &f, bool remote)
{
    std::printf("%-44s median %9.3f ms  min %9.3f ms  %8.2f Mbit/s TCK", label, f.medianMs, f.minMs,
                static_cast<double>(clocks) / (f.medianMs * 1000.0));
    if (remote)
        std::printf("  %3llu round trips  %8llu bytes sent", static_cast<unsigned long long>(f.roundTrips),
                    static_cast<unsigned long long>(f.bytes));
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    const int repetitions = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    zeqrbb::ServerOptions options;
    options.adapter = "ZW4402D B";
    std::string error;
    auto chain = zeqrbb::LoadServedChain(options, error);
    if (!chain) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const std::vector<zeqsim::DeviceSpec> devices = zeqsim::DefaultAdapters().at(1).chain;
    zeqrbb::RbbServer server(std::move(*chain));
    if (!server.listen("127.0.0.1", 0, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    std::FILE *quiet = std::fopen("/dev/null", "w");
    std::thread serving([&] { server.serveOne(quiet); });

    zeqsim::AdapterSpec remoteSpec;
    remoteSpec.name = "Remote";
    remoteSpec.location = 1;
    remoteSpec.remote = zeqsim::RemoteTarget{"127.0.0.1", server.port(), 5000};
    zeqsim::AdapterSpec localSpec;
    localSpec.name = "Local";
    localSpec.location = 2;
    localSpec.chain = devices;
    zeqsim::AdapterSpec recordingSpec = localSpec;
    recordingSpec.name = "Recording";
    recordingSpec.location = 3;
    const std::string recording = (std::filesystem::temp_directory_path() / "bench_rbb_recording.svf").string();
    recordingSpec.record = recording;
    Adapter remote(remoteSpec), local(localSpec), recorded(recordingSpec);
    if (!remote.open(1, error) || !local.open(2, error) || !recorded.open(3, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::printf("remote_bitbang over 127.0.0.1 to a 4-device simulated chain; %d runs each\n", repetitions);
    const BitVector ones(FullScanBits, true);
    BitVector pattern(InterrogationBits, false);
    for (std::size_t i = 0; i < InterrogationBits; i += 3)
        pattern.set(i, true);
    for (Adapter *a : {&remote, &local, &recorded}) {
        const bool isRemote = a == &remote;
        std::printf("%s\n", isRemote           ? "-- remote_bitbang"
                            : a == &local      ? "-- in process, for comparison"
                                               : "-- in process, recording SVF");
        a->initialise(0);
        print("read, 524280 bits", FullScanBits,
              measure(*a, repetitions, [&] { a->scan(false, ones, TapState::RunTestIdle); }), isRemote);
        print("write, 524280 bits (no TDO asked)", FullScanBits,
              measure(*a, repetitions, [&] { a->scan(false, ones, TapState::RunTestIdle, false); }), isRemote);
        print("blind interrogation scan, 544 bits", InterrogationBits,
              measure(*a, repetitions * 10, [&] { a->scan(false, pattern, TapState::RunTestIdle); }), isRemote);
        print("blind interrogation, 2-bit reset read + 544", InterrogationBits + 2,
              measure(*a, repetitions * 10,
                      [&] {
                          a->scan(false, BitVector(2, true), TapState::TestLogicReset);
                          a->scan(false, pattern, TapState::RunTestIdle);
                      }),
              isRemote);
        print("clock pulses, 10000000", 10000000,
              measure(*a, std::max(1, repetitions / 4), [&] { a->clockPulses(10000000); }), isRemote);
    }
    remote.close();
    recorded.close();
    std::error_code ec;
    std::printf("recording: %llu bytes of SVF\n",
                static_cast<unsigned long long>(std::filesystem::file_size(recording, ec)));
    std::filesystem::remove(recording, ec);
    serving.join();
    std::fclose(quiet);
    return 0;
}
