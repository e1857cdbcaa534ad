/*
 * Draws a device's pins scaled to the widget and maps points of the widget back to pins. The
 * setters replace what is known about the pins and ask for a repaint; they draw nothing
 * themselves. Painting, clicks and tooltips share one chain, gridSize to cellOf to cellRect to
 * pinRect, so what is drawn and what is hit agree. Pins are counted by their place in the layout,
 * whereas classes, flashes, filter and selection go by port index, and PinPlace's port joins the
 * two.
 */
#include "PackageView.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using zeqpins::PinClass;
using zeqpins::Shape;

PackageView::PackageView(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QColor PackageView::ColourOf(PinClass pinClass)
{
    // There is no default case, so a compiler can warn when a class is added without a colour;
    // black is left for a value outside the enum. The window's legend takes its colours from here
    // too.
    switch (pinClass) {
    case PinClass::Low:
        return QColor(0x2b, 0x5c, 0xb8);
    case PinClass::High:
        return QColor(0xf2, 0xb1, 0x1c);
    case PinClass::Driven:
        return QColor(0xd0, 0x3a, 0x2f);
    case PinClass::NotBoundary:
        return QColor(0xa8, 0xa8, 0xa8);
    }
    return Qt::black;
}

void PackageView::setLayoutOf(const zeqpins::PinLayout &layout, const BsdlPart *part, const QString &title)
{
    layout_ = layout;
    // Only the pointer is kept, so the caller must keep the part alive until another call replaces
    // it.
    part_ = part;
    title_ = title;
    // Port indexes mean something else for a new part, so classes, flashes and selection start
    // afresh. The filter in shown_ stays as it was, and the caller has to set it again.
    classes_.assign(part ? part->ports.size() : 0, PinClass::NotBoundary);
    flashing_.clear();
    selected_.reset();
    update();
}

void PackageView::setClasses(std::vector<PinClass> byPort)
{
    classes_ = std::move(byPort);
    update();
}

void PackageView::setFlashing(std::set<std::size_t> ports)
{
    // An unchanged set costs no repaint.
    if (ports == flashing_)
        return;
    flashing_ = std::move(ports);
    update();
}

void PackageView::setShown(std::optional<std::set<std::size_t>> ports)
{
    shown_ = std::move(ports);
    update();
}

void PackageView::setSelectedPort(std::optional<std::size_t> port)
{
    selected_ = port;
    update();
}

QSize PackageView::gridSize() const
{
    if (layout_.shape != Shape::List)
        return {std::max(layout_.columns, 1), std::max(layout_.rows, 1)};
    // A list has no places of its own, so it wraps into about a third as many columns as would
    // make it square. For 100 pins, the root of 33.3 rounds up to 6 columns, and (100 + 5) / 6
    // gives 17 rows.
    const int n = std::max<int>(1, static_cast<int>(layout_.pins.size()));
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(n / 3.0))));
    return {columns, (n + columns - 1) / columns};
}

QPoint PackageView::cellOf(std::size_t pin) const
{
    if (layout_.shape != Shape::List)
        return {layout_.pins[pin].column, layout_.pins[pin].row};
    // Lists fill column by column: with 17 rows, pin 20 lands in column 1, row 3.
    const int rows = gridSize().height();
    return {static_cast<int>(pin) / rows, static_cast<int>(pin) % rows};
}

QRectF PackageView::cellRect(QPoint cell) const
{
    const QSize grid = gridSize();
    // The wider top margin leaves room for the title. A widget of 480 by 480 keeps an area of 456
    // by 440.
    const QRectF area = QRectF(rect()).adjusted(12, 28, -12, -12);
    if (layout_.shape == Shape::List) {
        const double w = area.width() / grid.width(), h = std::min(area.height() / grid.height(), 28.0);
        return {area.left() + cell.x() * w, area.top() + cell.y() * h, w, h};
    }
    // Cells stay square and the grid is centred. In that area a 10 by 10 grid gets a side of 44,
    // the smaller of 45.6 and 44, and starts at x = 20, y = 28.
    const double side = std::min(area.width() / grid.width(), area.height() / grid.height());
    const QPointF origin(area.center().x() - side * grid.width() / 2, area.center().y() - side * grid.height() / 2);
    return {origin.x() + cell.x() * side, origin.y() + cell.y() * side, side, side};
}

QRectF PackageView::pinRect(std::size_t pin) const
{
    const QRectF cell = cellRect(cellOf(pin));
    if (layout_.shape == Shape::List)
        return cell.adjusted(2, 2, -2, -2);
    // The inset keeps neighbours apart. A cell of 44 leaves a quad pin about 28 wide and a ball
    // about 33.
    const double inset = cell.width() * (layout_.shape == Shape::Grid ? 0.12 : 0.18);
    return cell.adjusted(inset, inset, -inset, -inset);
}

std::optional<std::size_t> PackageView::pinAt(QPointF point) const
{
    // The gaps between pins belong to no pin. A ball is hit by its bounding square, and a list
    // entry by its whole row, name included.
    for (std::size_t i = 0; i < layout_.pins.size(); ++i)
        if (pinRect(i).contains(point))
            return i;
    return std::nullopt;
}

void PackageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().base());
    painter.setPen(palette().text().color());
    painter.drawText(QRectF(12, 4, width() - 24, 22), Qt::AlignLeft | Qt::AlignVCenter, title_);
    // Without pins or a part only the title appears; the code below reads part_ and its ports.
    if (layout_.pins.empty() || !part_)
        return;

    const QSize grid = gridSize();
    // A quad's pins sit in the outermost cells, so the body spans from cell (1, 1) to the last
    // cell but one each way.
    if (layout_.shape == Shape::Quad) {
        // The body between the rows of pins, pin 1's corner marked.
        const QRectF body = cellRect({1, 1}).united(cellRect({grid.width() - 2, grid.height() - 2}));
        painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 1.5));
        painter.setBrush(QColor(0x3a, 0x3a, 0x3a));
        painter.drawRect(body.adjusted(2, 2, -2, -2));
        painter.setBrush(QColor(0xdd, 0xdd, 0xdd));
        const double dot = cellRect({1, 1}).width() * 0.5;
        painter.drawEllipse(QRectF(body.left() + dot * 0.6, body.top() + dot * 0.6, dot, dot));
        painter.setPen(QColor(0xee, 0xee, 0xee));
        QFont font = painter.font();
        font.setPointSizeF(std::max(7.0, std::min(18.0, body.width() / 14)));
        painter.setFont(font);
        painter.drawText(body, Qt::AlignCenter, QString::fromStdString(part_->entity));
    } else if (layout_.shape == Shape::Grid) {
        const QRectF body = cellRect({0, 0}).united(cellRect({grid.width() - 1, grid.height() - 1}));
        painter.setPen(QPen(QColor(0x50, 0x50, 0x50), 1.5));
        painter.setBrush(QColor(0x2e, 0x4a, 0x34));
        painter.drawRoundedRect(body, 6, 6);
    }

    QFont small = font();
    const double cell = cellRect({0, 0}).height();
    // The size follows the cell: a height of 28 gives 8.75 points, and very small or large cells
    // stop at 6 and 10.
    small.setPointSizeF(std::clamp(cell / 3.2, 6.0, 10.0));
    painter.setFont(small);
    for (std::size_t i = 0; i < layout_.pins.size(); ++i) {
        const zeqpins::PinPlace &place = layout_.pins[i];
        const bool shown = !shown_ || shown_->count(place.port);
        // setClasses may hand over fewer entries than there are ports; those past the end count as
        // outside the boundary register.
        const PinClass pinClass = place.port < classes_.size() ? classes_[place.port] : PinClass::NotBoundary;
        QColor fill = ColourOf(pinClass);
        if (!shown)
            fill.setAlpha(50);
        QRectF r = pinRect(i);
        QPen pen(shown ? QColor(0x20, 0x20, 0x20) : QColor(0x80, 0x80, 0x80, 80), 1);
        if (flashing_.count(place.port) && shown)
            pen = QPen(QColor(0x00, 0xe5, 0xff), std::max(2.0, r.width() / 8));
        // Selection is tested last, so its outline replaces the flash ring, and it shows even on a
        // pin the filter fades.
        if (selected_ && *selected_ == place.port)
            pen = QPen(palette().highlight().color(), std::max(3.0, r.width() / 6));
        painter.setPen(pen);
        painter.setBrush(fill);
        if (layout_.shape == Shape::Grid) {
            painter.drawEllipse(r);
        } else if (layout_.shape == Shape::List) {
            const QRectF swatch(r.left(), r.top(), r.height(), r.height());
            painter.drawRect(swatch);
            painter.setPen(shown ? palette().text().color() : palette().mid().color());
            painter.drawText(r.adjusted(r.height() + 6, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             QString::fromStdString(place.pin + "  " + part_->ports[place.port].name));
            // A list entry already has its pin name beside the swatch, so the label inside the
            // shape is skipped.
            continue;
        } else {
            painter.drawRect(r);
        }
        // Narrower shapes have no room for the pin's name; the tooltip still gives it.
        if (r.width() >= 18) {
            painter.setPen(pinClass == PinClass::High ? Qt::black : Qt::white);
            painter.drawText(r, Qt::AlignCenter, QString::fromStdString(place.pin));
        }
    }
}

void PackageView::mousePressEvent(QMouseEvent *event)
{
    if (const auto pin = pinAt(event->position()))
        Q_EMIT portClicked(layout_.pins[*pin].port);
}

bool PackageView::event(QEvent *event)
{
    // The tooltip event is answered here whether or not a pin is hit, and between pins a tip still
    // showing is taken away.
    if (event->type() == QEvent::ToolTip && part_) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (const auto pin = pinAt(help->pos())) {
            const zeqpins::PinPlace &place = layout_.pins[*pin];
            const BsdlPort &port = part_->ports[place.port];
            const PinClass pinClass = place.port < classes_.size() ? classes_[place.port] : PinClass::NotBoundary;
            QToolTip::showText(help->globalPos(),
                               QString("pin %1: %2 (%3), %4")
                                   .arg(QString::fromStdString(place.pin), QString::fromStdString(port.name),
                                        zeqpins::DirectionText(port), zeqpins::ClassName(pinClass)),
                               this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QWidget::event(event);
}
