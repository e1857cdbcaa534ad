#include "BscanCommand.h"

#include "BscanJson.h"
#include "BscanState.h"
#include "BsdlCommand.h"
#include "LibraryBscanPort.h"

#include <cstdio>
#include <map>
#include <optional>

using namespace zeqbscan;

namespace {

std::string PinsText(const BsdlPort &port)
{
    if (port.pins.empty())
        return "-";
    std::string text = "pin ";
    for (std::size_t i = 0; i < port.pins.size(); ++i)
        text += (i ? "," : "") + port.pins[i];
    return text;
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
        const BsdlPort *port = FindPort(loaded.part, name);
        if (!port)
            throw LateUsageError{command.name + ": " + loaded.part.entity + " has no port or pin " + name};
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

} // namespace

void RunBscan(Context &context, const Command &command)
{
    // The instruction registers hold boundary scan's instructions from here on.
    context.loadedDevice.reset();
    if (command.bscanAction == BscanAction::Test)
        return RunBscanTest(context, command);
    if (command.bscanAction == BscanAction::Release)
        return RunRelease(context, command, State(context));
    // A file named is read first: its length may complete the chain's.
    std::optional<BsdlPart> named;
    std::map<std::uint32_t, unsigned> known;
    if (command.bsdlFile) {
        named = ReadBsdlFile(*command.bsdlFile, command.package.value_or(""));
        known[*command.device] = named->instructionLength;
    }
    BscanState &state = State(context, known);
    const LoadedPart &loaded = PartFor(context, state, command.name, *command.device, command.bsdlFile,
                                       command.package.value_or(""), named ? &*named : nullptr);
    switch (command.bscanAction) {
    case BscanAction::Sample:
        return RunSample(context, command, state, loaded);
    case BscanAction::Extest:
        return RunExtest(context, command, state, loaded);
    case BscanAction::Watch:
        return RunBscanWatch(context, command, state, loaded);
    case BscanAction::Release:
    case BscanAction::Test:
        break;
    }
}
