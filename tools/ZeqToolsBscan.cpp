/*
 * Answers boundary scan requests in JSON, keeping one session per adapter handle between calls. A
 * request is parsed, its device checked against the chain, and its session found. Release then
 * acts at once, while sample and extest first need the device's part, read from its BSDL file or
 * taken from the session. The scans go through a port made for the call, but the chain they update
 * stays in the session, so later calls build on what earlier ones loaded.
 */
#include "ZeqTools.h"

#include "BoundaryRegister.h"
#include "BscanJson.h"
#include "ChainScans.h"
#include "LibraryBscanPort.h"
#include "LibraryCall.h"
#include "ToolsReport.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zeqtools;
using namespace zeqbscan;

namespace {

// One adapter's chain in boundary scan: its devices' instructions held from
// call to call, and the parts read, by file and package.
struct Session {
    // Empty in a new session, which is how SessionFor recognises a first call.
    std::vector<unsigned> irLengths;
    BscanChain chain{{}};
    // The package belongs in the key because it chooses the map: one file asked for with two
    // packages makes two entries.
    std::map<std::pair<std::string, std::string>, BsdlPart> parts;
};

std::map<int32_t, Session> &Sessions()
{
    static std::map<int32_t, Session> sessions;
    return sessions;
}

// Finds or creates the handle's session and rebuilds its chain when the lengths differ from the
// stored ones. ZEQT_Bscan calls it after the device check, so the list has at least one length and
// a new session always gets a real chain. The parts survive a rebuild, since they depend on files
// and not on the chain.
Session &SessionFor(int32_t handle, const std::vector<unsigned> &irLengths)
{
    Session &session = Sessions()[handle];
    // Another chain (or a first call): every device starts in BYPASS.
    if (session.irLengths != irLengths) {
        session.irLengths = irLengths;
        session.chain = BscanChain(irLengths);
    }
    return session;
}

int Refuse(const std::string &message, char **report)
{
    return Answer(BadInput, Fault("request", message), report);
}

} // namespace

extern "C" int ZEQT_Bscan(int32_t handle, const char *request, char **report)
{
    return Guarded(report, [&] {
        if (!JtagLibraryLoaded)
            return Answer(BadInput, Fault("unbound", "no adapter library is bound"), report);
        // With exceptions turned off, malformed text gives a discarded value, which is no object
        // and so is refused by the next test.
        const Json asked = Json::parse(request ? request : "", nullptr, false);
        if (!asked.is_object())
            return Refuse("the request is no JSON object", report);
        std::vector<unsigned> irLengths;
        try {
            irLengths = asked.at("ir_lengths").get<std::vector<unsigned>>();
        } catch (const Json::exception &) {
            return Refuse("ir_lengths is a list of lengths", report);
        }
        // A missing device becomes 0 and is refused below, as devices count from 1; the scan calls
        // take device - 1.
        const unsigned device = asked.value("device", 0u);
        if (device < 1 || device > irLengths.size())
            return Refuse("the chain has no device " + std::to_string(device), report);
        const std::string action = asked.value("action", "");
        Session &session = SessionFor(handle, irLengths);
        LibraryBscanPort port(handle);
        try {
            // Done ahead of the action, so that a release too starts from known instructions.
            if (asked.value("reload", false))
                session.chain.loadInstructions(port);
            // Handled before the BSDL file is looked up, so a release needs none.
            if (action == "release") {
                Release(port, session.chain, device - 1);
                return Answer(Done, Json::object(), report);
            }
            const std::string file = asked.value("bsdl", "");
            const std::string package = asked.contains("package") && asked["package"].is_string()
                                            ? asked["package"].get<std::string>()
                                            : "";
            // Only a successful read is stored: a file that failed is tried again on the next
            // call, while a stored part is used without opening the file.
            auto known = session.parts.find({file, package});
            if (known == session.parts.end()) {
                Json fault;
                auto part = ReadPartFile(file.c_str(), package.empty() ? nullptr : package.c_str(), fault);
                if (!part)
                    return Answer(BadInput, fault, report);
                known = session.parts.emplace(std::make_pair(file, package), std::move(*part)).first;
            }
            const BsdlPart &part = known->second;
            // Catches a BSDL file that does not fit the device: with ir_lengths 4, 5 and device 2,
            // the part must have a 5-bit register. A wrong length would misplace the bits shifted
            // through the whole chain.
            if (part.instructionLength != irLengths[device - 1])
                return Refuse(file + ": " + part.entity + " has a " + std::to_string(part.instructionLength) +
                                  "-bit instruction register; device " + std::to_string(device) + "'s has " +
                                  std::to_string(irLengths[device - 1]),
                              report);
            if (action == "sample") {
                const TByteArray captured = Sample(port, session.chain, device - 1, part);
                return Answer(Done, {{"ports", PortsJson(PortLevels(part, captured))}}, report);
            }
            if (action != "extest")
                return Refuse("the action is sample, extest or release, not \"" + action + "\"", report);
            std::vector<PortDrive> drives;
            Json driven = Json::object();
            // Named because items() refers to the object it walks; a temporary would be gone
            // before the loop body ran.
            const Json asks = asked.value("drives", Json::object());
            for (const auto &[name, text] : asks.items()) {
                const BsdlPort *found = FindPort(part, name);
                if (!found)
                    return Refuse(part.entity + " has no port or pin " + name, report);
                // A JSON number such as 1 yields no level and is refused; only the string form is
                // parsed.
                const auto level = text.is_string() ? ParsePinLevel(text.get<std::string>()) : std::nullopt;
                if (!level)
                    return Refuse(name + " is driven to 0, 1 or z", report);
                if (const auto problem = DriveProblem(part, *found, *level))
                    return Refuse(*problem, report);
                drives.push_back({found, *level});
                // Reported under the port's own name, even when the request named a package pin.
                driven[found->name] = std::string(1, PinLevelChar(*level));
            }
            // Reached only when the whole list has passed, so one bad entry drives none of the
            // others.
            Extest(port, session.chain, device - 1, part, drives);
            return Answer(Done, {{"drives", driven}}, report);
        } catch (const LibraryFailure &failure) {
            // Caught here because Guarded would report it as an internal error, without the entry
            // point and its status.
            return Answer(Failed, {{"error", "library"}, {"entry_point", failure.entryPoint}, {"status", failure.status}},
                          report);
        } catch (const std::invalid_argument &error) { // an instruction the part lacks
            return Refuse(error.what(), report);
        } catch (const std::length_error &error) { // a chain too long to scan
            return Refuse(error.what(), report);
        }
    });
}
