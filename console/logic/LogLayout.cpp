#include "LogLayout.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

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

void LogLayout::addWord(std::size_t start, std::size_t word, std::size_t gap)
{
    if (m_segments.size() > m_firstSegment.back()) {
        Segment &last = m_segments.back();
        if (last.word == word && last.gap == gap && last.start + std::size_t{last.count} * last.period() == start) {
            ++last.count;
            return;
        }
    }
    m_segments.push_back(
        {static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(word), static_cast<std::uint32_t>(gap), 1});
}

namespace {

// The first blank at or after `from`, or text.size(). memchr finds a 0x20
// byte at memory speed; a byte of another character (U+2020, U+0120) is
// passed over.
std::size_t FindBlank(std::u16string_view text, std::size_t from)
{
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.data());
    const std::size_t size = text.size() * sizeof(char16_t);
    for (std::size_t at = from * sizeof(char16_t); at < size;) {
        const void *hit = std::memchr(bytes + at, ' ', size - at);
        if (!hit)
            break;
        const auto offset = static_cast<std::size_t>(static_cast<const unsigned char *>(hit) - bytes);
        if (text[offset / sizeof(char16_t)] == u' ')
            return offset / sizeof(char16_t);
        at = offset + 1;
    }
    return text.size();
}

constexpr std::uint64_t Blanks = 0x0020002000200020u;

// Whether [from, to) holds no blank, four characters at a time: a lane of
// the 64-bit word is zero after the exclusive-or exactly where a blank was.
bool NoBlank(const char16_t *from, const char16_t *to)
{
    constexpr std::uint64_t Ones = 0x0001000100010001u;
    constexpr std::uint64_t Highs = 0x8000800080008000u;
    for (; to - from >= 4; from += 4) {
        std::uint64_t lanes = 0;
        std::memcpy(&lanes, from, sizeof lanes);
        lanes ^= Blanks;
        if (((lanes - Ones) & ~lanes & Highs) != 0)
            return false;
    }
    for (; from < to; ++from)
        if (*from == u' ')
            return false;
    return true;
}

// The blanks in [from, to), four characters at a time: of a lane that is
// zero after the exclusive-or, and of no other, the expression leaves the
// top bit set; shifted down, each lane counts its blanks (at most 0xFFFF
// rounds before the lanes are added up).
std::size_t CountBlanks(const char16_t *from, const char16_t *to)
{
    constexpr std::uint64_t Low15 = 0x7FFF7FFF7FFF7FFFu;
    std::size_t count = 0;
    while (to - from >= 4) {
        std::uint64_t lanes = 0;
        for (int round = 0; round < 0xFFFF && to - from >= 4; ++round, from += 4) {
            std::uint64_t chars = 0;
            std::memcpy(&chars, from, sizeof chars);
            chars ^= Blanks;
            lanes += ~(((chars & Low15) + Low15) | chars | Low15) >> 15;
        }
        for (int lane = 0; lane < 4; ++lane)
            count += static_cast<std::size_t>((lanes >> (16 * lane)) & 0xFFFF);
    }
    for (; from < to; ++from)
        count += *from == u' ' ? 1 : 0;
    return count;
}

// Whether a word of `word` characters and a gap of exactly `gap` blanks start
// at `at`: the shape of the word before, again.
bool RepeatsAt(std::u16string_view text, std::size_t at, std::size_t word, std::size_t gap)
{
    const std::size_t end = at + word + gap;
    if (end > text.size() || (end < text.size() && text[end] == u' '))
        return false;
    if (!NoBlank(text.data() + at, text.data() + at + word))
        return false;
    for (std::size_t i = at + word; i < end; ++i)
        if (text[i] != u' ')
            return false;
    return true;
}

} // namespace

std::size_t LogLayout::repeatLastWord(std::u16string_view text, std::size_t at)
{
    // A read's bit text is groups of eight and one blank, tens of thousands
    // of them: checked in bulk, each costs a few instructions instead of two
    // searches.
    Segment &last = m_segments.back();
    if (last.word == 0 || last.gap == 0)
        return at;
    const std::size_t word = last.word, gap = last.gap, period = word + gap;
    // The words whose gaps are blank where the shape puts them are repeats
    // when no other blank lies among them and the last gap ends there.
    std::size_t runs = 0;
    const auto gapAt = [&](std::size_t from) {
        for (std::size_t i = from; i < from + gap; ++i)
            if (text[i] != u' ')
                return false;
        return true;
    };
    while (at + (runs + 1) * period <= text.size() && gapAt(at + runs * period + word))
        ++runs;
    const std::size_t end = at + runs * period;
    if (runs > 0 && (end == text.size() || text[end] != u' ') &&
        CountBlanks(text.data() + at, text.data() + end) == runs * gap) {
        last.count += static_cast<std::uint32_t>(runs);
        return end;
    }
    // A run that breaks off irregularly: one word at a time.
    while (RepeatsAt(text, at, word, gap)) {
        ++last.count;
        at += period;
    }
    return at;
}

void LogLayout::appendLine(std::u16string_view text)
{
    // Blanks before the first word count as a word of none.
    for (std::size_t word = 0; word < text.size() || word == 0;) {
        const std::size_t wordEnd = FindBlank(text, word);
        const std::size_t gapEnd = std::min(text.find_first_not_of(u' ', wordEnd), text.size());
        if (gapEnd == 0)
            break; // an empty line
        addWord(word, wordEnd - word, gapEnd - wordEnd);
        word = repeatLastWord(text, gapEnd);
    }
    m_firstSegment.push_back(m_segments.size());
    m_lengths.push_back(text.size());
    m_rowStart.push_back(m_rowStart.back() + wrapLine(m_lengths.size() - 1));
}

std::size_t LogLayout::segmentAt(std::size_t line, std::size_t at) const
{
    const auto first = m_segments.begin() + static_cast<std::ptrdiff_t>(m_firstSegment[line]);
    const auto last = m_segments.begin() + static_cast<std::ptrdiff_t>(m_firstSegment[line + 1]);
    const auto after = std::upper_bound(first, last, at, [](std::size_t x, const Segment &s) { return x < s.start; });
    return static_cast<std::size_t>(after - m_segments.begin()) - 1;
}

bool LogLayout::lastBreak(std::size_t line, std::size_t from, std::size_t limit, Break &found) const
{
    std::size_t index = segmentAt(line, limit);
    const Segment *segment = &m_segments[index];
    std::uint32_t j = 0;
    if (limit >= segment->gapStart(0)) {
        j = std::min<std::uint32_t>(segment->count - 1,
                                    static_cast<std::uint32_t>((limit - segment->gapStart(0)) / segment->period()));
    } else if (index > m_firstSegment[line]) {
        segment = &m_segments[index - 1];
        j = segment->count - 1;
    } else {
        return false;
    }
    found = {segment->gapStart(j), std::size_t{segment->gapStart(j)} + segment->gap};
    return found.at > from;
}

std::size_t LogLayout::nextGapStart(std::size_t line, std::size_t from) const
{
    const std::size_t index = segmentAt(line, from);
    const Segment &segment = m_segments[index];
    if (from < segment.gapStart(0))
        return segment.gapStart(0);
    const std::size_t j = (from - segment.gapStart(0)) / segment.period() + 1;
    if (j < segment.count)
        return segment.gapStart(static_cast<std::uint32_t>(j));
    if (index + 1 < m_firstSegment[line + 1])
        return m_segments[index + 1].gapStart(0);
    return m_lengths[line];
}

std::int64_t LogLayout::wrapLine(std::size_t line)
{
    const std::size_t length = m_lengths[line];
    const auto columns = static_cast<std::size_t>(m_columns);
    std::size_t rows = 0;
    const auto addRun = [&](std::size_t start, std::size_t step, std::size_t shown, std::size_t count) {
        m_runs.push_back({static_cast<std::uint32_t>(rows), static_cast<std::uint32_t>(start),
                          static_cast<std::uint32_t>(step), static_cast<std::uint32_t>(shown)});
        rows += count;
    };
    if (length == 0)
        addRun(0, 0, 0, 1);
    for (std::size_t start = 0; start < length;) {
        const std::size_t limit = start + columns;
        if (limit >= length) {
            addRun(start, 0, length - start, 1);
            break;
        }
        // At a word of a segment whose words fit a row: every row takes the
        // same number of words, as long as a word of the segment follows.
        const Segment &segment = m_segments[segmentAt(line, start)];
        if (segment.word > 0 && segment.gap > 0 && segment.word <= columns &&
            (start - segment.start) % segment.period() == 0) {
            const std::size_t word = (start - segment.start) / segment.period();
            const std::size_t perRow = (columns + segment.gap) / segment.period();
            const std::size_t fullRows = (segment.count - 1 - word) / perRow;
            if (fullRows > 0) {
                addRun(start, perRow * segment.period(), perRow * segment.period() - segment.gap, fullRows);
                start += fullRows * perRow * segment.period();
                continue;
            }
        }
        if (Break at; lastBreak(line, start, limit, at)) {
            addRun(start, 0, at.at - start, 1);
            start = at.next;
            continue;
        }
        // The word from here is wider than a row: as many full rows of it as
        // leave at most a row's worth for the next step.
        const std::size_t fullRows = (nextGapStart(line, start) - start - 1) / columns;
        addRun(start, columns, columns, fullRows);
        start += fullRows * columns;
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
    const std::size_t start = run.start + std::size_t{inLine - run.row} * run.step;
    return {line, start, std::min<std::size_t>(run.length, m_lengths[line] - start)};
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
