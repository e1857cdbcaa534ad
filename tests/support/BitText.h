// A bit text for scan bytes as the user writes it: scan bit 0 rightmost, with
// a blank after every `group` bits counted from the right (0: no blanks).
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <vector>

inline QString BitText(const std::vector<std::uint8_t> &bytes, std::size_t group)
{
    const std::size_t bits = 8 * bytes.size();
    QString text;
    text.reserve(static_cast<qsizetype>(2 * bits));
    for (std::size_t k = bits; k-- > 0;) {
        text += QChar(u'0' + ((bytes[k / 8] >> (k % 8)) & 1));
        if (group != 0 && k != 0 && k % group == 0)
            text += u' ';
    }
    return text;
}
