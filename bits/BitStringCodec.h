// Bit texts and scan buffers. The rightmost bit character of a text is scan
// bit 0, the first bit on the wire; scan bit k sits in byte k / 8 at bit k % 8.
#pragma once

#include "ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Bit counts are the library's type, unsigned 32 bits, from the field to the call.

// Parses a text of '0', '1' and blanks. On success bitCount and buffer
// describe the bits (unused high bits of the last byte zero). On failure
// (no bit, or any other character anywhere) bitCount is 0 and buffer empty.
bool BitStringToBytes(std::string_view text, std::uint32_t &bitCount, TByteArray &buffer);
// The same for a UTF-16 text, as the write field holds it.
bool BitStringToBytes(std::u16string_view text, std::uint32_t &bitCount, TByteArray &buffer);

// Renders the first bitCount bits of buffer, last bit leftmost, in groups of
// eight counted from the right. Fails, with empty text and the buffer
// untouched, when the buffer is empty or holds fewer than bitCount bits.
// The bytes are consumed in place as they are rendered, so that a scan's
// buffer is never copied (no caller reads it afterwards): every byte read in
// full becomes 0, a partly read byte is shifted right by the bits read from it.
bool BytesToBitString(std::string &text, std::uint32_t bitCount, TByteArray &buffer);

// The length of bitCount bits' text: the bits and a blank between groups.
std::size_t BitStringLength(std::uint32_t bitCount);

// BytesToBitString into a UTF-16 text of exactly BitStringLength(bitCount)
// characters that the caller holds: a long read's log line is then built in
// place, with no narrow copy to widen. Fails, with out and buffer untouched,
// where BytesToBitString fails or out has another length.
bool RenderBitString(std::span<char16_t> out, std::uint32_t bitCount, std::span<std::uint8_t> buffer);
