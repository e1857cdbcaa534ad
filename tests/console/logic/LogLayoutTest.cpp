// Row arithmetic of the log: wrapping at blanks and inside words wider than a
// row, finding the line of a row, and mapping a cell to a place in the text.
#include "LogLayout.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

// Lines of that many characters, none of them a blank.
LogLayout LayoutOf(int columns, std::initializer_list<std::size_t> lengths)
{
    LogLayout layout;
    layout.setColumns(columns);
    for (const std::size_t length : lengths)
        layout.appendLine(std::u16string(length, u'x'));
    return layout;
}

// The text of every row of a one-line layout.
std::vector<std::u16string> Rows(int columns, std::u16string_view line)
{
    LogLayout layout;
    layout.setColumns(columns);
    layout.appendLine(line);
    std::vector<std::u16string> rows;
    for (std::int64_t r = 0; r < layout.rowCount(); ++r) {
        const LogRow row = layout.row(r);
        EXPECT_EQ(row.line, 0u);
        rows.emplace_back(line.substr(row.start, row.length));
    }
    return rows;
}

using U = std::vector<std::u16string>;

TEST(LogLayoutTest, WrapsAtBlanksAndInsideAWordOnlyWhenItIsWiderThanARow)
{
    const struct {
        int columns;
        std::u16string_view line;
        U rows;
    } cases[] = {
        {10, u"could not check its file", {u"could not", u"check its", u"file"}},
        {9, u"could not check", {u"could not", u"check"}}, // a blank right at the edge
        {5, u"a    b", {u"a", u"b"}},                      // a run of blanks hangs whole
        {5, u"ab cd ", {u"ab cd"}},                        // trailing blanks take no row
        {4, u"abcdefghij", {u"abcd", u"efgh", u"ij"}},
        {4, u"ab abcdefghij x", {u"ab", u"abcd", u"efgh", u"ij x"}},
        {4, u"abcdefgh", {u"abcd", u"efgh"}},
        {3, u"  abc d", {u"  a", u"bc", u"d"}}, // leading blanks stay with the line's start
        {10, u"", {u""}},
        // Characters with a 0x20 byte (U+2020, U+0120, U+2000) are no blanks.
        {4, u"a\u2020b\u0120 c\u2000d", {u"a\u2020b\u0120", u"c\u2000d"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.line.begin(), c.line.end()) + " at " + std::to_string(c.columns));
        EXPECT_EQ(Rows(c.columns, c.line), c.rows);
    }
}

// The same wrap, done the slow way on the text: each row ends at the last run
// of blanks that starts within it, or after a full row inside a word wider
// than the rest allows.
U WrapByHand(int columns, std::u16string_view line)
{
    const auto gapStartsAt = [&](std::size_t i) { return line[i] == u' ' && (i == 0 || line[i - 1] != u' '); };
    const auto c = static_cast<std::size_t>(columns);
    U rows;
    std::size_t p = 0;
    if (line.empty())
        rows.emplace_back();
    while (p < line.size()) {
        if (p + c >= line.size()) {
            rows.emplace_back(line.substr(p));
            break;
        }
        std::size_t b = p + c;
        while (b > p && !gapStartsAt(b))
            --b;
        if (b > p) {
            rows.emplace_back(line.substr(p, b - p));
            for (p = b; p < line.size() && line[p] == u' ';)
                ++p;
            continue;
        }
        std::size_t wordEnd = p + 1;
        while (wordEnd < line.size() && !gapStartsAt(wordEnd))
            ++wordEnd;
        for (std::size_t full = (wordEnd - p - 1) / c; full > 0; --full, p += c)
            rows.emplace_back(line.substr(p, c));
    }
    return rows;
}

// Random lines of words and blanks, runs of equal words among them, at every
// narrow width; and whole read lines in groups of eight at common widths.
TEST(LogLayoutTest, AgreesWithWrappingByHand)
{
    std::mt19937 random(18);
    for (int trial = 0; trial < 500; ++trial) {
        std::u16string line;
        const int words = static_cast<int>(random() % 12);
        for (int w = 0; w < words; ++w) {
            const std::size_t blanks = random() % 4 == 0 ? random() % 4 : 1;
            const std::size_t letters = random() % 3 == 0 ? 8 : random() % 15;
            const std::size_t repeat = random() % 4 == 0 ? 1 + random() % 6 : 1;
            for (std::size_t r = 0; r < repeat; ++r)
                line += std::u16string(letters, u'a' + static_cast<char16_t>(w)) + std::u16string(blanks, u' ');
        }
        if (random() % 2)
            line = line.substr(0, line.size() - std::min<std::size_t>(line.size(), random() % 3));
        for (int columns = 1; columns <= 20; ++columns)
            ASSERT_EQ(Rows(columns, line), WrapByHand(columns, line)) << "trial " << trial << " at " << columns;
    }
    std::u16string read = u"JTAG_Read: JTAG data read (";
    for (int group = 0; group < 65535; ++group)
        read += (group ? u" " : u"") + std::u16string(8, group % 2 ? u'1' : u'0');
    read += u")";
    for (const int columns : {7, 9, 100, 4096})
        EXPECT_EQ(Rows(columns, read), WrapByHand(columns, read)) << columns;
}

// A read line: its head on the first row, the bit text from the second row on,
// the whole scan laid out in a handful of steps whatever its length.
TEST(LogLayoutTest, AMillionBitTextWrapsFromItsOwnRow)
{
    const std::u16string head = u"JTAG_ExecuteCmdSequence: JTAG data read ";
    const std::u16string word = u"(" + std::u16string(1048576, u'1') + u")";
    LogLayout layout;
    layout.setColumns(100);
    layout.appendLine(head + word);
    ASSERT_EQ(layout.rowCount(), 1 + (1048578 + 99) / 100);
    EXPECT_EQ(layout.row(0).length, head.size() - 1);
    EXPECT_EQ(layout.row(1).start, head.size());
    EXPECT_EQ(layout.row(1).length, 100u);
    const LogRow last = layout.row(layout.rowCount() - 1);
    EXPECT_EQ(last.start + last.length, head.size() + word.size());
    EXPECT_EQ(last.length, 1048578u % 100);
    layout.setColumns(7);
    // "JTAG_ExecuteCmdSequence:" alone is wider than 7: four rows, then one a word.
    EXPECT_EQ(layout.rowCount(), 7 + (1048578 + 6) / 7);
}

TEST(LogLayoutTest, EveryLineTakesCeilOfItsLengthOverTheColumnsAndAtLeastOneRow)
{
    // Lengths 0, 1, 10, 11, 25 at 10 columns: 1 + 1 + 1 + 2 + 3 rows.
    LogLayout layout = LayoutOf(10, {0, 1, 10, 11, 25});
    EXPECT_EQ(layout.rowCount(), 8);
    const std::int64_t firstRows[] = {0, 1, 2, 3, 5};
    for (std::size_t line = 0; line < 5; ++line)
        EXPECT_EQ(layout.firstRow(line), firstRows[line]) << line;
    const std::size_t lineOfRow[] = {0, 1, 2, 3, 3, 4, 4, 4};
    for (std::int64_t row = 0; row < 8; ++row)
        EXPECT_EQ(layout.lineAtRow(row), lineOfRow[row]) << row;

    // The last row of a line holds what is left of it.
    const LogRow last = layout.row(7);
    EXPECT_EQ(last.line, 4u);
    EXPECT_EQ(last.start, 20u);
    EXPECT_EQ(last.length, 5u);

    // Narrower: everything wraps again; wider than every line: one row each.
    layout.setColumns(4);
    EXPECT_EQ(layout.rowCount(), 1 + 1 + 3 + 3 + 7);
    layout.setColumns(100);
    EXPECT_EQ(layout.rowCount(), 5);
    layout.setColumns(0); // no room at all still shows one character a row
    EXPECT_EQ(layout.columns(), 1);
    EXPECT_EQ(layout.rowCount(), 1 + 1 + 10 + 11 + 25);
}

TEST(LogLayoutTest, CellsMapToPlacesBetweenCharacters)
{
    const LogLayout layout = LayoutOf(10, {3, 25});
    struct Case {
        std::int64_t row, column;
        LogPosition expected;
    };
    const Case cases[] = {
        {0, 2, {0, 2}},   {0, 9, {0, 3}},  // past the end of a short line: its end
        {2, 4, {1, 14}},  {3, 0, {1, 20}}, // second and last row of the long line
        {3, 99, {1, 25}}, {-1, 5, {0, 0}}, // above the log: its start
        {50, 0, {1, 25}}, {1, -3, {1, 0}}, // below the log: its end
    };
    for (const Case &c : cases) {
        const LogPosition at = layout.positionAt(c.row, c.column);
        EXPECT_EQ(at.line, c.expected.line) << c.row << "," << c.column;
        EXPECT_EQ(at.column, c.expected.column) << c.row << "," << c.column;
    }
    EXPECT_EQ(LogLayout{}.positionAt(0, 0), LogPosition{});
}

} // namespace
