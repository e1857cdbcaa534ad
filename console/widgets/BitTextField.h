// The one-line write-data field. It looks and edits like a line edit, but has
// no length limit of its own and stays quick with a whole scan in it: a
// 524280-bit text with blanks runs past a million characters, so the text is
// kept in one buffer and only the characters in view are laid out and drawn
// (LineEditBuffer does the arithmetic). Characters are placed one after
// another by their own advance, kerning off, so positions need no shaping of
// the whole line.
#pragma once

#include "LineEditBuffer.h"

#include <QBasicTimer>
#include <QFont>
#include <QStringView>
#include <QWidget>

#include <array>
#include <memory>

class QMenu;
class QStyleOptionFrame;

class BitTextField : public QWidget {
    Q_OBJECT

public:
    explicit BitTextField(const QString &text = {}, QWidget *parent = nullptr);

    // The whole text, copied; view() gives it without a copy, valid until
    // the next edit.
    QString text() const;
    QStringView view() const;
    void setText(const QString &text);

    int cursorPosition() const { return static_cast<int>(m_buffer.cursor()); }
    void setCursorPosition(int position);
    bool hasSelectedText() const { return m_buffer.hasSelection(); }
    QString selectedText() const;
    int selectionStart() const { return hasSelectedText() ? static_cast<int>(m_buffer.selectionStart()) : -1; }
    int selectionLength() const { return static_cast<int>(m_buffer.selectionEnd() - m_buffer.selectionStart()); }
    bool isUndoAvailable() const { return m_buffer.canUndo(); }
    bool isRedoAvailable() const { return m_buffer.canRedo(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

    // The line edit's context menu: Undo, Redo, Cut, Copy, Paste, Delete, Select All.
    std::unique_ptr<QMenu> createContextMenu();

public slots:
    void selectAll();
    void deselect();
    void copy() const;
    void cut();
    void paste();
    void undo();
    void redo();
    void clear();

signals:
    // Any change of the text by the user or by setText.
    void textChanged();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    // Pasted, dropped or composed text, its line breaks as blanks.
    void insertText(QStringView text);
    bool handleEditKey(QKeyEvent *event);
    bool handleMoveKey(QKeyEvent *event);
    void initStyleOption(QStyleOptionFrame *option) const;
    QRect lineRect() const;
    double advance(char16_t c) const;
    void measureFont();
    // After every change of text, caret or selection: scroll, repaint,
    // restart the blink.
    void changed(bool textEdited);
    void moveCursor(std::size_t position, bool select);
    std::size_t positionAt(int x) const;
    void selectionToX11Clipboard() const;

    LineEditBuffer m_buffer;
    LineScroll m_scroll;
    QFont m_font; // the widget's font with kerning off
    std::array<double, 128> m_asciiAdvance{};
    bool m_caretOn = true;
    bool m_dragging = false;
    QBasicTimer m_blink;
};
