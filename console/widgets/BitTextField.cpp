/*
 * A one-line text input widget whose text, caret, selection and undo history live in m_buffer,
 * while m_scroll says which character stands at the left edge and how far it is shifted. Key,
 * mouse, drop, clipboard and input method handlers edit the buffer and then call changed(), which
 * scrolls the caret into view, restarts the blink, repaints and, for edits, emits textChanged.
 * Painting and mouse hit testing both take character widths from advance(), so a click lands on
 * the character drawn there. An edit of m_buffer without changed() after it leaves scroll, screen
 * and listeners behind.
 */
#include "BitTextField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace {

// Pixels between the frame's contents and the text, as a line edit keeps.
constexpr int HorizontalMargin = 2;
constexpr int VerticalMargin = 1;

// The result is a view and owns nothing, so the QString behind it must outlive its use.
std::u16string_view Utf16(QStringView text)
{
    return {text.utf16(), static_cast<std::size_t>(text.size())};
}

// Points straight into the text it is given; a caller that keeps the result over an edit must copy
// it first, as text() and selectedText() do with toString().
QStringView Qt16(std::u16string_view text)
{
    return {text.data(), static_cast<qsizetype>(text.size())};
}

// Line breaks and other control characters are kept in the text (the codec
// refuses them) but drawn as blanks, so the line stays one line.
char16_t Shown(char16_t c)
{
    return c < 0x20 || c == 0x7F || c == 0x2028 || c == 0x2029 ? u' ' : c;
}

// A menu shows what follows the tab in its shortcut column without registering a shortcut, so the
// key press still goes to the field. Where the platform has no binding for the key, the label
// stays bare.
QString ShortcutText(QKeySequence::StandardKey key)
{
    const QKeySequence sequence(key);
    return sequence.isEmpty() ? QString() : u'\t' + sequence.toString(QKeySequence::NativeText);
}

} // namespace

BitTextField::BitTextField(const QString &text, QWidget *parent) : QWidget(parent), m_buffer(Utf16(text))
{
    // Strong focus takes both Tab and clicks; without a focus policy a plain QWidget would get no
    // key presses.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    // Quick repeats may arrive merged into one key event, so keyPressEvent has to insert the whole
    // of event->text(), not one character.
    setAttribute(Qt::WA_KeyCompression);
    setAttribute(Qt::WA_MacShowFocusRect);
    setCursor(Qt::IBeamCursor);
    setAcceptDrops(true);
    setBackgroundRole(QPalette::Base);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The width table starts as zeros, so it must be filled before anything is measured or
    // painted.
    measureFont();
}

QString BitTextField::text() const
{
    return view().toString();
}

QStringView BitTextField::view() const
{
    return Qt16(m_buffer.text());
}

// Goes through changed(true) like a user's edit, so a slot on textChanged that calls setText is
// entered again.
void BitTextField::setText(const QString &text)
{
    m_buffer.setText(Utf16(text));
    changed(true);
}

// A negative position becomes 0 before the cast; cast as it is, -1 would turn into the largest
// std::size_t.
void BitTextField::setCursorPosition(int position)
{
    moveCursor(static_cast<std::size_t>(std::max(position, 0)), false);
}

QString BitTextField::selectedText() const
{
    return Qt16(m_buffer.selectedText()).toString();
}

void BitTextField::selectAll()
{
    m_buffer.selectAll();
    changed(false);
}

void BitTextField::deselect()
{
    m_buffer.deselect();
    changed(false);
}

void BitTextField::copy() const
{
    if (hasSelectedText())
        QGuiApplication::clipboard()->setText(selectedText());
}

void BitTextField::cut()
{
    if (!hasSelectedText())
        return;
    // The copy has to come first, since it reads the selection that the next call removes.
    copy();
    m_buffer.removeSelection();
    changed(true);
}

void BitTextField::paste()
{
    const QString pasted = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    // With a selection, even an empty clipboard goes on to insertText and counts as an edit.
    if (pasted.isEmpty() && !hasSelectedText())
        return;
    insertText(pasted);
    changed(true);
}

// Leaves the call of changed() to its callers, so that a caret move and an insertion can share
// one. The text is converted only when it holds a break; otherwise the buffer gets a view of the
// original.
void BitTextField::insertText(QStringView text)
{
    if (text.contains(u'\r') || text.contains(u'\n'))
        m_buffer.insert(LineBreaksAsBlanks(Utf16(text)));
    else
        m_buffer.insert(Utf16(text));
}

void BitTextField::undo()
{
    m_buffer.undo();
    changed(true);
}

void BitTextField::redo()
{
    m_buffer.redo();
    changed(true);
}

// Done as an ordinary removal of a selection, with the same buffer call as cut(), rather than by
// setting a new text.
void BitTextField::clear()
{
    m_buffer.selectAll();
    m_buffer.removeSelection();
    changed(true);
}

// Asks for 17 widths of an x and at least 14 pixels of text height, before the style adds its
// frame. With an x of 7 pixels and a font height of 13, that is 7 * 17 + 4 = 123 by 14 + 2 = 16.
QSize BitTextField::sizeHint() const
{
    const QFontMetrics metrics(font());
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int height = std::max(metrics.height(), 14) + 2 * VerticalMargin;
    const int width = metrics.horizontalAdvance(u'x') * 17 + 2 * HorizontalMargin;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

// Room for one character of the font's greatest width; unlike sizeHint() it sets no lower limit of
// 14 pixels on the height.
QSize BitTextField::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    QStyleOptionFrame option;
    initStyleOption(&option);
    const int height = metrics.height() + 2 * VerticalMargin;
    const int width = metrics.maxWidth() + 2 * HorizontalMargin;
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, height), this);
}

QVariant BitTextField::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return true;
    // The input method places its window by this rectangle, so it must follow the scrolled caret;
    // it uses the same PositionX and advance() as painting.
    case Qt::ImCursorRectangle: {
        const QRect line = lineRect();
        const double x = PositionX(m_buffer.text(), m_scroll, m_buffer.cursor(), line.width(),
                                   [this](char16_t c) { return advance(c); });
        return QRect(line.x() + static_cast<int>(x), line.y(), 1, line.height());
    }
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImSurroundingText:
    case Qt::ImCurrentSelection:
        // A million characters of surrounding text would be copied on every
        // keystroke; the field takes bits, not composed text.
        return {};
    default:
        return QWidget::inputMethodQuery(query);
    }
}

// The enabled states are worked out here once and do not follow later changes, so a new menu is
// built for each opening.
std::unique_ptr<QMenu> BitTextField::createContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    const bool selection = hasSelectedText();
    menu->addAction(tr("&Undo") + ShortcutText(QKeySequence::Undo), this, &BitTextField::undo)
        ->setEnabled(isUndoAvailable());
    menu->addAction(tr("&Redo") + ShortcutText(QKeySequence::Redo), this, &BitTextField::redo)
        ->setEnabled(isRedoAvailable());
    menu->addSeparator();
    menu->addAction(tr("Cu&t") + ShortcutText(QKeySequence::Cut), this, &BitTextField::cut)->setEnabled(selection);
    menu->addAction(tr("&Copy") + ShortcutText(QKeySequence::Copy), this, &BitTextField::copy)->setEnabled(selection);
    menu->addAction(tr("&Paste") + ShortcutText(QKeySequence::Paste), this, &BitTextField::paste)
        ->setEnabled(!QGuiApplication::clipboard()->text().isEmpty());
    menu->addAction(tr("Delete"), this,
                    [this] {
                        // Calls the buffer directly and therefore has to report the edit itself.
                        m_buffer.removeSelection();
                        changed(true);
                    })
        ->setEnabled(selection);
    menu->addSeparator();
    // Offered only while something is left to select: with 10 characters and a selection from 0 to
    // 10, 10 < 10 is false and the entry is grey.
    menu->addAction(tr("Select All") + ShortcutText(QKeySequence::SelectAll), this, &BitTextField::selectAll)
        ->setEnabled(m_buffer.size() > 0 && m_buffer.selectionEnd() - m_buffer.selectionStart() < m_buffer.size());
    return menu;
}

// Qt sends ShortcutOverride before it looks for a shortcut; accepting it makes the key arrive as
// an ordinary key press instead. A key newly handled in handleEditKey or handleMoveKey needs an
// entry here too if a window shortcut may use it.
bool BitTextField::event(QEvent *event)
{
    // The field's own keys win over any shortcut of the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Printable text with Ctrl or Meta held is a command rather than typing, the same test as
        // in keyPressEvent.
        const bool typed = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                           !(key->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
        if (typed || key->matches(QKeySequence::Copy) || key->matches(QKeySequence::Paste) ||
            key->matches(QKeySequence::Cut) || key->matches(QKeySequence::SelectAll) ||
            key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) || key->key() == Qt::Key_Home ||
            key->key() == Qt::Key_End || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Backspace ||
            key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void BitTextField::initStyleOption(QStyleOptionFrame *option) const
{
    option->initFrom(this);
    option->rect = contentsRect();
    option->lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, option, this);
    option->midLineWidth = 0;
    option->state |= QStyle::State_Sunken;
    option->features = QStyleOptionFrame::None;
}

// The strip that holds the text, in widget coordinates; painting, scrolling and hit testing all
// start from its left edge. Adding 1 before halving rounds an odd gap up: contents 20 high and a
// font of 15 give (20 - 15 + 1) / 2 = 3 pixels above the text.
QRect BitTextField::lineRect() const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    const int height = QFontMetrics(m_font).height();
    const int top = contents.y() + (contents.height() - height + 1) / 2;
    return {contents.x() + HorizontalMargin, top, contents.width() - 2 * HorizontalMargin, height};
}

// Substitutes the blank first, so a control character is measured as the blank that paintEvent
// draws. Characters below 128 come from the table; others build font metrics on each call, which
// is much slower.
double BitTextField::advance(char16_t c) const
{
    c = Shown(c);
    if (c < m_asciiAdvance.size())
        return m_asciiAdvance[c];
    return QFontMetricsF(m_font).horizontalAdvance(QChar(c));
}

// Works on a copy of the widget's font, so turning kerning off does not set the widget's font and
// cause another FontChange. With kerning on, drawn text could drift from the sums of single
// advances.
void BitTextField::measureFont()
{
    m_font = font();
    m_font.setKerning(false);
    const QFontMetricsF metrics(m_font);
    for (std::size_t c = 0; c < m_asciiAdvance.size(); ++c)
        m_asciiAdvance[c] = metrics.horizontalAdvance(QChar(static_cast<char16_t>(c)));
}

void BitTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);

    const QRect line = lineRect();
    const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &panel, this);
    // The clip is wider than the text strip by HorizontalMargin on either side, which is why the
    // right limit below is line.width() + HorizontalMargin.
    painter.setClipRect(contents);
    painter.setFont(m_font);

    // Only the characters in view are copied and drawn.
    const std::u16string_view text = m_buffer.text();
    const auto measure = [this](char16_t c) { return advance(c); };
    const std::size_t first = std::min(m_scroll.first, text.size());
    const std::size_t end = VisibleEnd(text, m_scroll, line.width() + HorizontalMargin, measure);
    // Left uninitialised because the loop below writes every element from first up to end.
    QString shown(static_cast<qsizetype>(end - first), Qt::Uninitialized);
    for (std::size_t i = first; i < end; ++i)
        shown[static_cast<qsizetype>(i - first)] = QChar(Shown(text[i]));

    // The first visible character may be partly scrolled out: with line.x() at 10 and an offset of
    // 4 it starts at pixel 6, and the clip cuts what lies outside.
    const double left = line.x() - m_scroll.offset;
    const QPointF origin(left, line.y() + QFontMetricsF(m_font).ascent());
    const QPalette &colours = palette();
    painter.setPen(colours.color(QPalette::Text));
    painter.drawText(origin, shown);

    if (hasSelectedText()) {
        const double width = line.width() + HorizontalMargin;
        // Ends outside the view are pulled to one pixel left of the strip or to its right limit.
        // If the whole selection lies off one side, both ends get the same value and nothing is
        // highlighted.
        const double from =
            std::clamp(PositionX(text, m_scroll, m_buffer.selectionStart(), width, measure), -1.0, width);
        const double to = std::clamp(PositionX(text, m_scroll, m_buffer.selectionEnd(), width, measure), -1.0, width);
        if (to > from) {
            const QRectF area(line.x() + from, line.y(), to - from, line.height());
            painter.fillRect(area, colours.brush(QPalette::Highlight));
            // All the text is already drawn in the normal colour; the same string is drawn again
            // at the same origin, clipped to the highlight, so the letters do not shift. The
            // restore brings back the wider clip for the caret.
            painter.save();
            // setClipRect replaces the earlier clip, so the contents rectangle has to be
            // intersected in again.
            painter.setClipRect(area.toAlignedRect() & contents);
            painter.setPen(colours.color(QPalette::HighlightedText));
            painter.drawText(origin, shown);
            painter.restore();
        }
    }

    if (hasFocus() && m_caretOn) {
        const double x = PositionX(text, m_scroll, m_buffer.cursor(), line.width() + HorizontalMargin, measure);
        if (x >= -1 && x <= line.width() + HorizontalMargin) {
            const int caretWidth = style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, this);
            // Floored to a whole pixel to keep the bar sharp, and at least 1 wide even if the
            // style answers 0.
            painter.fillRect(QRectF(line.x() + std::floor(x), line.y(), std::max(caretWidth, 1), line.height()),
                             colours.color(QPalette::Text));
        }
    }
}

// Pass true only when the text may have changed, since that is what emits textChanged; caret and
// selection moves pass false.
void BitTextField::changed(bool textEdited)
{
    const QRect line = lineRect();
    m_scroll = KeepCursorVisible(m_buffer.text(), m_scroll, m_buffer.cursor(), line.width(),
                                 [this](char16_t c) { return advance(c); });
    // The caret shows at once after any action, and the restarted timer gives it a full half
    // period before it goes dark.
    m_caretOn = true;
    if (hasFocus()) {
        const int flash = QGuiApplication::styleHints()->cursorFlashTime();
        // Each half of the flash time is one phase: 1000 gives 500 ms on and 500 ms off. Below 2
        // the half would be 0 and the timer would fire without pause; 0 is Qt's value for no
        // blinking.
        if (flash >= 2)
            m_blink.start(flash / 2, this);
    }
    update();
    // Emitted last, so a slot that reads or edits the field finds scroll and caret already
    // settled.
    if (textEdited)
        emit textChanged();
}

void BitTextField::moveCursor(std::size_t position, bool select)
{
    m_buffer.moveCursor(position, select);
    changed(false);
}

// Takes x in widget coordinates and makes it relative to the text strip; it is negative left of
// the strip, for instance 3 - 5 = -2.
std::size_t BitTextField::positionAt(int x) const
{
    return PositionAtX(m_buffer.text(), m_scroll, x - lineRect().x(), [this](char16_t c) { return advance(c); });
}

// Returns true for a recognised key even if it had nothing to do, such as Copy without a
// selection, so the key does not pass on to the window.
bool BitTextField::handleEditKey(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::Cut)) {
        cut();
    } else if (event->matches(QKeySequence::Paste)) {
        paste();
    } else if (event->matches(QKeySequence::Undo)) {
        undo();
    } else if (event->matches(QKeySequence::Redo)) {
        redo();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        m_buffer.deleteWordBackward();
        changed(true);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        m_buffer.deleteWordForward();
        changed(true);
    } else if (event->matches(QKeySequence::Delete)) {
        m_buffer.deleteForward();
        // The buffer calls in these branches bypass the slots, so each branch reports its own
        // edit.
        changed(true);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier))) {
        m_buffer.backspace();
        changed(true);
    } else {
        return false;
    }
    return true;
}

// Line, block and document bounds all mean 0 and the text's end here, as there is one line. The
// Select variants differ from the Move ones only in passing true, which extends the selection.
bool BitTextField::handleMoveKey(QKeyEvent *event)
{
    const std::size_t cursor = m_buffer.cursor();
    const std::size_t end = m_buffer.size();
    // Without Shift an arrow first collapses a selection to its side.
    const auto collapse = [this](bool toStart) {
        moveCursor(toStart ? m_buffer.selectionStart() : m_buffer.selectionEnd(), false);
    };
    if (event->matches(QKeySequence::MoveToPreviousChar)) {
        if (hasSelectedText())
            collapse(true);
        else
            moveCursor(cursor > 0 ? cursor - 1 : 0, false);
    } else if (event->matches(QKeySequence::MoveToNextChar)) {
        if (hasSelectedText())
            collapse(false);
        else
            moveCursor(cursor + 1, false);
    } else if (event->matches(QKeySequence::SelectPreviousChar)) {
        moveCursor(cursor > 0 ? cursor - 1 : 0, true);
    } else if (event->matches(QKeySequence::SelectNextChar)) {
        moveCursor(cursor + 1, true);
    } else if (event->matches(QKeySequence::MoveToPreviousWord)) {
        moveCursor(m_buffer.previousWordStart(cursor), false);
    } else if (event->matches(QKeySequence::MoveToNextWord)) {
        moveCursor(m_buffer.nextWordStart(cursor), false);
    } else if (event->matches(QKeySequence::SelectPreviousWord)) {
        moveCursor(m_buffer.previousWordStart(cursor), true);
    } else if (event->matches(QKeySequence::SelectNextWord)) {
        moveCursor(m_buffer.nextWordStart(cursor), true);
    } else if (event->matches(QKeySequence::MoveToStartOfLine) || event->matches(QKeySequence::MoveToStartOfBlock) ||
               event->matches(QKeySequence::MoveToStartOfDocument)) {
        moveCursor(0, false);
    } else if (event->matches(QKeySequence::MoveToEndOfLine) || event->matches(QKeySequence::MoveToEndOfBlock) ||
               event->matches(QKeySequence::MoveToEndOfDocument)) {
        moveCursor(end, false);
    } else if (event->matches(QKeySequence::SelectStartOfLine) || event->matches(QKeySequence::SelectStartOfBlock) ||
               event->matches(QKeySequence::SelectStartOfDocument)) {
        moveCursor(0, true);
    } else if (event->matches(QKeySequence::SelectEndOfLine) || event->matches(QKeySequence::SelectEndOfBlock) ||
               event->matches(QKeySequence::SelectEndOfDocument)) {
        moveCursor(end, true);
    } else {
        return false;
    }
    return true;
}

void BitTextField::keyPressEvent(QKeyEvent *event)
{
    if (handleEditKey(event) || handleMoveKey(event))
        return event->accept();
    // Kept in a local because the view made from it below must not outlive the string.
    const QString typed = event->text();
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    // Only the first character is tested. Enter's text is a carriage return, which is not
    // printable, so it falls through to ignore() and on to the parent.
    if (!typed.isEmpty() && !command && typed.at(0).isPrint()) {
        m_buffer.insert(Utf16(typed));
        changed(true);
        return event->accept();
    }
    // Enter, Escape and the rest belong to the window.
    event->ignore();
}

// Takes committed text only; a composition in progress is not shown in the field.
void BitTextField::inputMethodEvent(QInputMethodEvent *event)
{
    if (!event->commitString().isEmpty()) {
        insertText(event->commitString());
        changed(true);
    }
    event->accept();
}

void BitTextField::mousePressEvent(QMouseEvent *event)
{
    const std::size_t position = positionAt(event->position().toPoint().x());
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        moveCursor(position, event->modifiers() & Qt::ShiftModifier);
    } else if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        // Uses the buffer's own moveCursor, so the caret move and the insertion end in one
        // changed().
        m_buffer.moveCursor(position, false);
        insertText(QGuiApplication::clipboard()->text(QClipboard::Selection));
        changed(true);
    }
    event->accept();
}

// Qt sends no move or drop events to a widget that has not accepted the entering drag.
void BitTextField::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void BitTextField::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

// Dropped text goes where it lands, as a line edit takes it.
void BitTextField::dropEvent(QDropEvent *event)
{
    if (!event->mimeData()->hasText())
        return;
    // Must come before the insertion; passing false drops the old selection, so the dropped text
    // does not replace it.
    m_buffer.moveCursor(positionAt(event->position().toPoint().x()), false);
    insertText(event->mimeData()->text());
    changed(true);
    event->acceptProposedAction();
}

void BitTextField::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    // Past either edge the view scrolls along with the caret.
    moveCursor(positionAt(event->position().toPoint().x()), true);
}

void BitTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        // Once at the end of the drag rather than on every move, since each call copies the
        // selected text.
        selectionToX11Clipboard();
    }
}

// Leaves m_dragging false, so small movements before the release keep the word selected. The
// release then does nothing, which is why the X11 selection is set here.
void BitTextField::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_buffer.selectWordAt(positionAt(event->position().toPoint().x()));
    changed(false);
    selectionToX11Clipboard();
}

void BitTextField::contextMenuEvent(QContextMenuEvent *event)
{
    // exec() returns when the menu closes, and the pointer then deletes it.
    const std::unique_ptr<QMenu> menu = createContextMenu();
    menu->exec(event->globalPos());
}

void BitTextField::focusInEvent(QFocusEvent *event)
{
    // Tabbing into the field selects its text, as a line edit does.
    const Qt::FocusReason reason = event->reason();
    if ((reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason) &&
        !hasSelectedText())
        m_buffer.selectAll();
    // Also starts the blink, which focusOutEvent stopped.
    changed(false);
    QWidget::focusInEvent(event);
}

void BitTextField::focusOutEvent(QFocusEvent *event)
{
    const Qt::FocusReason reason = event->reason();
    // The selection survives a switch to another window and the opening of a popup; otherwise the
    // context menu's Cut and Copy would find nothing selected.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
        m_buffer.deselect();
    m_blink.stop();
    // The release of the button may go elsewhere once focus is lost, so the drag ends here.
    m_dragging = false;
    update();
    QWidget::focusOutEvent(event);
}

void BitTextField::resizeEvent(QResizeEvent *event)
{
    // A narrower field may leave the caret outside the view, so the scroll is worked out again.
    changed(false);
    QWidget::resizeEvent(event);
}

void BitTextField::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        // Measure first: changed() scrolls by the widths in the table.
        measureFont();
        changed(false);
    }
    QWidget::changeEvent(event);
}

void BitTextField::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_blink.timerId())
        return QWidget::timerEvent(event);
    m_caretOn = !m_caretOn;
    // Only the text strip is repainted, as nothing else changes with the blink.
    update(lineRect());
}

// Does nothing on platforms without a separate mouse selection, such as Windows. Without selected
// text it leaves the clipboard's selection as it was.
void BitTextField::selectionToX11Clipboard() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (clipboard->supportsSelection() && hasSelectedText())
        clipboard->setText(selectedText(), QClipboard::Selection);
}
