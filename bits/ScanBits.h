// Single bits of scan data: scan bit k is bit k % 8 of byte k / 8.
#pragma once

#include "ByteArray.h"

#include <cstddef>
#include <cstdint>

inline bool ScanBit(const TByteArray &bytes, std::size_t k)
{
    return (bytes[k / 8] >> (k % 8)) & 1u;
}

inline void SetScanBit(TByteArray &bytes, std::size_t k, bool value)
{
    const auto mask = static_cast<std::uint8_t>(1u << (k % 8));
    bytes[k / 8] = static_cast<std::uint8_t>(value ? bytes[k / 8] | mask : bytes[k / 8] & ~mask);
}

// count bits of from, starting at bit `at`, copied to bit `to` onwards of into.
inline void CopyScanBits(const TByteArray &from, std::size_t at, TByteArray &into, std::size_t to, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        SetScanBit(into, to + i, ScanBit(from, at + i));
}
