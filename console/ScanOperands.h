// Operands the scan and command-sequence handlers read from the scan panel.
#pragma once

#include "BitStringCodec.h"
#include "zeqjtag.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

class TfrmJtagTest;

// The library's scan range: the most one read may ask for.
inline constexpr std::uint32_t MinBitsToRead = ZEQ_MIN_SCAN_BITS;
inline constexpr std::uint32_t MaxBitsToRead = ZEQ_MAX_SCAN_BITS;

constexpr bool BitsToReadInRange(std::uint32_t bits) { return bits >= MinBitsToRead && bits <= MaxBitsToRead; }

constexpr std::uint32_t BytesForBits(std::uint32_t bits)
{
    return static_cast<std::uint32_t>((std::uint64_t{bits} + 7) / 8);
}

// Bits of the execute buffer to show for the byte count the library reported.
// A count the buffer cannot hold (or a negative one) gives nothing, so a wild
// count can neither read past the buffer nor wrap into a small bit count.
constexpr std::optional<std::int32_t> ExecuteBitsToShow(std::int32_t byteCount, std::size_t bufferSize)
{
    if (byteCount < 0 || static_cast<std::uint64_t>(byteCount) > bufferSize)
        return std::nullopt;
    const std::int64_t bits = std::int64_t{byteCount} * 8;
    if (bits > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(bits);
}

// The bit text of edtWrite as the library takes it.
struct WriteData {
    std::int32_t bitCount = 0;
    TByteArray bytes;
    std::uint32_t byteCount() const { return static_cast<std::uint32_t>(bytes.size()); }
};

// Parses edtWrite; on a bad text logs "Error in bit string" and gives nothing.
std::optional<WriteData> ReadWriteData(TfrmJtagTest &window);

// Converts mskReadBits and applies the read range; on failure logs the
// conversion message or "<entryPoint>: Nothing to read (...)" and gives nothing.
std::optional<std::uint32_t> ReadBitsToRead(TfrmJtagTest &window, const char *entryPoint);
