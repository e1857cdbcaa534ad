// zeqjtag-pins' window: choose an adapter, its initialisation, a device of
// its chain, the device's BSDL file and package; then its pins live, as a
// picture of the package and a table, with EXTEST drives, a trace of the
// chosen pins, a VCD of the whole history and the table on the clipboard.
#pragma once

#include "PinModel.h"
#include "PinsOptions.h"
#include "SampleWorker.h"
#include "Vcd.h"

#include <QElapsedTimer>
#include <QMainWindow>
#include <QThread>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

class PackageView;
class TraceStrip;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QTimer;

class PinsWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit PinsWindow(const zeqpins::PinsOptions &options, QWidget *parent = nullptr);
    ~PinsWindow() override;

    // What the tests reach.
    QComboBox *adapterBox() const { return adapterBox_; }
    QComboBox *deviceBox() const { return deviceBox_; }
    QTableWidget *table() const { return table_; }
    PackageView *view() const { return view_; }
    TraceStrip *traceStrip() const { return strip_; }
    QCheckBox *extestBox() const { return extestBox_; }
    QPushButton *pauseButton() const { return pauseButton_; }
    QLineEdit *filterBox() const { return filter_; }
    QLabel *statusText() const { return status_; }
    const BsdlPart *part() const { return part_.get(); }
    const zeqpins::PortLevels *levels() const { return levels_.get(); }
    std::size_t recordedSamples() const { return recordedSamples_; }
    bool paused() const { return paused_; }

    // The table as tab-separated text with its header line.
    QString tableText() const;
    // The whole recorded history as a value change dump; false when it cannot be written.
    bool exportVcd(const QString &path);
    // A click on a port in the picture: selects it and, in EXTEST, cycles its drive.
    void clickPort(std::size_t port);
    void setPaused(bool paused);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void buildMenus();
    void openAdapter();
    void onAdapters(const QStringList &names);
    void onOpened(const QString &adapter, const QStringList &devices, const QStringList &files);
    void onChosen(std::shared_ptr<const BsdlPart> part, const QString &file);
    void onFailed(const QString &what);
    void chooseDevice(const QString &file = {}, const QString &package = {});
    void chooseBsdlFile();
    void fillTable();
    void refresh();
    void updateRows(const std::set<std::size_t> &ports);
    void applyFilter();
    void selectPort(std::optional<std::size_t> port, bool fromTable);
    void setExtest(bool on);
    void sendDrives();
    void updateTraces();
    void copyTable();
    void exportVcdDialog();
    std::vector<zeqpins::PinClass> classes() const;
    void stopWorker();
    // Queues `call` on the worker's thread; nothing once the worker is gone.
    template <typename Call> void toWorker(Call call)
    {
        if (SampleWorker *worker = worker_)
            QMetaObject::invokeMethod(
                worker, [worker, call] { call(*worker); }, Qt::QueuedConnection);
    }

    zeqpins::PinsOptions options_;
    QThread thread_;
    SampleWorker *worker_ = nullptr; // owned; lives on thread_ until stopWorker()
    bool directPending_ = false;

    QComboBox *adapterBox_ = nullptr;
    QComboBox *initBox_ = nullptr;
    QPushButton *connectButton_ = nullptr;
    QComboBox *deviceBox_ = nullptr;
    QLabel *bsdlLabel_ = nullptr;
    QPushButton *bsdlButton_ = nullptr;
    QComboBox *packageBox_ = nullptr;
    PackageView *view_ = nullptr;
    QLineEdit *filter_ = nullptr;
    QTableWidget *table_ = nullptr;
    TraceStrip *strip_ = nullptr;
    QPushButton *pauseButton_ = nullptr;
    QCheckBox *extestBox_ = nullptr;
    QLabel *extestWarning_ = nullptr;
    QLabel *status_ = nullptr;
    QLabel *rate_ = nullptr;
    QTimer *refreshTimer_ = nullptr;

    QStringList deviceFiles_;
    std::shared_ptr<const BsdlPart> part_;
    QString file_;
    zeqpins::PinLayout layout_;
    std::unique_ptr<zeqpins::PortLevels> levels_;
    std::map<std::size_t, zeqbscan::PinLevel> drives_;
    bool extest_ = false;
    bool paused_ = false;
    bool updatingSelection_ = false;

    // The record: the ports that have levels, every sample that changed one
    // (and the first), and the last samples of every port for the trace.
    std::vector<std::size_t> recordedPorts_;
    std::vector<zeqbscan::VcdSample> history_;
    std::size_t recordedSamples_ = 0;
    struct TracedLevels {
        std::uint64_t microseconds = 0;
        std::vector<std::optional<bool>> levels; // every port's
    };
    std::deque<TracedLevels> recent_;
    std::vector<std::size_t> traced_;

    QElapsedTimer clock_;
    std::map<std::size_t, qint64> flashUntil_; // port: ms of clock_
    std::deque<std::pair<qint64, std::size_t>> rateWindow_;
};
