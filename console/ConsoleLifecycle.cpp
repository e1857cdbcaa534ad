#include "ConsoleLifecycle.h"

#include "DeviceTable.h"
#include "MainWindow.h"
#include "ZEQJTAGDllInterface.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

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
bool DisplayAvailable()
{
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

// What a frame adds around the client area before the window system has
// said: borders and a title bar.
constexpr QMargins TypicalFrame(8, 32, 8, 8);

} // namespace

void PlaceOnScreen(QWidget &window)
{
    const QScreen *screen = window.screen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    QMargins frame(window.geometry().left() - window.frameGeometry().left(),
                   window.geometry().top() - window.frameGeometry().top(),
                   window.frameGeometry().right() - window.geometry().right(),
                   window.frameGeometry().bottom() - window.geometry().bottom());
    if (frame.isNull())
        frame = TypicalFrame;
    // A screen smaller than the layout gets a smaller window with scroll
    // bars; where one bar is needed, the other direction makes room for it.
    const QSize room = available.marginsRemoved(frame).size();
    QSize wanted = window.size();
    const int bar = window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
    if (wanted.height() > room.height())
        wanted.rwidth() += bar;
    if (wanted.width() > room.width())
        wanted.rheight() += bar;
    window.resize(wanted.boundedTo(room));
    QRect outer = QRect(QPoint(0, 0), window.size()).marginsAdded(frame);
    outer.moveCenter(available.center());
    window.move(outer.topLeft());
}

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
    PlaceOnScreen(*window);
    window->show();
    const int result = application.exec();

    EndConsoleUnits();
    window.reset();
    return result;
}
