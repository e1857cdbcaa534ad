// The write field's editing and scrolling arithmetic, without a window.
#include "LineEditBuffer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Bits 6 pixels wide, blanks 3, anything else 8: a proportional face in miniature.
double Advance(char16_t c)
{
    return c == u' ' ? 3 : (c == u'0' || c == u'1') ? 6 : 8;
}

std::u16string Bits(std::size_t count)
{
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i)
        text += (i % 3 == 0) ? u'1' : u'0';
    return text;
}

struct EditCase {
    const char *name;
    std::u16string start;
    std::size_t anchor, cursor;
    void (*edit)(LineEditBuffer &);
    std::u16string text;
    std::size_t cursorAfter;
};

TEST(LineEditBuffer, EditsReplaceTheSelectionOrOneCharacter)
{
    const EditCase cases[] = {
        {"type at caret", u"00110", 2, 2, [](LineEditBuffer &b) { b.insert(u"1"); }, u"001110", 3},
        {"type over selection", u"00110", 1, 4, [](LineEditBuffer &b) { b.insert(u"x"); }, u"0x0", 2},
        {"selection anchored right", u"00110", 4, 1, [](LineEditBuffer &b) { b.insert(u""); }, u"00", 1},
        {"backspace at start", u"00110", 0, 0, [](LineEditBuffer &b) { b.backspace(); }, u"00110", 0},
        {"backspace", u"00110", 3, 3, [](LineEditBuffer &b) { b.backspace(); }, u"0010", 2},
        {"delete at end", u"00110", 5, 5, [](LineEditBuffer &b) { b.deleteForward(); }, u"00110", 5},
        {"delete", u"00110", 0, 0, [](LineEditBuffer &b) { b.deleteForward(); }, u"0110", 0},
        {"delete selection", u"00110", 0, 5, [](LineEditBuffer &b) { b.deleteForward(); }, u"", 0},
        {"word back over blanks", u"0011 0101  ", 11, 11, [](LineEditBuffer &b) { b.deleteWordBackward(); }, u"0011 ",
         5},
        {"word forward", u"0011 0101", 0, 0, [](LineEditBuffer &b) { b.deleteWordForward(); }, u"0101", 0},
    };
    for (const EditCase &c : cases) {
        SCOPED_TRACE(c.name);
        LineEditBuffer buffer(c.start);
        buffer.moveCursor(c.anchor, false);
        buffer.moveCursor(c.cursor, true);
        c.edit(buffer);
        EXPECT_EQ(buffer.text(), c.text);
        EXPECT_EQ(buffer.cursor(), c.cursorAfter);
        EXPECT_FALSE(buffer.hasSelection());
    }
}

TEST(LineEditBuffer, WordsAndSelection)
{
    LineEditBuffer buffer(u"0011  0101 1");
    EXPECT_EQ(buffer.previousWordStart(8), 6u);
    EXPECT_EQ(buffer.previousWordStart(6), 0u);
    EXPECT_EQ(buffer.nextWordStart(0), 6u);
    EXPECT_EQ(buffer.nextWordStart(11), 12u);
    buffer.selectWordAt(7);
    EXPECT_EQ(buffer.selectedText(), u"0101");
    buffer.selectWordAt(5);
    EXPECT_EQ(buffer.selectedText(), u"  ");
    buffer.selectWordAt(12); // past the end: the last word
    EXPECT_EQ(buffer.selectedText(), u"1");
    buffer.selectAll();
    EXPECT_EQ(buffer.selectedText(), buffer.text());
    buffer.moveCursor(99, false);
    EXPECT_EQ(buffer.cursor(), 12u) << "clamped to the text";
}

TEST(LineEditBuffer, UndoTakesBackATypedRunThenAPasteAndRedoRestores)
{
    LineEditBuffer buffer(u"00110");
    buffer.insert(u"1");
    buffer.insert(u"0");
    buffer.moveCursor(0, false); // a move ends the run
    buffer.moveCursor(5, true);
    const std::u16string pasted = Bits(40000);
    buffer.insert(pasted);
    EXPECT_EQ(buffer.text(), pasted + u"10");

    buffer.undo();
    EXPECT_EQ(buffer.text(), u"0011010");
    EXPECT_EQ(buffer.selectedText(), u"00110") << "the selection comes back with the text";
    buffer.undo();
    EXPECT_EQ(buffer.text(), u"00110") << "both typed characters in one step";
    EXPECT_FALSE(buffer.canUndo());

    buffer.redo();
    buffer.redo();
    EXPECT_EQ(buffer.text(), pasted + u"10");
    EXPECT_EQ(buffer.cursor(), pasted.size());
    EXPECT_FALSE(buffer.canRedo());

    buffer.undo();
    buffer.insert(u"1"); // over the restored selection; a new edit drops what could be redone
    EXPECT_FALSE(buffer.canRedo());
    EXPECT_EQ(buffer.text(), u"110");
}

// The view is 100 pixels wide; the caret must stay within 99.
TEST(LineScroll, CaretStaysInViewAndTheLineFillsIt)
{
    const std::u16string text = Bits(1000); // 6000 pixels
    LineScroll scroll;
    EXPECT_EQ(KeepCursorVisible(u"00110", scroll, 5, 100, Advance), LineScroll{}) << "a short line never scrolls";

    scroll = KeepCursorVisible(text, scroll, text.size(), 100, Advance); // End
    EXPECT_DOUBLE_EQ(PositionX(text, scroll, text.size(), 1e9, Advance), 99);
    EXPECT_EQ(scroll.first, text.size() - 17); // 17 bits = 102 px, 3 of them off the left edge
    EXPECT_DOUBLE_EQ(scroll.offset, 3);

    const LineScroll moved = KeepCursorVisible(text, scroll, text.size() - 5, 100, Advance);
    EXPECT_EQ(moved, scroll) << "a caret already in view does not scroll";

    scroll = KeepCursorVisible(text, scroll, text.size() - 40, 100, Advance);
    EXPECT_EQ(scroll, (LineScroll{text.size() - 40, 0})) << "moving left past the edge puts the caret there";

    // The tail was deleted: the line is pulled back so that its end sits at the right edge.
    const std::u16string_view shorter = std::u16string_view(text).substr(0, text.size() - 35);
    scroll = KeepCursorVisible(shorter, scroll, shorter.size(), 100, Advance);
    EXPECT_DOUBLE_EQ(PositionX(shorter, scroll, shorter.size(), 1e9, Advance), 99);

    EXPECT_EQ(KeepCursorVisible(text, scroll, 0, 100, Advance), LineScroll{}) << "Home";
}

TEST(LineScroll, HitTestingAndTheVisibleSlice)
{
    const std::u16string text = u"0011 0101 1111";
    const LineScroll scroll{2, 2}; // 2 px into the third character
    EXPECT_EQ(PositionAtX(text, scroll, 0, Advance), 2u);
    EXPECT_EQ(PositionAtX(text, scroll, 2, Advance), 3u); // past the middle of character 2
    EXPECT_EQ(PositionAtX(text, scroll, 11, Advance), 4u);
    EXPECT_EQ(PositionAtX(text, scroll, -3, Advance), 2u) << "just left of the edge";
    EXPECT_EQ(PositionAtX(text, scroll, -7, Advance), 1u) << "dragging out to the left";
    EXPECT_EQ(PositionAtX(text, scroll, -1000, Advance), 0u);
    EXPECT_EQ(PositionAtX(text, scroll, 1000, Advance), text.size());
    EXPECT_EQ(VisibleEnd(text, scroll, 20, Advance), 7u); // 4+6+3+6 = 19 px: character 6 shows one pixel
    EXPECT_DOUBLE_EQ(PositionX(text, scroll, 0, 100, Advance), -14);
}

// A whole scan in the field costs no more to scroll through than a short text.
TEST(LineScroll, MeasuresOnlyWhatTheViewShows)
{
    const std::u16string text = Bits(1048559);
    std::size_t measured = 0;
    const CharAdvance counting = [&measured](char16_t c) {
        ++measured;
        return Advance(c);
    };
    LineScroll scroll = KeepCursorVisible(text, {}, text.size(), 302, counting); // End from the start
    scroll = KeepCursorVisible(text, scroll, text.size() - 1, 302, counting);
    scroll = KeepCursorVisible(text, scroll, 0, 302, counting); // Home
    VisibleEnd(text, scroll, 302, counting);
    PositionAtX(text, scroll, 500, counting);
    PositionX(text, scroll, text.size(), 302, counting);
    EXPECT_LT(measured, 1000u);
}

} // namespace
