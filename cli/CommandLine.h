// The command line of zeqjtag: global options anywhere, one subcommand with
// its own operands and options. Script lines are read as subcommands alone.
#pragma once

#include "Arguments.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

enum class OutputFormat { Text, Json, Console };
enum class InitSequence { Plain, OpenOcd, None };

struct GlobalOptions {
    std::optional<std::string> adapterName;
    std::optional<std::int32_t> location;
    InitSequence init = InitSequence::Plain;
    std::uint32_t divisor = 5; // the console's start value
    OutputFormat format = OutputFormat::Text;
    std::optional<std::string> partsFile;
    std::optional<std::string> bsdlFolder; // BSDL files that name parts
};

enum class CommandKind { List, Version, Errors, Chain, Idcode, Ir, Dr, Pins, Clock, Loopback, Pulses, Reset, Run,
                         Shell, Svf, Bsdl, Bscan };

enum class BscanAction { Sample, Extest, Release, Watch, Test };

struct Command {
    CommandKind kind = CommandKind::List;
    std::string name;
    // ir, dr
    ScanBits bits;
    bool read = false;
    std::uint32_t endState = 2;          // Run-Test/Idle, the console's start value
    std::optional<std::uint32_t> device; // 1-based, nearest TDO first
    // chain
    bool emitOpenOcd = false;
    // idcode
    std::optional<std::uint32_t> irlen;
    std::optional<std::string> opcode; // read once the length is known
    // pins
    std::vector<PinSetting> pins;
    // clock, pulses
    std::uint32_t number = 0;
    // loopback
    bool on = false;
    // run, svf, bsdl
    std::string file;
    // svf
    bool keepGoing = false;
    bool progress = false;
    bool quiet = false;
    bool checkOnly = false;
    std::optional<PinSetting> trst; // its level unused: TRST is low while asserted

    // bsdl, bscan
    std::optional<std::string> package;
    // bscan: its action; extest's PORT=0|1|z words; test's netlist is `file`
    BscanAction bscanAction = BscanAction::Sample;
    std::vector<std::pair<std::string, std::string>> portLevels;
    std::optional<std::string> bsdlFile;
    std::optional<std::string> vcdFile;
    std::optional<std::uint32_t> intervalMs; // between samples of a watch; 100 unless given
    std::optional<std::uint32_t> count; // samples of a watch

    // Whether the command works on an opened adapter.
    bool needsAdapter() const
    {
        return kind != CommandKind::List && kind != CommandKind::Version && kind != CommandKind::Errors &&
               kind != CommandKind::Run && kind != CommandKind::Shell &&
               kind != CommandKind::Svf && kind != CommandKind::Bsdl;
    }
};

struct Invocation {
    GlobalOptions options;
    Command command;
};

// What the command line asks for besides a command.
enum class Request { Help, ProgramVersion };

// A usage error: the one line that says what is wrong.
struct UsageError {
    std::string line;
};

std::variant<Invocation, Request, UsageError> ParseCommandLine(const std::vector<std::string> &args);
// One subcommand with its words (a script line, or what follows the global options).
std::variant<Command, UsageError> ParseSubcommand(const std::vector<std::string> &words);

// The bits of idcode's --opcode for an instruction register of irlen bits:
// a bit text of exactly that length, or 0xHEX (its length is irlen).
std::optional<ScanBits> ParseOpcode(const std::string &text, std::uint32_t irlen);

extern const char *const UsageText;
