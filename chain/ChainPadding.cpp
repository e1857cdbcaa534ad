#include "ChainPadding.h"

#include "ScanBits.h"
#include "zeqjtag.h"

#include <numeric>

PaddedScan PadInstructionScan(const std::vector<unsigned> &irLengths, std::size_t device, std::uint32_t bitCount,
                              const TByteArray &bits)
{
    PaddedScan scan;
    scan.offset = std::accumulate(irLengths.begin(), irLengths.begin() + static_cast<std::ptrdiff_t>(device), 0u);
    scan.bitCount = std::accumulate(irLengths.begin(), irLengths.end(), 0u);
    scan.bytes.assign(ZEQ_BytesForBits(scan.bitCount), 0xFF);
    CopyScanBits(bits, 0, scan.bytes, scan.offset, bitCount);
    // The unused high bits of the last byte stay 0, as the codec leaves them.
    for (std::size_t k = scan.bitCount; k < scan.bytes.size() * 8; ++k)
        SetScanBit(scan.bytes, k, false);
    return scan;
}

PaddedScan PadDataScan(std::size_t deviceCount, std::size_t device, std::uint32_t bitCount, const TByteArray &bits)
{
    PaddedScan scan;
    scan.offset = static_cast<std::uint32_t>(device);
    scan.bitCount = static_cast<std::uint32_t>(deviceCount - 1) + bitCount;
    scan.bytes.assign(ZEQ_BytesForBits(scan.bitCount), 0);
    CopyScanBits(bits, 0, scan.bytes, scan.offset, bitCount);
    return scan;
}

TByteArray ScanWindow(const TByteArray &readBack, std::uint32_t offset, std::uint32_t count)
{
    TByteArray window(ZEQ_BytesForBits(count), 0);
    CopyScanBits(readBack, offset, window, 0, count);
    return window;
}
