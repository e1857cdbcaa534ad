// Text the library writes into a caller's buffer: read up to the first zero
// byte and never past the buffer, even when the library forgot the zero.
//
// The console shows such text without loss. Text that is well-formed UTF-8
// (the simulated library's names come from a UTF-8 file) shows as its
// characters; any other text shows byte for byte, one character per byte
// (Latin-1), so no byte becomes a replacement character. The bytes themselves
// are kept as they came, for the calls that hand them back to the library.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

inline std::string TextFromBuffer(const char *buffer, std::size_t size)
{
    const void *zero = std::memchr(buffer, 0, size);
    return std::string(buffer, zero ? static_cast<std::size_t>(static_cast<const char *>(zero) - buffer) : size);
}

inline std::string TextFromBuffer(const std::vector<char> &buffer)
{
    return TextFromBuffer(buffer.data(), buffer.size());
}

enum class TextEncoding { Utf8, Latin1 };

// Well-formed UTF-8 as Unicode defines it: shortest forms only, no encoded
// surrogates, nothing above U+10FFFF.
inline bool IsWellFormedUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80, high = 0xBF; // range of the first continuation byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0; // overlong below U+0800
            if (lead == 0xED)
                high = 0x9F; // surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90; // overlong below U+10000
            if (lead == 0xF4)
                high = 0x8F; // above U+10FFFF
        } else {
            return false;
        }
        if (text.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

inline TextEncoding LibraryTextEncoding(std::string_view text)
{
    return IsWellFormedUtf8(text) ? TextEncoding::Utf8 : TextEncoding::Latin1;
}
