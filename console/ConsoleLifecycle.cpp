#include "ConsoleLifecycle.h"

#include "DeviceTable.h"
#include "MainWindow.h"
#include "ZEQJTAGDllInterface.h"
#include "ZeqVersion.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string_view>

namespace {

constexpr const char *Usage = "usage: zeqjtag-console [--help | --version]\n";

// The console has no command line: only the two answers every program gives.
// Nothing reaches the window toolkit, whose own options would restyle,
// retitle or re-platform the window; its environment variables still work.
// Gives the exit status when the program ends here.
std::optional<int> AnswerCommandLine(int argc, char **argv)
{
    if (argc <= 1)
        return std::nullopt;
    const std::string_view argument = argv[1];
    if (argc == 2 && argument == "--help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && argument == "--version") {
        std::puts("zeqjtag-console " ZEQ_VERSION_TEXT);
        return 0;
    }
    std::fputs(Usage, stderr);
    return 2;
}

bool IsSet(const char *variable)
{
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt aborts with a long message when it finds no display; say it plainly.
bool DisplayAvailable()
{
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

void CentreOnScreen(QWidget &window)
{
    if (const QScreen *screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window.move(frame.topLeft());
    }
}

} // namespace

void StartConsoleUnits()
{
    StartJtagBinding();
    ClearDeviceTable();
}

void EndConsoleUnits()
{
    CloseAllDevices();
    EndJtagBinding();
}

int RunConsole(int argc, char **argv)
{
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "The console needs a graphical display, and none was found (DISPLAY is not set).\n");
        return 1;
    }
    // The program's name only; QApplication keeps a reference to both.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char *toolkitArgv[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    StartConsoleUnits();

    auto window = std::make_unique<TfrmJtagTest>();
    CentreOnScreen(*window);
    window->show();
    const int result = application.exec();

    EndConsoleUnits();
    window.reset();
    return result;
}
