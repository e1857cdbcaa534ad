// zeqjtag svf run as its user runs it, against the real libzeqjtag and a
// simulated device configured as the files expect it: IR 8, IDCODE
// 0x1A2B3C4D by opcode E0, a register that reads FF (opcode 02), and two
// that read back what was last written (03: 16 bits, 04: a million).
// Every check is on the exit status and the two outputs.
#include "RunProgram.h"
#include "TestTargets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using nlohmann::json;

std::string TempPath(const std::string &name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zeqjtag-svf-" + std::to_string(getpid()) + "-" + name;
}

const char *const Device = R"(
  {"ir_length": 8, "idcode": "0x1A2B3C4D", "idcode_opcode": "0xE0", "registers": [
    {"opcode": "0x02", "length": 8, "capture": "0xFF"},
    {"opcode": "0x03", "length": 16, "capture": "last"},
    {"opcode": "0x04", "length": 1000000, "capture": "last"}]})";
const std::string Board =
    std::string(R"({"adapters": [{"name": "T", "location": 4660, "trst": "upper1", "chain": [)") + Device + "]}]}";

// OpenOCD 0.12 reports success on each of these; the device reads all ones
// from register 02 and 0x1A2B3C4D from IDCODE.
struct SilentPass {
    std::string name, text, first;
};
std::vector<SilentPass> SilentPasses()
{
    return {
        {"two_on_a_line.svf", "SIR 8 TDI(E0); SDR 32 TDI(0) TDO(12345678);\n", ":1: TDO mismatch in SDR (32 bits)"},
        {"no_newline.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(12345678);", ":2: TDO mismatch in SDR (32 bits)"},
        {"mask_kept.svf", "SIR 8 TDI(02);\nSDR 8 TDI(00) TDO(FF) MASK(FF);\nSDR 8 TDI(00);\nSDR 8 TDI(00) TDO(5A);\n",
         ":4: TDO mismatch in SDR (8 bits)"},
    };
}

// A CPLD-style sequence: a register written, the instruction updated and
// the register captured along a STATE path through unstable states, clocks
// and a wait in Pause-DR, and the captured value read from there. Any
// stand-in for the path (a scan, a reset) would capture something else.
const char *const EraseStyle = R"(! written for these tests
TRST OFF;
ENDIR IRPAUSE;
ENDDR IDLE;
STATE RESET;
STATE IDLE;
FREQUENCY 1.00E+06 HZ;
SIR 8 TDI (E0);
SDR 32 TDI (00000000) TDO (1A2B3C4D) MASK (0FFFFFFF);
SIR 8 TDI (03);
SDR 16 TDI (BEEF);
SIR 8 TDI (03);
STATE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;
RUNTEST DRPAUSE 100 TCK 1.0E-3 SEC;
SDR 16 TDI (0000) TDO (BEEF);
)";

class Svf : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment = {"XDG_CONFIG_HOME=" + TempPath("xdg"), "HOME=" + TempPath("home"),
                       "ZEQJTAG_SIM_CONFIG=" + write("board.json", Board)};
    }
    void TearDown() override
    {
        for (const std::string &file : files)
            std::remove(file.c_str());
    }

    std::string write(const std::string &name, const std::string &text)
    {
        const std::string path = TempPath(name);
        std::ofstream(path, std::ios::binary) << text;
        files.push_back(path);
        return path;
    }

    // zeqjtag on adapter T, initialised as OpenOCD does (TRST released).
    ProgramRun svf(const std::string &file, std::vector<std::string> args = {}, const std::string &input = {})
    {
        std::vector<std::string> argv = {ZEQ_CLI_PATH, "-a", "T", "--init", "openocd"};
        argv.insert(argv.end(), {"svf", file});
        argv.insert(argv.end(), args.begin(), args.end());
        return RunProgram(argv, environment, input);
    }

    static std::string firstLine(const std::string &text) { return text.substr(0, text.find('\n')); }

    // The environment with another configuration file.
    std::vector<std::string> withConfig(const std::string &path) const
    {
        std::vector<std::string> env;
        for (const std::string &entry : environment)
            if (!entry.starts_with("ZEQJTAG_SIM_CONFIG="))
                env.push_back(entry);
        env.push_back("ZEQJTAG_SIM_CONFIG=" + path);
        return env;
    }

    std::vector<std::string> environment;
    std::vector<std::string> files;
};

// "F: 3 statements, 2 scans, 40 bits, 1 check, 0.001 s" without its time.
std::string Counts(const std::string &out)
{
    const std::size_t time = out.find(" s\n");
    return out.substr(0, time == std::string::npos ? 0 : out.rfind(", ", time));
}

// The board with a recording named relative to its file.
std::string RecordingBoard(const std::string &record)
{
    std::string board = Board;
    board.insert(board.find(R"("chain")"), R"("record": ")" + record + R"(", )");
    return board;
}

std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The SIR and SDR lines of a recording, from the first that starts with
// `from` on.
std::vector<std::string> ScansFrom(const std::string &recording, const std::string &from)
{
    std::vector<std::string> scans;
    std::size_t at = 0;
    while (at < recording.size()) {
        const std::size_t end = recording.find('\n', at);
        const std::string line = recording.substr(at, end - at);
        at = end == std::string::npos ? recording.size() : end + 1;
        if ((line.starts_with("SIR ") || line.starts_with("SDR ")) && (!scans.empty() || line.starts_with(from)))
            scans.push_back(line);
    }
    return scans;
}

// The server takes the next host only once the last one's session has
// ended, and with it that session's recording: a host that just says 'Q'
// and is not told "busy" comes after it.
void AwaitSessionEnd(std::uint16_t port)
{
    for (int i = 0; i < 100; ++i) {
        const ProgramRun q = RunProgram(
            {"/bin/bash", "-c", "exec 3<>/dev/tcp/127.0.0.1/" + std::to_string(port) + " && printf Q >&3 && cat <&3"});
        if (q.status == 0 && q.out.empty())
            return;
        usleep(50000);
    }
    ADD_FAILURE() << "the server kept its last session";
}

TEST_F(Svf, PlaysAFileAndSaysWhatItDid)
{
    const std::string file = write("id.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(1A2B3C4D) MASK(0FFFFFFF);\n");
    const ProgramRun run = svf(file);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(Counts(run.out), file + ": 2 statements, 2 scans, 40 bits, 1 check");
}

// OpenOCD 0.12 reports success on each of these four; here each fails at
// the failing statement's own line, with nothing played after it.
TEST_F(Svf, TheFourSilentPassesOfOpenOcdFailAtTheirLine)
{
    std::string late = "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(0);\n";
    for (int i = 0; i < 300; ++i)
        late += "SDR 32 TDI(0);\n";
    std::vector<SilentPass> cases = SilentPasses();
    cases.push_back({"late.svf", late, ":2: TDO mismatch in SDR (32 bits)"});
    for (const SilentPass &c : cases) {
        const std::string file = write(c.name, c.text);
        const ProgramRun run = svf(file);
        EXPECT_EQ(run.status, 1) << c.name << run.err;
        EXPECT_EQ(firstLine(run.err), file + c.first);
        EXPECT_NE(run.out.find(", stopped"), std::string::npos) << run.out;
    }
    const ProgramRun late300 = svf(TempPath("late.svf"));
    EXPECT_EQ(late300.out.rfind(TempPath("late.svf") + ": 2 statements, 2 scans, 40 bits, 1 check, ", 0), 0u)
        << late300.out;
    EXPECT_EQ(late300.err, TempPath("late.svf") +
                               ":2: TDO mismatch in SDR (32 bits)\n"
                               "  want 00000000000000000000000000000000\n"
                               "  read 00011010001010110011110001001101\n"
                               "  mask 11111111111111111111111111111111\n"
                               "          ^^ ^   ^ ^ ^^  ^^^^   ^  ^^ ^\n"
                               "  15 bits differ: 0, 2, 3, 6, 10, 11, 12, 13, 16, 17, 19, 21, 25, 27, 28\n");
}

// A file with a fault plays nothing: exit 2 and where the fault is.
TEST_F(Svf, AFaultAnywhereStopsTheFileBeforeItStarts)
{
    const std::string file = write("bad.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(0);\nSDR 8 TDI(1FF);\n");
    const ProgramRun run = svf(file);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, file + ":3:11: the value is wider than its 8 bits\n");

    const ProgramRun check = svf(write("good.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(0);\n"), {}, {});
    EXPECT_EQ(check.status, 1);
    const std::string good = TempPath("good.svf");
    std::vector<std::string> argv = {ZEQ_CLI_PATH, "-a", "NoSuchAdapter", "svf", "--check", good};
    const ProgramRun untouched = RunProgram(argv, environment);
    EXPECT_EQ(untouched.status, 0) << untouched.err;
    EXPECT_EQ(untouched.out, good + ": 2 statements, nothing wrong\n");

    const ProgramRun noTrst = svf(write("trst.svf", "TRST ON;\n"));
    EXPECT_EQ(noTrst.status, 2);
    EXPECT_EQ(noTrst.err, TempPath("trst.svf") + ":1:1: TRST ON: name the adapter pin that drives TRST (--trst PIN)\n");
}

TEST_F(Svf, KeepsGoingAndListsEveryMismatchAsJson)
{
    const std::string file = write("two.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(0) MASK(F);\nSIR 8 TDI(02);\n"
                                              "SDR 8 TDI(0) TDO(7F);\nSDR 8 TDI(0) TDO(FF);\n");
    const ProgramRun run = svf(file, {"--json"}, {});
    EXPECT_EQ(run.status, 1);
    const json document = json::parse(run.out);
    EXPECT_EQ(document["stopped"], true);
    EXPECT_EQ(document["mismatches"].size(), 1u);

    const ProgramRun going = RunProgram({ZEQ_CLI_PATH, "-a", "T", "--init", "openocd", "--json", "svf",
                                         "--keep-going", file},
                                        environment);
    EXPECT_EQ(going.status, 1);
    const json all = json::parse(going.out);
    EXPECT_EQ(all["statements"], 5);
    EXPECT_EQ(all["checks"], 3);
    EXPECT_EQ(all["stopped"], false);
    EXPECT_EQ(all["mismatches"], json::parse(R"([
      {"line": 2, "statement": "SDR", "bits": 32, "want": "00000000", "read": "1A2B3C4D", "mask": "0000000F"},
      {"line": 4, "statement": "SDR", "bits": 8, "want": "7F", "read": "FF", "mask": "FF"}])"));
}

TEST_F(Svf, AStatePathThroughUnstableStatesIsWalkedExactly)
{
    const std::string file = write("erase.svf", EraseStyle);
    const ProgramRun run = svf(file, {}, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Standard input, with TRST driven by its pin and time-only waits.
    const ProgramRun piped = RunProgram({ZEQ_CLI_PATH, "-a", "T", "svf", "--trst", "upper1", "-"}, environment,
                                        "TRST ABSENT;\nSTATE IDLE;\nRUNTEST 2.0E-3 SEC;\nSIR 8 TDI(E0);\n"
                                        "SDR 32 TDI(0) TDO(1A2B3C4D);\n");
    // Initialised plain, the pin holds TRST low: the device is held until
    // the file says otherwise, and TRST ABSENT never does.
    EXPECT_EQ(piped.status, 1) << piped.err;
    EXPECT_EQ(firstLine(piped.err), "-:5: TDO mismatch in SDR (32 bits)");
    const ProgramRun released = RunProgram({ZEQ_CLI_PATH, "-a", "T", "svf", "--trst", "upper1", "-"}, environment,
                                           "TRST ON;\nSIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(FFFFFFFF);\nTRST OFF;\n"
                                           "STATE RESET;\nSIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(1A2B3C4D);\n");
    EXPECT_EQ(released.status, 0) << released.err;
}

// A bitstream-sized scan, its hex wrapped over many lines, written to a
// million-bit register and read back whole: pieces through the library and
// back together, at full size.
TEST_F(Svf, AMillionBitScanWrappedOverLinesGoesAndComesBack)
{
    std::string hex;
    for (int i = 0; i < 250000; ++i) {
        hex.push_back("0123456789abcdef"[(i * 7 + i / 13) % 16]);
        if (i % 80 == 79)
            hex += "\r\n";
    }
    const std::string file =
        write("bitstream.svf", "SIR 8 TDI(04);\nSDR 1000000 TDI(\n" + hex + ");\nSDR 1000000 TDI(0) TDO(\n" + hex + ");\n");
    const ProgramRun run = svf(file, {"--quiet"});
    EXPECT_EQ(run.status, 0) << firstLine(run.err);
    EXPECT_EQ(Counts(run.out), file + ": 3 statements, 3 scans, 2000008 bits, 1 check");

    // One bit off, far into the value: caught, and the bit named.
    std::string wrong = hex;
    ASSERT_EQ(wrong[3], '5');
    wrong[3] = '4'; // bit 0 of the 4th digit from the top
    const ProgramRun off = svf(write("off.svf", "SIR 8 TDI(04);\nSDR 1000000 TDI(\n" + hex +
                                                    ");\nSDR 1000000 TDI(0) TDO(\n" + wrong + ");\n"));
    EXPECT_EQ(off.status, 1);
    EXPECT_EQ(firstLine(off.err), TempPath("off.svf") + ":3129: TDO mismatch in SDR (1000000 bits)");
    EXPECT_NE(off.err.find("1 bit differs: 999984\n"), std::string::npos) << off.err;
}

TEST_F(Svf, TheProgressBarReachesAHundredPercent)
{
    const ProgramRun run = svf(write("p.svf", "SIR 8 TDI(E0);\n"), {"--progress"});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find("100 %\n"), std::string::npos) << run.err;
    const ProgramRun both = svf(TempPath("p.svf"), {"--progress", "--quiet"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.err, "zeqjtag: svf: --progress and --quiet exclude each other\n");
}

// A library without libzeqjtag's extension: what needs it is a fault in the
// file, found before anything plays; a failed call is placed at its statement.
TEST_F(Svf, ALibraryWithoutTheExtensionRefusesWhatNeedsIt)
{
    std::vector<std::string> env = environment;
    env.push_back("LD_LIBRARY_PATH=" ZEQ_HOSTILE_DIR);
    const auto hostile = [&](const std::string &script, const std::string &file) {
        std::vector<std::string> run = env;
        run.push_back("ZEQ_HOSTILE=" + script);
        return RunProgram({ZEQ_CLI_PATH, "svf", file}, run);
    };
    const std::string walk = write("walk.svf", "SIR 5 TDI(06);\nSTATE DRPAUSE;\n");
    ProgramRun run = hostile("deviceCount=1,handle=3", walk);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, walk + ":2:1: STATE DRPAUSE: the adapter library cannot do that without side effects (it "
                              "lacks libzeqjtag's ZEQX_TmsSequence and ZEQX_Scan)\n");

    const std::string plain = write("plain.svf", "SIR 5 TDI(06);\nRUNTEST 10 TCK;\nSDR 32 TDI(0);\n\nSDR 32 TDI(0) TDO(0);\n");
    run = hostile("deviceCount=1,handle=3", plain);
    EXPECT_EQ(run.status, 0) << run.err;
    run = hostile("deviceCount=1,handle=3,failOnly=JTAG_ExecuteCmdSequence,status=4", plain);
    EXPECT_EQ(run.status, 1);
    // The queued SIR runs before RUNTEST's pulses, at line 2.
    EXPECT_EQ(run.err, "zeqjtag: " + plain + ":2: JTAG_ExecuteCmdSequence: ZEQ_IO_ERROR (4): Hostile message\n");
}

// The same device served by zeqjtag-rbb-server: zeqjtag plays through the
// library's remote_bitbang adapter, and OpenOCD, the peer tool, plays the
// same files on the same target as a cross-check: both pass the good files,
// and OpenOCD 0.12 passes the three it should have failed.
TEST_F(Svf, ARemoteTargetPlaysTheSameAndOpenOcdCrossChecks)
{
    rbbtest::ServerProcess server({"--config", TempPath("board.json"), "--adapter", "T"});
    ASSERT_NE(server.port(), 0) << server.firstLine();
    const std::string port = std::to_string(server.port());
    const std::string remote =
        write("remote.json", R"({"adapters": [{"name": "R", "location": 9, "trst": "upper1", "remote_bitbang": "127.0.0.1:)" + port +
                                 R"("}]})");
    std::vector<std::string> env = environment;
    env.push_back("ZEQJTAG_SIM_CONFIG=" + remote);
    const auto zeq = [&](const std::string &file) {
        return RunProgram({ZEQ_CLI_PATH, "--init", "openocd", "svf", file}, env);
    };

    const std::string erase = write("erase.svf", EraseStyle);
    ProgramRun run = zeq(erase);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const SilentPass &c : SilentPasses()) {
        const std::string file = write(c.name, c.text);
        run = zeq(file);
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(firstLine(run.err), file + c.first);
    }

    if (std::system("command -v openocd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openocd is not installed (./test installs it)";
    const auto openocd = [&](const std::string &file) {
        return RunProgram({"/usr/bin/env", "timeout", "30", "openocd", "-c", "adapter driver remote_bitbang", "-c",
                           "remote_bitbang host 127.0.0.1", "-c", "remote_bitbang port " + port, "-c",
                           "transport select jtag", "-c", "jtag newtap t tap -irlen 8 -expected-id 0x1a2b3c4d",
                           "-c", "init", "-c", "svf " + file, "-c", "shutdown"});
    };
    const std::string good = write("good.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(1A2B3C4D);\n");
    const std::string bad = write("bad.svf", "SIR 8 TDI(E0);\nSDR 32 TDI(0) TDO(12345678);\n");
    EXPECT_EQ(zeq(good).status, 0);
    EXPECT_EQ(zeq(bad).status, 1);
    run = openocd(good);
    EXPECT_EQ(run.status, 0) << run.err;
    run = openocd(bad);
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.err.find("tdo check error at line 2"), std::string::npos) << run.err;
    for (const SilentPass &c : SilentPasses()) {
        run = openocd(TempPath(c.name));
        EXPECT_EQ(run.status, 0) << c.name << run.err;
        EXPECT_NE((run.out + run.err).find("with 0 errors"), std::string::npos) << c.name;
    }
    // The STATE walk through Capture-DR, and the scan from Pause-DR that
    // captures nothing new: both tools read the value the walk captured
    // (MASK given, or OpenOCD would compare nothing).
    for (const char *want : {"BEEF", "BEEE"}) {
        const std::string walk = write(std::string("walk") + want + ".svf",
                                       std::string("ENDIR IRPAUSE;\nSIR 8 TDI (03);\nSDR 16 TDI (BEEF);\nSIR 8 TDI (03);\n"
                                                   "STATE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\n"
                                                   "RUNTEST DRPAUSE 100 TCK 1.0E-3 SEC;\nSDR 16 TDI (0000) TDO (") +
                                           want + ") MASK (FFFF);\n");
        const bool right = std::string(want) == "BEEF";
        EXPECT_EQ(zeq(walk).status, right ? 0 : 1) << want;
        run = openocd(walk);
        EXPECT_EQ(run.status == 0, right) << want << run.err;
        if (!right) {
            EXPECT_NE(run.err.find("READ = 0xbeef"), std::string::npos) << run.err;
        }
    }
}

// A session of zeqjtag run on an adapter with "record", relative to the
// configuration file, then the recording played by zeqjtag svf on the same
// chain: it passes, and a bit changed in a TDO it recorded is caught.
TEST_F(Svf, ARunScriptRecordedByTheAdapterPlaysBackClean)
{
    const std::string recording = TempPath("run.svf");
    const std::string board = write("recording.json", RecordingBoard(recording.substr(recording.rfind('/') + 1)));
    files.push_back(recording);
    const std::vector<std::string> env = withConfig(board);
    const std::string script = write("session.zj", "ir 0xE0:8\n"
                                                   "dr 0x0:32 --read\n"
                                                   "ir 0x03:8\n"
                                                   "dr 0xBEEF:16\n"
                                                   "pulses 100\n"
                                                   "dr 0x0:16 --read --end pause-dr\n"
                                                   "pulses 7\n"
                                                   "dr 0x1234:16 --read\n"
                                                   "reset\n");
    const ProgramRun run = RunProgram({ZEQ_CLI_PATH, "-a", "T", "--init", "openocd", "run", script}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadFile(recording);
    for (const char *statement :
         {"SIR 8 TDI (E0) TDO (01);\nENDDR IDLE;\nSDR 32 TDI (00000000) TDO (1A2B3C4D);\n", "RUNTEST IDLE 100 TCK;\n",
          "ENDDR DRPAUSE;\nSDR 16 TDI (0000) TDO (BEEF);\nRUNTEST DRPAUSE 7 TCK;\n", "SDR 16 TDI (1234) TDO (0000);\n"})
        EXPECT_NE(text.find(statement), std::string::npos) << statement << text;

    const ProgramRun played = svf(recording);
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(played.err, "");

    std::string wrong = text;
    wrong.replace(wrong.find("TDO (1A2B3C4D)"), 14, "TDO (1A2B3C4C)");
    const std::string changed = write("run-changed.svf", wrong);
    const ProgramRun caught = svf(changed);
    EXPECT_EQ(caught.status, 1);
    EXPECT_NE(firstLine(caught.err).find(": TDO mismatch in SDR (32 bits)"), std::string::npos) << caught.err;

    // A recording that cannot be created: the adapter does not open, and says why.
    const ProgramRun refused = RunProgram({ZEQ_CLI_PATH, "-a", "T", "idcode"},
                                          withConfig(write("unrecordable.json", RecordingBoard("/nonexistent/r.svf"))));
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(firstLine(refused.err), "libzeqjtag: cannot create /nonexistent/r.svf: No such file or directory");
}

// At full size: zeqjtag svf of a million-bit write and read-back through a
// recording adapter; the library's pieces rest in Pause-DR between them,
// and the recording plays back clean.
TEST_F(Svf, AMillionBitScanRecordedPlaysBackClean)
{
    std::string hex;
    for (int i = 0; i < 250000; ++i)
        hex.push_back("0123456789ABCDEF"[(i * 7 + i / 13) % 16]);
    const std::string file =
        write("big.svf", "SIR 8 TDI(04);\nSDR 1000000 TDI(" + hex + ");\nSDR 1000000 TDI(0) TDO(" + hex + ");\n");
    const std::string recording = TempPath("big-rec.svf");
    files.push_back(recording);
    const std::vector<std::string> env = withConfig(write("recording.json", RecordingBoard(recording)));
    const ProgramRun run = RunProgram({ZEQ_CLI_PATH, "-a", "T", "--init", "openocd", "svf", "--quiet", file}, env);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = ReadFile(recording);
    EXPECT_GT(text.size(), 500000u);
    const ProgramRun played = svf(recording, {"--quiet"});
    EXPECT_EQ(played.status, 0) << firstLine(played.err);
}

// OpenOCD's svf through zeqjtag-rbb-server --record: the recording plays
// clean with zeqjtag svf on the same chain, served and in this process, and
// with OpenOCD's svf again; and
// zeqjtag svf of the same file through a recording server records the same
// scans, bit for bit, from the file's first on.
TEST_F(Svf, OpenOcdAndZeqjtagRecordedByTheServerAlike)
{
    if (std::system("command -v openocd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openocd is not installed (./test installs it)";
    const std::string erase = write("erase.svf", EraseStyle);
    const std::string byOpenOcd = TempPath("by-openocd.svf");
    const std::string byZeqjtag = TempPath("by-zeqjtag.svf");
    files.insert(files.end(), {byOpenOcd, byZeqjtag});
    const auto remote = [&](std::uint16_t port) {
        return withConfig(write("remote.json", R"({"adapters": [{"name": "R", "location": 9, "remote_bitbang": "127.0.0.1:)" +
                                                   std::to_string(port) + R"("}]})"));
    };
    const auto openocd = [](std::uint16_t port, const std::string &file) {
        return RunProgram({"/usr/bin/env", "timeout", "30", "openocd", "-c", "adapter driver remote_bitbang", "-c",
                           "remote_bitbang host 127.0.0.1", "-c", "remote_bitbang port " + std::to_string(port), "-c",
                           "transport select jtag", "-c", "jtag newtap t tap -irlen 8 -expected-id 0x1a2b3c4d", "-c",
                           "init", "-c", "svf " + file, "-c", "shutdown"});
    };
    {
        rbbtest::ServerProcess server({"--config", TempPath("board.json"), "--adapter", "T", "--record", byOpenOcd});
        ASSERT_NE(server.port(), 0) << server.firstLine();
        const ProgramRun run = openocd(server.port(), erase);
        ASSERT_EQ(run.status, 0) << run.err;
        AwaitSessionEnd(server.port());
    }
    {
        rbbtest::ServerProcess server({"--config", TempPath("board.json"), "--adapter", "T", "--record", byZeqjtag});
        ASSERT_NE(server.port(), 0) << server.firstLine();
        const ProgramRun run = RunProgram({ZEQ_CLI_PATH, "--init", "openocd", "svf", erase}, remote(server.port()));
        ASSERT_EQ(run.status, 0) << run.err;
        AwaitSessionEnd(server.port());
    }
    const std::string openocdText = ReadFile(byOpenOcd);
    {
        rbbtest::ServerProcess server({"--config", TempPath("board.json"), "--adapter", "T"});
        ASSERT_NE(server.port(), 0) << server.firstLine();
        const ProgramRun served = RunProgram({ZEQ_CLI_PATH, "--init", "openocd", "svf", byOpenOcd}, remote(server.port()));
        EXPECT_EQ(served.status, 0) << served.err << openocdText;
    }
    {
        // The peer tool takes the recording too.
        rbbtest::ServerProcess server({"--config", TempPath("board.json"), "--adapter", "T"});
        ASSERT_NE(server.port(), 0) << server.firstLine();
        const ProgramRun replayed = openocd(server.port(), byOpenOcd);
        EXPECT_EQ(replayed.status, 0) << replayed.err;
        EXPECT_NE((replayed.out + replayed.err).find("with 0 errors"), std::string::npos) << replayed.err;
    }
    const ProgramRun here = svf(byOpenOcd);
    EXPECT_EQ(here.status, 0) << here.err;

    const std::vector<std::string> openocdScans = ScansFrom(openocdText, "SIR 8 TDI (E0)");
    EXPECT_EQ(openocdScans, ScansFrom(ReadFile(byZeqjtag), "SIR 8 TDI (E0)"));
    ASSERT_EQ(openocdScans.size(), 6u) << openocdText;
    EXPECT_EQ(openocdScans[5], "SDR 16 TDI (0000) TDO (BEEF);");
    // The file's walk through Capture-DR comes back as it was written.
    EXPECT_NE(openocdText.find("\nSTATE IREXIT2 IRUPDATE DRSELECT DRCAPTURE DREXIT1 DRPAUSE;\nRUNTEST DRPAUSE 100 TCK;\n"),
              std::string::npos)
        << openocdText;

    const ProgramRun refused = RunProgram({ZEQ_RBB_SERVER, "--config", TempPath("board.json"), "--adapter", "T",
                                           "--port", "0", "--record", "/nonexistent/r.svf"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "zeqjtag-rbb-server: cannot create /nonexistent/r.svf: No such file or directory\n");
}

} // namespace
