/*
 * A read-only, scrolling log that wraps long lines into rows of fixed-width characters. Appended
 * text is split into lines, which go in step into m_lines, holding the text, and m_layout, holding
 * the wrapping; a line number must mean the same line in both. The scroll bar's value is the
 * number of the top row, and painting and hit testing ask m_layout which part of which line a row
 * shows. The selection runs between m_anchor and m_cursor, kept as line and column, so it survives
 * a change of width. Font or size changes go through relayout().
 */
#include "LogView.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QSaveFile>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int Margin = 2; // blank pixels left of the text and above the first row

// Scroll bars count in int while rows are 64-bit. Fewer rows than fit give a negative number, such
// as 5 - 20 = -15, which becomes 0: nothing to scroll.
int ScrollValue(std::int64_t rows)
{
    return static_cast<int>(std::clamp<std::int64_t>(rows, 0, std::numeric_limits<int>::max()));
}

qsizetype Index(std::size_t value)
{
    return static_cast<qsizetype>(value);
}

} // namespace

LogView::LogView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // A bar that came and went would change the viewport's width, and with it the wrapping.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    // relayout() divides by the character width, so the font has to be measured before the first
    // resize.
    measureFont();
    // saveAs() asks for the path through this function; an empty answer means the user cancelled.
    m_askSaveFileName = [](QWidget *parent) {
        return QFileDialog::getSaveFileName(parent, tr("Save Log As"), QString(),
                                            tr("Text files (*.txt);;All files (*)"));
    };
}

void LogView::appendEntry(const QString &entry)
{
    addEntryLines(entry);
    showAppended();
}

// Does not look for line breaks: any in the text stay inside the one stored line.
void LogView::appendOneLine(const QString &line)
{
    addLine(line);
    showAppended();
}

// Range, scrolling and repaint are done once after the loop, not once for each line.
void LogView::appendLines(const QStringList &lines)
{
    for (const QString &line : lines)
        addEntryLines(line);
    showAppended();
}

// LF, CR and CR LF each end a line. For "a\r\nb" the CR at 1 ends "a", start moves past the LF to
// 3, and "b" is added last. Text after the final break is a line even when empty, so "a\n" gives
// two lines and an empty entry one.
void LogView::addEntryLines(const QString &entry)
{
    // indexOf searches with SIMD: a long line is passed over at memory speed
    // (a full-size read is one line of 589,842 characters).
    qsizetype start = 0;
    qsizetype newline = entry.indexOf(u'\n');
    qsizetype carriage = entry.indexOf(u'\r');
    while (newline >= 0 || carriage >= 0) {
        const qsizetype i = newline < 0 ? carriage : carriage < 0 ? newline : std::min(newline, carriage);
        addLine(entry.mid(start, i - start));
        start = i + 1;
        if (i == carriage && start == newline)
            ++start; // CR LF ends one line
        // Search again only for a break already passed. The other keeps its place, so text with a
        // single kind of break is not scanned anew for each line.
        if (newline >= 0 && newline < start)
            newline = entry.indexOf(u'\n', start);
        if (carriage >= 0 && carriage < start)
            carriage = entry.indexOf(u'\r', start);
    }
    // An entry without breaks is passed on whole and shares its data instead of being copied.
    addLine(start == 0 ? entry : entry.mid(start));
}

void LogView::showAppended()
{
    // The range has to grow first, as scrollToEnd() goes to the bar's current maximum.
    updateScrollRange();
    scrollToEnd();
    viewport()->update();
}

// The one place where lines are added; text and layout must both be appended here, or line numbers
// would no longer match.
void LogView::addLine(const QString &line)
{
    m_lines.append(line);
    m_layout.appendLine({QStringView(line).utf16(), static_cast<std::size_t>(line.size())});
}

QString LogView::selectedText() const
{
    // A drag upwards leaves the cursor before the anchor, so the two are put in order first.
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    if (from == to)
        return {};
    const QString &first = m_lines[Index(from.line)];
    if (from.line == to.line)
        return first.mid(Index(from.column), Index(to.column - from.column));
    QString text = first.mid(Index(from.column));
    for (std::size_t line = from.line + 1; line < to.line; ++line)
        text += u'\n' + m_lines[Index(line)];
    text += u'\n' + m_lines[Index(to.line)].left(Index(to.column));
    return text;
}

void LogView::selectAll()
{
    // lineCount() - 1 would wrap round on an empty log.
    if (m_lines.isEmpty())
        return;
    m_anchor = {};
    m_cursor = {m_layout.lineCount() - 1, m_layout.lineLength(m_layout.lineCount() - 1)};
    viewport()->update();
}

void LogView::copy() const
{
    if (hasSelection())
        QGuiApplication::clipboard()->setText(selectedText());
}

void LogView::clear()
{
    m_lines.clear();
    // A new layout does not know the current width, and no resize follows to set it, so the column
    // count is carried over.
    const int columns = m_layout.columns();
    m_layout = LogLayout();
    m_layout.setColumns(columns);
    // Old positions would point at lines that are gone and index past the end of m_lines.
    m_anchor = m_cursor = {};
    m_dragging = false;
    updateScrollRange();
    viewport()->update();
}

// Writes UTF-8 with CR LF after every line, the last included. QSaveFile replaces the target only
// on commit(), so a failure leaves an existing file as it was; error is set only when false is
// returned.
bool LogView::saveTo(const QString &path, QString &error) const
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // A line at a time: a scan's line is over a million characters.
        bool written = true;
        for (qsizetype i = 0; written && i < m_lines.size(); ++i) {
            const QByteArray line = m_lines[i].toUtf8();
            written = file.write(line) == line.size() && file.write("\r\n", 2) == 2;
        }
        // After cancelWriting() the commit below returns false, which leads to the error return.
        if (!written)
            file.cancelWriting();
        if (file.commit())
            return true;
    }
    error = file.errorString();
    return false;
}

void LogView::saveAs()
{
    const QString path = m_askSaveFileName(this);
    if (path.isEmpty())
        return;
    if (QString error; !saveTo(path, error))
        QMessageBox::warning(this, tr("Save Log As"), tr("The log could not be saved to %1: %2").arg(path, error));
}

std::unique_ptr<QMenu> LogView::createContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    QAction *copyAction = menu->addAction(tr("&Copy"), this, [this] { copy(); });
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(hasSelection());
    QAction *selectAllAction = menu->addAction(tr("Select All"), this, [this] { selectAll(); });
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(!m_lines.isEmpty());
    menu->addSeparator();
    menu->addAction(tr("C&lear"), this, [this] { clear(); })->setEnabled(!m_lines.isEmpty());
    menu->addAction(tr("Save &As\u2026"), this, [this] { saveAs(); });
    return menu;
}

void LogView::measureFont()
{
    const QFontMetricsF metrics(font());
    // A typewriter face gives every character the same advance.
    m_charWidth = std::max({metrics.horizontalAdvance(u'W'), metrics.horizontalAdvance(u'0'), qreal{1}});
    // Rounded up so rows do not overlap: a spacing of 15.2 gives 16. The minimum of 1 keeps the
    // divisions by the row height valid.
    m_rowHeight = std::max(1, static_cast<int>(std::ceil(metrics.lineSpacing())));
    m_ascent = metrics.ascent();
}

void LogView::relayout()
{
    // Keep the top line in view, or the end when the end was in view.
    QScrollBar *bar = verticalScrollBar();
    // This and the top line must be read before setColumns(), which renumbers the rows. With
    // nothing to scroll, value and maximum are both 0 and count as the end.
    const bool atEnd = bar->value() == bar->maximum();
    const std::size_t topLine = m_layout.rowCount() > 0 ? m_layout.lineAtRow(bar->value()) : 0;
    // Rounded down to whole characters: 404 pixels less 4 of margin at 8 each give 50 columns.
    m_layout.setColumns(static_cast<int>((viewport()->width() - 2 * Margin) / m_charWidth));
    updateScrollRange();
    if (atEnd)
        scrollToEnd();
    else
        bar->setValue(ScrollValue(m_layout.firstRow(topLine)));
    viewport()->update();
}

// Counts whole rows only: 302 pixels less the margin at 16 each are 18, not 19. This keeps the
// last row fully in view at the end of the log.
int LogView::visibleRows() const
{
    return std::max(1, (viewport()->height() - Margin) / m_rowHeight);
}

void LogView::updateScrollRange()
{
    QScrollBar *bar = verticalScrollBar();
    // The maximum is the top row when the end is in view: 100 rows with 18 visible give 82,
    // showing rows 82 to 99.
    bar->setRange(0, ScrollValue(m_layout.rowCount() - visibleRows()));
    bar->setPageStep(visibleRows());
    bar->setSingleStep(1);
}

void LogView::scrollToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

LogPosition LogView::positionAt(QPoint point) const
{
    // Floor rather than a plain cast: at y = -5 the quotient is -7 / 16, which a cast would turn
    // into 0 instead of -1, the row above.
    const auto row =
        verticalScrollBar()->value() + static_cast<std::int64_t>(std::floor(double(point.y() - Margin) / m_rowHeight));
    // Between characters: the nearer boundary of the cell clicked.
    const auto column = static_cast<std::int64_t>(std::lround((point.x() - Margin) / m_charWidth));
    return m_layout.positionAt(row, column);
}

void LogView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setFont(font());
    int y = Margin;
    // Starts at the scrolled row and stops at the bottom edge, so the cost does not grow with the
    // log; a row cut by the edge is still drawn.
    for (std::int64_t row = verticalScrollBar()->value(); row < m_layout.rowCount() && y < viewport()->height();
         ++row) {
        paintRow(painter, m_layout.row(row), y);
        y += m_rowHeight;
    }
}

// Draws one row in up to three pieces: before, inside and after the selection. Both selection
// bounds start at the row's end, so without a selection the first piece is the whole row and the
// others are empty.
void LogView::paintRow(QPainter &painter, const LogRow &row, int y) const
{
    const QString &line = m_lines[Index(row.line)];
    const std::size_t end = row.start + row.length;
    const auto [from, to] = std::minmax(m_anchor, m_cursor);
    std::size_t selectedFrom = end;
    std::size_t selectedTo = end;
    bool breakSelected = false; // the line break after this row's text
    if (from != to && from.line <= row.line && row.line <= to.line) {
        // Clamping cuts the selection to this row: for a row from column 80 to 160, a selection of
        // columns 5 to 100 gives 80 to 100. It also keeps the unsigned subtraction in x() from
        // going below zero.
        selectedFrom = std::clamp<std::size_t>(from.line == row.line ? from.column : 0, row.start, end);
        selectedTo = std::clamp<std::size_t>(to.line == row.line ? to.column : end, row.start, end);
        // A selected line break shows as one extra highlighted cell, on the last row of a wrapped
        // line only. It is what makes a selected empty line visible.
        breakSelected = row.line < to.line && end == static_cast<std::size_t>(line.size());
    }
    const auto x = [&](std::size_t column) { return Margin + static_cast<qreal>(column - row.start) * m_charWidth; };
    const qreal baseline = y + m_ascent;
    const auto draw = [&](std::size_t a, std::size_t b, QPalette::ColorRole role) {
        if (a >= b)
            return;
        painter.setPen(palette().color(role));
        painter.drawText(QPointF(x(a), baseline), line.mid(Index(a), Index(b - a)));
    };

    const qreal highlightEnd = x(selectedTo) + (breakSelected ? m_charWidth : 0);
    if (highlightEnd > x(selectedFrom))
        painter.fillRect(QRectF(x(selectedFrom), y, highlightEnd - x(selectedFrom), m_rowHeight),
                         palette().brush(QPalette::Highlight));
    draw(row.start, selectedFrom, QPalette::Text);
    draw(selectedFrom, selectedTo, QPalette::HighlightedText);
    draw(selectedTo, end, QPalette::Text);
}

void LogView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void LogView::changeEvent(QEvent *event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        measureFont();
        relayout();
    }
}

// The distances are not needed, since paintEvent() reads the bar's value afresh.
void LogView::scrollContentsBy(int, int)
{
    viewport()->update();
}

void LogView::keyPressEvent(QKeyEvent *event)
{
    if (event == QKeySequence::Copy)
        copy();
    else if (event == QKeySequence::SelectAll)
        selectAll();
    else if (event == QKeySequence::MoveToStartOfDocument)
        verticalScrollBar()->setValue(0);
    else if (event == QKeySequence::MoveToEndOfDocument)
        scrollToEnd();
    else
        QAbstractScrollArea::keyPressEvent(event); // pages and arrows scroll
}

void LogView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractScrollArea::mousePressEvent(event);
    m_cursor = positionAt(event->position().toPoint());
    // With Shift the old anchor stays, so the click extends the selection.
    if (!(event->modifiers() & Qt::ShiftModifier))
        m_anchor = m_cursor;
    m_dragging = true;
    viewport()->update();
}

void LogView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    const QPoint point = event->position().toPoint();
    // Dragging past the top or bottom edge scrolls on.
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() >= viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // Worked out after the scroll step, so that the selection reaches the row newly brought into
    // view.
    m_cursor = positionAt(point);
    viewport()->update();
}

void LogView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging)
        return QAbstractScrollArea::mouseReleaseEvent(event);
    m_dragging = false;
    selectionToX11Clipboard();
}

void LogView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_lines.isEmpty())
        return QAbstractScrollArea::mouseDoubleClickEvent(event);
    // The word under the pointer: the run of non-blank characters.
    const LogPosition at = positionAt(event->position().toPoint());
    const QString &line = m_lines[Index(at.line)];
    // Grows both ways from the clicked boundary. In "ab cd" column 3 gives 3 to 5, "cd"; between
    // two blanks neither loop moves and the selection is empty.
    std::size_t first = at.column;
    std::size_t last = at.column;
    while (first > 0 && !line[Index(first - 1)].isSpace())
        --first;
    while (last < static_cast<std::size_t>(line.size()) && !line[Index(last)].isSpace())
        ++last;
    m_anchor = {at.line, first};
    m_cursor = {at.line, last};
    // The release that follows then does nothing, so the X11 selection is set here.
    m_dragging = false;
    selectionToX11Clipboard();
    viewport()->update();
}

void LogView::contextMenuEvent(QContextMenuEvent *event)
{
    // The temporary pointer lives to the end of the statement, so the menu exists until exec()
    // returns.
    createContextMenu()->exec(event->globalPos());
}

void LogView::selectionToX11Clipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelection())
        clipboard->setText(selectedText(), QClipboard::Selection);
}
