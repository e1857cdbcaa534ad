#include "BscanCommand.h"

#include "BoardTest.h"
#include "BsdlCommand.h"
#include "Files.h"
#include "LibraryBscanPort.h"
#include "Netlist.h"
#include "Output.h"
#include "Vcd.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <thread>

using namespace zeqbscan;

struct LoadedPart {
    std::string file;
    std::string package;
    BsdlPart part;
};

struct BscanState {
    BscanChain chain;
    std::vector<unsigned> irLengths;
    std::map<std::uint32_t, LoadedPart> parts; // by device number
};

namespace {

// The chain's lengths: the ones the chain's part naming decided, else those
// and the lengths of the BSDL files named for devices (`known`, by device
// number), one left over derived from the measured total.
std::vector<unsigned> IrLengthsOf(const ChainIdentity &chain, const std::map<std::uint32_t, unsigned> &known)
{
    if (chain.ir.decided)
        return DecidedIrLengths(chain);
    std::vector<std::optional<unsigned>> lengths;
    std::size_t unknown = 0;
    unsigned sum = 0;
    for (std::size_t i = 0; i < chain.ir.devices.size(); ++i) {
        std::optional<unsigned> length = chain.ir.devices[i].irlen;
        if (const auto named = known.find(static_cast<std::uint32_t>(i + 1)); named != known.end())
            length = named->second;
        lengths.push_back(length);
        unknown += !length;
        sum += length.value_or(0);
    }
    if (chain.irTotal && unknown == 1 && sum < *chain.irTotal)
        for (auto &length : lengths)
            if (!length)
                length = *chain.irTotal - sum;
    std::vector<unsigned> decided;
    unsigned total = 0;
    for (const auto &length : lengths) {
        if (!length)
            throw ChainFailure{"the instruction-register lengths are not decided: " + chain.ir.why +
                               " (--bsdl-dir names the parts by their BSDL files)"};
        decided.push_back(*length);
        total += *length;
    }
    if (chain.irTotal && total != *chain.irTotal)
        throw ChainFailure{"the BSDL files' instruction-register lengths do not add up to the " +
                           std::to_string(*chain.irTotal) + " bits measured"};
    return decided;
}

BscanState &State(Context &context, const std::map<std::uint32_t, unsigned> &known = {})
{
    if (!context.bscan) {
        const ChainIdentity &chain = context.identifiedChain();
        if (!chain.walk.endOfChainFound)
            throw ChainFailure{"no end of chain detected (check target/power)"};
        std::vector<unsigned> lengths = IrLengthsOf(chain, known);
        context.bscan = std::make_shared<BscanState>(BscanState{BscanChain(lengths), lengths, {}});
    }
    return *context.bscan;
}

std::string DeviceText(std::uint32_t device)
{
    return "device " + std::to_string(device);
}

void CheckDevice(const Context &context, const std::string &name, std::uint32_t device)
{
    const std::size_t count = context.chain->deviceCount();
    if (device < 1 || device > count)
        throw LateUsageError{name + ": --device " + std::to_string(device) + ": the chain has " +
                             std::to_string(count) + (count == 1 ? " device" : " devices")};
}

// The device's BSDL: the file named, or the one whose IDCODE the chain's
// part naming matched; read once per run unless another file is named.
const LoadedPart &PartFor(Context &context, BscanState &state, const std::string &name, std::uint32_t device,
                          const std::optional<std::string> &named, const std::string &package)
{
    CheckDevice(context, name, device);
    const ChainIdentity &chain = *context.chain;
    const std::optional<std::uint32_t> &idcode = chain.walk.registers[device - 1];
    std::string file;
    if (named) {
        file = *named;
    } else {
        const PartEntry *entry = chain.parts[device - 1];
        if (!entry || entry->source.empty())
            throw LateUsageError{name + ": " + DeviceText(device) + " (" + (idcode ? Hex32(*idcode) : "BYPASS") +
                                 ") has no BSDL file in --bsdl-dir or the user's BSDL folder; name one with --bsdl FILE"};
        file = entry->source;
    }
    const auto cached = state.parts.find(device);
    if (cached != state.parts.end() && cached->second.file == file && cached->second.package == package)
        return cached->second;
    BsdlPart part = ReadBsdlFile(file, package);
    if (part.instructionLength != state.irLengths[device - 1])
        throw LateUsageError{name + ": " + file + " describes a " + std::to_string(part.instructionLength) +
                             "-bit instruction register; " + DeviceText(device) + "'s is " +
                             std::to_string(state.irLengths[device - 1]) + " bits"};
    if (idcode && part.idcode) {
        const BitPatternValue expected = PatternValue(*part.idcode);
        if ((*idcode & expected.mask) != (expected.value & expected.mask))
            throw LateUsageError{name + ": " + DeviceText(device) + "'s IDCODE " + Hex32(*idcode) + " is not " +
                                 part.entity + "'s (" + file + ")"};
    }
    if (part.boundaryLength == 0)
        throw LateUsageError{name + ": " + file + " has no boundary register"};
    state.parts.erase(device);
    return state.parts.emplace(device, LoadedPart{file, package, std::move(part)}).first->second;
}

// The room's refusals (an instruction the part lacks, a chain too long to
// scan) are the user's to fix.
template <typename Action>
auto Guarded(const std::string &name, Action action)
{
    try {
        return action();
    } catch (const std::invalid_argument &error) {
        throw LateUsageError{name + ": " + error.what()};
    } catch (const std::length_error &error) {
        throw LateUsageError{name + ": " + error.what()};
    }
}

std::string PinsText(const BsdlPort &port)
{
    if (port.pins.empty())
        return "-";
    std::string text = "pin ";
    for (std::size_t i = 0; i < port.pins.size(); ++i)
        text += (i ? "," : "") + port.pins[i];
    return text;
}

Json PortsJson(const std::vector<PortReading> &readings)
{
    Json ports = Json::array();
    for (const PortReading &reading : readings)
        ports.push_back({{"name", reading.port->name},
                         {"direction", std::string(DirectionName(reading.port->direction))},
                         {"pins", reading.port->pins},
                         {"value", reading.level ? 1 : 0}});
    return ports;
}

Json DeviceDocument(const Command &command, std::uint32_t device, const LoadedPart &loaded)
{
    Json document = JsonDocument(command.name);
    document["device"] = device;
    document["part"] = loaded.part.entity;
    document["bsdl"] = loaded.file;
    return document;
}

void RunSample(Context &context, const Command &command, BscanState &state, const LoadedPart &loaded)
{
    LibraryBscanPort port(context.handle());
    const std::uint32_t device = *command.device;
    const TByteArray captured =
        Guarded(command.name, [&] { return Sample(port, state.chain, device - 1, loaded.part); });
    const std::vector<PortReading> readings = PortLevels(loaded.part, captured);
    if (context.options.format == OutputFormat::Json) {
        Json document = DeviceDocument(command, device, loaded);
        document["ports"] = PortsJson(readings);
        PrintJson(document);
        return;
    }
    std::vector<std::vector<std::string>> rows;
    for (const PortReading &reading : readings)
        rows.push_back({reading.port->name, std::string(DirectionName(reading.port->direction)),
                        PinsText(*reading.port), reading.level ? "1" : "0"});
    PrintLines(Columns(rows));
}

void RunExtest(Context &context, const Command &command, BscanState &state, const LoadedPart &loaded)
{
    std::vector<PortDrive> drives;
    for (const auto &[name, text] : command.portLevels) {
        const BsdlPort *port = loaded.part.port(name);
        if (!port)
            throw LateUsageError{command.name + ": " + loaded.part.entity + " has no port " + name};
        const PinLevel level = *ParsePinLevel(text);
        if (const auto problem = DriveProblem(loaded.part, *port, level))
            throw LateUsageError{command.name + ": " + *problem};
        drives.push_back({port, level});
    }
    const std::uint32_t device = *command.device;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "zeqjtag: note: EXTEST: %s's pins are driven by boundary scan, taken away from its own logic, "
                 "until bscan release --device %u (ports not named hold their safe values)\n",
                 DeviceText(device).c_str(), static_cast<unsigned>(device));
    LibraryBscanPort port(context.handle());
    Guarded(command.name, [&] { Extest(port, state.chain, device - 1, loaded.part, drives); });
    std::string text;
    Json driven = Json::object();
    for (const PortDrive &drive : drives) {
        const std::string level(1, PinLevelChar(drive.level));
        text += " " + drive.port->name + "=" + level;
        driven[drive.port->name] = level;
    }
    if (context.options.format == OutputFormat::Json) {
        Json document = DeviceDocument(command, device, loaded);
        document["drives"] = driven;
        PrintJson(document);
    } else {
        PrintLine(DeviceText(device) + " (" + loaded.part.entity + "): EXTEST," + text);
    }
}

void RunRelease(Context &context, const Command &command, BscanState &state)
{
    const std::uint32_t device = *command.device;
    CheckDevice(context, command.name, device);
    LibraryBscanPort port(context.handle());
    Guarded(command.name, [&] { Release(port, state.chain, device - 1); });
    if (context.options.format == OutputFormat::Json) {
        Json document = JsonDocument(command.name);
        document["device"] = device;
        PrintJson(document);
    } else {
        PrintLine(DeviceText(device) + ": BYPASS");
    }
}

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

void RunWatch(Context &context, const Command &command, BscanState &state, const LoadedPart &loaded)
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
            PrintLine(Seconds(at) + "  " + std::to_string(readings.size()) + " ports sampled (bscan sample shows them)");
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

void RunTest(Context &context, const Command &command)
{
    std::string why;
    const auto text = ReadRegularFile(command.file, why);
    if (!text)
        throw LateUsageError{command.name + ": " + command.file + ": " + why};
    auto parsed = ParseNetlist(*text);
    if (const auto *error = std::get_if<std::string>(&parsed))
        throw LateUsageError{command.name + ": " + command.file + ": " + *error};
    const Netlist &netlist = std::get<Netlist>(parsed);
    // The BSDL files sit relative to the netlist; the whole netlist is checked
    // before the adapter is touched.
    const std::filesystem::path folder = PathOf(command.file).parent_path();
    std::vector<BsdlPart> parts;
    std::vector<std::string> files;
    for (const NetlistDevice &device : netlist.devices) {
        const std::filesystem::path path = PathOf(device.bsdl);
        files.push_back(Utf8Of(path.is_absolute() ? path : folder / path));
        parts.push_back(ReadBsdlFile(files.back(), device.package));
    }
    std::vector<const BsdlPart *> pointers;
    for (const BsdlPart &part : parts)
        pointers.push_back(&part);
    auto planned = PlanBoard(netlist, pointers);
    if (const auto *error = std::get_if<std::string>(&planned))
        throw LateUsageError{command.name + ": " + command.file + ": " + *error};

    std::map<std::uint32_t, unsigned> known;
    for (std::size_t d = 0; d < netlist.devices.size(); ++d)
        known[netlist.devices[d].device] = parts[d].instructionLength;
    BscanState &state = State(context, known);
    std::vector<BoardDevice> devices;
    pointers.clear();
    for (std::size_t d = 0; d < netlist.devices.size(); ++d) {
        const std::uint32_t number = netlist.devices[d].device;
        const std::string name = command.name + ": " + netlist.devices[d].ref;
        const LoadedPart &loaded = PartFor(context, state, name, number, files[d], netlist.devices[d].package);
        devices.push_back({number - 1, &loaded.part});
        pointers.push_back(&loaded.part);
    }
    // The plan again, over the parts the chain keeps (the same files).
    planned = PlanBoard(netlist, pointers);
    const BoardPlan &plan = std::get<BoardPlan>(planned);
    LibraryBscanPort port(context.handle());
    const auto start = std::chrono::steady_clock::now();
    const BoardResult result = Guarded(command.name, [&] { return RunBoardTest(port, state.chain, devices, plan); });
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char figures[160];
    std::snprintf(figures, sizeof figures, "%zu nets, %u patterns, %zu scans, %.1f ms", plan.nets.size(),
                  result.patterns, result.scans, ms);
    if (context.options.format == OutputFormat::Json) {
        Json document = JsonDocument(command.name);
        document["nets"] = plan.nets.size();
        document["patterns"] = result.patterns;
        document["scans"] = result.scans;
        document["time_ms"] = ms;
        document["faults"] = Json::array();
        for (const Fault &fault : result.faults)
            document["faults"].push_back(fault.text());
        PrintJson(document);
    } else {
        for (const Fault &fault : result.faults)
            PrintLine(fault.text());
        PrintLine((result.faults.empty() ? std::string("no faults") : std::to_string(result.faults.size()) +
                                                                          (result.faults.size() == 1 ? " fault" : " faults")) +
                  ": " + figures);
    }
    if (!result.faults.empty())
        throw ChainFailure{command.name + ": the board has " + std::to_string(result.faults.size()) +
                           (result.faults.size() == 1 ? " fault" : " faults")};
}

} // namespace

void RunBscan(Context &context, const Command &command)
{
    // The instruction registers hold boundary scan's instructions from here on.
    context.loadedDevice.reset();
    if (command.bscanAction == BscanAction::Test)
        return RunTest(context, command);
    std::map<std::uint32_t, unsigned> known;
    if (command.bsdlFile)
        known[*command.device] = ReadBsdlFile(*command.bsdlFile, command.package.value_or("")).instructionLength;
    BscanState &state = State(context, known);
    if (command.bscanAction == BscanAction::Release)
        return RunRelease(context, command, state);
    const LoadedPart &loaded =
        PartFor(context, state, command.name, *command.device, command.bsdlFile, command.package.value_or(""));
    switch (command.bscanAction) {
    case BscanAction::Sample:
        return RunSample(context, command, state, loaded);
    case BscanAction::Extest:
        return RunExtest(context, command, state, loaded);
    case BscanAction::Watch:
        return RunWatch(context, command, state, loaded);
    case BscanAction::Release:
    case BscanAction::Test:
        break;
    }
}
