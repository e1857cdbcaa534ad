// The chosen ports' levels over the last seconds, one trace a port, the
// newest sample at the right edge, as a logic analyser draws them.
#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

struct TracePoint {
    std::uint64_t microseconds = 0;
    std::vector<std::optional<bool>> levels; // one per name; nothing: the port has none
};

class TraceStrip : public QWidget {
    Q_OBJECT
public:
    explicit TraceStrip(QWidget *parent = nullptr);

    // Points in time order, each level held until the next; `span` the
    // microseconds the strip's width stands for.
    void setTraces(const QStringList &names, std::vector<TracePoint> points, std::uint64_t span);
    // The colour a trace's level is drawn in, and where in its row (a
    // fraction of the row's height from its top) each level's line sits.
    static QColor LevelColour() { return {0x5c, 0xd6, 0x6b}; }
    static constexpr double HighLine = 0.2;
    static constexpr double LowLine = 0.8;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override { return {600, 120}; }

private:
    QStringList names_;
    std::vector<TracePoint> points_;
    std::uint64_t span_ = 1;
};
