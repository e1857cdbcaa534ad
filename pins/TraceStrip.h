// The chosen ports' levels over the last samples, one trace a port, newest
// at the right, as a logic analyser draws them.
#pragma once

#include <QStringList>
#include <QWidget>

#include <deque>
#include <optional>
#include <vector>

class TraceStrip : public QWidget {
    Q_OBJECT
public:
    explicit TraceStrip(QWidget *parent = nullptr);

    // Each sample: one level per name (nothing: the port has none).
    void setTraces(const QStringList &names, const std::deque<std::vector<std::optional<bool>>> &samples);

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override { return {600, 120}; }

private:
    QStringList names_;
    std::deque<std::vector<std::optional<bool>>> samples_;
};
