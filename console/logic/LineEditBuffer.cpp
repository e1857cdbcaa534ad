/*
 * Edits a line of text through one path: insertions and deletions go to replace, which records an
 * Edit and then calls splice to change the text. m_history up to m_done holds the edits in effect
 * and the rest can be redone; undo and redo move that boundary and swap text between the buffer
 * and the Edit. The free functions below keep no state: they turn a scroll, a text and a width
 * callback into caret positions, measuring outward from the scroll's first character rather than
 * from the line's start.
 */
#include "LineEditBuffer.h"

#include <algorithm>

namespace {

// Only space and tab separate words; every other character, punctuation included, counts as part
// of one.
bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

// The view points into m_text, so a later edit can leave it dangling.
std::u16string_view LineEditBuffer::selectedText() const
{
    return std::u16string_view(m_text).substr(selectionStart(), selectionEnd() - selectionStart());
}

void LineEditBuffer::setText(std::u16string_view text)
{
    m_text.assign(text);
    m_text.shrink_to_fit();
    m_cursor = m_anchor = m_text.size();
    // Recorded edits hold positions in the old text and would splice wrongly into the new one.
    m_history.clear();
    m_done = 0;
}

void LineEditBuffer::moveCursor(std::size_t position, bool select)
{
    m_cursor = std::min(position, m_text.size());
    if (!select)
        m_anchor = m_cursor;
    if (m_done > 0)
        m_history[m_done - 1].typing = false; // a move ends a run of typing
}

void LineEditBuffer::selectAll()
{
    m_anchor = 0;
    moveCursor(m_text.size(), true);
}

void LineEditBuffer::selectWordAt(std::size_t position)
{
    position = std::min(position, m_text.size());
    if (m_text.empty())
        return;
    // The character under the click decides: a word or a run of blanks.
    const std::size_t at = position < m_text.size() ? position : position - 1;
    const bool blank = IsBlank(m_text[at]);
    std::size_t from = at;
    while (from > 0 && IsBlank(m_text[from - 1]) == blank)
        --from;
    std::size_t to = at + 1;
    while (to < m_text.size() && IsBlank(m_text[to]) == blank)
        ++to;
    m_anchor = from;
    moveCursor(to, true);
}

void LineEditBuffer::insert(std::u16string_view text)
{
    if (text.empty() && !hasSelection())
        return;
    // Only a single character with no selection counts as typing and may join the previous undo
    // step; a paste or a replaced selection gets its own.
    replace(selectionStart(), selectionEnd(), text, !hasSelection() && text.size() == 1);
}

void LineEditBuffer::backspace()
{
    if (hasSelection())
        return removeSelection();
    if (m_cursor > 0)
        replace(m_cursor - 1, m_cursor, {}, false);
}

void LineEditBuffer::deleteForward()
{
    if (hasSelection())
        return removeSelection();
    if (m_cursor < m_text.size())
        replace(m_cursor, m_cursor + 1, {}, false);
}

void LineEditBuffer::deleteWordBackward()
{
    if (hasSelection())
        return removeSelection();
    replace(previousWordStart(m_cursor), m_cursor, {}, false);
}

void LineEditBuffer::deleteWordForward()
{
    if (hasSelection())
        return removeSelection();
    replace(m_cursor, nextWordStart(m_cursor), {}, false);
}

void LineEditBuffer::removeSelection()
{
    if (hasSelection())
        replace(selectionStart(), selectionEnd(), {}, false);
}

// Skips blanks first, then the word before them: in "ab cd  ", position 7 goes to 5 and then to 3.
std::size_t LineEditBuffer::previousWordStart(std::size_t position) const
{
    position = std::min(position, m_text.size());
    while (position > 0 && IsBlank(m_text[position - 1]))
        --position;
    while (position > 0 && !IsBlank(m_text[position - 1]))
        --position;
    return position;
}

std::size_t LineEditBuffer::nextWordStart(std::size_t position) const
{
    position = std::min(position, m_text.size());
    while (position < m_text.size() && !IsBlank(m_text[position]))
        ++position;
    while (position < m_text.size() && IsBlank(m_text[position]))
        ++position;
    return position;
}

void LineEditBuffer::undo()
{
    if (!canUndo())
        return;
    Edit &edit = m_history[--m_done];
    edit.typing = false;
    // The inserted text exists only in the buffer, so it must be copied out before splice
    // overwrites it. If "b" in "abc" was replaced by "X", this saves "X" and puts "b" back at 1.
    edit.redoText.assign(m_text, edit.position, edit.inserted);
    splice(edit.position, edit.position + edit.inserted, edit.removed);
    // Kept only while in effect; redo takes it from the buffer again.
    edit.removed.clear();
    edit.removed.shrink_to_fit();
    m_cursor = edit.cursorBefore;
    m_anchor = edit.anchorBefore;
}

void LineEditBuffer::redo()
{
    if (!canRedo())
        return;
    Edit &edit = m_history[m_done++];
    // undo emptied removed, so removedLength tells how much to take from the buffer again, before
    // splice replaces it.
    edit.removed.assign(m_text, edit.position, edit.removedLength);
    splice(edit.position, edit.position + edit.removedLength, edit.redoText);
    edit.inserted = edit.redoText.size();
    edit.redoText.clear();
    edit.redoText.shrink_to_fit();
    m_cursor = m_anchor = edit.position + edit.inserted;
}

void LineEditBuffer::replace(std::size_t from, std::size_t to, std::u16string_view text, bool typing)
{
    m_history.resize(m_done); // a new edit drops what could be redone
    Edit *last = m_done > 0 ? &m_history[m_done - 1] : nullptr;
    // Typing joins the last edit only when it continues right where that edit's text ends. Typing
    // a, b, c in a row gives one edit with inserted 3, and its saved caret is still the one before
    // a.
    if (typing && last && last->typing && from == to && last->position + last->inserted == from) {
        ++last->inserted;
    } else {
        Edit edit;
        edit.position = from;
        // Must come before splice, while the old text is still in the buffer.
        edit.removed.assign(m_text, from, to - from);
        edit.removedLength = to - from;
        edit.inserted = text.size();
        edit.cursorBefore = m_cursor;
        edit.anchorBefore = m_anchor;
        edit.typing = typing;
        m_history.push_back(std::move(edit));
        ++m_done;
    }
    splice(from, to, text);
    m_cursor = m_anchor = from + text.size();
}

// Needs from <= to <= size. text must not view m_text itself, since reserve can move the storage
// before text is read.
void LineEditBuffer::splice(std::size_t from, std::size_t to, std::u16string_view text)
{
    const std::size_t needed = m_text.size() - (to - from) + text.size();
    // Grow by an eighth rather than the library's doubling: a text of a
    // million characters should not hold room for two.
    if (needed > m_text.capacity())
        m_text.reserve(needed + needed / 8 + 16);
    m_text.replace(from, to - from, text);
}

namespace {

// Walks from the view's left edge to `position`, or until past `limit`.
double Walk(std::u16string_view text, LineScroll scroll, std::size_t position, double limit, const CharAdvance &advance)
{
    // With first 2, offset 3 and 10-pixel characters, position 4 gives -3 + 20 = 17 and position 1
    // gives -3 - 10 = -13.
    double x = -scroll.offset;
    if (position >= scroll.first) {
        for (std::size_t i = scroll.first; i < position && x <= limit; ++i)
            x += advance(text[i]);
    } else {
        for (std::size_t i = scroll.first; i > position && x >= -limit; --i)
            x -= advance(text[i - 1]);
    }
    return x;
}

// The scroll that puts the place before `end` exactly `width` pixels from the
// left edge, or the start of the line when the text before `end` is narrower.
LineScroll RightAligned(std::u16string_view text, std::size_t end, double width, const CharAdvance &advance)
{
    // Adds widths backwards from end until the view is filled; the excess becomes the offset. At
    // 10 pixels a character and width 25, three characters span 30, so the first is cut by 5.
    double span = 0;
    std::size_t first = end;
    while (first > 0 && span < width)
        span += advance(text[--first]);
    if (span < width)
        return {};
    return {first, span - width};
}

} // namespace

LineScroll KeepCursorVisible(std::u16string_view text, LineScroll scroll, std::size_t cursor, double width,
                             const CharAdvance &advance)
{
    cursor = std::min(cursor, text.size());
    // The text may have become shorter since this scroll was computed.
    if (scroll.first > text.size())
        scroll = {text.size(), 0};
    width = std::max(width, 1.0);
    // The caret is a pixel wide: keep it inside the view at the right edge.
    const double usable = std::max(width - 1, 1.0);
    // A caret left of the view, or before a first character that is partly cut off, becomes the
    // left edge.
    if (cursor < scroll.first || (cursor == scroll.first && scroll.offset > 0))
        scroll = {cursor, 0};
    else if (Walk(text, scroll, cursor, usable, advance) > usable)
        scroll = RightAligned(text, cursor, usable, advance);
    // A line that ends short of the right edge is pulled back to fill it.
    if ((scroll.first > 0 || scroll.offset > 0) && Walk(text, scroll, text.size(), usable, advance) < usable)
        scroll = RightAligned(text, text.size(), usable, advance);
    return scroll;
}

double PositionX(std::u16string_view text, LineScroll scroll, std::size_t position, double limit,
                 const CharAdvance &advance)
{
    return Walk(text, scroll, std::min(position, text.size()), limit, advance);
}

// Each character splits at its middle: with 10-pixel characters and no offset, x = 4 gives the
// place before the first and x = 5 the place after it. An x left of the view walks back towards 0
// by the same rule.
std::size_t PositionAtX(std::u16string_view text, LineScroll scroll, double x, const CharAdvance &advance)
{
    std::size_t i = std::min(scroll.first, text.size());
    double left = -scroll.offset;
    if (x >= left) {
        for (; i < text.size(); ++i) {
            const double w = advance(text[i]);
            if (x < left + w / 2)
                return i;
            left += w;
        }
        return text.size();
    }
    for (; i > 0; --i) {
        const double w = advance(text[i - 1]);
        if (x >= left - w / 2)
            return i;
        left -= w;
    }
    return 0;
}

std::size_t VisibleEnd(std::u16string_view text, LineScroll scroll, double width, const CharAdvance &advance)
{
    std::size_t i = std::min(scroll.first, text.size());
    // Stops once the next character would start at or past width: 10-pixel characters in 25 pixels
    // give 3, the third partly shown.
    for (double x = -scroll.offset; i < text.size() && x < width; ++i)
        x += advance(text[i]);
    return i;
}

std::u16string LineBreaksAsBlanks(std::u16string_view text)
{
    std::u16string line;
    line.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // Skips the LF while c still holds the CR, so the pair adds a single blank.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        line += c == u'\r' || c == u'\n' ? u' ' : c;
    }
    return line;
}
