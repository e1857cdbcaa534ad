// Row arithmetic of the log: every character takes one cell of a fixed-pitch
// grid, so wrapping a line is a division and finding a row a binary search.
// Nothing is measured or shaped here, which keeps a 1.2-million-character line
// as cheap to lay out as a short one.
#pragma once

#include <cstddef>
#include <cstdint>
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

    void appendLine(std::size_t length);
    std::size_t lineCount() const { return m_lengths.size(); }
    std::size_t lineLength(std::size_t line) const { return m_lengths[line]; }

    // Every line takes ceil(length / columns) rows, an empty line one.
    std::int64_t rowCount() const { return m_rowStart.back(); }
    std::int64_t firstRow(std::size_t line) const { return m_rowStart[line]; }
    // The line shown on a row; row must be below rowCount().
    std::size_t lineAtRow(std::int64_t row) const;
    LogRow row(std::int64_t row) const;

    // The position nearest to a cell (row, column in the row); rows before the
    // first and after the last clamp to the log's start and end.
    LogPosition positionAt(std::int64_t row, std::int64_t column) const;

private:
    std::int64_t rowsFor(std::size_t length) const;

    int m_columns = 1;
    std::vector<std::size_t> m_lengths;
    std::vector<std::int64_t> m_rowStart{0}; // m_rowStart[i]: first row of line i; last: the total
};
