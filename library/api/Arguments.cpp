#include "api/Arguments.h"

#include <cstring>
#include <optional>

namespace zeqlib {

std::optional<zeqsim::TapState> ExitState(std::uint32_t code)
{
    using zeqsim::TapState;
    switch (code) {
    case ZEQ_TAP_TEST_LOGIC_RESET:
        return TapState::TestLogicReset;
    case ZEQ_TAP_RUN_TEST_IDLE:
        return TapState::RunTestIdle;
    case ZEQ_TAP_PAUSE_DR:
        return TapState::PauseDr;
    case ZEQ_TAP_PAUSE_IR:
        return TapState::PauseIr;
    case ZEQ_TAP_SHIFT_DR:
        return TapState::ShiftDr;
    case ZEQ_TAP_SHIFT_IR:
        return TapState::ShiftIr;
    default:
        return std::nullopt;
    }
}

ZEQ_STATUS CheckScan(const ScanArguments &scan, zeqsim::TapState *exit)
{
    if (scan.bitCount < ZEQ_MIN_SCAN_BITS || scan.bitCount > ZEQ_MAX_SCAN_BITS)
        return ZEQ_INVALID_NUMBER_BITS;
    if (scan.kind != ScanKind::Read) {
        if (!scan.writeData)
            return ZEQ_NULL_WRITE_DATA_BUFFER_POINTER;
        if (scan.byteCount > ZEQ_MAX_SCAN_BYTES)
            return ZEQ_INVALID_NUMBER_BYTES;
        if (scan.byteCount < ZEQ_BytesForBits(scan.bitCount))
            return ZEQ_NUMBER_BYTES_TOO_SMALL;
    }
    if (scan.immediate && scan.kind != ScanKind::Write) {
        if (!scan.readData)
            return ZEQ_NULL_READ_DATA_BUFFER_POINTER;
        if (!scan.bytesRead)
            return ZEQ_NULL_INPUT_OUTPUT_BUFFER_POINTER;
    }
    const auto state = ExitState(scan.tapExitState);
    if (!state)
        return ZEQ_INVALID_TAP_CONTROLLER_STATE;
    *exit = *state;
    return ZEQ_SUCCESS;
}

ZEQ_STATUS WriteText(const char *text, char *buffer, std::uint32_t size, ZEQ_STATUS nullStatus, ZEQ_STATUS smallStatus)
{
    if (!buffer)
        return nullStatus;
    const std::size_t length = std::strlen(text);
    if (size < length + 1)
        return smallStatus;
    std::memcpy(buffer, text, length + 1);
    return ZEQ_SUCCESS;
}

std::uint8_t PinLevels(const TGpioPins &pins)
{
    return static_cast<std::uint8_t>((pins.Pin1 ? 1 : 0) | (pins.Pin2 ? 2 : 0) | (pins.Pin3 ? 4 : 0) |
                                     (pins.Pin4 ? 8 : 0));
}

TGpioPins PinRecord(std::uint8_t levels)
{
    const auto level = [levels](int bit) { return (levels >> bit) & 1 ? ZEQ_TRUE : ZEQ_FALSE; };
    return TGpioPins{level(0), level(1), level(2), level(3)};
}

} // namespace zeqlib
