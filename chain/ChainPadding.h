// Reaching one device of a chain while the others stay in BYPASS. Scan bit 0
// ends up in the device nearest TDO, so a chain's scan is laid out device by
// device from the TDO end: device 1's bits first.
#pragma once

#include "ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PaddedScan {
    std::uint32_t bitCount = 0;
    TByteArray bytes;
    std::uint32_t offset = 0; // where the device's own bits start
};

// An instruction scan: the device's bits in its place, ones (BYPASS) for
// every other device. irLengths are nearest TDO first; device is 0-based.
// The device's bits must be exactly irLengths[device] long.
PaddedScan PadInstructionScan(const std::vector<unsigned> &irLengths, std::size_t device, std::uint32_t bitCount,
                              const TByteArray &bits);

// A data scan with every other device in BYPASS: one bit (0) for each of them.
PaddedScan PadDataScan(std::size_t deviceCount, std::size_t device, std::uint32_t bitCount, const TByteArray &bits);

// count bits of a scan read back, from bit offset on, as a buffer of their own.
TByteArray ScanWindow(const TByteArray &readBack, std::uint32_t offset, std::uint32_t count);
