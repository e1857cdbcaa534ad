// zeqjtag bscan run as its user runs it, against the real libzeqjtag serving
// the simulated board of tests/support/boards/three.json (device 1 PINS6,
// device 2 an XA3S400, device 3 an LCMXO2, joined by nets): sampling,
// driving one device while another samples in one run script, release,
// watch with its VCD file, and the interconnect test on the good board, on
// the board with faults injected, on a bad netlist and through
// zeqjtag-rbb-server.
#include "RunProgram.h"
#include "TestTargets.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string Boards = ZEQ_BOARDS_DATA;
const std::string BsdlData = ZEQ_BSDL_DATA;

// The nets of the board, CLK (a square wave from outside) left out.
const char *const GoodNetlist = R"({
  "devices": {"u1": {"device": 3, "bsdl": "bsdl/BSDLLCMXO2-256HCQFN32.BSM"},
              "u2": {"device": 2, "bsdl": "bsdl/XA3S400_FG456.bsdl", "package": "FG456"},
              "u3": {"device": 1, "bsdl": "bsdl/pins6.bsd"}},
  "nets": [{"name": "SDA", "pins": ["u1.PL5C", "u2.IO_B20", "u3.IO_Z"]},
           {"name": "SCL", "pins": ["u1.PB2A", "u2.IO_C19", "u3.IO_W0"]},
           {"name": "RST", "pins": ["u1.PB4A", "u2.IO_B19", "u3.IN0"]},
           {"name": "LED", "pins": ["u1.PT9A", "u3.OUT0"]},
           {"name": "INT", "pins": ["u2.IO_A19", "u3.OD"]}]
})";

class Bscan : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = ::testing::UnitTest::GetInstance()->current_test_info();
        folder = fs::path(::testing::TempDir()) / ("zeqjtag-bscan-" + std::string(info->name()));
        fs::remove_all(folder);
        fs::create_directories(folder / "bsdl");
        for (const std::string &file :
             {BsdlData + "/BSDLLCMXO2-256HCQFN32.BSM", BsdlData + "/XA3S400_FG456.bsdl", Boards + "/pins6.bsd"})
            fs::copy_file(file, folder / "bsdl" / fs::path(file).filename());
        environment = {"XDG_CONFIG_HOME=" + (folder / "xdg").string(), "HOME=" + (folder / "home").string(),
                       "XDG_DATA_HOME=" + (folder / "data").string(), "ZEQJTAG_SIM_CONFIG=" + Boards + "/three.json"};
    }
    void TearDown() override { fs::remove_all(folder); }

    std::string write(const std::string &name, const std::string &text)
    {
        const std::string path = (folder / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The board with faults: the fixture's configuration, its files named
    // where they are.
    void injectFaults(const json &faults)
    {
        std::ifstream in(Boards + "/three.json");
        json config = json::parse(in);
        for (json &device : config["adapters"][0]["chain"])
            device["bsdl"] = (fs::path(Boards) / device["bsdl"].get<std::string>()).lexically_normal().string();
        config["adapters"][0]["faults"] = faults;
        environment.back() = "ZEQJTAG_SIM_CONFIG=" + write("faulty.json", config.dump());
    }

    ProgramRun zeq(std::vector<std::string> args, const std::string &input = {})
    {
        args.insert(args.begin(), {ZEQ_CLI_PATH, "--bsdl-dir", (folder / "bsdl").string()});
        return RunProgram(args, environment, input);
    }

    fs::path folder;
    std::vector<std::string> environment;
};

bool Has(const std::vector<std::string> &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST_F(Bscan, SampleListsEveryPortWithItsPinDirectionAndLevel)
{
    const ProgramRun text = zeq({"bscan", "sample", "--device", "1"});
    ASSERT_EQ(text.status, 0) << text.err;
    const std::vector<std::string> lines = text.outLines();
    EXPECT_EQ(lines.size(), 9u);
    EXPECT_TRUE(Has(lines, "IN0    in     pin 5   1")) << text.out; // RST's pull-up
    EXPECT_TRUE(Has(lines, "IO_W0  inout  pin 8   0")) << text.out; // released weakly low, nothing else drives SCL
    EXPECT_TRUE(Has(lines, "OD     out    pin 13  1")) << text.out;

    const ProgramRun document = zeq({"--json", "bscan", "sample", "--device", "2", "--bsdl",
                                     (folder / "bsdl" / "XA3S400_FG456.bsdl").string(), "--package", "FG456"});
    ASSERT_EQ(document.status, 0) << document.err;
    const json sample = json::parse(document.out);
    EXPECT_EQ(sample["command"], "bscan sample");
    EXPECT_EQ(sample["device"], 2);
    EXPECT_EQ(sample["part"], "XA3S400_FG456");
    const auto port = std::find_if(sample["ports"].begin(), sample["ports"].end(),
                                   [](const json &entry) { return entry["name"] == "IO_B19"; });
    ASSERT_NE(port, sample["ports"].end());
    EXPECT_EQ((*port)["direction"], "inout");
    EXPECT_EQ((*port)["value"], 1); // RST
}

// One device drives while another samples, from line to line of one script;
// released, the net floats again.
TEST_F(Bscan, ARunScriptDrivesOneDeviceAndSamplesAnother)
{
    // IO_W0 by its package pin, 8.
    const std::string script = write("drive.txt", "bscan extest --device 1 OUT0=0 8=1\n"
                                                  "bscan sample --device 1\n"
                                                  "bscan sample --device 3\n"
                                                  "bscan extest --device 1 OUT0=1 IO_W0=0\n"
                                                  "bscan sample --device 3\n"
                                                  "bscan release --device 1\n"
                                                  "bscan sample --device 3\n");
    const ProgramRun run = zeq({"run", script});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("EXTEST: device 1's pins are driven by boundary scan, taken away from its own logic"),
              std::string::npos)
        << run.err;
    std::vector<std::string> led;
    std::vector<std::string> scl;
    for (const std::string &line : run.outLines()) {
        if (line.rfind("PT9A ", 0) == 0)
            led.push_back(line.substr(line.size() - 1));
        if (line.rfind("PB2A ", 0) == 0)
            scl.push_back(line.substr(line.size() - 1));
    }
    EXPECT_EQ(led, (std::vector<std::string>{"0", "1", "1"})) << run.out; // released: LED floats high
    EXPECT_EQ(scl, (std::vector<std::string>{"1", "0", "0"})) << run.out; // released: IO_W0 holds it weakly low
    EXPECT_TRUE(Has(run.outLines(), "device 1 (PINS6): EXTEST, OUT0=0 IO_W0=1"));
    // Sampled while it drives, device 1 reads what it drives and goes on driving.
    EXPECT_TRUE(Has(run.outLines(), "OUT0   out    pin 6   0")) << run.out;
    EXPECT_TRUE(Has(run.outLines(), "device 1: BYPASS"));
}

TEST_F(Bscan, UsageAndPortsThatCannotDrive)
{
    struct Row {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<Row> rows = {
        {{"bscan", "extest", "--device", "1", "OUT9=1"}, "bscan extest: PINS6 has no port or pin OUT9"},
        {{"bscan", "extest", "--device", "1", "IN0=1"}, "bscan extest: IN0 is an input; it cannot drive"},
        {{"bscan", "extest", "--device", "1", "VCC=0"}, "bscan extest: VCC is a linkage port; it cannot drive"},
        {{"bscan", "extest", "--device", "1", "OUT0=2"}, "bscan extest: OUT0=2: not PORT=0, PORT=1 or PORT=z"},
        {{"bscan", "sample"}, "bscan sample: --device N is needed"},
        {{"bscan", "sample", "--device", "4"}, "bscan sample: --device 4: the chain has 3 devices"},
        {{"bscan", "sample", "--device", "1", "--vcd", "x.vcd"},
         "bscan sample: --vcd, --interval and --count go with watch"},
        {{"bscan", "probe"}, "bscan: probe: not sample, extest, release, watch or test"},
        {{"bscan", "sample", "--device", "2", "--bsdl", Boards + "/pins6.bsd"},
         "bscan sample: " + Boards + "/pins6.bsd describes a 4-bit instruction register; device 2's is 6 bits"},
    };
    for (const Row &row : rows) {
        const ProgramRun run = zeq(row.args);
        EXPECT_EQ(run.status, 2) << row.line << "\n" << run.err;
        EXPECT_EQ(run.err, "zeqjtag: " + row.line + "\n");
    }
}

// CLK is a square wave that changes level with every data scan: each sample
// is a change, in the text and in the VCD file.
TEST_F(Bscan, WatchPrintsEachChangeAndWritesAVcdFile)
{
    const std::string vcd = (folder / "clk.vcd").string();
    const ProgramRun run = zeq({"bscan", "watch", "--device", "3", "--count", "5", "--interval", "0", "--vcd", vcd});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> lines = run.outLines();
    ASSERT_EQ(lines.size(), 6u) << run.out;
    EXPECT_NE(lines.front().find("18 ports sampled"), std::string::npos);
    for (std::size_t i = 1; i < 5; ++i)
        EXPECT_NE(lines[i].find(" s  PB4B  "), std::string::npos) << lines[i];
    EXPECT_EQ(lines.back(), "5 samples");

    std::ifstream in(vcd);
    std::vector<std::string> file;
    for (std::string line; std::getline(in, line);)
        file.push_back(line);
    ASSERT_GT(file.size(), 30u);
    EXPECT_EQ(file[1], "$timescale 1us $end");
    EXPECT_EQ(file[2], "$scope module LCMXO2_256HC_QFN32 $end");
    EXPECT_EQ(
        std::count_if(file.begin(), file.end(), [](const std::string &l) { return l.rfind("$var wire 1 ", 0) == 0; }),
        18);
    EXPECT_TRUE(Has(file, "$var wire 1 ' PB4B $end"));
    const auto end = std::find(file.begin(), file.end(), "$enddefinitions $end");
    ASSERT_NE(end, file.end());
    EXPECT_EQ(*(end + 1), "#0");
    // After the first values, four time stamps, each with PB4B's change alone.
    std::vector<std::string> changes;
    for (auto it = std::find(end, file.end(), "$end") + 1; it != file.end(); ++it)
        if ((*it)[0] != '#')
            changes.push_back(*it);
    ASSERT_EQ(changes.size(), 4u);
    EXPECT_TRUE(changes[0] == "0'" || changes[0] == "1'") << changes[0];
    EXPECT_NE(changes[0], changes[1]);
    EXPECT_EQ(changes[0], changes[2]);
}

// Interrupted (SIGINT, as Ctrl-C sends it), a watch stops cleanly and still
// writes its file.
TEST_F(Bscan, AnInterruptedWatchEndsCleanlyWithItsFile)
{
    const std::string vcd = (folder / "interrupted.vcd").string();
    const ProgramRun run =
        RunProgram({"/usr/bin/env", "timeout", "--preserve-status", "-s", "INT", "1", ZEQ_CLI_PATH, "--bsdl-dir",
                    (folder / "bsdl").string(), "bscan", "watch", "--device", "1", "--interval", "50", "--vcd", vcd},
                   environment);
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_FALSE(run.outLines().empty());
    EXPECT_NE(run.outLines().back().find(" samples (interrupted)"), std::string::npos) << run.out;
    std::ifstream in(vcd);
    std::stringstream file;
    file << in.rdbuf();
    EXPECT_NE(file.str().find("$enddefinitions $end\n#0\n$dumpvars\n"), std::string::npos) << file.str();
}

// The shell keeps EXTEST from line to line as a script does.
TEST_F(Bscan, TheShellKeepsADeviceDriving)
{
    const ProgramRun run = zeq({"shell"}, "bscan extest --device 1 OUT0=0\nbscan sample --device 3\n"
                                          "bscan release --device 1\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(Has(run.outLines(), "PT9A  inout  pin 26  0")) << run.out;
    EXPECT_TRUE(Has(run.outLines(), "device 1: BYPASS")) << run.out;
}

TEST_F(Bscan, TheInterconnectTestPassesAGoodBoard)
{
    const std::string netlist = write("board.json", GoodNetlist);
    const ProgramRun run = zeq({"bscan", "test", netlist});
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    ASSERT_EQ(run.outLines().size(), 1u) << run.out;
    EXPECT_EQ(run.outLines()[0].rfind("no faults: 5 nets, 8 patterns, 12 scans, ", 0), 0u) << run.out;

    // Every device is back in BYPASS: a data scan of the chain is three bits.
    const std::string script = write("after.txt", "bscan test " + netlist + "\ndr 000 --read\n");
    const ProgramRun after = zeq({"run", script});
    EXPECT_EQ(after.status, 0) << after.err;
    EXPECT_EQ(after.outLines().back(), "000 (0x0)");
}

TEST_F(Bscan, TheInterconnectTestNamesEachInjectedFault)
{
    const std::string netlist = write("board.json", GoodNetlist);
    struct Row {
        json faults;
        std::vector<std::string> lines;
    };
    const std::vector<Row> rows = {
        {json::array({{{"open", "u2.IO_B20"}}}), {"open: u2.IO_B20 (net SDA)"}},
        {json::array({{{"short", {"SCL", "RST"}}}}), {"short: SCL, RST"}},
        {json::array({{{"stuck", "LED"}, {"value", 1}}}), {"stuck at 1: LED"}},
        {json::array({{{"stuck", "INT"}, {"value", 0}}}), {"stuck at 0: INT"}},
        {json::array({{{"open", "u1.PL5C"}}}), {"open: u1.PL5C (net SDA)"}}, // SDA's driver
        {json::array({{{"open", "u3.IO_Z"}}, {{"short", {"SCL", "RST"}}}, {{"stuck", "LED"}, {"value", 1}}}),
         {"open: u3.IO_Z (net SDA)", "short: SCL, RST", "stuck at 1: LED"}},
    };
    for (const Row &row : rows) {
        injectFaults(row.faults);
        const ProgramRun run = zeq({"bscan", "test", netlist});
        EXPECT_EQ(run.status, 1) << row.faults << "\n" << run.err;
        std::vector<std::string> lines = run.outLines();
        ASSERT_FALSE(lines.empty());
        const std::string summary = lines.back();
        lines.pop_back();
        EXPECT_EQ(lines, row.lines) << row.faults;
        EXPECT_EQ(
            summary.rfind(std::to_string(row.lines.size()) + (row.lines.size() == 1 ? " fault: " : " faults: "), 0), 0u)
            << summary;
        EXPECT_EQ(run.err, "zeqjtag: bscan test: the board has " + std::to_string(row.lines.size()) +
                               (row.lines.size() == 1 ? " fault\n" : " faults\n"));
    }
}

TEST_F(Bscan, ABadNetlistIsRefusedBeforeTheBoardIsTouched)
{
    struct Row {
        std::string netlist;
        std::string line;
    };
    std::string unknownPin = GoodNetlist;
    unknownPin.replace(unknownPin.find("u3.IO_Z"), 7, "u3.IO_Q");
    std::string noDriver = GoodNetlist;
    noDriver.replace(noDriver.find("\"u1.PB4A\", \"u2.IO_B19\", "), 24, "");
    const std::vector<Row> rows = {
        {unknownPin, "net SDA: u3.IO_Q: PINS6 has no port or pin IO_Q"},
        {noDriver, "net RST: no pin can drive it"},
        {"{\"devices\": {}}", "devices: an object naming at least one device"},
    };
    for (const Row &row : rows) {
        const std::string netlist = write("bad.json", row.netlist);
        const ProgramRun run = zeq({"bscan", "test", netlist});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.err, "zeqjtag: bscan test: " + netlist + ": " + row.line + "\n");
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(Bscan, TheInterconnectTestThroughARemoteBitbangServer)
{
    injectFaults(json::array({{{"short", {"SDA", "INT"}}}}));
    const std::string faulty = environment.back().substr(environment.back().find('=') + 1);
    rbbtest::ServerProcess server({"--config", faulty, "--adapter", "Board"});
    ASSERT_NE(server.port(), 0) << server.firstLine();
    environment.back() =
        "ZEQJTAG_SIM_CONFIG=" +
        write("remote.json", R"({"adapters": [{"name": "R", "location": 9, "remote_bitbang": "127.0.0.1:)" +
                                 std::to_string(server.port()) + R"("}]})");
    const std::string netlist = write("board.json", GoodNetlist);
    const ProgramRun run = zeq({"bscan", "test", netlist});
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.outLines().front(), "short: SDA, INT") << run.out;
}
