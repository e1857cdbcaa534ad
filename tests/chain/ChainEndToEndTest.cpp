// Read IDCODE and the blind interrogation against the real libzeqjtag, over
// simulated chains. Each test runs in a process of its own (see
// CMakeLists.txt): the library reads its configuration once per process.
#include "DeviceTable.h"
#include "LogView.h"
#include "MainWindow.h"
#include "ZEQJTAGDllInterface.h"

#include <QTemporaryFile>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

const std::string Heading = "Blind interrogation: First detected device is the device at the end of the chain";
const std::string NoEnd = "  Error: No end of chain detected (check target/power)";

const Lines Device12345679 = {
    "    IDCODE returned: $12345679 == %0001 0010001101000101 01100111100 1",
    "      Manufacturer : $     33C == %                      01100111100",
    "      Part number  : $ 2345    == %     0010001101000101",
    "      Version      : $1        == %0001",
};

const Lines Device4BA00477 = {
    "    IDCODE returned: $4BA00477 == %0100 1011101000000000 01000111011 1",
    "      Manufacturer : $     23B == %                      01000111011",
    "      Part number  : $ BA00    == %     1011101000000000",
    "      Version      : $4        == %0100",
};

// One adapter whose chain runs, TDI end first, through `chain` (JSON array).
std::string OneAdapter(const std::string &extra, const std::string &chain)
{
    return R"({"adapters": [{"name": "ZW4402D T", "location": 4660)" + extra + R"(, "chain": )" + chain +
           "}]}";
}

class ChainEndToEnd : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (window)
            CloseAllDevices();
        UnloadJtagLibrary();
        JtagLibraryLoaded = false;
        window.reset();
        ClearDeviceTable();
    }

    // Names the configuration before the library's first call; empty text
    // keeps the library's own adapters.
    void start(const std::string &config)
    {
        if (config.empty()) {
            unsetenv("ZEQJTAG_SIM_CONFIG");
        } else {
            ASSERT_TRUE(configFile.open());
            configFile.write(config.data(), static_cast<qint64>(config.size()));
            configFile.close();
            setenv("ZEQJTAG_SIM_CONFIG", configFile.fileName().toLocal8Bit().constData(), 1);
        }
        ASSERT_TRUE(LoadJtagLibrary());
        JtagLibraryLoaded = true;
        ClearDeviceTable();
        window = std::make_unique<TfrmJtagTest>();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        click(window->btnJTAG_Open);
        ASSERT_TRUE(window->pnlFunctions->isVisible()) << lastLine();
    }

    void click(QAbstractButton *button)
    {
        ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString() << " is not visible";
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Clicks a button whose one line must not be an error.
    void clickExpectingSuccess(QAbstractButton *button)
    {
        const std::size_t from = log().size();
        click(button);
        for (const std::string &line : logSince(from))
            EXPECT_EQ(line.find("error"), std::string::npos) << line;
    }

    Lines interrogate()
    {
        const std::size_t from = log().size();
        click(window->btnBlindInterrogation);
        return logSince(from);
    }

    Lines log() const
    {
        Lines lines;
        for (const QString &line : window->mmoInfo->lines())
            lines.push_back(line.toStdString());
        return lines;
    }
    Lines logSince(std::size_t from) const
    {
        const Lines all = log();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
    std::string lastLine() const { return log().empty() ? std::string{} : log().back(); }

    QTemporaryFile configFile;
    std::unique_ptr<TfrmJtagTest> window;
};

// The listing of one identification device numbered `number`.
Lines Listed(const char *number, const Lines &device)
{
    Lines lines{std::string("  Device ") + number + ":"};
    lines.insert(lines.end(), device.begin(), device.end());
    return lines;
}

Lines Concat(std::initializer_list<Lines> parts)
{
    Lines all;
    for (const Lines &part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(ChainEndToEnd, DefaultAdapterReadsItsIdcodeWithTheStartValues)
{
    start("");
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    const std::size_t from = log().size();
    click(window->btnReadIDCODE);
    EXPECT_EQ(logSince(from), (Lines{"IDCODE returned: $12345679 (0001 0010001101000101 01100111100 1)",
                                     "  Manufacturer: $33C (01100111100)",
                                     "  Part number : $2345 (0010001101000101)", "  Version     : $1 (0001)"}));
}

TEST_F(ChainEndToEnd, MixedChainIsListedLastDeviceFirst)
{
    start(OneAdapter("", R"([
        {"ir_length": 4, "idcode": "0x4BA00477", "idcode_opcode": "0b1110"},
        {"ir_length": 6},
        {"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}])"));
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), Concat({{Heading}, Listed("01", Device12345679),
                                     {"  Device 02 has no identification (bypass detected)"},
                                     Listed("03", Device4BA00477), {""}}));
}

const std::string TrstWired = OneAdapter(R"(, "trst": "upper1")",
                                         R"([{"ir_length": 5, "idcode": "0x12345679", "idcode_opcode": 6}])");

TEST_F(ChainEndToEnd, TrstHeldUntilSetGpiosReleasesIt)
{
    start(TrstWired);
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));

    // The start values tick the upper bank and its pin 1.
    clickExpectingSuccess(window->btnJTAG_SetGPIOs);
    EXPECT_EQ(interrogate(), Concat({{Heading}, Listed("01", Device12345679), {""}}));
}

TEST_F(ChainEndToEnd, TrstHeldUntilOpenOcdInitialisationReleasesIt)
{
    start(TrstWired);
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));

    clickExpectingSuccess(window->btnOpenOCD_JTAG_Initdevice);
    EXPECT_EQ(interrogate(), Concat({{Heading}, Listed("01", Device12345679), {""}}));
}

// Without a device every word reads 0xFFFFFFFF and is taken for an IDCODE,
// until no four bytes remain.
TEST_F(ChainEndToEnd, NoChainWithDataLineHigh)
{
    start(OneAdapter(R"(, "tdo_idle": 1)", "[]"));
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));
}

// Without a device every bit reads 0 and counts as a bypass register, until
// more bits are used up than were received.
TEST_F(ChainEndToEnd, NoChainWithDataLineLow)
{
    start(OneAdapter(R"(, "tdo_idle": 0)", "[]"));
    clickExpectingSuccess(window->btnJTAG_InitDevice);
    EXPECT_EQ(interrogate(), (Lines{Heading, NoEnd}));
}

} // namespace
