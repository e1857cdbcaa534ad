#include "TraceStrip.h"

#include <QPainter>

TraceStrip::TraceStrip(QWidget *parent) : QWidget(parent)
{
    setMinimumHeight(60);
}

void TraceStrip::setTraces(const QStringList &names, const std::deque<std::vector<std::optional<bool>>> &samples)
{
    names_ = names;
    samples_ = samples;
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
    const std::size_t count = samples_.size();
    for (int r = 0; r < rows; ++r) {
        const double top = r * rowHeight;
        painter.setPen(QColor(0xcc, 0xcc, 0xcc));
        painter.drawText(QRectF(4, top, labelWidth - 8, rowHeight), Qt::AlignVCenter | Qt::AlignLeft, names_[r]);
        painter.setPen(QPen(QColor(0x5c, 0xd6, 0x6b), 1.5));
        const double high = top + rowHeight * 0.2, low = top + rowHeight * 0.8;
        QPointF last;
        bool have = false;
        for (std::size_t i = 0; i < count; ++i) {
            const auto &level = samples_[i][static_cast<std::size_t>(r)];
            const double x = labelWidth + plotWidth * static_cast<double>(i) / std::max<std::size_t>(count - 1, 1);
            if (!level) {
                have = false;
                continue;
            }
            const QPointF point(x, *level ? high : low);
            if (have) {
                painter.drawLine(last, QPointF(x, last.y()));
                painter.drawLine(QPointF(x, last.y()), point);
            }
            last = point;
            have = true;
        }
        painter.setPen(QColor(0x40, 0x44, 0x4c));
        painter.drawLine(QPointF(0, top + rowHeight - 0.5), QPointF(width(), top + rowHeight - 0.5));
    }
}
