/*
 * Runs one parsed command against a context that outlives it, so a script's lines share the opened
 * adapter and what is known of the chain. RunGuarded wraps RunCommand, which first drops
 * boundary-scan state that the command would make stale, then dispatches on the kind. The handlers
 * here reach the library through the context's handle, which opens the adapter on first use, and
 * print only after the library call has passed its check. Failures travel as exceptions up to
 * RunGuarded, which turns the three known types into an exit status and a line.
 */
#include "Commands.h"

#include "BscanCommand.h"
#include "BsdlCommand.h"
#include "LibraryText.h"
#include "Output.h"
#include "StatusCodeName.h"
#include "ZeqVersion.h"

#include <vector>

// The session is stored only once its constructor has returned. If opening throws, the pointer
// stays null and the next command that needs the adapter tries again.
ZEQ_HANDLE Context::handle()
{
    if (!session)
        session = std::make_unique<AdapterSession>(options);
    return session->handle();
}

// The reference points into the context's own optional, so it must not be used after chain is
// reset or assigned again.
const ChainIdentity &Context::identifiedChain()
{
    if (!chain) {
        chain = IdentifyChain(handle(), parts);
        // Identifying takes the TAPs through Test-Logic-Reset, which replaces the loaded
        // instructions, so the record of a selected device no longer holds. A cached chain skips
        // this and leaves the record alone.
        loadedDevice.reset();
    }
    return *chain;
}

namespace {

bool WantsJson(const Context &context)
{
    return context.options.format == OutputFormat::Json;
}

void RunList(Context &context)
{
    const std::vector<AdapterEntry> adapters = ListAdapters();
    if (WantsJson(context)) {
        Json document = JsonDocument("list");
        // Set as an array before the loop, so that with no adapters the document still carries an
        // empty list.
        document["adapters"] = Json::array();
        for (const AdapterEntry &entry : adapters)
            document["adapters"].push_back(
                {{"index", entry.index}, {"name", entry.name}, {"location", entry.location}});
        PrintJson(document);
        return;
    }
    std::vector<std::vector<std::string>> rows = {{"index", "name", "location"}};
    for (const AdapterEntry &entry : adapters)
        rows.push_back({std::to_string(entry.index), entry.name, std::to_string(entry.location)});
    PrintLines(Columns(rows));
}

void RunVersion(Context &context)
{
    const std::string library = LibraryVersion();
    if (WantsJson(context)) {
        Json document = JsonDocument("version");
        document["program"] = ZEQ_VERSION_TEXT;
        document["library"] = library;
        PrintJson(document);
        return;
    }
    // The version is joined to the text as adjacent literals, so the macro must expand to a string
    // literal.
    PrintLine("zeqjtag " ZEQ_VERSION_TEXT);
    PrintLine("library " + library);
}

// Every named status with the library's message; a code the library does
// not describe has none.
void RunErrors(Context &context)
{
    Json document = JsonDocument("errors");
    document["statuses"] = Json::array();
    std::vector<std::vector<std::string>> rows;
    // The upper bound is included. Codes without a name are skipped, so the printed codes may have
    // gaps.
    for (ZEQ_STATUS code = 0; code <= ZEQ_INVALID_STATUS_CODE; ++code) {
        const std::string_view name = StatusCodeName(code);
        if (name.empty())
            continue;
        const std::optional<std::string> message = LibraryMessage(code);
        Json entry = {{"code", code}, {"name", std::string(name)}};
        // A missing message is null in JSON, but "(no message)" in the text table.
        entry["message"] = message ? Json(*message) : Json(nullptr);
        document["statuses"].push_back(entry);
        rows.push_back({std::to_string(code), std::string(name), message.value_or("(no message)")});
    }
    if (WantsJson(context))
        PrintJson(document);
    else
        PrintLines(Columns(rows));
}

// A command's one result: a line of text, or its JSON document.
void Report(const Context &context, const std::string &text, const Json &document)
{
    if (WantsJson(context))
        PrintJson(document);
    else
        PrintLine(text);
}

void RunClock(Context &context, const Command &command)
{
    // Filled in by the library call. The result shows this reported frequency next to the
    // requested divisor and computes nothing itself.
    std::int32_t frequency = 0;
    Check("JTAG_SetClock", JTAG_SetClock(context.handle(), command.number, &frequency));
    Json document = JsonDocument("clock");
    document["divisor"] = command.number;
    document["frequency_hz"] = frequency;
    Report(context, "clock divisor " + std::to_string(command.number) + ": " + std::to_string(frequency) + " Hz",
           document);
}

void RunLoopback(Context &context, const Command &command)
{
    Check("JTAG_SetLoopback", JTAG_SetLoopback(context.handle(), command.on ? ZEQ_TRUE : ZEQ_FALSE));
    Json document = JsonDocument("loopback");
    document["on"] = command.on;
    Report(context, command.on ? "loopback on" : "loopback off", document);
}

void RunPulses(Context &context, const Command &command)
{
    Check("JTAG_GenerateClockPulses", JTAG_GenerateClockPulses(context.handle(), command.number));
    Json document = JsonDocument("pulses");
    document["pulses"] = command.number;
    Report(context, std::to_string(command.number) + " clock pulses", document);
}

void RunReset(Context &context)
{
    ResetChain(context.handle());
    // Only the loaded instruction is forgotten. The chain's identity is kept, since a reset does
    // not change which devices are on it.
    context.loadedDevice.reset();
    Report(context, "every TAP in Test-Logic-Reset", JsonDocument("reset"));
}

} // namespace

void RunCommand(Context &context, const Command &command)
{
    // These load instructions of their own (or reset every TAP): no device is
    // left in a boundary-scan instruction.
    const CommandKind kind = command.kind;
    // Done before the dispatch, so the state is gone even if the command then throws partway. Dr
    // is left out because a data scan loads no instruction, and Bscan because it works with this
    // state.
    if (kind == CommandKind::Chain || kind == CommandKind::Idcode || kind == CommandKind::Ir ||
        kind == CommandKind::Reset)
        context.bscan.reset();
    switch (command.kind) {
    case CommandKind::List:
        return RunList(context);
    case CommandKind::Version:
        return RunVersion(context);
    case CommandKind::Errors:
        return RunErrors(context);
    case CommandKind::Chain:
        return RunChain(context, command);
    case CommandKind::Idcode:
        return RunIdcode(context, command);
    case CommandKind::Ir:
    case CommandKind::Dr:
        return RunScan(context, command);
    case CommandKind::Pins:
        return RunPins(context, command);
    case CommandKind::Clock:
        return RunClock(context, command);
    case CommandKind::Loopback:
        return RunLoopback(context, command);
    case CommandKind::Pulses:
        return RunPulses(context, command);
    case CommandKind::Reset:
        return RunReset(context);
    case CommandKind::Bsdl:
        return RunBsdl(context.options, command);
    case CommandKind::Bscan:
        return RunBscan(context, command);
    case CommandKind::Run:
    case CommandKind::Shell:
    case CommandKind::Svf:
        // Nothing is run or printed for these here, and RunGuarded would report status 0.
        break; // main runs scripts, the shell and SVF files
    }
}

Outcome RunGuarded(Context &context, const Command &command)
{
    // Exceptions of other types are not caught and pass on to the caller.
    try {
        RunCommand(context, command);
    } catch (const LibraryFailure &failure) {
        return {1, DescribeFailure(failure)};
    } catch (const ChainFailure &failure) {
        return {1, failure.line};
    } catch (const LateUsageError &error) {
        return {2, error.line};
    }
    // The defaults mean success: status 0 and an empty line.
    return {};
}
