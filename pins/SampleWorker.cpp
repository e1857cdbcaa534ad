/*
 * Runs the device link for the window and turns its exceptions into the failed signal. A link
 * comes from open, a part from choose, and only then do sampling and drives have an effect.
 * Sampling is a chain of zero-delay timers, one capture per event, so that queued slots get their
 * turn between scans. The mutex guards only the capture queue; the other state has no lock and
 * must stay on the worker's thread.
 */
#include "SampleWorker.h"

#include <QTimer>

namespace {

// What the window has not taken yet; past this the oldest go.
constexpr std::size_t MaxQueued = 100000;

} // namespace

// Meant for the window's thread. The bits are moved, not copied, which keeps the lock short.
std::vector<Capture> SampleWorker::takeCaptures()
{
    std::lock_guard lock(mutex_);
    std::vector<Capture> taken(std::make_move_iterator(captures_.begin()), std::make_move_iterator(captures_.end()));
    captures_.clear();
    return taken;
}

void SampleWorker::listAdapters()
{
    try {
        QStringList names;
        for (const AdapterEntry &adapter : zeqpins::Adapters())
            names << QString::fromStdString(adapter.name);
        Q_EMIT adapters(names);
    } catch (const std::exception &error) {
        Q_EMIT failed(QString::fromStdString(error.what()));
    }
}

void SampleWorker::open(const zeqpins::AdapterChoice &choice, const QStringList &bsdlFolders)
{
    try {
        // The old link goes first, so its adapter is closed before one is opened again. If opening
        // fails, link_ stays empty.
        link_.reset();
        PartsDatabase parts;
        std::vector<std::string> notes;
        for (const QString &folder : bsdlFolders)
            zeqpins::AddBsdlFolder(folder.toStdString(), parts, notes);
        link_ = std::make_unique<zeqpins::PinsLink>(choice, parts);
        QStringList devices, files;
        for (std::size_t i = 0; i < link_->devices().size(); ++i) {
            const zeqpins::ChainDevice &d = link_->devices()[i];
            // Padded to eight hex digits: 0x1234 reads 00001234.
            const QString id = d.idcode ? QString("%1").arg(*d.idcode, 8, 16, QChar('0')).toUpper() : "BYPASS";
            devices << QString("%1: %2  %3  %4")
                           .arg(i + 1)
                           .arg(QString::fromStdString(d.part), QString::fromStdString(d.manufacturer), id);
            files << QString::fromStdString(d.bsdlFile);
        }
        // Devices and files share one index, the same that choose takes.
        Q_EMIT opened(QString::fromStdString(link_->adapter().name), devices, files);
    } catch (const std::exception &error) {
        Q_EMIT failed(QString::fromStdString(error.what()));
    }
}

void SampleWorker::choose(int device, const QString &file, const QString &package)
{
    if (!link_)
        return;
    try {
        link_->choose(static_cast<std::size_t>(device), file.toStdString(), package.toStdString());
        {
            // Captures of the previous device must not be read with the new part's cells.
            std::lock_guard lock(mutex_);
            captures_.clear();
        }
        clock_.start();
        // The window gets its own copy of the part, which outlives a later choose or close.
        Q_EMIT chosen(std::make_shared<const BsdlPart>(link_->part()), QString::fromStdString(link_->file()));
        // With no file chosen, sampleOnce ends its chain but leaves running_ set; this starts it
        // again.
        if (running_)
            setRunning(true);
    } catch (const std::exception &error) {
        Q_EMIT failed(QString::fromStdString(error.what()));
    }
}

void SampleWorker::setRunning(bool running)
{
    running_ = running;
    // At most one timer is pending, so a quick pause and resume does not start a second chain.
    if (running_ && !scheduled_) {
        scheduled_ = true;
        QTimer::singleShot(0, this, &SampleWorker::sampleOnce);
    }
}

void SampleWorker::sampleOnce()
{
    // Cleared before the early return, or setRunning could never start the chain again.
    scheduled_ = false;
    if (!running_ || !link_ || link_->file().empty())
        return;
    try {
        Capture capture;
        capture.bits = link_->sample();
        capture.microseconds = static_cast<std::uint64_t>(clock_.nsecsElapsed() / 1000);
        // Taken after the scan, so the window never waits for the device.
        std::lock_guard lock(mutex_);
        captures_.push_back(std::move(capture));
        if (captures_.size() > MaxQueued)
            captures_.pop_front();
    } catch (const std::exception &error) {
        // Stops after one failure, so a lost device is reported once and not on each try.
        running_ = false;
        Q_EMIT failed(QString::fromStdString(error.what()));
        return;
    }
    // Queued behind any drive or pause the window has asked for.
    scheduled_ = true;
    QTimer::singleShot(0, this, &SampleWorker::sampleOnce);
}

void SampleWorker::setDrives(bool extest, const std::vector<DriveRequest> &drives)
{
    if (!link_ || link_->file().empty())
        return;
    try {
        if (!extest) {
            link_->release();
            return;
        }
        std::vector<zeqbscan::PortDrive> portDrives;
        // The pointers lead into the link's current part and hold until the next choose; d.port
        // must be an index of that part.
        for (const DriveRequest &d : drives)
            portDrives.push_back({&link_->part().ports[d.port], d.level});
        link_->drive(portDrives);
    } catch (const std::exception &error) {
        Q_EMIT failed(QString::fromStdString(error.what()));
    }
}

void SampleWorker::close()
{
    // A timer still pending then finds nothing to do.
    running_ = false;
    link_.reset();
}
