// The command line and the script reader, before any adapter is touched.
#include "CommandLine.h"
#include "Script.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace {

std::vector<std::string> Split(const std::string &text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ') {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        } else {
            word += c == '_' ? ' ' : c; // '_' stands for a blank inside a word
        }
    }
    if (!word.empty())
        words.push_back(word);
    return words;
}

Invocation Parsed(const std::string &line)
{
    auto parsed = ParseCommandLine(Split(line));
    if (const auto *error = std::get_if<UsageError>(&parsed))
        ADD_FAILURE() << line << ": " << error->line;
    EXPECT_TRUE(std::holds_alternative<Invocation>(parsed)) << line;
    return std::holds_alternative<Invocation>(parsed) ? std::get<Invocation>(parsed) : Invocation{};
}

TEST(CommandLine, GlobalOptionsGoBeforeOrAfterTheCommand)
{
    const Invocation a = Parsed("-a ZW4402D_B --init openocd chain --json");
    EXPECT_EQ(a.options.adapterName, "ZW4402D B");
    EXPECT_EQ(a.options.init, InitSequence::OpenOcd);
    EXPECT_EQ(a.options.format, OutputFormat::Json);
    EXPECT_EQ(a.command.kind, CommandKind::Chain);

    const Invocation b = Parsed("dr 0x1234:16 --read --end=pause-dr -l 0x112 --device 3");
    EXPECT_EQ(b.options.location, 0x112);
    EXPECT_EQ(b.command.kind, CommandKind::Dr);
    EXPECT_TRUE(b.command.read);
    EXPECT_EQ(b.command.endState, 3u);
    EXPECT_EQ(b.command.device, 3u);
    EXPECT_EQ(b.command.bits.bitCount, 16u);
    EXPECT_EQ(b.command.bits.bytes, (TByteArray{0x34, 0x12}));
}

TEST(CommandLine, BsdlTakesAFileAndAPackageAndNeedsNoAdapter)
{
    const Invocation read = Parsed("--json bsdl parts/xc7a35t.bsd --package=CSG324");
    EXPECT_EQ(read.command.kind, CommandKind::Bsdl);
    EXPECT_EQ(read.command.file, "parts/xc7a35t.bsd");
    EXPECT_EQ(read.command.package, "CSG324");
    EXPECT_EQ(read.options.format, OutputFormat::Json);
    EXPECT_FALSE(read.command.needsAdapter());
    const Invocation chain = Parsed("chain --bsdl-dir /bench/bsdl");
    EXPECT_EQ(chain.options.bsdlFolder, "/bench/bsdl");
}

TEST(CommandLine, BscanTakesAnActionItsDeviceAndItsOptions)
{
    const Invocation extest = Parsed("bscan extest PA0=1 PA1=z --device 2 --bsdl=u2.bsd --package TQ100");
    EXPECT_EQ(extest.command.kind, CommandKind::Bscan);
    EXPECT_EQ(extest.command.name, "bscan extest");
    EXPECT_EQ(extest.command.bscanAction, BscanAction::Extest);
    EXPECT_EQ(extest.command.device, 2u);
    EXPECT_EQ(extest.command.bsdlFile, "u2.bsd");
    EXPECT_EQ(extest.command.package, "TQ100");
    EXPECT_EQ(extest.command.portLevels,
              (std::vector<std::pair<std::string, std::string>>{{"PA0", "1"}, {"PA1", "z"}}));
    EXPECT_TRUE(extest.command.needsAdapter());
    const Invocation watch = Parsed("bscan watch --device 1 --vcd pins.vcd --interval 0 --count 3");
    EXPECT_EQ(watch.command.bscanAction, BscanAction::Watch);
    EXPECT_EQ(watch.command.vcdFile, "pins.vcd");
    EXPECT_EQ(watch.command.intervalMs, 0u);
    EXPECT_EQ(watch.command.count, 3u);
    const Invocation test = Parsed("bscan test board.json");
    EXPECT_EQ(test.command.bscanAction, BscanAction::Test);
    EXPECT_EQ(test.command.file, "board.json");
}

TEST(CommandLine, BitsAreABitTextOrHexWithItsLength)
{
    // The console's notation: rightmost first on the wire, blanks skipped.
    const Invocation text = Parsed("ir 1_1100_1010");
    EXPECT_EQ(text.command.bits.bitCount, 9u);
    EXPECT_EQ(text.command.bits.bytes, (TByteArray{0xCA, 0x01}));
    const Invocation hex = Parsed("ir 0x1CA:9");
    EXPECT_EQ(hex.command.bits.bitCount, 9u);
    EXPECT_EQ(hex.command.bits.bytes, text.command.bits.bytes);
    EXPECT_EQ(Parsed("dr 0x0:524280").command.bits.bytes.size(), 65535u);
    const Invocation opcode = Parsed("idcode --irlen 10 --opcode 0x6");
    EXPECT_EQ(opcode.command.irlen, 10u);
    EXPECT_EQ(ParseOpcode(*opcode.command.opcode, 10)->bytes, (TByteArray{0x06, 0x00}));
    EXPECT_EQ(Parsed("pins upper1=1 lower4=0").command.pins.size(), 2u);
}

TEST(CommandLine, UsageErrorsSayWhatIsWrongInOneLine)
{
    const struct {
        const char *line;
        const char *error;
    } cases[] = {
        {"", "no command (see zeqjtag --help)"},
        {"scan", "unknown command scan"},
        {"chain extra", "chain: unexpected operand extra"},
        {"ir", "ir: missing operand"},
        {"ir 01x1", "ir: 01x1: not scan bits (a bit text of 0, 1 and blanks, or 0xHEX:LENGTH)"},
        {"ir 0x1F", "ir: 0x1F: a hex value needs its length in bits: 0xHEX:LENGTH"},
        {"ir 0x1F:4", "ir: 0x1F:4: 0x1F is wider than its length of 4 bits"},
        {"ir 0xFF:3", "ir: 0xFF:3: 0xFF is wider than its length of 3 bits"},
        {"ir 0x2:1", "ir: 0x2:1: 0x2 is wider than its length of 1 bit"},
        {"ir 0x0:524281", "ir: 0x0:524281: longer than the library's maximum of 524280 bits"},
        {"dr 0x0:12345678901234567890", "dr: 0x0:12345678901234567890: longer than the library's maximum of "
                                        "524280 bits"},
        {"dr 0x0:0", "dr: 0x0:0: a scan is at least 1 bit long"},
        {"dr 0x0:x20", "dr: 0x0:x20: the length x20 is not a number"},
        {"dr 0x0:", "dr: 0x0:: no length after the colon: 0xHEX:LENGTH"},
        {"dr 0xG1:8", "dr: 0xG1:8: G is not a hex digit"},
        {"dr 0x:8", "dr: 0x:8: no hex digits before the length"},
        {"dr 1 --end sideways", "dr: --end sideways: not a TAP state (reset, idle, pause-dr, pause-ir, shift-dr, "
                                "shift-ir)"},
        {"dr 1 --device 0", "dr: --device 0: not a device number (1 and up)"},
        {"dr 1 --device", "dr: --device needs a value"},
        {"dr 1 --verbose", "dr: unknown option --verbose"},
        {"idcode --irlen 5", "idcode: --irlen and --opcode go together"},
        {"idcode --irlen 1 --opcode 1", "idcode: --irlen 1: must be 2 to 524280"},
        {"idcode --irlen 5 --opcode 0x20", "idcode: --opcode 0x20: not 5 bits (a bit text, or 0xHEX)"},
        {"idcode --irlen 5 --opcode 110", "idcode: --opcode 110: not 5 bits (a bit text, or 0xHEX)"},
        {"clock 65536", "clock: 65536: the divisor must be 0 to 65535"},
        {"clock -1", "clock: -1: a negative number; the divisor must be 0 to 65535"},
        {"pulses -5", "pulses: -5: a negative number; the pulse count must be 1 to 2000000000"},
        {"--jsno chain", "unknown option --jsno"},
        {"pulses 0", "pulses: 0: the pulse count must be 1 to 2000000000"},
        {"pulses 2000000001", "pulses: 2000000001: the pulse count must be 1 to 2000000000"},
        {"loopback maybe", "loopback: maybe: on or off"},
        {"pins upper5=1", "pins: upper5=1: not a pin setting (lower1..4 or upper1..4, =0 or =1)"},
        {"pins upper1=2", "pins: upper1=2: not a pin setting (lower1..4 or upper1..4, =0 or =1)"},
        {"-l 2147483648 list", "--location 2147483648: not a location (0 to 2147483647)"},
        {"-a list", "no command (see zeqjtag --help)"},
        {"--init fast chain", "--init fast: plain, openocd or none"},
        {"--divisor 70000 chain", "--divisor 70000: must be 0 to 65535"},
        {"--format console list", "--format console: only chain and idcode print the console's lines"},
        {"--format console chain --emit openocd", "chain: --emit openocd and --format console exclude each other"},
        {"chain --emit urjtag", "chain: --emit urjtag: only openocd is known"},
        {"chain -a", "--adapter needs a value"},
        {"bsdl", "bsdl: missing operand"},
        {"bsdl a.bsd b.bsd", "bsdl: unexpected operand b.bsd"},
        {"bsdl a.bsd --package", "bsdl: --package needs a value"},
        {"chain --package fg484", "chain: unknown option --package"},
        {"--format console bsdl a.bsd", "--format console: only chain and idcode print the console's lines"},
        {"chain --bsdl-dir", "--bsdl-dir needs a value"},
        {"bscan", "bscan: sample, extest, release, watch or test"},
        {"bscan sample", "bscan sample: --device N is needed"},
        {"bscan release --device 1 PA0", "bscan release: unexpected operand PA0"},
        {"bscan extest --device 1", "bscan extest: missing PORT=0|1|z"},
        {"bscan extest --device 1 PA0", "bscan extest: PA0: not PORT=0, PORT=1 or PORT=z"},
        {"bscan extest --device 1 =1", "bscan extest: =1: not PORT=0, PORT=1 or PORT=z"},
        {"bscan sample --device 1 --package TQ100", "bscan sample: --package goes with --bsdl"},
        {"bscan sample --device 1 --count 2", "bscan sample: --vcd, --interval and --count go with watch"},
        {"bscan watch --device 1 --count 0", "bscan: --count 0: a number of samples, 1 and up"},
        {"bscan watch --device 1 --interval -5", "bscan: --interval -5: milliseconds, 0 to 3600000"},
        {"bscan test", "bscan test: missing operand NETLIST"},
        {"bscan test a.json --device 1", "bscan test: the netlist names the devices, their BSDL files and packages"},
        {"ir 1 --vcd x", "ir: unknown option --vcd"},
    };
    for (const auto &c : cases) {
        const auto parsed = ParseCommandLine(Split(c.line));
        ASSERT_TRUE(std::holds_alternative<UsageError>(parsed)) << c.line;
        EXPECT_EQ(std::get<UsageError>(parsed).line, c.error) << c.line;
    }
    EXPECT_EQ(std::get<UsageError>(ParseCommandLine({"dr", std::string(524281, '1')})).line,
              "dr: " + std::string(524281, '1') + ": 524281 bits, longer than the library's maximum of 524280 bits");
    const std::string longName(50, 'n');
    EXPECT_EQ(std::get<UsageError>(ParseCommandLine({"-a", longName, "list"})).line,
              "--adapter: a name of 1 to 49 bytes");
    EXPECT_EQ(std::get<Request>(ParseCommandLine({"chain", "--help"})), Request::Help);
}

TEST(Script, LinesAreReadWithTheirNumbersAndQuotedWords)
{
    const auto read = ReadScript("# a comment\n\nir --device 2 0x9:6   # the IDCODE\r\n  dr \"0000 0001\" --read\t\n"
                                 "reset");
    ASSERT_TRUE(std::holds_alternative<std::vector<ScriptLine>>(read));
    const auto &lines = std::get<std::vector<ScriptLine>>(read);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].number, 3u);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"ir", "--device", "2", "0x9:6"}));
    EXPECT_EQ(lines[1].number, 4u);
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"dr", "0000 0001", "--read"}));
    EXPECT_EQ(lines[2].number, 5u);
    EXPECT_EQ(lines[2].words, (std::vector<std::string>{"reset"}));
    EXPECT_EQ(std::get<std::vector<ScriptLine>>(ReadScript("")).size(), 0u);
    EXPECT_EQ(std::get<std::vector<ScriptLine>>(ReadScript("\"#\" \"\"")).front().words,
              (std::vector<std::string>{"#", ""}));
}

TEST(Script, AnOpenQuoteOrANulByteNamesItsLine)
{
    const auto open = ReadScript("reset\nir \"01\n");
    ASSERT_TRUE(std::holds_alternative<ScriptError>(open));
    EXPECT_EQ(std::get<ScriptError>(open).number, 2u);
    EXPECT_EQ(std::get<ScriptError>(open).what, "a quote left open");
    const auto nul = ReadScript(std::string("reset\n\nre\0set\n", 14));
    ASSERT_TRUE(std::holds_alternative<ScriptError>(nul));
    EXPECT_EQ(std::get<ScriptError>(nul).number, 3u);
}

} // namespace
