// The device table, clock, pins and library information against the real
// libzeqjtag with its own two adapters: "ZW4402D A" (one device) and
// "ZW4402D B" (four devices, TRST on upper pin 1).
#include "EndToEndFixture.h"
#include "LogView.h"
#include "RadioGroup.h"
#include "SelectorComboBox.h"
#include "ZEQJTAGDllInterface.h"

#include <QAbstractButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

class AdaptersEndToEnd : public EndToEndFixture {
protected:
    void SetUp() override { start(); }

    // A 32-bit data-register read through the scan panel, as the bit text it logs.
    std::string readDataRegister32()
    {
        QTest::mouseClick(qobject_cast<QAbstractButton *>(window->rgWriteRegister->item(0)), Qt::LeftButton);
        const Lines lines = clicked(window->btnJTAG_Read);
        return lines.size() == 1 ? lines[0] : std::string("unexpected: ") + std::to_string(lines.size()) + " lines";
    }

    static std::string opened(const char *name, int location, int row)
    {
        return std::string("JTAG_OpenEx: Device ('") + name + "') with location " + std::to_string(location) +
               " has open handle " + std::to_string(Devices[static_cast<std::size_t>(row)].Handle);
    }
};

TEST_F(AdaptersEndToEnd, TwoAdaptersFromCountToClose)
{
    EXPECT_EQ(clicked(window->btnJTAG_GetNumDevices), Lines{"JTAG_GetNumDevices: 2 ZW4402D devices available"});
    EXPECT_EQ(clicked(window->btnJTAG_GetDeviceNameLocID),
              (Lines{"JTAG_GetDeviceNameLocID: Device number 0 ('ZW4402D A') has location identifier 273",
                     "JTAG_GetDeviceNameLocID: Device number 1 ('ZW4402D B') has location identifier 274"}));
    const Lines openLines = clicked(window->btnJTAG_OpenEx);
    ASSERT_NE(Devices[0].Handle, 0);
    ASSERT_NE(Devices[1].Handle, 0);
    EXPECT_NE(Devices[0].Handle, Devices[1].Handle);
    EXPECT_EQ(openLines, (Lines{opened("ZW4402D A", 273, 0), opened("ZW4402D B", 274, 1)}));
    ASSERT_EQ(window->cmbDevices->count(), 2);
    EXPECT_EQ(window->cmbDevices->itemText(1).toStdString(), "1: ZW4402D B");
    ASSERT_EQ(window->cmbDevices->selectedIndex(), 0);

    // Adapter A, with the window's start values.
    EXPECT_EQ(clicked(window->btnJTAG_InitDevice), Lines{"JTAG_InitDevice: Initialized with clock divisor of 5"});
    EXPECT_EQ(clicked(window->btnJTAG_GetClock), Lines{"JTAG_GetClock: Clock divisor 5 equals 1000000 Hz"});
    EXPECT_EQ(clicked(window->btnJTAG_SetClock),
              Lines{"JTAG_SetClock: Clock has been set to divisor 5 (== 1000000 Hz)"});
    EXPECT_EQ(clicked(window->btnJTAG_SetGPIOs), Lines{"JTAG_SetGPIOs: Pins set"});
    EXPECT_EQ(clicked(window->btnJTAG_GetGPIOs), (Lines{"JTAG_GetGPIOs:", "  Upper pins: 0001"}));
    window->chkLowerGpios->setChecked(true);
    EXPECT_EQ(clicked(window->btnJTAG_GetGPIOs), (Lines{"JTAG_GetGPIOs:", "  Upper pins: 0001", "  Lower pins: 0000"}));
    EXPECT_EQ(clicked(window->btnJTAG_GenerateClockPulses),
              Lines{"JTAG_GenerateClockPulses: 16 JTAG clock pulses generated"});
    window->chkLoopback->setChecked(true);
    EXPECT_EQ(clicked(window->btnJTAG_SetLoopback), Lines{"JTAG_SetLoopback: Loopback set on"});
    window->chkLoopback->setChecked(false);
    EXPECT_EQ(clicked(window->btnJTAG_SetLoopback), Lines{"JTAG_SetLoopback: Loopback set off"});

    // Adapter B: TRST is held low by the initialisation until the OpenOCD
    // initialisation drives upper pin 1 high; until then the data path reads
    // idle ones, afterwards the IDCODE of the device nearest TDO.
    window->cmbDevices->selectItem(1);
    EXPECT_EQ(clicked(window->btnJTAG_InitDevice), Lines{"JTAG_InitDevice: Initialized with clock divisor of 5"});
    EXPECT_EQ(readDataRegister32(), "JTAG_Read: JTAG data read (11111111 11111111 11111111 11111111)");
    EXPECT_EQ(clicked(window->btnOpenOCD_JTAG_Initdevice),
              (Lines{"JTAG_InitDevice: Initialized with clock divisor of 5",
                     "JTAG_Read: OpenOCD TRST de-asserted (first high GPIO pin)"}));
    EXPECT_EQ(readDataRegister32(), "JTAG_Read: JTAG data read (00000010 00001111 00110000 11011101)"); // 0x020F30DD

    EXPECT_EQ(clicked(window->btnJTAG_Close),
              (Lines{"JTAG_Close: Device ('ZW4402D A') with location 273 handle closed",
                     "JTAG_Close: Device ('ZW4402D B') with location 274 handle closed"}));
    EXPECT_FALSE(window->pnlHandles->isVisible());
    EXPECT_EQ(Devices[0].Handle, 0);
    EXPECT_EQ(Devices[1].Handle, 0);
}

// Each line is "Status code NN: '<message>'" with a message that is not empty.
int ListedCode(const std::string &line)
{
    const std::string prefix = "Status code ";
    const bool shaped = line.rfind(prefix, 0) == 0 && line.size() > prefix.size() + 6 &&
                        std::isdigit(static_cast<unsigned char>(line[12])) &&
                        std::isdigit(static_cast<unsigned char>(line[13])) && line.compare(14, 3, ": '") == 0 &&
                        line.back() == '\'';
    return shaped ? std::stoi(line.substr(12, 2)) : -1;
}

TEST_F(AdaptersEndToEnd, LibraryDescribesItsOwnStatusCodes)
{
    std::vector<int> codes;
    for (const std::string &line : clicked(window->btnGetAllErrorCodes)) {
        codes.push_back(ListedCode(line));
        EXPECT_NE(codes.back(), -1) << line;
    }
    std::vector<int> expected;
    for (int code = 0; code <= 47; ++code)
        if (code <= 5 || code >= 20)
            expected.push_back(code);
    EXPECT_EQ(codes, expected);

    const Lines version = clicked(window->btnJTAG_GetDllVersion);
    ASSERT_EQ(version.size(), 1u);
    const std::string prefix = "JTAG_GetDllVersion: DLL Version '";
    EXPECT_EQ(version[0].rfind(prefix, 0), 0u) << version[0];
    EXPECT_GT(version[0].size(), prefix.size() + 1) << version[0];
    EXPECT_EQ(version[0].back(), '\'') << version[0];
}

} // namespace
