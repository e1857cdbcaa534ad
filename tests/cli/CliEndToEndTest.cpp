// zeqjtag run as its user runs it, against the real libzeqjtag: its own
// adapters, chains written into a configuration here, a remote_bitbang
// adapter to a zeqjtag-rbb-server process, OpenOCD fed what `chain --emit
// openocd` printed, and the hostile library. Every check is on the exit
// status and the two outputs.
#include "RunProgram.h"
#include "TestTargets.h"
#include "ZeqVersion.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
    return std::string(dir && *dir ? dir : "/tmp") + "/zeqjtag-cli-" + std::to_string(getpid()) + "-" + name;
}

class Cli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user's own parts database stays out of the tests.
        environment = {"XDG_CONFIG_HOME=" + TempPath("xdg"), "HOME=" + TempPath("home"),
                       "XDG_DATA_HOME=" + TempPath("data")};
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

    // The library's adapters come from `config` (empty: its own).
    void configure(const std::string &config)
    {
        environment.push_back("ZEQJTAG_SIM_CONFIG=" + write("config.json", config));
    }

    ProgramRun zeq(std::vector<std::string> args, const std::string &input = {})
    {
        args.insert(args.begin(), ZEQ_CLI_PATH);
        return RunProgram(args, environment, input);
    }

    // A run that must succeed: exit 0, nothing on standard error.
    std::string ok(const std::vector<std::string> &args, const std::string &input = {})
    {
        const ProgramRun run = zeq(args, input);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        return run.out;
    }

    // A run that must fail with `status` and exactly one line on standard error.
    void fails(const std::vector<std::string> &args, int status, const std::string &line, const std::string &input = {})
    {
        const ProgramRun run = zeq(args, input);
        EXPECT_EQ(run.status, status) << run.out << run.err;
        EXPECT_EQ(run.err, "zeqjtag: " + line + "\n");
    }

    json chainJson(std::vector<std::string> args)
    {
        args.insert(args.end(), {"chain", "--json"});
        const std::string out = ok(args);
        return json::parse(out, nullptr, false);
    }

    std::vector<std::string> environment;
    std::vector<std::string> files;
};

// One adapter "T" at location 4660 whose chain, TDI end first, is `chain`.
std::string OneAdapter(const std::string &chain, const std::string &extra = "")
{
    return R"({"adapters": [{"name": "T", "location": 4660)" + extra + R"(, "chain": )" + chain + "}]}";
}

// The devices of ZW4402D B, TDO end first, as `chain --json` lists them.
const json BoardB = json::parse(R"J([
  {"position": 1, "idcode": "0x020F30DD", "manufacturer": {"bank": 1, "code": 110, "name": "Altera"},
   "part": "EP4CE22 (Cyclone IV E)", "irlen": 10, "irlen_source": "database", "bsdl_file": null,
   "ir_capture_ok": true},
  {"position": 2, "idcode": null, "manufacturer": null, "part": null,
   "irlen": 8, "irlen_source": "derived", "bsdl_file": null, "ir_capture_ok": true},
  {"position": 3, "idcode": "0x0362D093", "manufacturer": {"bank": 1, "code": 73, "name": "Xilinx"},
   "part": "XC7A35T (Artix-7)", "irlen": 6, "irlen_source": "database", "bsdl_file": null,
   "ir_capture_ok": true},
  {"position": 4, "idcode": "0x4BA00477", "manufacturer": {"bank": 5, "code": 59, "name": "ARM Ltd."},
   "part": "ADIv5 JTAG-DP (Cortex-M debug port)", "irlen": 4, "irlen_source": "database", "bsdl_file": null,
   "ir_capture_ok": true}])J");

const std::vector<std::string> BoardBNewtaps = {
    "# ZW4402D B (location 274), TDO end first",
    "jtag newtap chip1 tap -irlen 10 -expected-id 0x020f30dd",
    "jtag newtap chip2 tap -irlen 8",
    "jtag newtap chip3 tap -irlen 6 -expected-id 0x0362d093",
    "jtag newtap chip4 tap -irlen 4 -expected-id 0x4ba00477 -ircapture 0x1 -irmask 0xf",
};

std::vector<std::string> Lines(const std::string &text)
{
    ProgramRun run;
    run.out = text;
    return run.outLines();
}

TEST_F(Cli, DefaultAdaptersAreListedAndBoardBIsNamedWithEveryLength)
{
    EXPECT_EQ(ok({"list"}), "index  name       location\n"
                            "0      ZW4402D A  273\n"
                            "1      ZW4402D B  274\n");
    const json list = json::parse(ok({"--json", "list"}));
    EXPECT_EQ(list["schema"], 1);
    EXPECT_EQ(list["adapters"][1], json::parse(R"({"index": 1, "name": "ZW4402D B", "location": 274})"));
    EXPECT_EQ(ok({"version"}), "zeqjtag " ZEQ_VERSION_TEXT "\nlibrary " ZEQ_VERSION_TEXT "\n");
    EXPECT_EQ(Lines(ok({"errors"})).size(), 34u);

    // TRST on upper pin 1 holds the chain until the OpenOCD initialisation releases it.
    fails({"-a", "ZW4402D B", "chain"}, 1,
          "no end of chain detected (check target/power; a TRST held low? --init openocd releases the one on upper "
          "pin 1)");
    const json chain = chainJson({"-a", "ZW4402D B", "--init", "openocd"});
    EXPECT_EQ(chain["adapter"], json::parse(R"({"name": "ZW4402D B", "location": 274})"));
    EXPECT_EQ(chain["ir_total"], 28);
    EXPECT_EQ(chain["irlen_decided"], true);
    EXPECT_EQ(chain["devices"], BoardB);
    EXPECT_EQ(Lines(ok({"-l", "274", "--init", "openocd", "chain", "--emit", "openocd"})), BoardBNewtaps);

    const std::vector<std::string> text = Lines(ok({"-l", "274", "--init", "openocd", "chain"}));
    ASSERT_EQ(text.size(), 7u);
    EXPECT_EQ(text[0], "ZW4402D B (location 274): 4 devices, numbered from the TDO end");
    EXPECT_EQ(text[5], "  4  0x4BA00477  ARM Ltd. (bank 5, code 59)  ADIv5 JTAG-DP (Cortex-M debug port)  "
                       "4 (database)   0001 ok");
    EXPECT_EQ(text[6], "instruction registers: 28 bits in all, every length known");
}

TEST_F(Cli, IdcodeReadsThroughTheDatabaseOrTheGivenInstruction)
{
    EXPECT_EQ(ok({"idcode"}), "device 1: IDCODE 0x12345679  Gingle Technology Co. Ltd. (bank 7, code 60)  part "
                              "number 0x2345, version 1  ZW4402D sample device\n");
    // The console's own lines, from the console's own functions.
    EXPECT_EQ(ok({"--format", "console", "idcode", "--irlen", "5", "--opcode", "00110"}),
              "IDCODE returned: $12345679 (0001 0010001101000101 01100111100 1)\n"
              "  Manufacturer: $33C (01100111100)\n"
              "  Part number : $2345 (0010001101000101)\n"
              "  Version     : $1 (0001)\n");
    // BYPASS selected: its 0, then the ones the read shifted in.
    fails({"idcode", "--irlen", "5", "--opcode", "0x1F"}, 1, "no valid IDCODE was returned: 0xFFFFFFFE");
    const json artix = json::parse(ok({"-a", "ZW4402D B", "--init", "openocd", "--json", "idcode", "--device", "3"}));
    EXPECT_EQ(artix["idcode"], "0x0362D093");
    EXPECT_EQ(artix["part"], "XC7A35T (Artix-7)");
    fails({"-a", "ZW4402D B", "--init", "openocd", "idcode"}, 2,
          "idcode: the chain has 4 devices; say which with "
          "--device N");
    fails({"-a", "ZW4402D B", "--init", "openocd", "idcode", "--device", "2"}, 1,
          "device 2 has no IDCODE (BYPASS only)");
    fails({"-a", "ZW4402D B", "--init", "openocd", "idcode", "--device", "5"}, 2,
          "idcode: --device 5: the chain has 4 devices");
}

// Mixed devices: a BYPASS-only one and an IDCODE the database does not know
// leave two lengths open; a user's database entry for the stranger decides them.
TEST_F(Cli, AHiddenMixedChainIsDecidedOnceTheUsersDatabaseKnowsItsStranger)
{
    configure(OneAdapter(R"([
        {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
        {"ir_length": 6},
        {"ir_length": 7, "idcode": "0x0ABCD123", "idcode_opcode": 5, "ir_capture": "0b1010101"},
        {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}])"));
    const json open = chainJson({});
    EXPECT_EQ(open["ir_total"], 22);
    EXPECT_EQ(open["irlen_decided"], false);
    EXPECT_EQ(open["irlen_note"], "the chain's instruction registers measure 22 bits; the known lengths add up to 9, "
                                  "leaving 13 bits for 2 devices of unknown length (device 2, device 3)");
    const json &devices = open["devices"];
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0]["irlen"], 5);
    EXPECT_EQ(devices[0]["ir_capture_ok"], true);
    EXPECT_EQ(devices[1]["idcode"], "0x0ABCD123");
    EXPECT_EQ(devices[1]["manufacturer"], json::parse(R"({"bank": 2, "code": 17, "name": "DATARAM"})"));
    EXPECT_EQ(devices[1]["part"], nullptr);
    for (int i : {1, 2}) {
        EXPECT_EQ(devices[i]["irlen"], nullptr);
        EXPECT_EQ(devices[i]["irlen_source"], nullptr);
        EXPECT_EQ(devices[i]["ir_capture_ok"], nullptr);
    }
    fails({"chain", "--emit", "openocd"}, 1,
          "the instruction-register lengths are not decided: the chain's instruction registers measure 22 bits; the "
          "known lengths add up to 9, leaving 13 bits for 2 devices of unknown length (device 2, device 3)");

    const std::string mine = R"({"schema": 1, "parts": [{"idcode": "0x0ABCD123", "mask": "0x0FFFFFFF",
        "vendor": "DATARAM", "part": "bench widget", "irlen": 7, "idcode_opcode": "0x5", "ir_capture": "0x55"}]})";
    const std::string file = write("mine.json", mine);
    const json decided = chainJson({"--parts", file});
    EXPECT_EQ(decided["irlen_decided"], true);
    EXPECT_EQ(decided["devices"][1]["part"], "bench widget");
    EXPECT_EQ(decided["devices"][1]["irlen_source"], "database");
    EXPECT_EQ(decided["devices"][1]["ir_capture_ok"], true);
    EXPECT_EQ(decided["devices"][2]["irlen"], 6);
    EXPECT_EQ(decided["devices"][2]["irlen_source"], "derived");
    EXPECT_EQ(ok({"--parts", file, "idcode", "--device", "2"}).substr(0, 33), "device 2: IDCODE 0x0ABCD123  DATA");

    // The same entry in the user's own database, where XDG_CONFIG_HOME says.
    std::filesystem::create_directories(TempPath("xdg/zeqjtag"));
    const std::string users = write("xdg/zeqjtag/parts.json", mine);
    EXPECT_EQ(chainJson({})["devices"][1]["part"], "bench widget");
    write("xdg/zeqjtag/parts.json", "{");
    fails({"chain"}, 2,
          users + ": line 1, column 2: syntax error while parsing object key - unexpected end of "
                  "input; expected string literal");
    std::filesystem::remove_all(TempPath("xdg"));
}

TEST_F(Cli, OneHundredTwentyBypassDevicesAreListedWithTheirTotalMeasured)
{
    std::string chain = "[";
    for (int i = 0; i < 120; ++i)
        chain += std::string(i ? "," : "") + R"({"ir_length": 3})";
    configure(OneAdapter(chain + "]"));
    const json listed = chainJson({});
    EXPECT_EQ(listed["devices"].size(), 120u);
    EXPECT_EQ(listed["ir_total"], 360);
    EXPECT_EQ(listed["irlen_decided"], false);
    EXPECT_EQ(listed["devices"][119]["position"], 120);
    const std::vector<std::string> console = Lines(ok({"--format", "console", "chain"}));
    ASSERT_EQ(console.size(), 122u);
    EXPECT_EQ(console[120], "  Device 120 has no identification (bypass detected)");
}

TEST_F(Cli, AnEmptyChainHasNoEnd)
{
    configure(OneAdapter("[]", R"(, "tdo_idle": 0)"));
    fails({"chain"}, 1,
          "no end of chain detected (check target/power; a TRST held low? --init openocd releases the one on upper "
          "pin 1)");
    const ProgramRun console = zeq({"--format", "console", "chain"});
    EXPECT_EQ(console.status, 1);
    EXPECT_EQ(console.out, "Blind interrogation: First detected device is the device at the end of the chain\n"
                           "  Error: No end of chain detected (check target/power)\n");
}

TEST_F(Cli, AnEighteenBitInstructionRegisterIsDerivedAndReachable)
{
    configure(OneAdapter(R"([{"ir_length": 18, "idcode": "0x1234ABCD", "idcode_opcode": "0x2AAA5",
                             "ir_capture": "0b110000000000000101"}])"));
    const json chain = chainJson({});
    EXPECT_EQ(chain["devices"][0]["irlen"], 18);
    EXPECT_EQ(chain["devices"][0]["irlen_source"], "derived");
    EXPECT_EQ(chain["devices"][0]["ir_capture_ok"], true);
    fails({"idcode"}, 1, "device 1: 0x1234ABCD is not in the parts database; give --irlen and --opcode");
    EXPECT_EQ(json::parse(ok({"--json", "idcode", "--irlen", "18", "--opcode", "0x2AAA5"}))["idcode"], "0x1234ABCD");
    fails({"idcode", "--device", "1", "--irlen", "17", "--opcode", "0x0"}, 2,
          "idcode: device 1 has a 18-bit instruction register, not 17");
}

TEST_F(Cli, AFailedCaptureCheckIsAFailure)
{
    // The device captures 010001; a user's database says 000001.
    configure(OneAdapter(R"([{"ir_length": 6, "idcode": "0x0362D093", "idcode_opcode": 9, "ir_capture": "0b010001"},
                             {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"}])"));
    const std::string parts = write("capture.json", R"({"schema": 1, "parts": [{"idcode": "0x0362D093",
        "mask": "0x0FFFFFFF", "vendor": "Xilinx", "part": "XC7A35T", "irlen": 6, "idcode_opcode": "0x09",
        "ir_capture": "0x01"}]})");
    const ProgramRun run = zeq({"--parts", parts, "chain"});
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_NE(lines[3].find("010001 UNEXPECTED"), std::string::npos) << lines[3];
    EXPECT_EQ(lines[4], "instruction registers: 10 bits in all, every length known; the capture check failed on "
                        "device 2");
    EXPECT_EQ(run.err, "zeqjtag: the instruction-register capture check failed on device 2\n");
    const ProgramRun json = zeq({"--parts", parts, "--json", "chain"});
    EXPECT_EQ(json.status, 1);
    EXPECT_EQ(json::parse(json.out)["devices"][1]["ir_capture_ok"], false);
}

TEST_F(Cli, ARunScriptKeepsTheTapStateFromLineToLine)
{
    const std::string script = write("artix.zj", R"(# the Artix-7's IDCODE by hand, the others in BYPASS
ir --device 3 0x09:6
dr --device 3 0x0:32 --read    # 32 bits of its IDCODE register
pins
reset
)");
    EXPECT_EQ(ok({"-a", "ZW4402D B", "--init", "openocd", "run", script}),
              "ir: 6 bits written\n"
              "00000011 01100010 11010000 10010011 (0x0362D093)\n"
              "lower1=0 lower2=0 lower3=0 lower4=0 upper1=1 upper2=0 upper3=0 upper4=0\n"
              "every TAP in Test-Logic-Reset\n");
    // From standard input, with --json: one document a line.
    const std::string out = ok({"--json", "run", "-"}, "ir 00110\ndr 0x0:32 --read\n");
    const std::vector<std::string> lines = Lines(out);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(json::parse(lines[1])["read_hex"], "0x12345679");
}

// Settings made by a command of its own end with the program; the user is told.
TEST_F(Cli, ASettingOfItsOwnSaysItEndsWithTheRun)
{
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"loopback", "on"}, {"clock", "3"}, {"pins", "upper2=1"}}) {
        const ProgramRun run = zeq(args);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "zeqjtag: note: " + args[0] +
                               " lasts only for this run; the next zeqjtag opens and initialises the adapter "
                               "afresh (keep settings within one session: zeqjtag run FILE)\n");
    }
    EXPECT_EQ(ok({"pins"}).substr(0, 9), "lower1=0 ");
    EXPECT_EQ(ok({"run", "-"}, "loopback on\ndr 0x5A:8 --read\n"), "loopback on\n01011010 (0x5A)\n");
}

// The shell keeps one adapter session: loop-back set on one line holds on the
// next; a failing line says why (by number when the input is not a terminal)
// and the shell goes on.
TEST_F(Cli, TheShellKeepsItsSessionAndGoesOnPastAFailure)
{
    const ProgramRun run = zeq({"shell"}, "loopback on\nbogus\ndr 0x5A:8 --read\ndr --device 2 0x0:8\n"
                                          "# a comment\ndr 0x3:2 --read\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "loopback on\n01011010 (0x5A)\n11 (0x3)\n");
    EXPECT_EQ(run.err, "zeqjtag: -:2: unknown command bogus\n"
                       "zeqjtag: -:4: dr --device 2: the other devices are not in BYPASS; load device 2's "
                       "instruction with ir --device 2 first (in the same run script)\n");
    EXPECT_EQ(ok({"shell"}, "pins upper3=1\npins\nexit\npins lower1=1\n"),
              "lower1=0 lower2=0 lower3=0 lower4=0 upper1=0 upper2=0 upper3=1 upper4=0\n"
              "lower1=0 lower2=0 lower3=0 lower4=0 upper1=0 upper2=0 upper3=1 upper4=0\n");
}

TEST_F(Cli, AScriptErrorNamesItsLine)
{
    // A line that does not parse stops the script before the adapter is touched.
    environment.push_back("ZEQJTAG_SIM_CONFIG=" + TempPath("missing.json"));
    const std::string bad = write("bad.zj", "reset\n\n  clock 70000\nreset\n");
    fails({"run", bad}, 2, bad + ":3: clock: 70000: the divisor must be 0 to 65535");
    fails({"run", "-"}, 2, "-:1: a script cannot run another", "run other.zj\n");
    fails({"run", TempPath("none.zj")}, 2, TempPath("none.zj") + ": No such file or directory");
    fails({"run", "/dev/null"}, 2, "/dev/null: not a regular file");
}

TEST_F(Cli, AFailureInAScriptStopsItWithTheLineAndTheStatus)
{
    const std::string script = write("loop.zj", "pulses 3\nloopback on\npulses 4\n");
    const ProgramRun run = zeq({"--init", "none", "run", script});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "zeqjtag: " + script +
                  ":1: JTAG_GenerateClockPulses: ZEQ_FAILED_TO_SYNCHRONIZE_DEVICE_VXENG (21): The device has not "
                  "been initialised since it was opened: call JTAG_InitDevice first.\n");
    const std::string dr = write("dr.zj", "reset\ndr --device 1 0x0:32 --read\n");
    fails({"run", dr}, 2,
          dr + ":2: dr --device 1: the other devices are not in BYPASS; load device 1's instruction with ir --device 1 "
               "first (in the same run script)");
}

// A per-device data scan reads the device whose instruction is loaded, never
// another device's register shifted: anything since that changed the
// instruction registers, or an instruction for another device, refuses it.
TEST_F(Cli, ADataScanOfADeviceNeedsThatDevicesInstruction)
{
    const std::string wrongDevice = "dr --device 3: the instruction registers hold device 1's instruction; load "
                                    "device 3's instruction with ir --device 3 first (in the same run script)";
    const std::string noBypass = "dr --device 3: the other devices are not in BYPASS; load device 3's instruction "
                                 "with ir --device 3 first (in the same run script)";
    struct Case {
        const char *script;
        std::string refusal; // empty: the IDCODE is read
    } cases[] = {
        {"ir --device 1 0000000110\ndr --device 3 0x0:32 --read\n", "-:2: " + wrongDevice},
        {"idcode --device 1\ndr --device 3 0x0:32 --read\n", "-:2: " + wrongDevice},
        {"ir --device 3 0x09:6\nir 0x0:28\ndr --device 3 0x0:32 --read\n", "-:3: " + noBypass},
        {"ir --device 3 0x09:6\ndr 0x0:4 --end reset\ndr --device 3 0x0:32 --read\n", "-:3: " + noBypass},
        {"ir --device 1 0000000110\nir --device 3 0x09:6\npulses 5\ndr --device 3 0x0:32 --read\n", {}},
        {"idcode --device 3\ndr --device 3 0x0:32 --read\n", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        if (c.refusal.empty())
            EXPECT_NE(ok({"-a", "ZW4402D B", "--init", "openocd", "run", "-"}, c.script).find("(0x0362D093)"),
                      std::string::npos);
        else
            fails({"-a", "ZW4402D B", "--init", "openocd", "run", "-"}, 2, c.refusal, c.script);
    }

    // A hidden chain of three, TDI end first: the same rule by device number.
    configure(OneAdapter(R"([{"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
                             {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6},
                             {"ir_length": 3}])"));
    fails({"run", "-"}, 2,
          "-:2: dr --device 2: the instruction registers hold device 3's instruction; load device 2's instruction "
          "with ir --device 2 first (in the same run script)",
          "ir --device 3 0x6:4\ndr --device 2 0x0:32 --read\n");
    EXPECT_EQ(ok({"run", "-"}, "ir --device 2 0x6:5\ndr --device 2 0x0:32 --read\n"),
              "ir: 5 bits written\n00010010 00110100 01010110 01111001 (0x12345679)\n");
}

TEST_F(Cli, BadInputIsOneLineAndTouchesNoAdapter)
{
    // Any library call on the adapters would fail with ZEQ_IO_ERROR here.
    environment.push_back("ZEQJTAG_SIM_CONFIG=" + TempPath("missing.json"));
    fails({"scan"}, 2, "unknown command scan");
    fails({"dr", "01x1"}, 2, "dr: 01x1: not scan bits (a bit text of 0, 1 and blanks, or 0xHEX:LENGTH)");
    fails({"--parts", TempPath("none.json"), "chain"}, 2, TempPath("none.json") + ": No such file or directory");
    const std::string broken = write("broken.json", R"({"schema": 1, "parts": [{"idcode": "0x1"}]})");
    fails({"--parts", broken, "chain"}, 2, broken + ": parts[0].mask: missing");
    // The library's own failure, by entry point, name and code (after the
    // library's own line about its configuration).
    const ProgramRun list = zeq({"list"});
    EXPECT_EQ(list.status, 1);
    EXPECT_EQ(list.err.substr(list.err.find("\nzeqjtag:") + 1), "zeqjtag: JTAG_GetNumDevices: ZEQ_IO_ERROR (4): The devices could not be read: an "
                                                        "input/output error occurred (for the simulator, check its "
                                                        "configuration file).\n");
    EXPECT_EQ(zeq({"--help"}).status, 0);
    EXPECT_EQ(ok({"--version"}), "zeqjtag " ZEQ_VERSION_TEXT "\n");
}

TEST_F(Cli, AnAdapterThatIsNotThereIsTheLibrarysAnswer)
{
    fails({"-a", "ZW4402D Z", "chain"}, 1,
          "JTAG_OpenEx: ZEQ_INVALID_DEVICE_NAME (25): No device has this name; adapters on offer: \"ZW4402D A\" "
          "(location 273), \"ZW4402D B\" (location 274)");
    fails({"-l", "999", "chain"}, 1,
          "no adapter at location 999; adapters on offer: \"ZW4402D A\" (location 273), \"ZW4402D B\" (location "
          "274)");
    configure(R"({"adapters": []})");
    fails({"chain"}, 1, "JTAG_Open: ZEQ_DEVICE_NOT_FOUND (2): No ZW4402D device was found.");
    fails({"-a", "ZW4402D A", "chain"}, 1,
          "JTAG_OpenEx: ZEQ_INVALID_DEVICE_NAME (25): No device has this name; the library lists no adapters");
}

// The same chain served by zeqjtag-rbb-server and simulated in process.
TEST_F(Cli, ARemoteChainIsNamedAsTheSameChainInProcess)
{
    rbbtest::ServerProcess server({"--adapter", "ZW4402D B"});
    ASSERT_NE(server.port(), 0) << server.firstLine();
    configure(R"({"adapters": [{"name": "R", "location": 9, "trst": "upper1", "remote_bitbang": "127.0.0.1:)" +
              std::to_string(server.port()) + R"("}]})");
    const json remote = chainJson({"--init", "openocd"});
    EXPECT_EQ(remote["devices"], BoardB);
    EXPECT_EQ(remote["ir_total"], 28);
}

// What `chain --emit openocd` prints makes OpenOCD find the chain without a fault.
TEST_F(Cli, OpenOcdTakesTheEmittedDeclarations)
{
    if (std::system("command -v openocd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openocd is not installed (./test installs it)";
    const std::vector<std::string> newtaps =
        Lines(ok({"-l", "274", "--init", "openocd", "chain", "--emit", "openocd"}));
    rbbtest::ServerProcess server({"--adapter", "ZW4402D B"});
    ASSERT_NE(server.port(), 0) << server.firstLine();
    std::vector<std::string> args = {"/usr/bin/env", "timeout",
                                     "30",           "openocd",
                                     "-c",           "adapter driver remote_bitbang",
                                     "-c",           "remote_bitbang host 127.0.0.1",
                                     "-c",           "remote_bitbang port " + std::to_string(server.port()),
                                     "-c",           "transport select jtag"};
    for (const std::string &line : newtaps) {
        if (line[0] == '#')
            continue;
        args.insert(args.end(), {"-c", line});
    }
    args.insert(args.end(), {"-c", "init", "-c", "scan_chain", "-c", "shutdown"});
    const ProgramRun openocd = RunProgram(args);
    const std::string all = openocd.out + openocd.err;
    EXPECT_EQ(openocd.status, 0) << all;
    for (const char *fault : {"Error:", "UNEXPECTED", "IR capture error", "mismatch"})
        EXPECT_EQ(all.find(fault), std::string::npos) << fault << "\n" << all;
    for (const char *found :
         {"tap/device found: 0x020f30dd", "tap/device found: 0x0362d093", "tap/device found: 0x4ba00477"})
        EXPECT_NE(all.find(found), std::string::npos) << found << "\n" << all;
}

// A real vendor file read as its user reads it: the summary a bench engineer
// wants and the JSON a script takes. No adapter is touched.
TEST_F(Cli, BsdlShowsThePartOfARealFile)
{
    const std::string file = ZEQ_BSDL_DATA "/BSDLLCMXO2-256HCQFN32.BSM";
    const std::vector<std::string> lines = Lines(ok({"bsdl", file}));
    const auto has = [&](const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    ASSERT_GT(lines.size(), 40u);
    EXPECT_EQ(lines[0], "LCMXO2_256HC_QFN32 (" + file + ")");
    for (const char *line :
         {"  package   qfn32", "  uses      STD_1149_1_2001",
          "  TAP       TDI TDI, TDO TDO, TMS TMS, TCK TCK, TRST - (TCK up to 25 MHz)",
          "  IDCODE    0000 0001001010111000 00000100001 1  0x012B8043  Lattice Semi. (bank 1, code 33)",
          "  boundary  104 cells", "instruction register: 8 bits, captures XXXXXX01", "  BYPASS                11111111",
          "  SAMPLE                00011100", "  EXTEST                00010101",
          "ports: 22 signals and 10 linkage (power, analog, unscanned)",
          "  port  dir    pins  input  output  control", "  PT8C  inout  28    95     95      94",
          "  TDO   out    1     -      -       -"})
        EXPECT_TRUE(has(line)) << line;

    const json part = json::parse(ok({"bsdl", file, "--json"}));
    EXPECT_EQ(part["schema"], 1);
    EXPECT_EQ(part["command"], "bsdl");
    EXPECT_EQ(part["entity"], "LCMXO2_256HC_QFN32");
    EXPECT_EQ(part["package"], "qfn32");
    EXPECT_EQ(part["instruction_length"], 8);
    EXPECT_EQ(part["instructions"]["IDCODE"], json::parse(R"(["11100000"])"));
    EXPECT_EQ(part["instructions"]["PRIVATE"].size(), 75u);
    EXPECT_EQ(part["private_instructions"], json::parse(R"(["PRIVATE"])"));
    EXPECT_EQ(part["idcode_register"], "00000001001010111000000001000011");
    EXPECT_EQ(part["boundary_length"], 104);
    ASSERT_EQ(part["boundary"].size(), 104u);
    EXPECT_EQ(part["boundary"][95], json::parse(R"({"cell": 95, "type": "BC_7", "port": "PT8C", "function": "BIDIR",
        "safe": "X", "control_cell": 94, "disable_value": 1, "disable_result": "Z"})"));
    EXPECT_EQ(part["boundary"][94], json::parse(R"({"cell": 94, "type": "BC_2", "port": null, "function": "CONTROL",
        "safe": "1", "control_cell": null, "disable_value": null, "disable_result": null})"));
    EXPECT_EQ(part["ports"]["PT8C"], json::parse(R"({"direction": "inout", "pins": ["28"], "input_cell": 95,
        "output_cell": 95, "control_cell": 94})"));
    EXPECT_EQ(part["ports"]["GND(2)"]["pins"], json::parse(R"(["22"])"));
    EXPECT_EQ(part["ports"].size(), 32u);
}

// A file that cannot be read is one line with its place, and exit status 2.
TEST_F(Cli, BsdlRefusesABadFileWithItsLine)
{
    std::ifstream in(ZEQ_BSDL_DATA "/BSDLLCMXO2-256HCQFN32.BSM", std::ios::binary);
    const std::string real((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto lineOf = [&](const std::string &text, const std::string &marker) {
        return std::to_string(std::count(text.begin(), text.begin() + text.find(marker), '\n') + 1);
    };
    const auto variant = [&](const std::vector<std::pair<std::string, std::string>> &replacements) {
        std::string text = real;
        for (const auto &[from, to] : replacements)
            text.replace(text.find(from), from.size(), to);
        return text;
    };
    const std::string shorter = write("shorter.bsd", variant({{"entity is 104;", "entity is 105;"}}));
    fails({"bsdl", shorter}, 2,
          shorter + ":" + lineOf(real, "attribute BOUNDARY_REGISTER") +
              ": BOUNDARY_LENGTH is 105, but cell 104 is not listed");
    // A cell from a vendor's package names the package.
    const std::string vendor =
        write("vendor.bsd", variant({{"use STD_1149_1_2001.all;", "use STD_1149_1_2001.all; use LSC_CELLS.all;"},
                                     {"\"0 (BC_1, *, internal, 1)\"", "\"0 (LSC_1, *, internal, 1)\""}}));
    fails({"--json", "bsdl", vendor}, 2,
          vendor + ":" + lineOf(real, "\"0 (BC_1") +
              ": cell 0: cell type LSC_1 is not a standard cell; it comes from the file's package LSC_CELLS, which "
              "is not built in");
    const std::string file = ZEQ_BSDL_DATA "/BSDLLCMXO2-256HCQFN32.BSM";
    fails({"bsdl", file, "--package", "tqfp100"}, 2, file + ": no package tqfp100: the file maps qfn32");
    fails({"bsdl", TempPath("absent.bsd")}, 2, TempPath("absent.bsd") + ": No such file or directory");
    fails({"bsdl"}, 2, "bsdl: missing operand");
    fails({"bsdl", file, "--irlen", "8"}, 2, "bsdl: unknown option --irlen");
}

// A small part of the bench's own, its IDCODE's version bits X and one
// capture bit X; the IDCODE instruction has two opcodes.
const char *const BenchWidget = R"BSDL(-- a part of the bench's own
entity BENCH_WIDGET is
  generic (PHYSICAL_PIN_MAP : string := "DIE");
  port (TCK, TMS, TDI : in bit; TDO : out bit; LED : out bit);
  use STD_1149_1_2013.all;
  attribute PIN_MAP of BENCH_WIDGET : entity is PHYSICAL_PIN_MAP;
  constant DIE : PIN_MAP_STRING := "TCK:1, TMS:2, TDI:3, TDO:4, LED:5";
  attribute INSTRUCTION_LENGTH of BENCH_WIDGET : entity is 4;
  attribute INSTRUCTION_OPCODE of BENCH_WIDGET : entity is
    "BYPASS (1111), IDCODE (0011, 0111), EXTEST (0000), SAMPLE (0001)";
  attribute INSTRUCTION_CAPTURE of BENCH_WIDGET : entity is "1X01";
  attribute IDCODE_REGISTER of BENCH_WIDGET : entity is
    "XXXX" & "0000000000000001" & "00000001111" & "1";
  attribute BOUNDARY_LENGTH of BENCH_WIDGET : entity is 2;
  attribute BOUNDARY_REGISTER of BENCH_WIDGET : entity is
    "1 (BC_1, LED, output3, X, 0, 0, PULL0), 0 (BC_1, *, control, 0)";
end BENCH_WIDGET;
)BSDL";

// The real Lattice file, the bench's widget and a file that is no BSDL.
void WriteBsdlFolder(const std::string &folder)
{
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(ZEQ_BSDL_DATA "/BSDLLCMXO2-256HCQFN32.BSM", folder + "/BSDLLCMXO2-256HCQFN32.BSM");
    std::ofstream(folder + "/widget.bsdl", std::ios::binary) << BenchWidget;
    std::ofstream(folder + "/notes.txt") << "not BSDL, not read";
}

const char *const BsdlChain = R"([
        {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
        {"ir_length": 4, "idcode": "0x5000101F", "idcode_opcode": "0b0011", "ir_capture": "0b1101"},
        {"ir_length": 8, "idcode": "0x012B8043", "idcode_opcode": "0b11100000", "ir_capture": "0b10110101"},
        {"ir_length": 6}])";

// BSDL files name the parts of a chain, give their lengths and captures, and
// say which file matched: from --bsdl-dir, or from the user's folder.
TEST_F(Cli, BsdlFilesNameThePartsOfAChain)
{
    configure(OneAdapter(BsdlChain));
    EXPECT_EQ(chainJson({})["irlen_decided"], false);

    const std::string folder = TempPath("bsdl");
    WriteBsdlFolder(folder);
    const std::string lattice = folder + "/BSDLLCMXO2-256HCQFN32.BSM";
    const std::string widget = folder + "/widget.bsdl";

    const json chain = chainJson({"--bsdl-dir", folder});
    EXPECT_EQ(chain["irlen_decided"], true);
    const json &devices = chain["devices"];
    ASSERT_EQ(devices.size(), 4u);
    EXPECT_EQ(devices[0]["irlen_source"], "derived");
    EXPECT_EQ(devices[0]["irlen"], 6);
    EXPECT_EQ(devices[1]["part"], "LCMXO2_256HC_QFN32");
    EXPECT_EQ(devices[1]["irlen"], 8);
    EXPECT_EQ(devices[1]["irlen_source"], "bsdl");
    EXPECT_EQ(devices[1]["bsdl_file"], lattice);
    EXPECT_EQ(devices[1]["ir_capture_ok"], true);
    EXPECT_EQ(devices[2]["part"], "BENCH_WIDGET");
    EXPECT_EQ(devices[2]["bsdl_file"], widget);
    EXPECT_EQ(devices[2]["ir_capture_ok"], true);
    EXPECT_EQ(devices[3]["irlen_source"], "database");
    EXPECT_EQ(devices[3]["bsdl_file"], nullptr);

    const std::vector<std::string> text = Lines(ok({"--bsdl-dir", folder, "chain"}));
    ASSERT_EQ(text.size(), 7u);
    EXPECT_NE(text[3].find("LCMXO2_256HC_QFN32 (BSDLLCMXO2-256HCQFN32.BSM)  8 (bsdl)"), std::string::npos) << text[3];
    EXPECT_NE(text[4].find("BENCH_WIDGET (widget.bsdl)"), std::string::npos) << text[4];
    // OpenOCD checks only the capture bits the files give.
    const std::vector<std::string> newtaps = Lines(ok({"--bsdl-dir", folder, "chain", "--emit", "openocd"}));
    ASSERT_EQ(newtaps.size(), 5u);
    EXPECT_EQ(newtaps[2], "jtag newtap chip2 tap -irlen 8 -expected-id 0x012b8043 -ircapture 0x1 -irmask 0x3");
    EXPECT_EQ(newtaps[3], "jtag newtap chip3 tap -irlen 4 -expected-id 0x5000101f -ircapture 0x9 -irmask 0xb");
    // The IDCODE instruction's first opcode reads the part's IDCODE.
    const std::string idcode = ok({"--bsdl-dir", folder, "idcode", "--device", "3"});
    EXPECT_EQ(idcode.substr(0, 28), "device 3: IDCODE 0x5000101F ");
    EXPECT_EQ(idcode.substr(idcode.size() - 15), "  BENCH_WIDGET\n");

    // A capture that breaks a bit the file gives is a fault; without the file
    // only the trailing 01 is checked.
    configure(OneAdapter(R"([{"ir_length": 4, "idcode": "0x5000101F", "idcode_opcode": "0b0011",
        "ir_capture": "0b0101"}])"));
    EXPECT_EQ(chainJson({})["devices"][0]["ir_capture_ok"], true);
    const ProgramRun wrong = zeq({"--bsdl-dir", folder, "--json", "chain"});
    EXPECT_EQ(wrong.status, 1);
    EXPECT_EQ(json::parse(wrong.out)["devices"][0]["ir_capture_ok"], false);

    // The same files in the user's folder, where XDG_DATA_HOME says.
    std::filesystem::create_directories(TempPath("data/zeqjtag"));
    std::filesystem::rename(folder, TempPath("data/zeqjtag/bsdl"));
    const ProgramRun named = zeq({"--json", "chain"});
    EXPECT_EQ(named.status, 1); // the capture still breaks the file's bits
    EXPECT_EQ(json::parse(named.out)["devices"][0]["part"], "BENCH_WIDGET");
    // A file there that does not read stops the chain's naming with its line.
    std::ofstream(TempPath("data/zeqjtag/bsdl/broken.bsd")) << "entity BROKEN is\n  port (TDI : in bit)\nend BROKEN;\n";
    fails({"chain"}, 2, TempPath("data/zeqjtag/bsdl/broken.bsd") + ":3: expected ';', found 'end'");
    std::filesystem::remove_all(TempPath("data"));
    fails({"--bsdl-dir", folder, "chain"}, 2, folder + ": not a folder of BSDL files");
}

// OpenOCD checks the captures the BSDL files give (their X bits masked)
// on the same chain, served over remote_bitbang.
TEST_F(Cli, OpenOcdTakesTheCapturesOfBsdlFiles)
{
    if (std::system("command -v openocd >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "openocd is not installed (./test installs it)";
    const std::string config = write("served.json", OneAdapter(BsdlChain));
    environment.push_back("ZEQJTAG_SIM_CONFIG=" + config);
    const std::string folder = TempPath("bsdl-openocd");
    WriteBsdlFolder(folder);
    const std::vector<std::string> newtaps = Lines(ok({"--bsdl-dir", folder, "chain", "--emit", "openocd"}));
    std::filesystem::remove_all(folder);
    ASSERT_EQ(newtaps.size(), 5u);
    rbbtest::ServerProcess server({"--config", config, "--adapter", "T"});
    ASSERT_NE(server.port(), 0) << server.firstLine();
    std::vector<std::string> args = {"/usr/bin/env", "timeout", "30", "openocd", "-c", "adapter driver remote_bitbang",
                                     "-c", "remote_bitbang host 127.0.0.1", "-c",
                                     "remote_bitbang port " + std::to_string(server.port()), "-c",
                                     "transport select jtag"};
    for (std::size_t i = 1; i < newtaps.size(); ++i)
        args.insert(args.end(), {"-c", newtaps[i]});
    args.insert(args.end(), {"-c", "init", "-c", "scan_chain", "-c", "shutdown"});
    const ProgramRun openocd = RunProgram(args);
    const std::string all = openocd.out + openocd.err;
    EXPECT_EQ(openocd.status, 0) << all;
    for (const char *fault : {"Error:", "UNEXPECTED", "IR capture error", "mismatch"})
        EXPECT_EQ(all.find(fault), std::string::npos) << fault << "\n" << all;
    for (const char *found : {"tap/device found: 0x012b8043", "tap/device found: 0x5000101f"})
        EXPECT_NE(all.find(found), std::string::npos) << found << "\n" << all;
}

} // namespace

namespace {

// The hostile library (tests/console/hostile) in the library's place,
// misbehaving as ZEQ_HOSTILE says: clear errors, never a crash.
class HostileCli : public Cli {
protected:
    ProgramRun hostile(const std::string &script, std::vector<std::string> args)
    {
        std::vector<std::string> env = environment;
        env.push_back("LD_LIBRARY_PATH=" ZEQ_HOSTILE_DIR);
        env.push_back("ZEQ_HOSTILE=" + script);
        args.insert(args.begin(), ZEQ_CLI_PATH);
        return RunProgram(args, env);
    }
};

TEST_F(HostileCli, StatusesWithoutANameAreGivenByNumber)
{
    const ProgramRun run = hostile("status=77", {"list"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "zeqjtag: JTAG_GetNumDevices: unnamed status (77)\n");
    const ProgramRun scan = hostile("deviceCount=1,handle=3,failOnly=JTAG_WriteRead,status=4", {"chain"});
    EXPECT_EQ(scan.status, 1);
    EXPECT_EQ(scan.err, "zeqjtag: JTAG_WriteRead: ZEQ_IO_ERROR (4): Hostile message\n");
}

TEST_F(HostileCli, TextsWithoutAZeroByteAreCutAtTheirBuffer)
{
    const ProgramRun list = hostile("deviceCount=2,location=-5,unterminatedTexts=1", {"--json", "list"});
    ASSERT_EQ(list.status, 0) << list.err;
    const json adapters = json::parse(list.out)["adapters"];
    ASSERT_EQ(adapters.size(), 2u);
    EXPECT_EQ(adapters[0]["name"].get<std::string>().size(), 50u);
    EXPECT_EQ(adapters[1]["location"], -5);
    const ProgramRun version = hostile("unterminatedTexts=1", {"version"});
    EXPECT_EQ(version.out, "zeqjtag " ZEQ_VERSION_TEXT "\nlibrary v6.6.6 v6.\n");
    const ProgramRun errors = hostile("failOnly=JTAG_GetErrorCodeString,status=46", {"errors"});
    EXPECT_EQ(errors.status, 0);
    EXPECT_EQ(Lines(errors.out).size(), 34u);
    EXPECT_NE(errors.out.find("(no message)"), std::string::npos);
}

TEST_F(HostileCli, ByteCountsFarFromTheTruthNeitherCrashNorInventDevices)
{
    // Every byte count reported is 2^32 - 1: only the bytes asked for are read.
    const ProgramRun huge =
        hostile("deviceCount=1,handle=3,reportBytes=1,bytesReported=4294967295", {"--json", "chain"});
    ASSERT_EQ(huge.status, 0) << huge.err;
    const json chain = json::parse(huge.out);
    EXPECT_EQ(chain["devices"].size(), 1u);
    EXPECT_EQ(chain["devices"][0]["idcode"], "0x12345679");
    // The measuring scan reads zeros only: nothing measured, nothing decided.
    EXPECT_EQ(chain["ir_total"], nullptr);
    EXPECT_EQ(chain["irlen_decided"], false);
    // No bytes at all: no end of chain.
    const ProgramRun none = hostile("deviceCount=1,handle=3,reportBytes=1,bytesReported=0", {"chain"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err.rfind("zeqjtag: no end of chain detected", 0), 0u) << none.err;
    const ProgramRun read =
        hostile("deviceCount=1,handle=3,reportBytes=1,bytesReported=0,fill=255", {"dr", "0x5:3", "--read"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, "111 (0x7)\n");
}

} // namespace
