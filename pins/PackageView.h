// The device's package as the pin map suggests it, scaled to the widget:
// each pin coloured by its level's class, ringed while it has just changed,
// outlined when selected, faded when the filter leaves it out. Hover names
// the pin; a click selects it and, while driving, cycles what it drives.
#pragma once

#include "PinModel.h"

#include <QColor>
#include <QWidget>

#include <optional>
#include <set>
#include <vector>

class PackageView : public QWidget {
    Q_OBJECT
public:
    explicit PackageView(QWidget *parent = nullptr);

    void setLayoutOf(const zeqpins::PinLayout &layout, const BsdlPart *part, const QString &title);
    void setClasses(std::vector<zeqpins::PinClass> byPort);
    void setFlashing(std::set<std::size_t> ports);
    void setShown(std::optional<std::set<std::size_t>> ports); // nothing: all
    void setSelectedPort(std::optional<std::size_t> port);

    // The pin under a point of the widget, as an index of the layout's pins.
    std::optional<std::size_t> pinAt(QPointF point) const;
    // Where a pin is drawn (for the tests and the tooltip).
    QRectF pinRect(std::size_t pin) const;
    const zeqpins::PinLayout &pinLayout() const { return layout_; }
    std::optional<std::size_t> selectedPort() const { return selected_; }

    static QColor ColourOf(zeqpins::PinClass pinClass);

Q_SIGNALS:
    void portClicked(std::size_t port);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
    QSize sizeHint() const override { return {480, 480}; }
    QSize minimumSizeHint() const override { return {160, 160}; }

private:
    // The grid's columns and rows as drawn (a list wraps into columns).
    QSize gridSize() const;
    QPoint cellOf(std::size_t pin) const;
    QRectF cellRect(QPoint cell) const;

    zeqpins::PinLayout layout_;
    const BsdlPart *part_ = nullptr;
    QString title_;
    std::vector<zeqpins::PinClass> classes_;
    std::set<std::size_t> flashing_;
    std::optional<std::set<std::size_t>> shown_;
    std::optional<std::size_t> selected_;
};
