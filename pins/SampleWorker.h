// The link to the device on a thread of its own: every library call is made
// here, never on the window's thread. While running it samples back to back
// and leaves each capture in a queue the window drains at its own pace.
#pragma once

#include "PinsLink.h"

#include <QElapsedTimer>
#include <QObject>
#include <QStringList>

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

struct Capture {
    std::uint64_t microseconds = 0; // since the device was chosen
    TByteArray bits;
};

struct DriveRequest {
    std::size_t port = 0;
    zeqbscan::PinLevel level = zeqbscan::PinLevel::Low;
};

class SampleWorker : public QObject {
    Q_OBJECT
public:
    // Captures not yet taken (at most a few seconds' worth are kept).
    std::vector<Capture> takeCaptures();

public Q_SLOTS:
    void listAdapters();
    void open(const zeqpins::AdapterChoice &choice, const QStringList &bsdlFolders);
    void choose(int device, const QString &file, const QString &package);
    void setRunning(bool running);
    // EXTEST with these drives; an empty list with `extest` false: BYPASS.
    void setDrives(bool extest, const std::vector<DriveRequest> &drives);
    void close(); // the device released and the adapter closed

Q_SIGNALS:
    void adapters(const QStringList &names);
    void opened(const QString &adapter, const QStringList &devices, const QStringList &files);
    void chosen(std::shared_ptr<const BsdlPart> part, const QString &file);
    void failed(const QString &what);

private:
    void sampleOnce();

    std::unique_ptr<zeqpins::PinsLink> link_;
    bool running_ = false;
    bool scheduled_ = false;
    QElapsedTimer clock_;
    std::mutex mutex_;
    std::deque<Capture> captures_;
};
