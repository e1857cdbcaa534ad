// Text the library writes into a caller's buffer: read up to the first zero
// byte and never past the buffer, even when the library forgot the zero. The
// bytes are kept as they came, for the calls that hand them back to the
// library; the window decodes them only where it shows them (LibraryString).
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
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
