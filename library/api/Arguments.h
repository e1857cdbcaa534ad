// The entry points' argument checks and conversions: Qt-free, stateless.
#pragma once

#include "zeqjtag.h"

#include "adapter/CommandSequence.h"
#include "sim/TapController.h"

#include <cstdint>
#include <optional>

namespace zeqlib {

// One scan's arguments as a caller passed them. A queued read has no write
// data and no read buffer; an immediate read has its buffer and count.
struct ScanArguments {
    ScanKind kind = ScanKind::Write;
    std::uint32_t bitCount = 0;
    const std::uint8_t *writeData = nullptr;
    std::uint32_t byteCount = 0;
    std::uint32_t tapExitState = 0;
    bool immediate = false;
    std::uint8_t *readData = nullptr;
    std::uint32_t *bytesRead = nullptr;
};

// A ZEQ_TAP_* code as a state; nothing for a code outside 1..6.
std::optional<zeqsim::TapState> ExitState(std::uint32_t code);

// The checks every scan, immediate or queued, runs in this order: the bit
// count, the write data, the read buffer and count, the exit state. On
// success *exit holds the exit state.
ZEQ_STATUS CheckScan(const ScanArguments &scan, zeqsim::TapState *exit);

// Copies text and its zero, or says why it does not fit.
ZEQ_STATUS WriteText(const char *text, char *buffer, std::uint32_t size, ZEQ_STATUS nullStatus, ZEQ_STATUS smallStatus);

// A bank's pins as levels, pin 1 in bit 0, and back.
std::uint8_t PinLevels(const TGpioPins &pins);
TGpioPins PinRecord(std::uint8_t levels);

} // namespace zeqlib
