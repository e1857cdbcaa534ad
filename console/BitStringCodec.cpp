#include "BitStringCodec.h"

#include <cstddef>
#include <limits>

bool BitStringToBytes(std::string_view text, std::int32_t &bitCount, TByteArray &buffer)
{
    bitCount = 0;
    buffer.clear();

    // First pass: validate and count, so that the buffer is sized once and
    // no partly filled buffer is ever handed back.
    std::size_t bits = 0;
    for (const char c : text) {
        if (c == '0' || c == '1')
            ++bits;
        else if (c != ' ')
            return false;
    }
    if (bits == 0 || bits > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return false;

    buffer.assign((bits + 7) / 8, 0);
    std::size_t k = 0; // the rightmost bit character is scan bit 0
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        if (*it == ' ')
            continue;
        if (*it == '1')
            buffer[k / 8] = static_cast<std::uint8_t>(buffer[k / 8] | (1u << (k % 8)));
        ++k;
    }
    bitCount = static_cast<std::int32_t>(bits);
    return true;
}

bool BytesToBitString(std::string &text, std::int32_t bitCount, TByteArray &buffer)
{
    text.clear();
    // 64-bit arithmetic: 8 * size overflows 32 bits for buffers of 256 MiB.
    if (buffer.empty() || static_cast<std::int64_t>(bitCount) > 8 * static_cast<std::int64_t>(buffer.size()))
        return false;
    if (bitCount <= 0)
        return true;

    // Bits N-1 .. 0 left to right, one blank between groups of eight counted
    // from the right. Written from the right end into a pre-sized string.
    const std::size_t n = static_cast<std::size_t>(bitCount);
    text.assign(n + (n - 1) / 8, ' ');
    std::size_t pos = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i != 0 && i % 8 == 0)
            --pos; // leave the blank in place
        std::uint8_t &byte = buffer[i / 8];
        text[--pos] = (byte & 1u) ? '1' : '0';
        // Callers have always seen their buffer consumed this way.
        byte = static_cast<std::uint8_t>(byte >> 1);
    }
    return true;
}
