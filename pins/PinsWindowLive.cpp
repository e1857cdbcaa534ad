// The window while a device is chosen: the captures taken in, the picture,
// table and trace brought up to date, EXTEST drives, the record's exports.
#include "PinsWindow.h"

#include "PackageView.h"
#include "TraceStrip.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

#include <algorithm>

namespace {

// The trace: the last TraceSeconds, a point at every change and otherwise
// one every TraceStepMicroseconds, at most TracePoints in all.
constexpr std::uint64_t TraceSeconds = 10;
// Microseconds, compared with the captures' own time stamps.
constexpr std::uint64_t TraceStepMicroseconds = 20'000;
// At rest, ten seconds at one point per 20 ms come to about 500 points; the rest of the 4000 is
// for changes. A busy device reaches the cap, and its trace then goes back less than ten seconds.
constexpr std::size_t TracePoints = 4000;
constexpr qint64 FlashMilliseconds = 250;
// The history keeps at most this many changed samples; the oldest go.
constexpr std::size_t MaxHistory = 1'000'000;
constexpr int MaxTraced = 8;

} // namespace

// Gives one class per port, so callers index the result by port number. Without a part it is
// empty; without levels_ each port is NotBoundary. A port counts as driven when drives_ has an
// entry for it, whatever the level.
std::vector<zeqpins::PinClass> PinsWindow::classes() const
{
    std::vector<zeqpins::PinClass> byPort(part_ ? part_->ports.size() : 0, zeqpins::PinClass::NotBoundary);
    if (!levels_)
        return byPort;
    const auto &levels = levels_->levels();
    for (std::size_t p = 0; p < byPort.size(); ++p)
        byPort[p] = zeqpins::ClassOf(p < levels.size() ? levels[p] : std::nullopt, drives_.count(p) != 0);
    return byPort;
}

// Drains the worker's queue into levels_ for the current state, history_ for the export, recent_
// for the trace and rateWindow_ for the rate. Rows, picture and trace are redrawn once per batch,
// not once per capture.
void PinsWindow::refresh()
{
    if (!worker_)
        return;
    // Taken even when paused, so captures still queued at the pause are dropped here and do not
    // turn up on resuming.
    std::vector<Capture> captures = worker_->takeCaptures();
    const qint64 now = clock_.elapsed();
    if (!captures.empty() && levels_ && !paused_) {
        std::set<std::size_t> changed;
        for (const Capture &capture : captures) {
            // The boundary register must fit in the bytes: a length of 18 needs at least 3.
            if (capture.bits.size() * 8 < part_->boundaryLength)
                continue;
            const std::vector<std::size_t> ports = levels_->take(capture.bits);
            changed.insert(ports.begin(), ports.end());
            const auto &levels = levels_->levels();
            // The first sample is kept even if nothing changed, to give the record its starting
            // levels; later ones need a change.
            if (history_.empty() || !ports.empty()) {
                // Levels follow the order of recordedPorts_, which exportVcd uses again for the
                // names. A port without a level is recorded as 0.
                zeqbscan::VcdSample sample{capture.microseconds, {}};
                for (std::size_t p : recordedPorts_)
                    sample.levels.push_back(levels[p].value_or(false));
                history_.push_back(std::move(sample));
                // Erasing at the front moves the rest of the vector, so a tenth goes at once: of
                // 1,000,001 samples, 900,001 stay.
                if (history_.size() > MaxHistory)
                    history_.erase(history_.begin(), history_.begin() + MaxHistory / 10);
            }
            ++recordedSamples_;
            if (recent_.empty() || !ports.empty() ||
                capture.microseconds >= recent_.back().microseconds + TraceStepMicroseconds)
                recent_.push_back({capture.microseconds, levels});
            // This cannot empty recent_: its last entry is this capture or one less than 20 ms
            // older, so the age test stops there.
            while (recent_.size() > TracePoints ||
                   recent_.front().microseconds + TraceSeconds * 1'000'000 < capture.microseconds)
                recent_.pop_front();
        }
        // A port that changes again while lit has its end time moved on.
        for (std::size_t p : changed)
            flashUntil_[p] = now + FlashMilliseconds;
        rateWindow_.emplace_back(now, captures.size());
        if (levels_->samples() == captures.size()) // the first: every row
            for (std::size_t p = 0; p < part_->ports.size(); ++p)
                changed.insert(p);
        updateRows(changed);
        view_->setClasses(classes());
        updateTraces();
    }
    // Runs without new captures too, so the rate falls to 0 within about a second after they stop
    // coming.
    while (!rateWindow_.empty() && rateWindow_.front().first < now - 1000)
        rateWindow_.pop_front();
    std::size_t perSecond = 0;
    for (const auto &entry : rateWindow_)
        perSecond += entry.second;
    rate_->setText(paused_ ? tr("paused, %1 samples").arg(recordedSamples_)
                           : tr("%1 samples/s, %2 in all").arg(perSecond).arg(recordedSamples_));
    std::set<std::size_t> flashing;
    for (auto it = flashUntil_.begin(); it != flashUntil_.end();)
        if (it->second < now) {
            it = flashUntil_.erase(it);
        } else {
            flashing.insert(it->first);
            ++it;
        }
    view_->setFlashing(std::move(flashing));
}

// Row i of the table stands for layout_.pins[i]. Several pins may share a port, so the loop goes
// over the pins and updates each row whose port is in the set.
void PinsWindow::updateRows(const std::set<std::size_t> &ports)
{
    const auto byPort = classes();
    for (std::size_t i = 0; i < layout_.pins.size(); ++i) {
        const std::size_t port = layout_.pins[i].port;
        if (!ports.count(port))
            continue;
        const int row = static_cast<int>(i);
        const auto pinClass = byPort[port];
        QString level = zeqpins::ClassName(pinClass);
        // at() throws for a port without a drive, so this relies on ClassOf giving Driven only
        // when drives_ has the port.
        if (pinClass == zeqpins::PinClass::Driven)
            level = QString("driven %1").arg(zeqbscan::PinLevelChar(drives_.at(port)));
        if (QTableWidgetItem *item = table_->item(row, 3)) {
            item->setText(level);
            item->setBackground(PackageView::ColourOf(pinClass).lighter(150));
        }
        if (QTableWidgetItem *item = table_->item(row, 4))
            item->setText(QString::number(levels_->changes(port)));
    }
}

void PinsWindow::applyFilter()
{
    if (!part_)
        return;
    const QString text = filter_->text().trimmed();
    // No set means no filter and everything shows; an empty set means nothing matched and each row
    // is hidden.
    std::optional<std::set<std::size_t>> shown;
    if (!text.isEmpty()) {
        // Text without a wildcard is wrapped in asterisks: io3 becomes *io3* and finds MIO31 as
        // well.
        const QRegularExpression pattern(QRegularExpression::wildcardToRegularExpression(
                                             text.contains('*') || text.contains('?') ? text : "*" + text + "*",
                                             QRegularExpression::UnanchoredWildcardConversion),
                                         QRegularExpression::CaseInsensitiveOption);
        shown.emplace();
        for (std::size_t p = 0; p < part_->ports.size(); ++p)
            if (pattern.match(QString::fromStdString(part_->ports[p].name)).hasMatch())
                shown->insert(p);
    }
    for (std::size_t i = 0; i < layout_.pins.size(); ++i)
        table_->setRowHidden(static_cast<int>(i), shown && !shown->count(layout_.pins[i].port));
    view_->setShown(std::move(shown));
}

void PinsWindow::selectPort(std::optional<std::size_t> port, bool fromTable)
{
    view_->setSelectedPort(port);
    if (fromTable || !port)
        return;
    // selectRow emits the selection signals before it returns; the flag marks them as caused by
    // this code.
    updatingSelection_ = true;
    for (std::size_t i = 0; i < layout_.pins.size(); ++i)
        if (layout_.pins[i].port == *port) {
            table_->selectRow(static_cast<int>(i));
            table_->scrollToItem(table_->item(static_cast<int>(i), 0));
            break;
        }
    updatingSelection_ = false;
    // The traces are read from the table's selection, so this has to follow selectRow.
    updateTraces();
}

// A click selects the port in any case, but drives it only under EXTEST. NextDrive gets the
// present drive, or nothing if there is none yet, and returns the next one, or nothing for a port
// that cannot be driven.
void PinsWindow::clickPort(std::size_t port)
{
    selectPort(port, false);
    if (!extest_ || !part_)
        return;
    const auto current = drives_.count(port) ? std::optional(drives_.at(port)) : std::nullopt;
    const auto next = zeqpins::NextDrive(*part_, part_->ports[port], current);
    if (!next) {
        status_->setText(tr("%1 cannot be driven").arg(QString::fromStdString(part_->ports[port].name)));
        return;
    }
    // Stored first, because the calls below all read drives_.
    drives_[port] = *next;
    status_->setText(
        tr("%1 driven %2").arg(QString::fromStdString(part_->ports[port].name)).arg(zeqbscan::PinLevelChar(*next)));
    sendDrives();
    updateRows({port});
    view_->setClasses(classes());
}

void PinsWindow::setExtest(bool on)
{
    extest_ = on;
    extestWarning_->setText(on ? tr("<b>EXTEST is on: the device's own logic has lost its pins.</b> Click an output "
                                    "or bidirectional pin to drive 1, 0, Z; every other pin is held at its safe "
                                    "value. Turn it off to give the pins back (BYPASS).")
                               : QString());
    extestWarning_->setStyleSheet(on ? "color: #b00000" : "");
    // Noted before the map is cleared, since the rows of these ports must lose their driven level
    // and the map could no longer name them.
    std::set<std::size_t> ports;
    for (const auto &drive : drives_)
        ports.insert(drive.first);
    if (!on)
        drives_.clear();
    sendDrives();
    updateRows(ports);
    view_->setClasses(classes());
}

// Sends the whole set each time, not just the change.
void PinsWindow::sendDrives()
{
    std::vector<DriveRequest> drives;
    for (const auto &[port, level] : drives_)
        drives.push_back({port, level});
    // The lambda holds copies, so it reads nothing of the window when the worker runs it.
    const bool extest = extest_;
    toWorker([extest, drives](SampleWorker &worker) { worker.setDrives(extest, drives); });
}

void PinsWindow::setPaused(bool paused)
{
    paused_ = paused;
    // Keeps the button in step when the pause comes from elsewhere. If its toggled signal leads
    // back here, the states agree and the call does not repeat.
    if (pauseButton_->isChecked() != paused)
        pauseButton_->setChecked(paused);
    pauseButton_->setText(paused ? tr("Resume") : tr("Pause"));
    toWorker([paused](SampleWorker &worker) { worker.setRunning(!paused); });
}

void PinsWindow::updateTraces()
{
    if (!part_)
        return;
    QStringList names;
    std::vector<std::size_t> ports;
    for (const QModelIndex &index : table_->selectionModel()->selectedRows()) {
        const std::size_t port = layout_.pins[static_cast<std::size_t>(index.row())].port;
        // Two selected pins of one port give one trace. Names and ports grow together, so entry r
        // of each belongs to the same trace.
        if (static_cast<int>(ports.size()) < MaxTraced && std::find(ports.begin(), ports.end(), port) == ports.end()) {
            ports.push_back(port);
            names << QString::fromStdString(part_->ports[port].name);
        }
    }
    std::vector<TracePoint> points;
    for (const TracedLevels &sample : recent_) {
        TracePoint point{sample.microseconds, {}};
        // A port beyond the sample's levels gets no level, so each point still has one entry per
        // name.
        for (std::size_t port : ports)
            point.levels.push_back(port < sample.levels.size() ? sample.levels[port] : std::nullopt);
        points.push_back(std::move(point));
    }
    strip_->setTraces(names, std::move(points), TraceSeconds * 1'000'000);
}

// Rows hidden by the filter are included. The heading is fixed text and must match the table's
// columns in number and order.
QString PinsWindow::tableText() const
{
    QString text = "pin\tport\tdirection\tlevel\tchanges\n";
    for (int row = 0; row < table_->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < table_->columnCount(); ++column)
            cells << (table_->item(row, column) ? table_->item(row, column)->text() : QString());
        text += cells.join('\t') + '\n';
    }
    return text;
}

void PinsWindow::copyTable()
{
    QApplication::clipboard()->setText(tableText());
    status_->setText(tr("The table is on the clipboard"));
}

// The names go out in the order of recordedPorts_, so that list must not change while history_
// holds samples taken with it.
bool PinsWindow::exportVcd(const QString &path)
{
    if (!part_)
        return false;
    std::vector<std::string> names;
    for (std::size_t p : recordedPorts_)
        names.push_back(part_->ports[p].name);
    const std::string text = zeqbscan::VcdText(part_->entity, names, history_);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return out.write(text.data(), static_cast<qint64>(text.size())) == static_cast<qint64>(text.size());
}

void PinsWindow::exportVcdDialog()
{
    if (!part_)
        return;
    const QString path = QFileDialog::getSaveFileName(
        this, tr("Export VCD"), QString::fromStdString(part_->entity) + ".vcd", tr("Value change dumps (*.vcd)"));
    // An empty path means the dialog was cancelled; the status then stays as it was.
    if (!path.isEmpty())
        status_->setText(exportVcd(path) ? tr("Wrote %1").arg(path) : tr("Cannot write %1").arg(path));
}
