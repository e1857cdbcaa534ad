// Walking the bits a blind interrogation brought back. After Test-Logic-Reset
// every device's data register is its 32-bit IDCODE (bit 0 = 1) or its 1-bit
// BYPASS (captures 0); the scan shifted in eight 1-bits then zeros, so the
// word 0x000000FF marks the end of the chain.
#pragma once

#include "ByteArray.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr std::uint32_t ChainScanBits = 544;
inline constexpr std::uint32_t ChainScanBytes = ChainScanBits / 8;

// The pattern shifted in: 0xFF then zeros.
TByteArray ChainScanPattern();

struct ChainWalkResult {
    bool endOfChainFound = false;
    std::vector<std::string> lines; // the device lines, last device of the chain first
};

// Walks bytes 0 .. min(receivedCount, received.size(), 68) - 1 of received.
// Never reads past them.
ChainWalkResult WalkChain(TByteArray received, std::uint32_t receivedCount);
