// Row arithmetic of the log. Every character takes one cell of a fixed-pitch
// grid; a line wraps as a word-wrapping memo wraps it: at a blank, the blanks
// at the break left hanging at the end of the row, and inside a word only when
// the word alone is wider than a row. Nothing is measured or shaped here, and
// the text itself is not kept, only its words and blanks, with runs of equal
// words kept as one segment. Rows of a segment, and of a word wider than a
// row, are found by division, a row by binary searches: a scan's bit text of
// 1.2 million characters (one word, or groups of eight) wraps in as few steps
// as a short line.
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
    // Lines are QStrings, so positions within a line fit 32 bits.
    // `count` words of `word` characters, each followed by `gap` blanks (the
    // last word of a line by none), from `start` on: a scan's bit text, in
    // groups of eight, is one segment however long it runs.
    struct Segment {
        std::uint32_t start = 0;
        std::uint32_t word = 0;
        std::uint32_t gap = 0;
        std::uint32_t count = 0;
        std::uint32_t period() const { return word + gap; }
        // Where the blanks after word j start.
        std::uint32_t gapStart(std::uint32_t j) const { return start + word + j * period(); }
    };
    // Rows of one line from its row `row` on: row i of the run shows `length`
    // characters from start + i * step (step and length a full row for a
    // word wider than the view, whole words and their blanks for a segment).
    // The run ends where the next one starts; the last row of a line shows
    // what is left of it.
    struct Run {
        std::uint32_t row = 0;
        std::uint32_t start = 0;
        std::uint32_t step = 0;
        std::uint32_t length = 0;
    };
    // A break: the row ends at `at`, the next starts at `next`.
    struct Break {
        std::size_t at = 0;
        std::size_t next = 0;
    };
    void addWord(std::size_t start, std::size_t word, std::size_t gap);
    // Counts the words from `at` on that repeat the last segment's shape into
    // it; where the first other word starts.
    std::size_t repeatLastWord(std::u16string_view text, std::size_t at);
    // The line's segment holding position `at` (the last starting at or before it).
    std::size_t segmentAt(std::size_t line, std::size_t at) const;
    // The last blanks starting after `from` and at or before `limit`, if any.
    bool lastBreak(std::size_t line, std::size_t from, std::size_t limit, Break &found) const;
    // Where the first blanks after `from` start, or the line's end.
    std::size_t nextGapStart(std::size_t line, std::size_t from) const;
    // Appends the line's runs for the current columns; gives its row count.
    std::int64_t wrapLine(std::size_t line);

    int m_columns = 1;
    std::vector<std::size_t> m_lengths;
    std::vector<Segment> m_segments;
    std::vector<std::size_t> m_firstSegment{0}; // line i's: [m_firstSegment[i], m_firstSegment[i + 1])
    std::vector<Run> m_runs;
    std::vector<std::size_t> m_firstRun{0};  // line i's runs, likewise
    std::vector<std::int64_t> m_rowStart{0}; // m_rowStart[i]: first row of line i; last: the total
};
