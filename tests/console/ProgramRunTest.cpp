// The built console program, run once for real: offscreen, over the stand-in
// library that records its load, opens, closes and unload, with the preloaded
// driver that opens three adapters and then ends the run. The console itself
// has no test switch; all of this comes from outside the program. Its command
// line is tried the same way: each argument it refuses would otherwise let the
// driver run the window to its end.
#include "ZeqVersion.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <dlfcn.h>
#endif

#include <fstream>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// What the program wrote, before Windows' text mode made each line end CR LF.
std::string AsWritten(QByteArray bytes)
{
#ifdef _WIN32
    bytes.replace("\r\n", "\n");
#endif
    return bytes.toStdString();
}

struct RunResult {
    int exitCode = -1;
    bool finished = false;
    Events events;
    std::string output; // stdout, and stderr after it
    std::string errors; // stderr alone
};

#ifdef _WIN32
// The program is the console built with the driver, beside the stand-in.
void AddDriver(QProcessEnvironment &) {}
#else
// Under AddressSanitizer its runtime must be the first library loaded, ahead
// of anything preloaded; the test runs under the same runtime as the console.
QString SanitizerRuntime()
{
    Dl_info info{};
    void *symbol = dlsym(RTLD_DEFAULT, "__asan_init");
    return symbol && dladdr(symbol, &info) && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname) : QString();
}

// The stand-in found by the library search, and the driver preloaded.
void AddDriver(QProcessEnvironment &environment)
{
    environment.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(ZEQ_STANDIN_DIR));
    QStringList preload{QStringLiteral(ZEQ_PROGRAM_DRIVER)};
    if (const QString runtime = SanitizerRuntime(); !runtime.isEmpty())
        preload.prepend(runtime);
    environment.insert(QStringLiteral("LD_PRELOAD"), preload.join(QLatin1Char(':')));
}
#endif

RunResult RunConsole(const QString &closeBy, const QStringList &arguments = {})
{
    QTemporaryDir dir;
    const QString eventsPath = dir.filePath(QStringLiteral("events.txt"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    AddDriver(environment);
    environment.insert(QStringLiteral("ZEQ_TEST_EVENTS"), eventsPath);
    environment.insert(QStringLiteral("ZEQ_TEST_CLOSE"), closeBy);
    environment.insert(QStringLiteral("ZEQ_TEST_CLICKS"),
                       QStringLiteral("btnJTAG_GetDeviceNameLocID,btnJTAG_Open,btnJTAG_OpenEx"));

    QProcess console;
    console.setProcessEnvironment(environment);
    console.start(QStringLiteral(ZEQ_CONSOLE_PROGRAM), arguments);

    RunResult run;
    // A program that ends at once may have ended before the wait begins,
    // which waitForFinished reports as false.
    run.finished = console.waitForStarted() &&
                   (console.waitForFinished(120000) || console.state() == QProcess::NotRunning);
    if (!run.finished)
        console.kill();
    console.waitForFinished();
    run.exitCode = console.exitStatus() == QProcess::NormalExit ? console.exitCode() : -1;
    run.errors = AsWritten(console.readAllStandardError());
    run.output = AsWritten(console.readAllStandardOutput()) + run.errors;
    std::ifstream file(eventsPath.toStdString());
    for (std::string line; std::getline(file, line);)
        run.events.push_back(line);
    return run;
}

// Loaded first; the start-of-run line; three adapters opened (handles 7 to 9).
// The driver reads a click's log lines once the click is done.
const Events Opening = {
    "load",
    "log Library loaded",
    "click btnJTAG_GetDeviceNameLocID",
    "log JTAG_GetDeviceNameLocID: Device number 0 ('TEST') has location identifier 1",
    "log JTAG_GetDeviceNameLocID: Device number 1 ('TEST') has location identifier 2",
    "log JTAG_GetDeviceNameLocID: Device number 2 ('TEST') has location identifier 3",
    "click btnJTAG_Open",
    "open 7",
    "log JTAG_Open: Handle openend (7)",
    "click btnJTAG_OpenEx",
    "open 8",
    "open 9",
    "log JTAG_OpenEx: Device number 0 is already opened, use JTAG_Close first",
    "log JTAG_OpenEx: Device ('TEST') with location 2 has open handle 8",
    "log JTAG_OpenEx: Device ('TEST') with location 3 has open handle 9",
};

// Every open row closed while the library is loaded, then the library freed,
// and the window destroyed last.
const Events Ending = {"close 7", "close 8", "close 9", "unload", "window destroyed"};

Events Expected(const std::string &closing)
{
    Events events = Opening;
    events.push_back(closing);
    events.insert(events.end(), Ending.begin(), Ending.end());
    return events;
}

TEST(ConsoleProgram, ExitButtonClosesEveryAdapterThenUnloadsThenDestroysTheWindow)
{
    const RunResult run = RunConsole(QStringLiteral("exit"));
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.events, Expected("click btnExit")) << run.output;
}

TEST(ConsoleProgram, FrameCloseEndsTheRunTheSameWay)
{
    const RunResult run = RunConsole(QStringLiteral("frame"));
    ASSERT_TRUE(run.finished) << run.output;
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.events, Expected("close frame")) << run.output;
}

TEST(ConsoleProgram, HelpAndVersionAnswerOneLineBeforeAnyWindowOrLibrary)
{
    const struct {
        const char *argument;
        std::string output;
    } cases[] = {
        {"--version", "zeqjtag-console " ZEQ_VERSION_TEXT "\n"},
        {"--help", "usage: zeqjtag-console [--help | --version]\n"},
    };
    for (const auto &c : cases) {
        const RunResult run = RunConsole(QStringLiteral("exit"), {QString::fromLatin1(c.argument)});
        ASSERT_TRUE(run.finished) << c.argument;
        EXPECT_EQ(run.exitCode, 0) << c.argument;
        EXPECT_EQ(run.output, c.output) << c.argument;
        EXPECT_EQ(run.events, Events{}) << c.argument;
    }
}

// The window toolkit's own options restyle, retitle or re-platform the window;
// the console takes none of them, nor anything else.
TEST(ConsoleProgram, AnyOtherArgumentIsRefusedWithStatus2AndOneUsageLine)
{
    const QStringList refused[] = {
        {QStringLiteral("-platform"), QStringLiteral("offscreen")},
        {QStringLiteral("-reverse")},
        {QStringLiteral("-qwindowtitle"), QStringLiteral("X")},
        {QStringLiteral("-stylesheet=x.qss")},
        {QStringLiteral("--bogus")},
        {QStringLiteral("--version"), QStringLiteral("--help")},
        {QString()},
    };
    for (const QStringList &arguments : refused) {
        const RunResult run = RunConsole(QStringLiteral("exit"), arguments);
        const std::string what = arguments.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(run.finished) << what;
        EXPECT_EQ(run.exitCode, 2) << what << run.output;
        EXPECT_EQ(run.errors, "usage: zeqjtag-console [--help | --version]\n") << what;
        EXPECT_EQ(run.output, run.errors) << what; // nothing on stdout
        EXPECT_EQ(run.events, Events{}) << what;
    }
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
