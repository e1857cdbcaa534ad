// The console against libzeqjtag with two adapters on the same simulated
// chain: "ZW4402D L" in process, "ZW4402D R" through remote_bitbang to a
// zeqjtag-rbb-server process started here. The same clicks must log the
// same lines on both; a killed server gives ZEQ_IO_ERROR with the library's
// reason, and the window stays usable.

#include "EndToEndFixture.h"
#include "SelectorComboBox.h"
#include "TestTargets.h"
#include "ZEQJTAGDllInterface.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// TDI end first; TRST on upper pin 1.
const char *const Chain = R"([
    {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
    {"ir_length": 6, "idcode": "0x0362D093", "idcode_opcode": "0b001001"},
    {"ir_length": 8, "ir_capture": "0b10000001"},
    {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}])";

std::string TempPath(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/" + name + std::to_string(::getpid()) + ".json";
}

class RemoteConsole : public EndToEndFixture {
protected:
    void SetUp() override
    {
        chainFile = TempPath("rbb_console_chain");
        std::ofstream(chainFile) << R"({"adapters": [{"name": "ZW4402D L", "location": 1, "trst": "upper1", "chain": )"
                                 << Chain << "}]}\n";
        server = std::make_unique<rbbtest::ServerProcess>(
            std::vector<std::string>{"--config", chainFile, "--adapter", "ZW4402D L"});
        ASSERT_NE(server->port(), 0) << server->firstLine();
        std::ostringstream config;
        config << R"({"adapters": [{"name": "ZW4402D L", "location": 1, "trst": "upper1", "chain": )" << Chain
               << R"(}, {"name": "ZW4402D R", "location": 2, "trst": "upper1", )"
               << R"("timeout_ms": 2000, "remote_bitbang": "127.0.0.1:)" << server->port() << "\"}]}\n";
        start(config.str());
    }

    void TearDown() override
    {
        EndToEndFixture::TearDown();
        server.reset();
        std::remove(chainFile.c_str());
    }

    // The clicks of a session on one adapter, from the OpenOCD
    // initialisation on, and every line they log.
    Lines session(int row)
    {
        window->cmbDevices->selectItem(row);
        Lines all;
        for (QAbstractButton *button :
             {window->btnJTAG_InitDevice, window->btnBlindInterrogation, window->btnOpenOCD_JTAG_Initdevice,
              window->btnBlindInterrogation, window->btnReadIDCODE, window->btnJTAG_Read, window->btnJTAG_WriteRead,
              window->btnJTAG_GenerateClockPulses, window->btnJTAG_Write, window->btnJTAG_Read,
              window->btnJTAG_GetGPIOs, window->btnBlindInterrogation}) {
            const Lines lines = clicked(button);
            all.insert(all.end(), lines.begin(), lines.end());
        }
        return all;
    }

    std::string chainFile;
    std::unique_ptr<rbbtest::ServerProcess> server;
};

bool Contains(const Lines &lines, const std::string &line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(RemoteConsole, SameLogThroughRemoteBitbangAsInProcess)
{
    EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{"JTAG_GetNumDevices: 2 ZW4402D devices available"});
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              (Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('ZW4402D L') has location identifier 1",
                     "JTAG_GetDeviceNameLocID: Device number 1 ('ZW4402D R') has location identifier 2"}));
    clicked(window->btnJTAG_OpenEx);
    ASSERT_NE(Devices[0].Handle, 0);
    ASSERT_NE(Devices[1].Handle, 0) << "the remote adapter did not open";

    const Lines local = session(0);
    const Lines remote = session(1);
    EXPECT_EQ(remote, local);
    // And the interrogation found the chain, not idle bits.
    EXPECT_TRUE(Contains(local, "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1"));
    EXPECT_TRUE(Contains(local, "    IDCODE returned: $4BA00477 == %0100 1011101000000000 01000111011 1"));
    for (const std::string &line : local)
        EXPECT_EQ(line.find("error"), std::string::npos) << line;

    // The server dies: every call through the remote adapter now fails with
    // ZEQ_IO_ERROR, the window still answers, the local adapter still works.
    // The failure that breaks the link is followed by the library's reason;
    // later calls fail at once, with whatever the library adds.
    server->kill();
    window->cmbDevices->selectItem(1);
    const std::string where = "127.0.0.1:" + std::to_string(server->port());
    const Lines broken = clicked(window->btnBlindInterrogation);
    ASSERT_EQ(broken.size(), 2u);
    EXPECT_EQ(broken[0], "JTAG_Read error: ZEQ_IO_ERROR");
    const std::string why = "libzeqjtag: ZW4402D R: remote_bitbang target at " + where + ": ";
    EXPECT_EQ(broken[1].substr(0, why.size()), why) << broken[1];
    for (const auto &[button, failure] : {std::pair(window->btnJTAG_InitDevice, "JTAG_InitDevice error: ZEQ_IO_ERROR"),
                                          std::pair(window->btnBlindInterrogation, "JTAG_Read error: ZEQ_IO_ERROR")}) {
        const Lines lines = clicked(button);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], failure);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(lines[i].rfind("libzeqjtag: ZW4402D R: ", 0), 0u) << lines[i];
    }
    window->cmbDevices->selectItem(0);
    EXPECT_TRUE(Contains(clicked(window->btnBlindInterrogation),
                         "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1"));
    EXPECT_EQ(clicked(window->btnJTAG_Close),
              (Lines{"JTAG_Close: Device ('ZW4402D L') with location 1 handle closed",
                     "JTAG_Close: Device ('ZW4402D R') with location 2 handle closed"}));
}

} // namespace
