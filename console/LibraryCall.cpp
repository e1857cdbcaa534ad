#include "LibraryCall.h"

#include "StandardErrorCapture.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

// A call that returns within a frame leaves the window as it was.
constexpr std::chrono::milliseconds FrameTime(20);

// Drops the user's input while a call runs: nothing the user does meanwhile
// runs afterwards. The frame's close box is refused too.
class InputRefusal : public QObject {
public:
    InputRefusal() { qApp->installEventFilter(this); }
    ~InputRefusal() override { qApp->removeEventFilter(this); }
    InputRefusal(const InputRefusal &) = delete;
    InputRefusal &operator=(const InputRefusal &) = delete;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::DragEnter:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow()) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
        }
    }
};

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
};

// Qt's own messages during a call go straight to the console's standard
// error, so that they are not taken for the library's.
std::atomic<StandardErrorCapture *> CurrentCapture{nullptr};
QtMessageHandler QtHandler = nullptr;

void PassOnMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (StandardErrorCapture *capture = CurrentCapture.load())
        capture->writeToOriginal(
            (qFormatLogMessage(type, context, message) + QLatin1Char('\n')).toLocal8Bit().toStdString());
    else
        QtHandler(type, context, message);
}

class MessageDetour {
public:
    explicit MessageDetour(StandardErrorCapture &capture)
    {
        CurrentCapture.store(&capture);
        QtHandler = qInstallMessageHandler(PassOnMessage);
    }
    ~MessageDetour()
    {
        qInstallMessageHandler(QtHandler);
        CurrentCapture.store(nullptr);
    }
    MessageDetour(const MessageDetour &) = delete;
    MessageDetour &operator=(const MessageDetour &) = delete;
};

} // namespace

LibraryCallOutcome RunLibraryCall(const std::function<ZEQ_STATUS()> &call)
{
    StandardErrorCapture capture;
    std::future<ZEQ_STATUS> status;
    {
        const MessageDetour detour(capture);
        std::packaged_task<ZEQ_STATUS()> task(std::cref(call));
        status = task.get_future();
        QEventLoop wait;
        std::thread worker([&] {
            task();
            QMetaObject::invokeMethod(&wait, &QEventLoop::quit, Qt::QueuedConnection);
        });
        if (status.wait_for(FrameTime) != std::future_status::ready) {
            const InputRefusal refusal;
            const BusyCursor busy;
            // Ends early only when the application is quitting; the join
            // below then waits for the call.
            wait.exec();
        }
        worker.join();
    }
    LibraryCallOutcome outcome;
    outcome.errorText = capture.finish();
    outcome.status = status.get();
    return outcome;
}
