/*
 * Draws one row per name from the points last given to setTraces, which replaces them all and asks
 * for a repaint. Time runs to the right and is measured back from the newest point, so the picture
 * moves only when new points arrive. Each point must hold a level entry for each name, because
 * painting indexes them by row.
 */
#include "TraceStrip.h"

#include <QPainter>

#include <algorithm>

TraceStrip::TraceStrip(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(60);
}

void TraceStrip::setTraces(const QStringList &names, std::vector<TracePoint> points, std::uint64_t span)
{
    names_ = names;
    points_ = std::move(points);
    // At least 1, because painting divides by it.
    span_ = std::max<std::uint64_t>(span, 1);
    update();
}

void TraceStrip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0x1c, 0x1f, 0x24));
    painter.setPen(QColor(0xcc, 0xcc, 0xcc));
    if (names_.isEmpty()) {
        painter.drawText(rect(), Qt::AlignCenter, tr("Select pins in the table or the picture to trace them here"));
        return;
    }
    const int rows = static_cast<int>(names_.size());
    const double rowHeight = static_cast<double>(height()) / rows;
    const int labelWidth = std::min(width() / 4, fontMetrics().horizontalAdvance(QString(14, 'M')));
    const double plotWidth = width() - labelWidth - 8;
    const std::uint64_t newest = points_.empty() ? 0 : points_.back().microseconds;
    // With a span of 10,000,000 and the newest point at 12,000,000, a point at 7,000,000 has age
    // 5,000,000 and lands halfway across the plot. Points older than the span are held at its left
    // edge.
    auto xOf = [&](std::uint64_t microseconds) {
        const double age = static_cast<double>(newest - std::min(microseconds, newest));
        return labelWidth + plotWidth * std::max(0.0, 1.0 - age / static_cast<double>(span_));
    };
    for (int r = 0; r < rows; ++r) {
        const double top = r * rowHeight;
        painter.setPen(QColor(0xcc, 0xcc, 0xcc));
        painter.drawText(QRectF(4, top, labelWidth - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, names_[r]);
        painter.setPen(QPen(LevelColour(), 1.5));
        const double high = top + rowHeight * HighLine, low = top + rowHeight * LowLine;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const auto &level = points_[i].levels[static_cast<std::size_t>(r)];
            // No level leaves a gap in the trace.
            if (!level)
                continue;
            const double x = xOf(points_[i].microseconds);
            // The newest point already lies at the right edge, so its own line has no length.
            const double next = i + 1 < points_.size() ? xOf(points_[i + 1].microseconds) : labelWidth + plotWidth;
            const double y = *level ? high : low;
            painter.drawLine(QPointF(x, y), QPointF(next, y));
            if (i + 1 < points_.size()) {
                const auto &after = points_[i + 1].levels[static_cast<std::size_t>(r)];
                // The upright edge is drawn only between two known, different levels.
                if (after && *after != *level)
                    painter.drawLine(QPointF(next, y), QPointF(next, *after ? high : low));
            }
        }
        painter.setPen(QColor(0x40, 0x44, 0x4c));
        painter.drawLine(QPointF(0, top + rowHeight - 0.5), QPointF(width(), top + rowHeight - 0.5));
    }
}
