#include "LogLayout.h"

#include <algorithm>

void LogLayout::setColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    m_columns = columns;
    m_runs.clear();
    m_firstRun.resize(1);
    m_rowStart.resize(1);
    for (std::size_t line = 0; line < m_lengths.size(); ++line)
        m_rowStart.push_back(m_rowStart.back() + wrapLine(line));
}

void LogLayout::appendLine(std::u16string_view text)
{
    for (std::size_t blank = text.find(u' '); blank != std::u16string_view::npos;) {
        const std::size_t end = std::min(text.find_first_not_of(u' ', blank), text.size());
        m_gaps.push_back({static_cast<std::uint32_t>(blank), static_cast<std::uint32_t>(end)});
        blank = text.find(u' ', end);
    }
    m_firstGap.push_back(m_gaps.size());
    m_lengths.push_back(text.size());
    m_rowStart.push_back(m_rowStart.back() + wrapLine(m_lengths.size() - 1));
}

std::int64_t LogLayout::wrapLine(std::size_t line)
{
    const std::size_t length = m_lengths[line];
    const std::size_t columns = static_cast<std::size_t>(m_columns);
    const std::size_t lastGap = m_firstGap[line + 1];
    std::size_t gap = m_firstGap[line];
    std::size_t rows = 0;
    const auto addRun = [&](std::size_t start, std::size_t end, std::size_t count) {
        m_runs.push_back(
            {static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end)});
        rows += count;
    };
    if (length == 0)
        addRun(0, 0, 1);
    for (std::size_t start = 0; start < length;) {
        const std::size_t limit = start + columns;
        if (limit >= length) {
            addRun(start, length, 1);
            break;
        }
        while (gap < lastGap && m_gaps[gap].start <= start)
            ++gap;
        if (gap < lastGap && m_gaps[gap].start <= limit) {
            // Break at the last blank that still fits; its run of blanks
            // hangs at the end of the row.
            while (gap + 1 < lastGap && m_gaps[gap + 1].start <= limit)
                ++gap;
            addRun(start, m_gaps[gap].start, 1);
            start = m_gaps[gap].end;
            ++gap;
        } else {
            // The word from here is wider than a row: as many full rows of it
            // as leave at most a row's worth for the next step.
            const std::size_t wordEnd = gap < lastGap ? m_gaps[gap].start : length;
            const std::size_t fullRows = (wordEnd - start - 1) / columns;
            addRun(start, start + fullRows * columns, fullRows);
            start += fullRows * columns;
        }
    }
    m_firstRun.push_back(m_runs.size());
    return static_cast<std::int64_t>(rows);
}

std::size_t LogLayout::lineAtRow(std::int64_t row) const
{
    const auto after = std::upper_bound(m_rowStart.begin(), m_rowStart.end(), row);
    return static_cast<std::size_t>(after - m_rowStart.begin()) - 1;
}

LogRow LogLayout::row(std::int64_t row) const
{
    const std::size_t line = lineAtRow(row);
    const auto inLine = static_cast<std::uint32_t>(row - m_rowStart[line]);
    const auto first = m_runs.begin() + static_cast<std::ptrdiff_t>(m_firstRun[line]);
    const auto last = m_runs.begin() + static_cast<std::ptrdiff_t>(m_firstRun[line + 1]);
    const Run &run =
        *(std::upper_bound(first, last, inLine, [](std::uint32_t r, const Run &x) { return r < x.row; }) - 1);
    const std::size_t start = run.start + std::size_t{inLine - run.row} * static_cast<std::size_t>(m_columns);
    return {line, start, std::min<std::size_t>(run.end - start, static_cast<std::size_t>(m_columns))};
}

LogPosition LogLayout::positionAt(std::int64_t row, std::int64_t column) const
{
    if (m_lengths.empty() || row < 0)
        return {};
    if (row >= rowCount())
        return {m_lengths.size() - 1, m_lengths.back()};
    const LogRow shown = this->row(row);
    const auto inRow =
        static_cast<std::size_t>(std::clamp<std::int64_t>(column, 0, static_cast<std::int64_t>(shown.length)));
    return {shown.line, shown.start + inRow};
}
