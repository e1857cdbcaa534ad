// The console's log: read-only, wrapped, vertical scroll bar only, never
// cleared. Each entry starts on a new line; CR LF inside an entry starts a
// further line, so an entry ending in CR LF is followed by one empty line.
//
// Scans log lines of over a million characters, so the view lays out nothing
// but the rows on screen: characters sit on a fixed-pitch grid (the window
// gives the log a typewriter face) and lines wrap at blanks by arithmetic on
// where the blanks are (LogLayout).
// Text can be selected with the mouse and copied; Ctrl+A selects everything.
// The user can clear the log and save it to a file from its context menu.
#pragma once

#include "LogLayout.h"

#include <QAbstractScrollArea>
#include <QStringList>

#include <functional>
#include <memory>

class QMenu;

class LogView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit LogView(QWidget *parent = nullptr);

    // CR LF inside an entry, or a lone CR or LF, starts a further line.
    void appendEntry(const QString &entry);
    // Appends an entry that holds no line break (a bit text the console made
    // itself), without searching it for one.
    void appendOneLine(const QString &line);
    // Appends each line as appendEntry does, but lays out and scrolls once.
    void appendLines(const QStringList &lines);
    // The lines shown, in order.
    const QStringList &lines() const { return m_lines; }

    bool hasSelection() const { return m_anchor != m_cursor; }
    // The selected text, lines joined by "\n".
    QString selectedText() const;
    void selectAll();
    void copy() const;
    // Empties the log, as the user asks from its menu.
    void clear();
    // Writes the log as plain UTF-8 text, each line closed by CR LF as the log
    // shows it; false with the reason when the file cannot be written.
    bool saveTo(const QString &path, QString &error) const;
    // Asks for the file Save As writes; an empty name cancels. A file dialog
    // unless replaced.
    void setSaveFileNameAsker(std::function<QString(QWidget *parent)> asker) { m_askSaveFileName = std::move(asker); }
    // Copy, Select All, Clear and Save As…, as the log's context menu shows them.
    std::unique_ptr<QMenu> createContextMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void addEntryLines(const QString &entry);
    void addLine(const QString &line);
    void showAppended();
    void measureFont();
    void relayout();
    void updateScrollRange();
    void scrollToEnd();
    int visibleRows() const;
    LogPosition positionAt(QPoint point) const;
    void paintRow(QPainter &painter, const LogRow &row, int y) const;
    void selectionToX11Clipboard() const;
    void saveAs();

    QStringList m_lines;
    LogLayout m_layout;
    qreal m_charWidth = 1;
    int m_rowHeight = 1;
    qreal m_ascent = 0;
    // The selection runs between anchor and cursor, in either order.
    LogPosition m_anchor;
    LogPosition m_cursor;
    bool m_dragging = false;
    std::function<QString(QWidget *)> m_askSaveFileName;
};
