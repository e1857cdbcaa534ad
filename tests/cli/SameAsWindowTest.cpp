// zeqjtag and the console's window on one chain: `chain --format console`
// prints the very lines the window's blind interrogation logs, and `chain
// --json` lists the same devices in the same order.
#include "EndToEndFixture.h"
#include "RunProgram.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

// TDI end first: BYPASS devices between and around IDCODE ones, TRST wired.
const char *const Config = R"({"adapters": [{"name": "ZW4402D W", "location": 77, "trst": "upper1", "chain": [
    {"ir_length": 3},
    {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
    {"ir_length": 6, "idcode": "0x0362D093", "idcode_opcode": "0b001001"},
    {"ir_length": 8, "ir_capture": "0b10000001"},
    {"ir_length": 2},
    {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}]}]})";

class SameAsWindow : public EndToEndFixture {};

TEST_F(SameAsWindow, ChainListsWhatTheBlindInterrogationLists)
{
    start(Config);
    click(window->btnJTAG_Open);
    ASSERT_TRUE(window->pnlFunctions->isVisible()) << lastLine();
    click(window->btnOpenOCD_JTAG_Initdevice);
    const Lines windowLines = clicked(window->btnBlindInterrogation);
    ASSERT_GT(windowLines.size(), 10u);

    const std::vector<std::string> environment = {"ZEQJTAG_SIM_CONFIG=" + configFile.fileName().toStdString(),
                                                  "XDG_CONFIG_HOME=/nonexistent"};
    const ProgramRun console =
        RunProgram({ZEQ_CLI_PATH, "--init", "openocd", "--format", "console", "chain"}, environment);
    EXPECT_EQ(console.status, 0) << console.err;
    EXPECT_EQ(console.outLines(), windowLines);

    const ProgramRun json = RunProgram({ZEQ_CLI_PATH, "--init", "openocd", "--json", "chain"}, environment);
    ASSERT_EQ(json.status, 0) << json.err;
    const nlohmann::json devices = nlohmann::json::parse(json.out)["devices"];
    // The window's lines, device by device: "  Device NN:" then its IDCODE
    // line, or "  Device NN has no identification (bypass detected)".
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < windowLines.size(); ++i) {
        if (windowLines[i].find("has no identification") != std::string::npos)
            listed.push_back("bypass");
        else if (windowLines[i].rfind("    IDCODE returned: $", 0) == 0)
            listed.push_back("0x" + windowLines[i].substr(22, 8));
    }
    std::vector<std::string> fromJson;
    for (const auto &device : devices)
        fromJson.push_back(device["idcode"].is_null() ? "bypass" : device["idcode"].get<std::string>());
    EXPECT_EQ(fromJson, listed);
    EXPECT_EQ(fromJson.size(), 6u);
}

} // namespace
