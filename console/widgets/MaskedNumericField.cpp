/*
 * Keeps a line edit at a constant length by overwriting positions instead of inserting or removing
 * characters. Keys, menu actions and pastes are steered away from QLineEdit's own editing into
 * typeText or the delete and cut methods, which write through replaceRange. That calls setText,
 * which drops the selection and moves the cursor to the end, so callers read both beforehand and
 * place the cursor afterwards.
 */
#include "MaskedNumericField.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

MaskedNumericField::MaskedNumericField(int positions, const QString &startValue, QWidget *parent)
    : QLineEdit(parent), m_positions(positions)
{
    // Keeps the last characters of a value that is too long: with 4 positions, "12345" shows
    // "2345" and "7" shows "0007".
    const QString start = startValue.right(positions);
    setText(QString(positions - start.size(), Placeholder) + start);
    setMaxLength(positions);
    setDragEnabled(false);
    // A drop would insert text directly, past the overwrite rule and the character check.
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool MaskedNumericField::acceptsCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || u == u' ' || u == u'+' || u == u'-';
}

void MaskedNumericField::replaceRange(int start, const QString &characters)
{
    QString shown = text();
    // Characters beyond the last position are dropped, so the length stays the same.
    for (int i = 0; i < characters.size() && start + i < m_positions; ++i)
        shown[start + i] = characters[i];
    setText(shown);
}

void MaskedNumericField::clearSelectionToPlaceholders()
{
    if (!hasSelectedText())
        return;
    // Read before replaceRange drops the selection. With "23" selected in "12345" the field
    // becomes "10045" and the cursor stands before the first 0.
    const int start = selectionStart();
    replaceRange(start, QString(selectedText().size(), Placeholder));
    setCursorPosition(start);
}

void MaskedNumericField::typeText(const QString &typed)
{
    // All or nothing: the whole text is checked before anything changes, so "1a" beeps and leaves
    // both text and selection alone.
    for (QChar c : typed)
        if (!acceptsCharacter(c)) {
            QApplication::beep();
            return;
        }
    clearSelectionToPlaceholders();
    // Typing "789" at cursor 3 of "00000" gives "00078"; the 9 finds no position left.
    int cursor = cursorPosition();
    for (QChar c : typed) {
        if (cursor >= m_positions)
            break;
        replaceRange(cursor, QString(c));
        setCursorPosition(++cursor);
    }
}

void MaskedNumericField::pasteText(const QString &pasted)
{
    // typeText would refuse the whole paste over a line break, such as the one ending a copied
    // line.
    typeText(QString(pasted).remove(QLatin1Char('\n')).remove(QLatin1Char('\r')));
}

void MaskedNumericField::cutToClipboard()
{
    if (!hasSelectedText())
        return;
    QApplication::clipboard()->setText(selectedText());
    clearSelectionToPlaceholders();
}

void MaskedNumericField::pasteFromClipboard()
{
    pasteText(QApplication::clipboard()->text());
}

void MaskedNumericField::deleteBackward()
{
    if (hasSelectedText()) {
        clearSelectionToPlaceholders();
        return;
    }
    const int cursor = cursorPosition();
    if (cursor == 0)
        return;
    replaceRange(cursor - 1, QString(Placeholder));
    setCursorPosition(cursor - 1);
}

void MaskedNumericField::deleteForward()
{
    if (hasSelectedText()) {
        clearSelectionToPlaceholders();
        return;
    }
    const int cursor = cursorPosition();
    if (cursor < m_positions) {
        replaceRange(cursor, QString(Placeholder));
        setCursorPosition(cursor);
    }
}

void MaskedNumericField::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Paste))
        return pasteFromClipboard();
    if (event->matches(QKeySequence::Cut))
        return cutToClipboard();
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::SelectAll))
        return QLineEdit::keyPressEvent(event);
    switch (event->key()) {
    case Qt::Key_Backspace:
        return deleteBackward();
    case Qt::Key_Delete:
        return deleteForward();
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return QLineEdit::keyPressEvent(event);
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        // Left unhandled so that the parent widget gets these keys.
        return event->ignore();
    default:
        break;
    }
    const QString typed = event->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && !(event->modifiers() & Qt::ControlModifier))
        typeText(typed);
    // Every other key would edit the text in ways the field does not allow.
}

void MaskedNumericField::contextMenuEvent(QContextMenuEvent *event)
{
    // Replaces QLineEdit's standard menu, whose Cut, Paste and Delete would change the length.
    QMenu menu(this);
    menu.addAction(tr("Cu&t"), this, &MaskedNumericField::cutToClipboard)->setEnabled(hasSelectedText());
    menu.addAction(tr("&Copy"), this, &QLineEdit::copy)->setEnabled(hasSelectedText());
    menu.addAction(tr("&Paste"), this, &MaskedNumericField::pasteFromClipboard);
    menu.addAction(tr("&Delete"), this, &MaskedNumericField::clearSelectionToPlaceholders)
        ->setEnabled(hasSelectedText());
    menu.addSeparator();
    menu.addAction(tr("Select &All"), this, &QLineEdit::selectAll);
    menu.exec(event->globalPos());
}

void MaskedNumericField::inputMethodEvent(QInputMethodEvent *event)
{
    event->ignore();
}
