// Operands the scan and command-sequence handlers read from the scan panel.
// Each reader gives its operand or the line the handler logs instead.
#pragma once

#include "BitStringCodec.h"
#include "zeqjtag.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

// The library's scan range: the most one read may ask for.
inline constexpr std::uint32_t MinBitsToRead = ZEQ_MIN_SCAN_BITS;
inline constexpr std::uint32_t MaxBitsToRead = ZEQ_MAX_SCAN_BITS;

constexpr bool BitsToReadInRange(std::uint32_t bits)
{
    return bits >= MinBitsToRead && bits <= MaxBitsToRead;
}

// Bits of the execute buffer to show for the byte count the library reported.
// A count the buffer cannot hold gives nothing, so a wild count can neither
// read past the buffer nor wrap into a small bit count.
constexpr std::optional<std::uint32_t> ExecuteBitsToShow(std::uint32_t byteCount, std::size_t bufferSize)
{
    if (byteCount > bufferSize || std::uint64_t{byteCount} * 8 > UINT32_MAX)
        return std::nullopt;
    return byteCount * 8;
}

// An operand, or the line that says why there is none.
template <typename T>
class Operand {
public:
    Operand(T value) : m_value(std::move(value)) {}
    static Operand Refused(std::string line) { return Operand(std::in_place_index<1>, std::move(line)); }

    explicit operator bool() const { return m_value.index() == 0; }
    const T &operator*() const { return std::get<0>(m_value); }
    const T *operator->() const { return &std::get<0>(m_value); }
    const std::string &refusal() const { return std::get<1>(m_value); }

private:
    template <std::size_t I, typename V>
    Operand(std::in_place_index_t<I> index, V &&value) : m_value(index, std::forward<V>(value))
    {
    }
    std::variant<T, std::string> m_value;
};

// The bit text of edtWrite as the library takes it.
struct WriteData {
    std::uint32_t bitCount = 0;
    TByteArray bytes;
    std::uint32_t byteCount() const { return static_cast<std::uint32_t>(bytes.size()); }
};

// Parses the write field's text; a bad text is refused with "Error in bit string".
Operand<WriteData> ReadWriteData(std::u16string_view text);

// Takes mskReadBits' converted value (nothing when the text did not convert)
// and applies the read range; refuses with the conversion message or
// "<entryPoint>: Nothing to read (...)".
Operand<std::uint32_t> ReadBitsToRead(std::optional<std::int64_t> fieldValue, const char *entryPoint);
