// The console's log: read-only, word-wrapped, vertical scroll bar only, never
// cleared. Each entry starts on a new line; CR LF inside an entry starts a
// further line, so an entry ending in CR LF is followed by one empty line.
#pragma once

#include <QPlainTextEdit>
#include <QStringList>

class LogView : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit LogView(QWidget *parent = nullptr);

    void appendEntry(const QString &entry);
    // The lines shown, in order.
    const QStringList &lines() const { return m_lines; }

private:
    QStringList m_lines;
};
