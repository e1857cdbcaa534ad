// Preloaded into the built console program by the tests that run it whole
// (on Windows, built into a copy of it):
// once the window is up it clicks the buttons ZEQ_TEST_CLICKS names (comma
// separated), then ends the run with the Exit button or the frame's close box
// (ZEQ_TEST_CLOSE=frame). Everything it sees (the log as the user can copy it,
// its own steps, the window's destruction) is appended to the file
// ZEQ_TEST_EVENTS names, where a recording stand-in library may write too:
// one file, one order. With ZEQ_TEST_REPORT_LIBRARY set, the first event says
// which file the console's own search loaded the library from.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>
#include <QWindow>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void Record(const QString &event)
{
    const char *path = std::getenv("ZEQ_TEST_EVENTS");
    if (FILE *file = path ? std::fopen(path, "a") : nullptr) {
        std::fprintf(file, "%s\n", event.toUtf8().constData());
        std::fclose(file);
    }
}

#ifdef _WIN32
QString LoadedLibraryFile()
{
    HMODULE module = GetModuleHandleA("ZEQJTAG.DLL");
    if (!module)
        return QStringLiteral("none");
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(module, path, MAX_PATH);
    return length > 0 && length < MAX_PATH ? QString::fromLocal8Bit(path, length) : QStringLiteral("unknown");
}
#else
QString LoadedLibraryFile()
{
    void *handle = dlopen("libzeqjtag.so.1", RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return QStringLiteral("none");
    Dl_info info{};
    void *symbol = dlsym(handle, "JTAG_GetNumDevices");
    const QString file = symbol && dladdr(symbol, &info) && info.dli_fname ? QString::fromLocal8Bit(info.dli_fname)
                                                                           : QStringLiteral("unknown");
    dlclose(handle);
    return file;
}
#endif

QWidget *ConsoleWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->findChild<QAbstractButton *>(QStringLiteral("btnExit")))
            return widget;
    return nullptr;
}

// The log as the user gets it: select all, copy.
QStringList LogLines(QWidget *window)
{
    QWidget *log = window->findChild<QWidget *>(QStringLiteral("mmoInfo"));
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    return QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
}

void RecordLogFrom(QWidget *window, qsizetype &seen)
{
    const QStringList lines = LogLines(window);
    for (qsizetype i = seen; i < lines.size(); ++i)
        Record(QStringLiteral("log ") + lines[i]);
    seen = lines.size();
}

// Only what a user could click: a missing or hidden button is recorded, not clicked.
void Click(QWidget *window, const QString &name)
{
    auto *button = window->findChild<QAbstractButton *>(name);
    if (!button || !button->isVisible()) {
        Record(QStringLiteral("no button ") + name);
        return;
    }
    Record(QStringLiteral("click ") + name);
    QTest::mouseClick(button, Qt::LeftButton);
}

QStringList ButtonsToClick()
{
    return QString::fromLatin1(qgetenv("ZEQ_TEST_CLICKS")).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void Drive(int triesLeft)
{
    QWidget *window = ConsoleWindow();
    if (!window) {
        if (triesLeft > 0)
            QTimer::singleShot(10, [triesLeft] { Drive(triesLeft - 1); });
        else
            Record(QStringLiteral("no window"));
        return;
    }
    QObject::connect(window, &QObject::destroyed, [] { Record(QStringLiteral("window destroyed")); });
    if (std::getenv("ZEQ_TEST_REPORT_LIBRARY"))
        Record(QStringLiteral("library ") + LoadedLibraryFile());

    qsizetype seen = 0;
    RecordLogFrom(window, seen);
    for (const QString &button : ButtonsToClick()) {
        Click(window, button);
        RecordLogFrom(window, seen);
    }

    const char *how = std::getenv("ZEQ_TEST_CLOSE");
    if (how && std::strcmp(how, "frame") == 0) {
        // What the frame's close box does: a close request from the window system.
        Record(QStringLiteral("close frame"));
        window->windowHandle()->close();
    } else {
        Click(window, QStringLiteral("btnExit"));
    }
}

void StartDriving()
{
    QTimer::singleShot(0, [] { Drive(500); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriving)
