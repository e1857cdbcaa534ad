#include "BitStringCodec.h"

#include "zeqjtag.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <limits>

namespace {

template <typename Char>
bool ParseBits(std::basic_string_view<Char> text, std::uint32_t &bitCount, TByteArray &buffer)
{
    bitCount = 0;
    buffer.clear();

    // First pass: validate and count, so that the buffer is sized once and
    // no partly filled buffer is ever handed back. Both passes avoid
    // data-dependent branches: random bit texts would mispredict every other
    // character.
    std::size_t bits = 0;
    bool invalid = false;
    for (const Char c : text) {
        const bool isBit = (c == '0') | (c == '1');
        bits += isBit;
        invalid |= !isBit & (c != ' ');
    }
    if (invalid || bits == 0 || bits > std::numeric_limits<std::uint32_t>::max())
        return false;

    // The rightmost bit character is scan bit 0.
    buffer.assign(ZEQ_BytesForBits(static_cast<std::uint32_t>(bits)), 0);
    std::size_t out = 0;
    unsigned byte = 0;
    unsigned pos = 0;
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        byte |= static_cast<unsigned>(*it == '1') << pos;
        pos += static_cast<unsigned>(*it != ' ');
        if (pos == 8) {
            buffer[out++] = static_cast<std::uint8_t>(byte);
            byte = 0;
            pos = 0;
        }
    }
    if (pos != 0)
        buffer[out] = static_cast<std::uint8_t>(byte);
    bitCount = static_cast<std::uint32_t>(bits);
    return true;
}

} // namespace

bool BitStringToBytes(std::string_view text, std::uint32_t &bitCount, TByteArray &buffer)
{
    return ParseBits(text, bitCount, buffer);
}

bool BitStringToBytes(std::u16string_view text, std::uint32_t &bitCount, TByteArray &buffer)
{
    return ParseBits(text, bitCount, buffer);
}

namespace {

// Each byte's eight characters, bit 7 first: a full byte is one copy.
template <typename Char> struct ByteTexts {
    Char text[256][8];
    constexpr ByteTexts() : text{}
    {
        for (unsigned byte = 0; byte < 256; ++byte)
            for (unsigned b = 0; b < 8; ++b)
                text[byte][7 - b] = static_cast<Char>('0' + ((byte >> b) & 1u));
    }
};
template <typename Char> constexpr ByteTexts<Char> RenderedBytes;

bool HoldsBits(std::span<const std::uint8_t> buffer, std::uint32_t bitCount)
{
    // 64-bit arithmetic: 8 * size overflows 32 bits for buffers of 512 MiB.
    return !buffer.empty() && std::uint64_t{bitCount} <= 8 * static_cast<std::uint64_t>(buffer.size());
}

// Bits N-1 .. 0 left to right, one blank between groups of eight counted
// from the right, written from the right end of out (BitStringLength(n)
// characters).
template <typename Char> void RenderBits(Char *out, std::uint32_t bitCount, std::span<std::uint8_t> buffer)
{
    const std::size_t n = bitCount;
    std::size_t pos = BitStringLength(bitCount);
    for (std::size_t j = 0; 8 * j < n; ++j) {
        if (j != 0)
            out[--pos] = Char(' ');
        const std::size_t take = std::min<std::size_t>(8, n - 8 * j);
        if (take == 8) {
            pos -= 8;
            std::memcpy(out + pos, RenderedBytes<Char>.text[buffer[j]], sizeof RenderedBytes<Char>.text[0]);
            buffer[j] = 0;
            continue;
        }
        unsigned byte = buffer[j];
        for (std::size_t b = 0; b < take; ++b) {
            out[--pos] = static_cast<Char>('0' + (byte & 1u));
            byte >>= 1;
        }
        // Consumed as rendered: a byte read in full ends as 0, a partly read
        // one shifted by the bits read.
        buffer[j] = static_cast<std::uint8_t>(byte);
    }
}

} // namespace

std::size_t BitStringLength(std::uint32_t bitCount)
{
    const std::size_t n = bitCount;
    return n == 0 ? 0 : n + (n - 1) / 8;
}

bool BytesToBitString(std::string &text, std::uint32_t bitCount, TByteArray &buffer)
{
    text.clear();
    if (!HoldsBits(buffer, bitCount))
        return false;
    text.resize(BitStringLength(bitCount));
    RenderBits(text.data(), bitCount, buffer);
    return true;
}

bool RenderBitString(std::span<char16_t> out, std::uint32_t bitCount, std::span<std::uint8_t> buffer)
{
    if (!HoldsBits(buffer, bitCount) || out.size() != BitStringLength(bitCount))
        return false;
    RenderBits(out.data(), bitCount, buffer);
    return true;
}
