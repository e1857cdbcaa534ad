// Walking the bits a blind interrogation brought back. After Test-Logic-Reset
// every device's data register is its 32-bit IDCODE (bit 0 = 1) or its 1-bit
// BYPASS (captures 0); the scan shifted in eight 1-bits then zeros, so the
// word 0x000000FF marks the end of the chain.
#pragma once

#include "ByteArray.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

inline constexpr std::uint32_t ChainScanBits = 544;
inline constexpr std::uint32_t ChainScanBytes = ChainScanBits / 8;

// The pattern shifted in: 0xFF then zeros.
TByteArray ChainScanPattern();

// The registers the walk met, last device of the chain (nearest TDO) first:
// an IDCODE, or nothing for a BYPASS register.
using ChainRegisters = std::vector<std::optional<std::uint32_t>>;

struct ChainRegisterWalk {
    bool endOfChainFound = false;
    ChainRegisters registers; // without the end marker; when it was not found, everything met
};

// Walks bytes 0 .. min(receivedCount, received.size(), 68) - 1 of received.
// Never reads past them.
ChainRegisterWalk WalkChainRegisters(TByteArray received, std::uint32_t receivedCount);

// The window's lines for the registers, numbered from 01.
std::vector<std::string> ChainDeviceLines(const ChainRegisters &registers);

struct ChainWalkResult {
    bool endOfChainFound = false;
    std::vector<std::string> lines; // the device lines, last device of the chain first
};

// The walk with the window's lines.
ChainWalkResult WalkChain(TByteArray received, std::uint32_t receivedCount);
