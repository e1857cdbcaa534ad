// bscan test NETLIST: the interconnect test. The netlist and its BSDL files
// are checked before the adapter is touched.
#include "BoardTest.h"
#include "BscanState.h"
#include "BsdlCommand.h"
#include "Files.h"
#include "LibraryBscanPort.h"
#include "Netlist.h"

#include <chrono>
#include <cstdio>

using namespace zeqbscan;

void RunBscanTest(Context &context, const Command &command)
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
        const LoadedPart &loaded =
            PartFor(context, state, name, number, files[d], netlist.devices[d].package, &parts[d]);
        devices.push_back({number - 1, &loaded.part});
        pointers.push_back(&loaded.part);
    }
    // The plan again, over the parts the chain now keeps.
    planned = PlanBoard(netlist, pointers);
    const BoardPlan &plan = std::get<BoardPlan>(planned);
    LibraryBscanPort port(context.handle());
    const auto start = std::chrono::steady_clock::now();
    const BoardResult result = Guarded(command.name, [&] { return RunBoardTest(port, state.chain, devices, plan); });
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
        PrintLine((result.faults.empty()
                       ? std::string("no faults")
                       : std::to_string(result.faults.size()) + (result.faults.size() == 1 ? " fault" : " faults")) +
                  ": " + figures);
    }
    if (!result.faults.empty())
        throw ChainFailure{command.name + ": the board has " + std::to_string(result.faults.size()) +
                           (result.faults.size() == 1 ? " fault" : " faults")};
}
