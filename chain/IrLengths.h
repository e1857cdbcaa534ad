// Instruction-register lengths without guessing. The chain's total length is
// measured: after Test-Logic-Reset one instruction scan shifts in a 0 and
// then ones. Everything that comes out before that 0 is the devices' capture
// values; everything after it, ones. So the last 0 read back stands exactly
// at the total length, whatever the captures hold, and the ones leave every
// device in BYPASS. Each device's own length comes from the parts database;
// one unknown length is the total less the known ones. Every capture must
// match its database entry, or at least end in the mandatory binary 01.
#pragma once

#include "ByteArray.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// No device's instruction register is longer than this; the measuring scan
// is sized from it, so that a chain longer than the scan is noticed.
inline constexpr std::uint32_t MaxIrBitsPerDevice = 64;

// The measuring scan for a chain of deviceCount devices: a 0, then ones,
// more than twice as many bits as the longest chain of that many devices.
std::uint32_t IrMeasureBits(std::size_t deviceCount);
TByteArray IrMeasurePattern(std::uint32_t bits);

// The total length the bits read back show, or nothing when the 0 is not
// followed by enough ones to be told from a capture (a data line stuck at 1
// or 0, a chain longer than the scan, a library that returned too little).
std::optional<std::uint32_t> MeasuredIrTotal(const TByteArray &readBack, std::uint32_t bits);

enum class IrLengthSource { Undecided, Database, Derived };

// What the database says of one device (nearest TDO first): its length and
// capture value, when it is known there.
struct IrExpectation {
    std::optional<unsigned> irlen;
    std::optional<std::uint64_t> capture;
    std::uint64_t captureMask = ~std::uint64_t{0}; // bits of capture that are checked
};

struct IrDeviceFinding {
    std::optional<unsigned> irlen;
    IrLengthSource source = IrLengthSource::Undecided;
    std::optional<std::uint64_t> capture; // what it captured, bit 0 first out
    std::optional<bool> captureOk;        // against the database, or the trailing 01
};

struct IrFindings {
    bool decided = false; // every length known and adding up to the total
    std::vector<IrDeviceFinding> devices;
    std::string why; // when not decided: what was measured and what is missing
};

// Puts the database's lengths, the measured total and the captured bits
// (the bits read before the measuring 0) together.
IrFindings DecideIrLengths(const std::vector<IrExpectation> &devices, std::optional<std::uint32_t> total,
                           const TByteArray &captured);
