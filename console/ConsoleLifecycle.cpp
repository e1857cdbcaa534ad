#include "ConsoleLifecycle.h"

#include "DeviceTable.h"
#include "MainWindow.h"
#include "ZEQJTAGDllInterface.h"

#include <QApplication>
#include <QScreen>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool IsSet(const char *variable)
{
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

// Qt aborts with a long message when it finds no display; say it plainly.
// Windows always has its desktop.
bool DisplayAvailable()
{
#ifdef _WIN32
    return true;
#else
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
#endif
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
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "The console needs a graphical display, and none was found (DISPLAY is not set).\n");
        return 1;
    }
    QApplication application(argc, argv);
    StartConsoleUnits();

    auto window = std::make_unique<TfrmJtagTest>();
    CentreOnScreen(*window);
    window->show();
    const int result = application.exec();

    EndConsoleUnits();
    window.reset();
    return result;
}
