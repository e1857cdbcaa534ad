// Preloaded into the built console program by the program test: once the
// window is up it opens three adapters, then ends the run with the Exit button
// or the frame's close box (ZEQ_TEST_CLOSE=frame). Everything it sees (the
// log as the user can copy it, its own steps, the window's destruction) is
// appended to the file ZEQ_TEST_EVENTS names, where the stand-in library
// records its load, opens, closes and unload: one file, one order.
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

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

void Click(QWidget *window, const char *name)
{
    auto *button = window->findChild<QAbstractButton *>(QString::fromLatin1(name));
    Record(QStringLiteral("click ") + QString::fromLatin1(name));
    QTest::mouseClick(button, Qt::LeftButton);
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

    qsizetype seen = 0;
    RecordLogFrom(window, seen);
    for (const char *button : {"btnJTAG_GetDeviceNameLocID", "btnJTAG_Open", "btnJTAG_OpenEx"}) {
        Click(window, button);
        RecordLogFrom(window, seen);
    }

    const char *how = std::getenv("ZEQ_TEST_CLOSE");
    if (how && std::strcmp(how, "frame") == 0) {
        // What the frame's close box does: a close request from the window system.
        Record(QStringLiteral("close frame"));
        window->windowHandle()->close();
    } else {
        Click(window, "btnExit");
    }
}

void StartDriving()
{
    QTimer::singleShot(0, [] { Drive(500); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriving)
