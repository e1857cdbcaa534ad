// Counts the paint events a widget receives, to show that a window stays
// painted while a long library call runs.
#pragma once

#include <QEvent>
#include <QObject>

struct PaintCounter : QObject {
    int &count;
    explicit PaintCounter(int &c) : count(c) {}
    bool eventFilter(QObject *, QEvent *event) override
    {
        count += event->type() == QEvent::Paint;
        return false;
    }
};
