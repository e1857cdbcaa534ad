// The text of a one-line field with its caret and selection, the edits a line
// edit makes on them, and the horizontal scrolling of a text laid out one
// character after another. Positions are UTF-16 code-unit indices, 0..size.
//
// Nothing here grows with the text beyond the text itself: a write text can
// run to a million characters, so edits touch one range, undo keeps ranges
// (and only text that was removed), and scrolling measures no more characters
// than the view shows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Text for a one-line field, which never holds a line break: each CR, LF or
// CR LF becomes one blank (bits copied from several lines of a log still
// form one bit text).
std::u16string LineBreaksAsBlanks(std::u16string_view text);

class LineEditBuffer {
public:
    LineEditBuffer() = default;
    explicit LineEditBuffer(std::u16string_view text) { setText(text); }

    const std::u16string &text() const { return m_text; }
    std::size_t size() const { return m_text.size(); }

    std::size_t cursor() const { return m_cursor; }
    std::size_t anchor() const { return m_anchor; }
    bool hasSelection() const { return m_cursor != m_anchor; }
    std::size_t selectionStart() const { return m_cursor < m_anchor ? m_cursor : m_anchor; }
    std::size_t selectionEnd() const { return m_cursor < m_anchor ? m_anchor : m_cursor; }
    std::u16string_view selectedText() const;

    // Replaces the text; the caret goes to the end, undo history is dropped.
    void setText(std::u16string_view text);

    // Moves the caret (clamped to the text); with select the anchor stays.
    void moveCursor(std::size_t position, bool select);
    void selectAll();
    void deselect() { m_anchor = m_cursor; }
    // Selects the word (run of non-blanks, or run of blanks) around position.
    void selectWordAt(std::size_t position);

    // Typing and pasting: replaces the selection, caret after the new text.
    void insert(std::u16string_view text);
    // The selection if any, else the character before / after the caret.
    void backspace();
    void deleteForward();
    // The selection if any, else from the caret to a word boundary.
    void deleteWordBackward();
    void deleteWordForward();
    void removeSelection();

    // Word boundaries as Ctrl+arrows move: to the start of the previous word,
    // to the start of the next word.
    std::size_t previousWordStart(std::size_t position) const;
    std::size_t nextWordStart(std::size_t position) const;

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_history.size(); }
    void undo();
    void redo();

private:
    // One replacement: `removed` stood at `position` and `inserted` characters
    // now stand there. Inserted text is not copied: it is in the buffer, and
    // is only taken out of it (into redoText) while the edit is undone.
    struct Edit {
        std::size_t position = 0;
        std::u16string removed; // emptied while undone
        std::size_t removedLength = 0;
        std::size_t inserted = 0;
        std::u16string redoText; // filled while the edit is undone
        std::size_t cursorBefore = 0;
        std::size_t anchorBefore = 0;
        bool typing = false;
    };
    void replace(std::size_t from, std::size_t to, std::u16string_view text, bool typing);
    void splice(std::size_t from, std::size_t to, std::u16string_view text);

    std::u16string m_text;
    std::size_t m_cursor = 0;
    std::size_t m_anchor = 0;
    std::vector<Edit> m_history;
    std::size_t m_done = 0; // edits of m_history in effect
};

// Horizontal scrolling of a line drawn character after character: the view's
// left edge lies `offset` pixels into character `first`.
struct LineScroll {
    std::size_t first = 0;
    double offset = 0;
    bool operator==(const LineScroll &) const = default;
};

// Width of one character in pixels.
using CharAdvance = std::function<double(char16_t)>;

// Scrolls as a line edit does: the caret stays within `width` pixels (at the
// right edge when it ran past it), and a line that no longer reaches the right
// edge is pulled back to fill the view.
LineScroll KeepCursorVisible(std::u16string_view text, LineScroll scroll, std::size_t cursor, double width,
                             const CharAdvance &advance);
// x of the place before character `position`, relative to the view's left
// edge; the walk stops once past `limit`, returning a value beyond it.
double PositionX(std::u16string_view text, LineScroll scroll, std::size_t position, double limit,
                 const CharAdvance &advance);
// The place nearest to x (relative to the left edge; may be negative or past
// the width, as while dragging out of the view).
std::size_t PositionAtX(std::u16string_view text, LineScroll scroll, double x, const CharAdvance &advance);
// End of the characters that show, wholly or partly, in `width` pixels.
std::size_t VisibleEnd(std::u16string_view text, LineScroll scroll, double width, const CharAdvance &advance);
