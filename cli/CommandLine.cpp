#include "CommandLine.h"

#include "zeqjtag.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <string_view>

const char *const UsageText = R"(usage: zeqjtag [OPTION]... COMMAND [ARGUMENT]...
The ZEQJTAG bench on the command line.

Commands:
  list                  the adapters: index, name, location
  version               this program's and the library's versions
  errors                every status code with its name and the library's message
  chain [--emit openocd]
                        every device of the scan chain, named, with its
                        instruction-register length; --emit openocd prints the
                        jtag newtap lines for OpenOCD instead
  idcode [--device N] [--irlen N --opcode BITS]
                        read one device's IDCODE through its IDCODE instruction
  ir BITS [--read] [--end STATE] [--device N]
  dr BITS [--read] [--end STATE] [--device N]
                        write (--read: write and read) the instruction or data
                        register; --device N keeps the other devices in BYPASS
  pins [lower1..4=0|1 upper1..4=0|1]...
                        read, or drive, the general-purpose pins
  clock DIVISOR         set the clock divisor (0..65535)
  loopback on|off       TDI-to-TDO loop-back
  pulses N              N clock pulses (1..2000000000)
  reset                 every TAP to Test-Logic-Reset
  run FILE|-            one adapter session: one command per line, '#' comments
  shell                 one adapter session, a command a line as you type them
                        (with history); settings hold until you leave it
  svf FILE|- [--check] [--keep-going] [--progress|--quiet] [--trst PIN]
                        play an SVF file, checked whole before anything is
                        played; stops at the first TDO mismatch unless
                        --keep-going; --check only checks; --trst names the
                        pin that drives TRST (upper1 for the openocd
                        initialisation)
  bsdl FILE [--package NAME]
                        the part a BSDL file describes: instructions, IDCODE,
                        boundary register and ports (no adapter is opened)
  bscan sample|release --device N [--bsdl FILE] [--package NAME]
  bscan extest PORT=0|1|z... --device N [--bsdl FILE] [--package NAME]
  bscan watch --device N [--vcd FILE] [--interval MS] [--count N]
  bscan test NETLIST    boundary scan of one device (its BSDL file found by
                        IDCODE in --bsdl-dir unless --bsdl names it): sample
                        its pins, drive them (EXTEST holds within a run or
                        shell until release), back to BYPASS, or watch them
                        change; test: the interconnect test of a board's nets

Options:
  -a, --adapter NAME    the adapter by name (default: the first adapter)
  -l, --location ID     the adapter by location
      --init plain|openocd|none
                        how the adapter is initialised after opening (default
                        plain; openocd also releases TRST on upper pin 1)
      --divisor N       the clock divisor of the initialisation (default 5)
      --json            one JSON document per command
      --format text|json|console
                        console: the bench console's own log lines (chain, idcode)
      --parts FILE      a parts database searched before the others
      --bsdl-dir DIR    BSDL files that name parts, searched before the
                        databases (then $XDG_DATA_HOME/zeqjtag/bsdl)
  -h, --help            this text
      --version         this program's version

BITS: a bit text, rightmost bit first on the wire ("1 0110"), or 0xHEX:LENGTH.
STATE: reset, idle (default), pause-dr, pause-ir, shift-dr, shift-ir.
Devices are numbered from 1, nearest TDO first, as the chain lists them.
Exit status: 0 success, 1 a library call or the chain failed or a TDO
mismatch, 2 a usage error or a fault in a file.
)";

namespace {

// An option's value: "--name VALUE" or "--name=VALUE".
struct Words {
    const std::vector<std::string> &words;
    std::size_t at = 0;

    bool done() const { return at >= words.size(); }
    const std::string &peek() const { return words[at]; }
};

bool MatchOption(Words &w, std::string_view name, std::string_view shortName, std::optional<std::string> &value,
                 std::optional<UsageError> &error)
{
    const std::string &word = w.peek();
    if (word == name || (!shortName.empty() && word == shortName)) {
        if (w.at + 1 >= w.words.size()) {
            error = UsageError{std::string(name) + " needs a value"};
            return true;
        }
        value = w.words[w.at + 1];
        w.at += 2;
        return true;
    }
    if (word.size() > name.size() && word.compare(0, name.size(), name) == 0 && word[name.size()] == '=') {
        value = word.substr(name.size() + 1);
        ++w.at;
        return true;
    }
    return false;
}

struct CommandName {
    const char *name;
    CommandKind kind;
};
constexpr std::array<CommandName, 17> CommandNames = {{{"list", CommandKind::List},
                                                       {"version", CommandKind::Version},
                                                       {"errors", CommandKind::Errors},
                                                       {"chain", CommandKind::Chain},
                                                       {"idcode", CommandKind::Idcode},
                                                       {"ir", CommandKind::Ir},
                                                       {"dr", CommandKind::Dr},
                                                       {"pins", CommandKind::Pins},
                                                       {"clock", CommandKind::Clock},
                                                       {"loopback", CommandKind::Loopback},
                                                       {"pulses", CommandKind::Pulses},
                                                       {"reset", CommandKind::Reset},
                                                       {"run", CommandKind::Run},
                                                       {"shell", CommandKind::Shell},
                                                       {"svf", CommandKind::Svf},
                                                       {"bsdl", CommandKind::Bsdl},
                                                       {"bscan", CommandKind::Bscan}}};

UsageError Bad(const Command &command, const std::string &what)
{
    return UsageError{command.name + ": " + what};
}

std::optional<UsageError> ParseBscanOperands(Command &command, const std::vector<std::string> &operands)
{
    static constexpr std::array<std::pair<const char *, BscanAction>, 5> actions = {
        {{"sample", BscanAction::Sample},
         {"extest", BscanAction::Extest},
         {"release", BscanAction::Release},
         {"watch", BscanAction::Watch},
         {"test", BscanAction::Test}}};
    if (operands.empty())
        return Bad(command, "sample, extest, release, watch or test");
    bool known = false;
    for (const auto &[name, action] : actions)
        if (operands[0] == name) {
            command.bscanAction = action;
            known = true;
        }
    if (!known)
        return Bad(command, operands[0] + ": not sample, extest, release, watch or test");
    command.name = "bscan " + operands[0];
    const BscanAction action = command.bscanAction;
    const bool watch = action == BscanAction::Watch;
    if (!watch && (command.vcdFile || command.count || command.intervalMs))
        return Bad(command, "--vcd, --interval and --count go with watch");
    if (action == BscanAction::Test) {
        if (command.device || command.bsdlFile || command.package)
            return Bad(command, "the netlist names the devices, their BSDL files and packages");
        if (operands.size() != 2)
            return Bad(command, operands.size() < 2 ? "missing operand NETLIST" : "unexpected operand " + operands[2]);
        command.file = operands[1];
        return std::nullopt;
    }
    if (!command.device)
        return Bad(command, "--device N is needed");
    if (command.package && !command.bsdlFile)
        return Bad(command, "--package goes with --bsdl");
    if (action != BscanAction::Extest) {
        if (operands.size() > 1)
            return Bad(command, "unexpected operand " + operands[1]);
        return std::nullopt;
    }
    if (operands.size() < 2)
        return Bad(command, "missing PORT=0|1|z");
    for (std::size_t i = 1; i < operands.size(); ++i) {
        const std::string &word = operands[i];
        const std::size_t equals = word.rfind('=');
        const std::string level = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (equals == std::string::npos || equals == 0 || (level != "0" && level != "1" && level != "z" && level != "Z"))
            return Bad(command, word + ": not PORT=0, PORT=1 or PORT=z");
        command.portLevels.emplace_back(word.substr(0, equals), level);
    }
    return std::nullopt;
}

// The operands and options of one command, after its name.
std::optional<UsageError> ParseCommandWords(Command &command, Words &w)
{
    std::vector<std::string> operands;
    while (!w.done()) {
        std::optional<std::string> value;
        std::optional<UsageError> error;
        const std::string &word = w.peek();
        const bool scan = command.kind == CommandKind::Ir || command.kind == CommandKind::Dr;
        const bool bscan = command.kind == CommandKind::Bscan;
        const bool deviceOption = scan || command.kind == CommandKind::Idcode || bscan;
        if (scan && word == "--read") {
            command.read = true;
            ++w.at;
        } else if (scan && MatchOption(w, "--end", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            const auto state = ParseTapState(*value);
            if (!state)
                return Bad(command, "--end " + *value + ": not a TAP state (" + TapStateShortNames + ")");
            command.endState = *state;
        } else if (deviceOption && MatchOption(w, "--device", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            const auto device = ParseNumber(*value, 1, ZEQ_MAX_SCAN_BITS);
            if (!device)
                return Bad(command, "--device " + *value + ": not a device number (1 and up)");
            command.device = static_cast<std::uint32_t>(*device);
        } else if (command.kind == CommandKind::Chain && MatchOption(w, "--emit", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            if (*value != "openocd")
                return Bad(command, "--emit " + *value + ": only openocd is known");
            command.emitOpenOcd = true;
        } else if (command.kind == CommandKind::Idcode && MatchOption(w, "--irlen", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            const auto irlen = ParseNumber(*value, 2, ZEQ_MAX_SCAN_BITS);
            if (!irlen)
                return Bad(command, "--irlen " + *value + ": must be 2 to 524280");
            command.irlen = static_cast<std::uint32_t>(*irlen);
        } else if (command.kind == CommandKind::Idcode && MatchOption(w, "--opcode", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            command.opcode = *value;
        } else if (command.kind == CommandKind::Svf && (word == "--keep-going" || word == "--progress" ||
                                                        word == "--quiet" || word == "--check")) {
            (word == "--keep-going" ? command.keepGoing
             : word == "--progress" ? command.progress
             : word == "--quiet"    ? command.quiet
                                    : command.checkOnly) = true;
            ++w.at;
        } else if (command.kind == CommandKind::Svf && MatchOption(w, "--trst", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            // A pin name alone; the setting reader wants a level too.
            const auto pin = ParsePinSetting(*value + "=0");
            if (!pin || value->find('=') != std::string::npos)
                return Bad(command, "--trst " + *value + ": not a pin (lower1..4 or upper1..4)");
            command.trst = *pin;
        } else if (bscan && MatchOption(w, "--bsdl", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            command.bsdlFile = *value;
        } else if (bscan && MatchOption(w, "--vcd", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            command.vcdFile = *value;
        } else if (bscan && MatchOption(w, "--interval", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            const auto interval = ParseNumber(*value, 0, 3600000);
            if (!interval)
                return Bad(command, "--interval " + *value + ": milliseconds, 0 to 3600000");
            command.intervalMs = static_cast<std::uint32_t>(*interval);
        } else if (bscan && MatchOption(w, "--count", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            const auto count = ParseNumber(*value, 1, INT32_MAX);
            if (!count)
                return Bad(command, "--count " + *value + ": a number of samples, 1 and up");
            command.count = static_cast<std::uint32_t>(*count);
        } else if ((command.kind == CommandKind::Bsdl || bscan) && MatchOption(w, "--package", "", value, error)) {
            if (error)
                return Bad(command, error->line);
            command.package = *value;
        } else if (word.size() > 1 && word[0] == '-' && !std::isdigit(static_cast<unsigned char>(word[1]))) {
            return Bad(command, "unknown option " + word);
        } else {
            operands.push_back(word);
            ++w.at;
        }
    }

    const auto expect = [&](std::size_t count) -> std::optional<UsageError> {
        if (operands.size() < count)
            return Bad(command, "missing operand");
        if (operands.size() > count)
            return Bad(command, "unexpected operand " + operands[count]);
        return std::nullopt;
    };
    switch (command.kind) {
    case CommandKind::List:
    case CommandKind::Version:
    case CommandKind::Errors:
    case CommandKind::Chain:
    case CommandKind::Reset:
    case CommandKind::Shell:
        return expect(0);
    case CommandKind::Idcode:
        if (command.irlen.has_value() != command.opcode.has_value())
            return Bad(command, "--irlen and --opcode go together");
        if (command.irlen && !ParseOpcode(*command.opcode, *command.irlen))
            return Bad(command, "--opcode " + *command.opcode + ": not " + std::to_string(*command.irlen) +
                                    " bits (a bit text, or 0xHEX)");
        return expect(0);
    case CommandKind::Ir:
    case CommandKind::Dr: {
        if (auto error = expect(1))
            return error;
        std::string why;
        const auto bits = ParseScanBits(operands[0], &why);
        if (!bits)
            return Bad(command, operands[0] + ": " + why);
        command.bits = *bits;
        return std::nullopt;
    }
    case CommandKind::Pins:
        for (const std::string &operand : operands) {
            const auto setting = ParsePinSetting(operand);
            if (!setting)
                return Bad(command, operand + ": not a pin setting (lower1..4 or upper1..4, =0 or =1)");
            command.pins.push_back(*setting);
        }
        return std::nullopt;
    case CommandKind::Clock:
    case CommandKind::Pulses: {
        if (auto error = expect(1))
            return error;
        const bool clock = command.kind == CommandKind::Clock;
        const auto number = clock ? ParseNumber(operands[0], 0, ZEQ_MAX_CLOCK_DIVISOR)
                                  : ParseNumber(operands[0], ZEQ_MIN_CLOCK_PULSES, ZEQ_MAX_CLOCK_PULSES);
        if (!number)
            return Bad(command, operands[0] + (operands[0][0] == '-' ? ": a negative number;" : ":") +
                                    (clock ? " the divisor must be 0 to 65535"
                                           : " the pulse count must be 1 to 2000000000"));
        command.number = static_cast<std::uint32_t>(*number);
        return std::nullopt;
    }
    case CommandKind::Loopback:
        if (auto error = expect(1))
            return error;
        if (operands[0] != "on" && operands[0] != "off")
            return Bad(command, operands[0] + ": on or off");
        command.on = operands[0] == "on";
        return std::nullopt;
    case CommandKind::Bscan:
        return ParseBscanOperands(command, operands);
    case CommandKind::Run:
    case CommandKind::Svf:
    case CommandKind::Bsdl:
        if (auto error = expect(1))
            return error;
        if (command.progress && command.quiet)
            return Bad(command, "--progress and --quiet exclude each other");
        command.file = operands[0];
        return std::nullopt;
    }
    return std::nullopt;
}

std::variant<Command, UsageError> ParseCommandAt(Words &w)
{
    Command command;
    const std::string &name = w.peek();
    bool known = false;
    for (const CommandName &entry : CommandNames) {
        if (name == entry.name) {
            command.kind = entry.kind;
            known = true;
        }
    }
    if (!known)
        return UsageError{(name.size() > 1 && name[0] == '-' ? "unknown option " : "unknown command ") + name};
    command.name = name;
    ++w.at;
    if (auto error = ParseCommandWords(command, w))
        return *error;
    return command;
}

} // namespace

std::optional<ScanBits> ParseOpcode(const std::string &text, std::uint32_t irlen)
{
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const auto bits =
        ParseScanBits(hex && text.find(':') == std::string::npos ? text + ":" + std::to_string(irlen) : text);
    if (!bits || bits->bitCount != irlen)
        return std::nullopt;
    return bits;
}

std::variant<Command, UsageError> ParseSubcommand(const std::vector<std::string> &words)
{
    if (words.empty())
        return UsageError{"no command"};
    Words w{words};
    return ParseCommandAt(w);
}

std::variant<Invocation, Request, UsageError> ParseCommandLine(const std::vector<std::string> &args)
{
    Invocation invocation;
    GlobalOptions &options = invocation.options;
    std::vector<std::string> commandWords;
    Words w{args};
    while (!w.done()) {
        std::optional<std::string> value;
        std::optional<UsageError> error;
        const std::string &word = w.peek();
        if (word == "-h" || word == "--help")
            return Request::Help;
        if (word == "--version")
            return Request::ProgramVersion;
        if (word == "--json") {
            options.format = OutputFormat::Json;
            ++w.at;
        } else if (MatchOption(w, "--adapter", "-a", value, error)) {
            if (error)
                return *error;
            if (value->empty() || value->size() >= ZEQ_DEVICE_NAME_BUFFER_SIZE)
                return UsageError{"--adapter: a name of 1 to 49 bytes"};
            options.adapterName = *value;
        } else if (MatchOption(w, "--location", "-l", value, error)) {
            if (error)
                return *error;
            const auto location = ParseNumber(*value, 0, INT32_MAX);
            if (!location)
                return UsageError{"--location " + *value + ": not a location (0 to 2147483647)"};
            options.location = static_cast<std::int32_t>(*location);
        } else if (MatchOption(w, "--init", "", value, error)) {
            if (error)
                return *error;
            if (*value == "plain")
                options.init = InitSequence::Plain;
            else if (*value == "openocd")
                options.init = InitSequence::OpenOcd;
            else if (*value == "none")
                options.init = InitSequence::None;
            else
                return UsageError{"--init " + *value + ": plain, openocd or none"};
        } else if (MatchOption(w, "--divisor", "", value, error)) {
            if (error)
                return *error;
            const auto divisor = ParseNumber(*value, 0, ZEQ_MAX_CLOCK_DIVISOR);
            if (!divisor)
                return UsageError{"--divisor " + *value + ": must be 0 to 65535"};
            options.divisor = static_cast<std::uint32_t>(*divisor);
        } else if (MatchOption(w, "--format", "", value, error)) {
            if (error)
                return *error;
            if (*value == "text")
                options.format = OutputFormat::Text;
            else if (*value == "json")
                options.format = OutputFormat::Json;
            else if (*value == "console")
                options.format = OutputFormat::Console;
            else
                return UsageError{"--format " + *value + ": text, json or console"};
        } else if (MatchOption(w, "--parts", "", value, error)) {
            if (error)
                return *error;
            options.partsFile = *value;
        } else if (MatchOption(w, "--bsdl-dir", "", value, error)) {
            if (error)
                return *error;
            options.bsdlFolder = *value;
        } else {
            commandWords.push_back(word);
            ++w.at;
        }
    }
    if (commandWords.empty())
        return UsageError{"no command (see zeqjtag --help)"};
    auto parsed = ParseSubcommand(commandWords);
    if (auto *error = std::get_if<UsageError>(&parsed))
        return *error;
    invocation.command = std::get<Command>(std::move(parsed));
    const CommandKind kind = invocation.command.kind;
    if (options.format == OutputFormat::Console && kind != CommandKind::Chain && kind != CommandKind::Idcode &&
        kind != CommandKind::Run && kind != CommandKind::Shell)
        return UsageError{"--format console: only chain and idcode print the console's lines"};
    if (kind == CommandKind::Svf && options.init == InitSequence::None)
        return UsageError{"svf: --init none leaves the adapter unusable for playing"};
    if (options.format == OutputFormat::Console && invocation.command.emitOpenOcd)
        return UsageError{"chain: --emit openocd and --format console exclude each other"};
    return invocation;
}
