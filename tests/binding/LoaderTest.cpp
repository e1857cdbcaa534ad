// The loader against stand-in libraries: each ctest entry points the standard
// search at one variant (complete, first name missing, last name missing, no
// file) and runs the matching suite.
#include "ConsoleLifecycle.h"
#include "DeviceTable.h"
#include "LogView.h"
#include "MainWindow.h"
#include "ZEQJTAGDllInterface.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Records what the stand-in library reports: load, open, close, unload.
class EventLog {
public:
    EventLog() { setenv("ZEQ_TEST_EVENTS", path().c_str(), 1); }
    ~EventLog() { unsetenv("ZEQ_TEST_EVENTS"); }
    std::vector<std::string> events() const
    {
        std::vector<std::string> lines;
        std::ifstream file(path());
        for (std::string line; std::getline(file, line);)
            lines.push_back(line);
        return lines;
    }

private:
    std::string path() const { return m_dir.filePath(QStringLiteral("events.txt")).toStdString(); }
    QTemporaryDir m_dir;
};

std::vector<std::string> LogLines(const TfrmJtagTest &window)
{
    std::vector<std::string> lines;
    for (const QString &line : window.mmoInfo->lines())
        lines.push_back(line.toStdString());
    return lines;
}

} // namespace

TEST(LoaderComplete, ResolvesEveryEntryPointAndTheWindowSaysLoaded)
{
    StartConsoleUnits();
    ASSERT_TRUE(JtagLibraryLoaded);
    EXPECT_NE(JtagLibraryHandle, nullptr);
    EXPECT_TRUE(AllEntryPointsAssigned());
    {
        TfrmJtagTest window;
        window.show();
        EXPECT_EQ(LogLines(window), std::vector<std::string>{"Library loaded"});
        EXPECT_TRUE(window.pnlTest->isVisible());
        EXPECT_FALSE(window.pnlHandles->isVisible());
        EXPECT_FALSE(window.pnlFunctions->isVisible());
    }
    EndConsoleUnits();
}

TEST(LoaderComplete, ASecondLoadFreesTheHeldLibraryFirst)
{
    EventLog events;
    ASSERT_TRUE(LoadJtagLibrary());
    ASSERT_TRUE(LoadJtagLibrary());
    UnloadJtagLibrary();
    EXPECT_EQ(JtagLibraryHandle, nullptr);
    // Loading again after an unload must not free the library twice.
    ASSERT_TRUE(LoadJtagLibrary());
    UnloadJtagLibrary();
    UnloadJtagLibrary();
    EXPECT_EQ(events.events(), (std::vector<std::string>{"load", "unload", "load", "unload", "load", "unload"}));
}

TEST(LoaderComplete, ProgramEndClosesOpenDevicesBeforeTheLibraryIsFreed)
{
    EventLog events;
    StartConsoleUnits();
    ASSERT_TRUE(JtagLibraryLoaded);
    {
        TfrmJtagTest window;
        window.show();
        QTest::mouseClick(window.btnJTAG_Open, Qt::LeftButton);
        ASSERT_TRUE(window.pnlHandles->isVisible());
        QTest::mouseClick(window.btnExit, Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        EndConsoleUnits();
    }
    EXPECT_EQ(events.events(), (std::vector<std::string>{"load", "open 7", "close 7", "unload"}));
}

TEST(LoaderMissingLast, LooksUpEveryNameThenFreesTheLibrary)
{
    EventLog events;
    EXPECT_FALSE(LoadJtagLibrary());
    EXPECT_EQ(JtagLibraryHandle, nullptr);
    // All 26 were looked up: the 25 that resolved keep their (now stale) values.
    EXPECT_NE(JTAG_GetNumDevices, nullptr);
    EXPECT_NE(JTAG_GetDllVersion, nullptr);
    EXPECT_EQ(JTAG_GetErrorCodeString, nullptr);
    EXPECT_FALSE(AllEntryPointsAssigned());
    EXPECT_EQ(events.events(), (std::vector<std::string>{"load", "unload"}));
}

TEST(LoaderMissingFirst, IsNotLoaded)
{
    EXPECT_FALSE(LoadJtagLibrary());
    EXPECT_EQ(JtagLibraryHandle, nullptr);
    EXPECT_EQ(JTAG_GetNumDevices, nullptr);
    EXPECT_NE(JTAG_GetErrorCodeString, nullptr);
    EXPECT_FALSE(AllEntryPointsAssigned());
}

TEST(LoaderNoFile, TheWindowShowsOnlyTheLogAndExit)
{
    StartConsoleUnits();
    EXPECT_FALSE(JtagLibraryLoaded);
    EXPECT_EQ(JtagLibraryHandle, nullptr);
    TfrmJtagTest window;
    window.show();
    EXPECT_EQ(LogLines(window),
              std::vector<std::string>{"Library not loaded - ZEQJTAG.DLL not found or functions missing"});
    EXPECT_FALSE(window.pnlTest->isVisible());
    EXPECT_FALSE(window.pnlHandles->isVisible());
    EXPECT_FALSE(window.pnlFunctions->isVisible());
    EXPECT_TRUE(window.mmoInfo->isVisible());
    EXPECT_TRUE(window.btnExit->isVisible());
    EndConsoleUnits();
}
