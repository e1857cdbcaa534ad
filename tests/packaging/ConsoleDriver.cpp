// Preloaded into the console unpacked from its package: once the window is
// up it opens the first adapter, initialises it, runs a blind interrogation,
// and ends the run with the Exit button. It appends to the file
// ZEQ_TEST_EVENTS the file the library was loaded from, then the log as the
// user can copy it, one line each.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Record(const QString &event)
{
    const char *path = std::getenv("ZEQ_TEST_EVENTS");
    if (FILE *file = path ? std::fopen(path, "a") : nullptr) {
        std::fprintf(file, "%s\n", event.toUtf8().constData());
        std::fclose(file);
    }
}

// Where the console's own search found the library, if it loaded one.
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

QWidget *ConsoleWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->isVisible() && widget->findChild<QAbstractButton *>(QStringLiteral("btnExit")))
            return widget;
    return nullptr;
}

void Click(QWidget *window, const char *name)
{
    if (auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name)); button && button->isVisible())
        QTest::mouseClick(button, Qt::LeftButton);
    else
        Record(QStringLiteral("no button ") + QString::fromLatin1(name));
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
    Record(QStringLiteral("library ") + LoadedLibraryFile());
    for (const char *button : {"btnJTAG_Open", "btnJTAG_InitDevice", "btnBlindInterrogation"})
        Click(window, button);

    QWidget *log = window->findChild<QWidget *>(QStringLiteral("mmoInfo"));
    QTest::keyClick(log, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    for (const QString &line : QGuiApplication::clipboard()->text().split(QLatin1Char('\n')))
        Record(QStringLiteral("log ") + line);
    Click(window, "btnExit");
}

void StartDriving()
{
    QTimer::singleShot(0, [] { Drive(500); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriving)
