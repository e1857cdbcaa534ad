// bscan watch: SAMPLE again and again, each change a line, until the count
// or an interrupt; the history as a VCD file.
#include "BscanState.h"
#include "Files.h"
#include "LibraryBscanPort.h"
#include "Vcd.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace zeqbscan;

namespace {

volatile std::sig_atomic_t Interrupted = 0;

extern "C" void OnInterrupt(int)
{
    Interrupted = 1;
}

// SIGINT ends a watch, not the program, while it lasts.
class InterruptCatcher {
public:
    InterruptCatcher()
    {
        Interrupted = 0;
        previous_ = std::signal(SIGINT, OnInterrupt);
    }
    ~InterruptCatcher() { std::signal(SIGINT, previous_); }
    InterruptCatcher(const InterruptCatcher &) = delete;
    InterruptCatcher &operator=(const InterruptCatcher &) = delete;

private:
    void (*previous_)(int) = SIG_DFL;
};

std::string Seconds(std::uint64_t microseconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(microseconds) / 1e6);
    return text;
}

} // namespace

void RunBscanWatch(Context &context, const Command &command, BscanState &state, const LoadedPart &loaded)
{
    const std::uint32_t device = *command.device;
    LibraryBscanPort port(context.handle());
    const bool json = context.options.format == OutputFormat::Json;
    const InterruptCatcher catcher;
    auto start = std::chrono::steady_clock::now();
    const auto interval = std::chrono::milliseconds(command.intervalMs.value_or(100));
    std::vector<std::string> names;
    std::vector<VcdSample> samples;
    Json changes = Json::array();
    while (!Interrupted && (!command.count || samples.size() < *command.count)) {
        if (!samples.empty()) {
            const auto due = start + interval * samples.size();
            while (!Interrupted && std::chrono::steady_clock::now() < due)
                std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                    due - std::chrono::steady_clock::now(), std::chrono::milliseconds(20)));
            if (Interrupted)
                break;
        }
        const TByteArray captured =
            Guarded(command.name, [&] { return Sample(port, state.chain, device - 1, loaded.part); });
        // Time counts from the first sample, the VCD file's #0.
        if (samples.empty())
            start = std::chrono::steady_clock::now();
        const auto at = static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count());
        const std::vector<PortReading> readings = PortLevels(loaded.part, captured);
        VcdSample sample{at, {}};
        for (std::size_t i = 0; i < readings.size(); ++i) {
            if (samples.empty())
                names.push_back(readings[i].port->name);
            sample.levels.push_back(readings[i].level);
            const bool changed = !samples.empty() && samples.back().levels[i] != readings[i].level;
            if (samples.empty() || changed) {
                const int level = readings[i].level ? 1 : 0;
                changes.push_back({{"time_s", static_cast<double>(at) / 1e6}, {"port", names[i]}, {"value", level}});
                if (!json && changed)
                    PrintLine(Seconds(at) + "  " + names[i] + "  " + std::to_string(level));
            }
        }
        if (!json && samples.empty())
            PrintLine(Seconds(at) + "  " + std::to_string(readings.size()) +
                      " ports sampled (bscan sample shows them)");
        std::fflush(stdout);
        samples.push_back(std::move(sample));
    }
    if (command.vcdFile) {
        std::ofstream out(PathOf(*command.vcdFile), std::ios::binary);
        out << VcdText(loaded.part.entity, names, samples);
        if (!out.flush())
            throw ChainFailure{command.name + ": " + *command.vcdFile + ": could not be written"};
    }
    if (json) {
        Json document = DeviceDocument(command, device, loaded);
        document["samples"] = samples.size();
        document["changes"] = changes;
        PrintJson(document);
    } else {
        PrintLine(std::to_string(samples.size()) + " samples" + (Interrupted ? " (interrupted)" : ""));
    }
}
