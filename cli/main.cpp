// zeqjtag: the bench on the command line, over the same 26 entry points as
// the console, loaded the same way (all or nothing, never from the current
// folder).
#include "BsdlCommand.h"
#include "BsdlParts.h"
#include "Commands.h"
#include "Files.h"
#include "Script.h"
#include "Shell.h"
#include "SvfCommand.h"
#include "ZeqVersion.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

enum ExitStatus { Success = 0, Failed = 1, Usage = 2 };

int Fail(int status, const std::string &line)
{
    std::fflush(stdout);
    std::fprintf(stderr, "zeqjtag: %s\n", line.c_str());
    return status;
}

// The parts in the order they are searched: the BSDL files of --bsdl-dir and
// of the user's folder, then the databases: the one named on the command
// line, the user's, the shipped one. A file named, or present but
// unusable, is an error; an absent user's or shipped file is not.
bool LoadParts(const GlobalOptions &options, PartsDatabase &parts, std::string &error)
{
    // A BSDL file describes the very part, so its folders come first.
    if (options.bsdlFolder && !LoadBsdlParts(*options.bsdlFolder, true, parts, error))
        return false;
    if (const std::string user = UserBsdlFolder(); !user.empty() && !LoadBsdlParts(user, false, parts, error))
        return false;
    struct Source {
        std::string path;
        bool required;
    };
    std::vector<Source> sources;
    if (options.partsFile)
        sources.push_back({*options.partsFile, true});
    if (const std::string user = UserPartsFile(); !user.empty())
        sources.push_back({user, false});
    if (const std::string shipped = ShippedDataFolder(); !shipped.empty())
        sources.push_back({shipped + "/parts.json", false});
    for (const Source &source : sources) {
        std::string why;
        bool missing = false;
        const auto text = ReadRegularFile(source.path, why, &missing);
        if (!text) {
            if (source.required || !missing) {
                error = source.path + ": " + why;
                return false;
            }
            continue;
        }
        auto parsed = ParsePartsDatabase(*text);
        if (const auto *refusal = std::get_if<std::string>(&parsed)) {
            error = source.path + ": " + *refusal;
            return false;
        }
        const PartsDatabase &entries = std::get<PartsDatabase>(parsed);
        parts.insert(parts.end(), entries.begin(), entries.end());
    }
    return true;
}

// A script's commands, every line parsed before anything runs.
struct ScriptCommand {
    std::size_t line;
    Command command;
};

int ReadScriptCommands(const std::string &file, std::vector<ScriptCommand> &commands)
{
    std::string why;
    const auto text = file == "-" ? ReadStream(stdin, why) : ReadRegularFile(file, why);
    if (!text)
        return Fail(Usage, file + ": " + why);
    auto lines = ReadScript(*text);
    if (const auto *error = std::get_if<ScriptError>(&lines))
        return Fail(Usage, file + ":" + std::to_string(error->number) + ": " + error->what);
    for (const ScriptLine &line : std::get<std::vector<ScriptLine>>(lines)) {
        auto parsed = ParseSubcommand(line.words);
        if (const auto *error = std::get_if<UsageError>(&parsed))
            return Fail(Usage, file + ":" + std::to_string(line.number) + ": " + error->line);
        Command command = std::get<Command>(std::move(parsed));
        if (command.kind == CommandKind::Run || command.kind == CommandKind::Svf || command.kind == CommandKind::Shell)
            return Fail(Usage, file + ":" + std::to_string(line.number) + ": a script cannot run another");
        commands.push_back({line.number, std::move(command)});
    }
    return Success;
}

// A setting made by a command of its own ends with the program: the next
// run opens and initialises the adapter afresh.
void NoteStateThatEndsHere(const Command &command)
{
    const bool setsState = command.kind == CommandKind::Loopback || command.kind == CommandKind::Clock ||
                           (command.kind == CommandKind::Pins && !command.pins.empty());
    if (!setsState)
        return;
    std::fflush(stdout);
    std::fprintf(stderr, "zeqjtag: note: %s lasts only for this run; the next zeqjtag opens and initialises the "
                         "adapter afresh (keep settings within one session: zeqjtag run FILE)\n",
                 command.name.c_str());
}

int Execute(const Invocation &invocation, const std::vector<ScriptCommand> &script, PartsDatabase parts)
{
    Context context{invocation.options, std::move(parts), nullptr, std::nullopt, std::nullopt, nullptr};
    std::string where;
    try {
        if (invocation.command.kind == CommandKind::Shell)
            return RunShell(context);
        if (invocation.command.kind == CommandKind::Svf)
            return RunSvf(context, invocation.command);
        if (invocation.command.kind != CommandKind::Run) {
            RunCommand(context, invocation.command);
            NoteStateThatEndsHere(invocation.command);
        } else {
            for (const ScriptCommand &line : script) {
                where = invocation.command.file + ":" + std::to_string(line.line) + ": ";
                RunCommand(context, line.command);
                std::fflush(stdout);
            }
        }
    } catch (const LibraryFailure &failure) {
        return Fail(Failed, where + DescribeFailure(failure));
    } catch (const ChainFailure &failure) {
        return Fail(Failed, where + failure.line);
    } catch (const LateUsageError &error) {
        return Fail(Usage, where + error.line);
    }
    return Success;
}

} // namespace

int main(int argc, char **argv)
{
    const StandardStreams streams;
    const auto parsed = ParseCommandLine(ProgramArguments(argc, argv));
    if (const auto *request = std::get_if<Request>(&parsed)) {
        std::fputs(*request == Request::Help ? UsageText : "zeqjtag " ZEQ_VERSION_TEXT "\n", stdout);
        return Success;
    }
    if (const auto *error = std::get_if<UsageError>(&parsed))
        return Fail(Usage, error->line);
    const Invocation &invocation = std::get<Invocation>(parsed);

    // Reading a BSDL file needs no adapter, nor the library.
    if (invocation.command.kind == CommandKind::Bsdl) {
        try {
            RunBsdl(invocation.options, invocation.command);
        } catch (const LateUsageError &error) {
            return Fail(Usage, error.line);
        }
        return Success;
    }

    std::vector<ScriptCommand> script;
    if (invocation.command.kind == CommandKind::Run)
        if (const int status = ReadScriptCommands(invocation.command.file, script); status != Success)
            return status;
    // Only the chain's commands name parts; a broken database stops nothing else.
    PartsDatabase parts;
    const CommandKind kind = invocation.command.kind;
    const bool namesParts = kind == CommandKind::Chain || kind == CommandKind::Idcode || kind == CommandKind::Ir ||
                            kind == CommandKind::Dr || kind == CommandKind::Run ||
                            kind == CommandKind::Shell || kind == CommandKind::Bscan;
    if (std::string error; namesParts && !LoadParts(invocation.options, parts, error))
        return Fail(Usage, error);

    StartJtagBinding();
    if (!JtagLibraryLoaded)
        return Fail(Failed, "the library is not loaded: it is missing or lacks some of the 26 "
                            "entry points");
    int status = Failed;
    try {
        status = Execute(invocation, script, std::move(parts));
    } catch (const std::exception &e) {
        status = Fail(Failed, e.what());
    } catch (...) {
        status = Fail(Failed, "an unexpected failure");
    }
    EndJtagBinding();
    return status;
}
