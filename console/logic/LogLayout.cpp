#include "LogLayout.h"

#include <algorithm>

std::int64_t LogLayout::rowsFor(std::size_t length) const
{
    const auto columns = static_cast<std::size_t>(m_columns);
    return length == 0 ? 1 : static_cast<std::int64_t>((length + columns - 1) / columns);
}

void LogLayout::setColumns(int columns)
{
    columns = std::max(columns, 1);
    if (columns == m_columns)
        return;
    m_columns = columns;
    for (std::size_t line = 0; line < m_lengths.size(); ++line)
        m_rowStart[line + 1] = m_rowStart[line] + rowsFor(m_lengths[line]);
}

void LogLayout::appendLine(std::size_t length)
{
    m_lengths.push_back(length);
    m_rowStart.push_back(m_rowStart.back() + rowsFor(length));
}

std::size_t LogLayout::lineAtRow(std::int64_t row) const
{
    const auto after = std::upper_bound(m_rowStart.begin(), m_rowStart.end(), row);
    return static_cast<std::size_t>(after - m_rowStart.begin()) - 1;
}

LogRow LogLayout::row(std::int64_t row) const
{
    const std::size_t line = lineAtRow(row);
    const std::size_t start = static_cast<std::size_t>(row - m_rowStart[line]) * static_cast<std::size_t>(m_columns);
    return {line, start, std::min(m_lengths[line] - start, static_cast<std::size_t>(m_columns))};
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
