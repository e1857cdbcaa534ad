/*
 * Runs the pins window on the GUI thread and leaves the adapter to a SampleWorker on a thread of
 * its own. Requests go out through toWorker, which queues them, and answers come back as signals:
 * adapters fills the adapter list, opened fills the device list and picks a device, chosen brings
 * the parsed part and rebuilds everything that depends on it. Sampling starts only after a part
 * has arrived, and a timer drives the refresh of the display. Table rows follow the order of
 * layout_.pins, while levels, drives and traces go by port index. stopWorker must run before the
 * window is gone, and both closing and destruction call it.
 */
#include "PinsWindow.h"

#include "PackageView.h"
#include "TraceStrip.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

// onChosen receives this type from another thread. A queued signal stores copies of its arguments,
// and for that Qt has to know the type.
Q_DECLARE_METATYPE(std::shared_ptr<const BsdlPart>)

PinsWindow::PinsWindow(const zeqpins::PinsOptions &options, QWidget *parent) : QMainWindow(parent), options_(options)
{
    qRegisterMetaType<std::shared_ptr<const BsdlPart>>();
    setWindowTitle(tr("ZEQJTAG Pins"));
    buildWindow();
    buildMenus();
    // The clock runs before the first refresh, since flash ends are kept as milliseconds of it.
    clock_.start();

    worker_ = new SampleWorker;
    // Calls queued to the worker now run on thread_, and signals it emits from there are queued
    // back to this window's thread, so the slots below may touch widgets. moveToThread needs an
    // object without a parent, which is why the worker is deleted by hand in stopWorker.
    worker_->moveToThread(&thread_);
    connect(worker_, &SampleWorker::adapters, this, &PinsWindow::onAdapters);
    connect(worker_, &SampleWorker::opened, this, &PinsWindow::onOpened);
    connect(worker_, &SampleWorker::chosen, this, &PinsWindow::onChosen);
    connect(worker_, &SampleWorker::failed, this, &PinsWindow::onFailed);
    thread_.start();

    refreshTimer_ = new QTimer(this);
    // 40 ms allows at most 25 refreshes a second.
    refreshTimer_->setInterval(40);
    connect(refreshTimer_, &QTimer::timeout, this, &PinsWindow::refresh);
    refreshTimer_->start();

    // Within the screen, whatever its size and scale.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Takes nine tenths of the free area, up to 1280 by 820: a free area of 1280 by 720 gives
        // 1152 by 648, and one of 1920 by 1080 gives the full size.
        const QRect available = screen->availableGeometry();
        resize(std::min(1280, available.width() * 9 / 10), std::min(820, available.height() * 9 / 10));
        move(available.center() - rect().center());
    }

    if (options_.direct()) {
        // Set before openAdapter, which then takes the adapter from the options instead of the
        // boxes. onOpened reads it as well, for the device, file and package, and clears it.
        directPending_ = true;
        openAdapter();
        table_->setFocus();
    } else {
        toWorker([](SampleWorker &worker) { worker.listAdapters(); });
    }
}

PinsWindow::~PinsWindow()
{
    stopWorker();
}

void PinsWindow::stopWorker()
{
    // Closing the window and then destroying it comes here twice; the second time there is nothing
    // left to stop.
    if (!worker_)
        return;
    // Nothing reaches the worker once the window closes (its refresh timer
    // runs until the window is destroyed). The device goes back to BYPASS
    // and the adapter closes before the thread ends.
    refreshTimer_->stop();
    SampleWorker *worker = worker_;
    // Blocks until close() has run on the worker's thread, after the calls already queued for it.
    // It needs that thread's event loop still running, so it comes before quit(), and it must be
    // called from another thread or it would wait for itself.
    QMetaObject::invokeMethod(
        worker, [worker] { worker->close(); }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
    // The thread has ended, so nothing can be running in the worker any more. The null pointer
    // then turns later toWorker calls into nothing.
    delete worker_;
    worker_ = nullptr;
}

void PinsWindow::closeEvent(QCloseEvent *event)
{
    stopWorker();
    event->accept();
}

// Creates the widgets and connects them at the end, so that the values set while building call no
// slot. Layouts, splitters and the central widget take ownership of what is added to them.
void PinsWindow::buildWindow()
{
    auto *central = new QWidget;
    auto *outer = new QVBoxLayout(central);

    // Two rows, so the window fits a small or scaled screen.
    auto *adapterRow = new QHBoxLayout;
    auto *deviceRow = new QHBoxLayout;
    adapterBox_ = new QComboBox;
    // Editable, so a name can be typed that the library did not list.
    adapterBox_->setEditable(true);
    adapterBox_->setMinimumContentsLength(12);
    initBox_ = new QComboBox;
    initBox_->addItems({tr("Plain"), tr("OpenOCD")});
    // The order of the items matters: openAdapter takes index 1 as OpenOCD.
    initBox_->setCurrentIndex(options_.openOcd ? 1 : 0);
    connectButton_ = new QPushButton(tr("Connect"));
    deviceBox_ = new QComboBox;
    deviceBox_->setMinimumContentsLength(16);
    // The box keeps its width when long device names arrive, rather than widening the window.
    deviceBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    bsdlLabel_ = new QLabel(tr("no BSDL file"));
    bsdlLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The text holds a file path of any length; ignoring its width hint keeps it from setting the
    // window's minimum width.
    bsdlLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    bsdlButton_ = new QPushButton(tr("BSDL…"));
    packageBox_ = new QComboBox;
    adapterRow->addWidget(new QLabel(tr("Adapter")));
    adapterRow->addWidget(adapterBox_, 1);
    adapterRow->addWidget(new QLabel(tr("Init")));
    adapterRow->addWidget(initBox_);
    adapterRow->addWidget(connectButton_);
    adapterRow->addStretch(2);
    deviceRow->addWidget(new QLabel(tr("Device")));
    deviceRow->addWidget(deviceBox_, 2);
    deviceRow->addWidget(bsdlButton_);
    deviceRow->addWidget(new QLabel(tr("Package")));
    deviceRow->addWidget(packageBox_, 1);
    outer->addLayout(adapterRow);
    outer->addLayout(deviceRow);
    outer->addWidget(bsdlLabel_);

    auto *split = new QSplitter(Qt::Horizontal);
    view_ = new PackageView;
    split->addWidget(view_);
    auto *right = new QWidget;
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    filter_ = new QLineEdit;
    filter_->setPlaceholderText(tr("Filter ports (e.g. PA, IO_*)"));
    filter_->setClearButtonEnabled(true);
    table_ = new QTableWidget(0, 5);
    table_->setHorizontalHeaderLabels({tr("pin"), tr("port"), tr("direction"), tr("level"), tr("changes")});
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->setVisible(false);
    table_->setWordWrap(false);
    table_->horizontalHeader()->setStretchLastSection(true);
    // Lets eventFilter see the table's key presses before the table does.
    table_->installEventFilter(this);
    rightLayout->addWidget(filter_);
    rightLayout->addWidget(table_);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto *vertical = new QSplitter(Qt::Vertical);
    vertical->addWidget(split);
    strip_ = new TraceStrip;
    vertical->addWidget(strip_);
    vertical->setStretchFactor(0, 4);
    vertical->setStretchFactor(1, 1);
    outer->addWidget(vertical, 1);

    auto *live = new QHBoxLayout;
    pauseButton_ = new QPushButton(tr("Pause"));
    pauseButton_->setCheckable(true);
    extestBox_ = new QCheckBox(tr("EXTEST: drive the pins"));
    extestBox_->setToolTip(tr("The device's own logic loses its pins while EXTEST is on"));
    extestWarning_ = new QLabel;
    extestWarning_->setWordWrap(true);
    extestWarning_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Builds a swatch from the same colour and name the picture and its tooltips use, so the
    // legend follows a change there.
    auto legend = [](zeqpins::PinClass c) {
        return QString("<span style='background:%1'>&nbsp;&nbsp;&nbsp;&nbsp;</span> %2&nbsp;&nbsp;")
            .arg(PackageView::ColourOf(c).name(), zeqpins::ClassName(c));
    };
    auto *legendLabel = new QLabel(legend(zeqpins::PinClass::Low) + legend(zeqpins::PinClass::High) +
                                   legend(zeqpins::PinClass::Driven) + legend(zeqpins::PinClass::NotBoundary));
    live->addWidget(pauseButton_);
    live->addWidget(extestBox_);
    live->addWidget(extestWarning_, 1);
    outer->addLayout(live);
    outer->addWidget(legendLabel);
    setCentralWidget(central);

    status_ = new QLabel;
    rate_ = new QLabel;
    statusBar()->addWidget(status_, 1);
    statusBar()->addPermanentWidget(rate_);

    connect(connectButton_, &QPushButton::clicked, this, &PinsWindow::openAdapter);
    // activated fires for a user's choice only, not when onOpened or onChosen fill the boxes. With
    // currentIndexChanged, filling them would send further choose requests.
    connect(deviceBox_, &QComboBox::activated, this, [this] { chooseDevice(); });
    // Another package means reading the same BSDL file again with that package map, so the current
    // file goes along.
    connect(packageBox_, &QComboBox::activated, this, [this] { chooseDevice(file_, packageBox_->currentText()); });
    connect(bsdlButton_, &QPushButton::clicked, this, &PinsWindow::chooseBsdlFile);
    connect(filter_, &QLineEdit::textChanged, this, &PinsWindow::applyFilter);
    connect(pauseButton_, &QPushButton::toggled, this, &PinsWindow::setPaused);
    connect(extestBox_, &QCheckBox::toggled, this, &PinsWindow::setExtest);
    connect(view_, &PackageView::portClicked, this, &PinsWindow::clickPort);
    // Row numbers serve as indexes into layout_.pins, which holds because fillTable writes them in
    // that order; sorting the table would break it. updatingSelection_ marks selections made by
    // the program, which must not come back as a user's choice. The traces are updated in either
    // case.
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const int row = table_->currentRow();
        if (!updatingSelection_ && row >= 0 && static_cast<std::size_t>(row) < layout_.pins.size())
            selectPort(layout_.pins[static_cast<std::size_t>(row)].port, true);
        updateTraces();
    });
}

void PinsWindow::buildMenus()
{
    QMenu *file = menuBar()->addMenu(tr("&File"));
    QAction *exportAction = file->addAction(tr("Export &VCD…"), this, &PinsWindow::exportVcdDialog);
    exportAction->setShortcut(QKeySequence(tr("Ctrl+E")));
    file->addSeparator();
    QAction *quit = file->addAction(tr("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    QMenu *edit = menuBar()->addMenu(tr("&Edit"));
    QAction *copy = edit->addAction(tr("&Copy table"), this, &PinsWindow::copyTable);
    copy->setShortcut(QKeySequence::Copy);
}

void PinsWindow::openAdapter()
{
    zeqpins::AdapterChoice choice;
    if (directPending_) {
        choice.name = options_.adapter;
        choice.location = options_.location;
        choice.openOcd = options_.openOcd;
    } else {
        // An empty box leaves the name unset instead of passing an empty one.
        if (!adapterBox_->currentText().isEmpty())
            choice.name = adapterBox_->currentText().toStdString();
        choice.openOcd = initBox_->currentIndex() == 1;
    }
    QStringList folders;
    // The folder from the options goes before the user's data folder, which on Linux is usually
    // ~/.local/share/zeqjtag/bsdl.
    if (options_.bsdlDir)
        folders << QString::fromStdString(*options_.bsdlDir);
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty())
        folders << data + "/zeqjtag/bsdl";
    status_->setText(tr("Opening the adapter and identifying its chain…"));
    // Captured by value, because the lambda runs later on the worker's thread, when these locals
    // are gone.
    toWorker([choice, folders](SampleWorker &worker) { worker.open(choice, folders); });
}

void PinsWindow::onAdapters(const QStringList &names)
{
    adapterBox_->clear();
    adapterBox_->addItems(names);
    status_->setText(names.isEmpty() ? tr("The library lists no adapters") : tr("Choose an adapter and connect"));
}

void PinsWindow::onOpened(const QString &adapter, const QStringList &devices, const QStringList &files)
{
    // The adapter may be missing from the list: a direct start never asks for one, and a typed
    // name need not be in it.
    if (adapterBox_->findText(adapter) < 0)
        adapterBox_->addItem(adapter);
    adapterBox_->setCurrentText(adapter);
    deviceBox_->clear();
    deviceBox_->addItems(devices);
    deviceFiles_ = files;
    status_->setText(tr("%1: %n device(s) in the chain", "", static_cast<int>(devices.size())).arg(adapter));
    int device = 0;
    QString file, package;
    if (directPending_) {
        directPending_ = false;
        // The option counts devices from 1 and the list from 0, so --device 2 selects index 1, and
        // without the option the first device is taken.
        device = static_cast<int>(options_.device.value_or(1)) - 1;
        // With 3 devices, --device 4 gives index 3 and is refused; the message adds 1 again to
        // show the number as it was typed. Nothing is chosen then, but the list stays filled for a
        // choice by hand.
        if (device >= devices.size()) {
            onFailed(
                tr("--device %1: the chain has %n device(s)", "", static_cast<int>(devices.size())).arg(device + 1));
            return;
        }
        if (options_.bsdl)
            file = QString::fromStdString(*options_.bsdl);
        package = QString::fromStdString(options_.package);
    } else {
        // The first device whose BSDL file was found.
        for (int i = 0; i < files.size(); ++i)
            if (!files[i].isEmpty()) {
                device = i;
                break;
            }
    }
    // Setting the index does not fire activated, so the device is chosen explicitly.
    deviceBox_->setCurrentIndex(device);
    chooseDevice(file, package);
}

void PinsWindow::chooseDevice(const QString &file, const QString &package)
{
    const int device = deviceBox_->currentIndex();
    // The box has no current entry while the chain is empty or not yet read.
    if (device < 0)
        return;
    // Unticking the box calls setExtest at once, so EXTEST is dealt with for the old device before
    // the request for the new one is queued.
    if (extestBox_->isChecked())
        extestBox_->setChecked(false);
    toWorker([device, file, package](SampleWorker &worker) { worker.choose(device, file, package); });
}

void PinsWindow::chooseBsdlFile()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("BSDL file of the device"), {},
                                                      tr("BSDL files (*.bsd *.bsdl *.bsm *.BSD *.BSDL *.BSM);;"
                                                         "All files (*)"));
    // A cancelled dialog gives an empty name. The package is left open, since the new file may
    // have other package maps.
    if (!file.isEmpty())
        chooseDevice(file, {});
}

void PinsWindow::onChosen(std::shared_ptr<const BsdlPart> part, const QString &file)
{
    // Expects a part, not null. The previous one may be freed here while view_ still points to it,
    // so setLayoutOf has to follow before control returns to the event loop.
    part_ = std::move(part);
    file_ = file;
    layout_ = zeqpins::LayoutOf(*part_);
    levels_ = std::make_unique<zeqpins::PortLevels>(*part_);
    // Drives, history, traces and flash times are keyed by port index and would point at unrelated
    // ports of the new part.
    drives_.clear();
    history_.clear();
    recent_.clear();
    traced_.clear();
    recordedSamples_ = 0;
    flashUntil_.clear();
    rateWindow_.clear();
    recordedPorts_.clear();
    // Only ports with an input or output cell in the boundary register have levels to record;
    // power pins, for example, have none.
    for (std::size_t p = 0; p < part_->ports.size(); ++p)
        if (part_->ports[p].inputCell || part_->ports[p].outputCell)
            recordedPorts_.push_back(p);

    // Refilled from the part, with the package it was read with selected. This fires no activated,
    // so it does not ask for the part again.
    packageBox_->clear();
    for (const std::string &map : part_->packageMaps)
        packageBox_->addItem(QString::fromStdString(map));
    if (part_->package)
        packageBox_->setCurrentText(QString::fromStdString(*part_->package));
    // With one package map or none there is nothing to choose.
    packageBox_->setEnabled(part_->packageMaps.size() > 1);
    bsdlLabel_->setText(
        tr("%1 (%2), %3 boundary cells: %4")
            .arg(QString::fromStdString(part_->entity), QString::fromStdString(part_->package.value_or("no package")))
            .arg(part_->boundaryLength)
            .arg(file));
    const char *shape = layout_.shape == zeqpins::Shape::Quad   ? "quad package"
                        : layout_.shape == zeqpins::Shape::Grid ? "ball grid"
                                                                : "pin list";
    view_->setLayoutOf(
        layout_, part_.get(),
        QString("%1 — %2, %3 pins").arg(QString::fromStdString(part_->entity), shape).arg(layout_.pins.size()));
    fillTable();
    // The filter text outlives a change of device, so it is applied again to the new rows and
    // ports.
    applyFilter();
    setWindowTitle(tr("ZEQJTAG Pins — %1").arg(QString::fromStdString(part_->entity)));
    status_->setText(tr("Sampling %1").arg(QString::fromStdString(part_->entity)));
    // Pause carries over to the next device: sampling then does not start here.
    if (!paused_) {
        toWorker([](SampleWorker &worker) { worker.setRunning(true); });
    }
}

void PinsWindow::onFailed(const QString &what)
{
    status_->setText(what);
    // The tooltip repeats the message, which may be too long for the status bar.
    statusBar()->setToolTip(what);
}

void PinsWindow::fillTable()
{
    // Row i is layout_.pins[i], the order the selection handler counts on. setItem takes ownership
    // of the new item and deletes the one it replaces.
    table_->setRowCount(static_cast<int>(layout_.pins.size()));
    for (std::size_t i = 0; i < layout_.pins.size(); ++i) {
        const zeqpins::PinPlace &place = layout_.pins[i];
        const BsdlPort &port = part_->ports[place.port];
        const int row = static_cast<int>(i);
        table_->setItem(row, 0, new QTableWidgetItem(QString::fromStdString(place.pin)));
        table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(port.name)));
        table_->setItem(row, 2, new QTableWidgetItem(zeqpins::DirectionText(port)));
        // A dash stands until a level is known. Ports without a cell get the name of their class
        // instead, as no sample will give them a level.
        const bool boundary = port.inputCell || port.outputCell;
        table_->setItem(row, 3,
                        new QTableWidgetItem(boundary ? "-" : zeqpins::ClassName(zeqpins::PinClass::NotBoundary)));
        table_->setItem(row, 4, new QTableWidgetItem("0"));
    }
    table_->resizeColumnsToContents();
}

bool PinsWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Takes the copy key while the table has the focus; the table itself would copy just the
    // current cell. Returning true keeps the key from reaching it.
    if (watched == table_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        copyTable();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
