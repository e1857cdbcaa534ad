#include "ConsoleLifecycle.h"

#include "DeviceTable.h"
#include "HugePages.h"
#include "MainWindow.h"
#include "ZEQJTAGDllInterface.h"
#include "ZeqVersion.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>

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

// Qt aborts with a long message when it finds no display; say it plainly.
// Windows always has its desktop.
#ifdef _WIN32
bool DisplayAvailable()
{
    return true;
}
#else
bool IsSet(const char *variable)
{
    const char *value = std::getenv(variable);
    return value != nullptr && *value != '\0';
}

bool DisplayAvailable()
{
    return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}
#endif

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

void UseConsoleStyle()
{
    if (qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        QApplication::setStyle(QStringLiteral("Fusion"));
}

int RunConsole(int argc, char **argv)
{
    if (const std::optional<int> status = AnswerCommandLine(argc, argv))
        return *status;
    if (!DisplayAvailable()) {
        std::fprintf(stderr, "The console needs a graphical display, and none was found (DISPLAY is not set).\n");
        return 1;
    }
    RestartWithHugePages(argv);
    // The program's name only; QApplication keeps a reference to both.
    int toolkitArgc = argc > 0 ? 1 : 0;
    char *toolkitArgv[] = {argv[0], nullptr};
    QApplication application(toolkitArgc, toolkitArgv);
    UseConsoleStyle();
    StartConsoleUnits();

    auto window = std::make_unique<TfrmJtagTest>();
    PlaceOnScreen(*window);
    window->show();
    const int result = application.exec();

    EndConsoleUnits();
    window.reset();
    return result;
}
