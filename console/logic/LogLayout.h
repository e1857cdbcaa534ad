// Row arithmetic of the log. Every character takes one cell of a fixed-pitch
// grid; a line wraps as a word-wrapping memo wraps it: at a blank, the blanks
// at the break left hanging at the end of the row, and inside a word only when
// the word alone is wider than a row. Nothing is measured or shaped here, and
// the text itself is not kept, only where its runs of blanks lie: a row is
// found by a binary search, and a word of a million characters (a scan's bit
// text) wraps by one division, so a 1.2-million-character line lays out as
// cheaply as a short one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// A place between characters: column c sits before character c of the line.
struct LogPosition {
    std::size_t line = 0;
    std::size_t column = 0;
};

inline bool operator==(LogPosition a, LogPosition b)
{
    return a.line == b.line && a.column == b.column;
}
inline bool operator!=(LogPosition a, LogPosition b)
{
    return !(a == b);
}
inline bool operator<(LogPosition a, LogPosition b)
{
    return a.line != b.line ? a.line < b.line : a.column < b.column;
}

// The part of one logical line shown on one screen row.
struct LogRow {
    std::size_t line = 0;
    std::size_t start = 0;  // first column of the row
    std::size_t length = 0; // characters on the row
};

class LogLayout {
public:
    // Characters per row, at least 1. Re-wraps every line when it changes.
    void setColumns(int columns);
    int columns() const { return m_columns; }

    // Only the line's length and its runs of blanks are kept.
    void appendLine(std::u16string_view text);
    std::size_t lineCount() const { return m_lengths.size(); }
    std::size_t lineLength(std::size_t line) const { return m_lengths[line]; }

    // Every line takes at least one row.
    std::int64_t rowCount() const { return m_rowStart.back(); }
    std::int64_t firstRow(std::size_t line) const { return m_rowStart[line]; }
    // The line shown on a row; row must be below rowCount().
    std::size_t lineAtRow(std::int64_t row) const;
    LogRow row(std::int64_t row) const;

    // The position nearest to a cell (row, column in the row); rows before the
    // first and after the last clamp to the log's start and end.
    LogPosition positionAt(std::int64_t row, std::int64_t column) const;

private:
    // A run of blanks, [start, end) of its line. Lines are QStrings, so
    // their positions fit 32 bits.
    struct Gap {
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    // Rows of one line from its row `row` on, each a full row of columns
    // except the last, showing [start, end) of the line.
    struct Run {
        std::uint32_t row = 0;
        std::uint32_t start = 0;
        std::uint32_t end = 0;
    };
    // Appends the line's runs for the current columns; gives its row count.
    std::int64_t wrapLine(std::size_t line);

    int m_columns = 1;
    std::vector<std::size_t> m_lengths;
    std::vector<Gap> m_gaps;
    std::vector<std::size_t> m_firstGap{0}; // line i's gaps: [m_firstGap[i], m_firstGap[i + 1])
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_firstRun{0};  // line i's runs, likewise
    std::vector<std::int64_t> m_rowStart{0}; // m_rowStart[i]: first row of line i; last: the total
};
