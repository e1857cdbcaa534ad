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

    std::vector<std::string> environment;
    std::vector<std::string> files;
};

// "F: 3 statements, 2 scans, 40 bits, 1 check, 0.001 s" without its time.
std::string Counts(const std::string &out)
{
    const std::size_t time = out.find(" s\n");
    return out.substr(0, time == std::string::npos ? 0 : out.rfind(", ", time));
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

} // namespace
