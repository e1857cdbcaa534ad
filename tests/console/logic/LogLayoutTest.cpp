// Row arithmetic of the log: wrapping by character count, finding the line of
// a row, and mapping a cell to a place in the text.
#include "LogLayout.h"

#include <gtest/gtest.h>

namespace {

LogLayout LayoutOf(int columns, std::initializer_list<std::size_t> lengths)
{
    LogLayout layout;
    layout.setColumns(columns);
    for (const std::size_t length : lengths)
        layout.appendLine(length);
    return layout;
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
