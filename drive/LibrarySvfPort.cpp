#include "LibrarySvfPort.h"

#include "LibraryCall.h"

#include <cstring>

namespace {

ZEQ_BOOL Flag(bool value)
{
    return value ? ZEQ_TRUE : ZEQ_FALSE;
}

} // namespace

LibrarySvfPort::LibrarySvfPort(ZEQ_HANDLE handle, std::optional<TrstPin> trst)
    : handle_(handle), trst_(trst), buffer_(ZEQ_EXECUTE_BUFFER_SIZE)
{
}

void LibrarySvfPort::execute()
{
    std::uint32_t got = 0;
    Check("JTAG_ExecuteCmdSequence", JTAG_ExecuteCmdSequence(handle_, buffer_.data(), &got));
    Check("JTAG_ClearDeviceCmdSequence", JTAG_ClearDeviceCmdSequence(handle_));
    queued_ = false;
}

void LibrarySvfPort::scan(bool instructionRegister, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
                          std::uint8_t *tdo)
{
    const std::uint32_t bytes = ZEQ_BytesForBits(bits);
    const auto add = [&] {
        return tdo ? JTAG_AddDeviceWriteReadCmd(handle_, Flag(instructionRegister), bits, tdi, bytes, exit)
                   : JTAG_AddDeviceWriteCmd(handle_, Flag(instructionRegister), bits, tdi, bytes, exit);
    };
    const char *name = tdo ? "JTAG_AddDeviceWriteReadCmd" : "JTAG_AddDeviceWriteCmd";
    ZEQ_STATUS status = add();
    if (status == ZEQ_COMMAND_SEQUENCE_BUFFER_FULL && queued_) {
        execute();
        status = add();
    }
    Check(name, status);
    queued_ = true;
    if (!tdo)
        return;
    // Writes return nothing, so this scan's bits are all the sequence returns.
    execute();
    std::memcpy(tdo, buffer_.data(), bytes);
}

void LibrarySvfPort::shortScan(bool instructionRegister, const std::uint8_t *tdi, std::uint32_t bits,
                               std::uint32_t exit, std::uint8_t *tdo)
{
    flush();
    std::uint32_t got = 0;
    Check("ZEQX_Scan", ZEQX_Scan(handle_, Flag(instructionRegister), bits, tdi, ZEQ_BytesForBits(bits), tdo,
                                 tdo ? &got : nullptr, exit));
}

void LibrarySvfPort::tms(const std::uint8_t *levels, std::uint32_t count)
{
    flush();
    Check("ZEQX_TmsSequence", ZEQX_TmsSequence(handle_, levels, count));
}

void LibrarySvfPort::pulses(std::uint32_t count)
{
    flush();
    Check("JTAG_GenerateClockPulses", JTAG_GenerateClockPulses(handle_, count));
}

void LibrarySvfPort::setTrst(bool asserted)
{
    flush();
    if (!trst_)
        return;
    TGpioPins lower{};
    TGpioPins upper{};
    Check("JTAG_GetGPIOs", JTAG_GetGPIOs(handle_, ZEQ_TRUE, &lower, ZEQ_TRUE, &upper));
    TGpioPins &bank = trst_->upper ? upper : lower;
    ZEQ_BOOL *pins[] = {&bank.Pin1, &bank.Pin2, &bank.Pin3, &bank.Pin4};
    for (ZEQ_BOOL *pin : pins)
        *pin = Flag(*pin != 0);
    // TRST is active low.
    *pins[trst_->pin] = Flag(!asserted);
    Check("JTAG_SetGPIOs",
          JTAG_SetGPIOs(handle_, Flag(!trst_->upper), &lower, Flag(trst_->upper), &upper));
}

void LibrarySvfPort::setDivisor(std::uint32_t divisor)
{
    flush();
    std::int32_t hz = 0;
    Check("JTAG_SetClock", JTAG_SetClock(handle_, divisor, &hz));
}

void LibrarySvfPort::flush()
{
    if (queued_)
        execute();
}

zeqsvf::PlayOptions LibraryPlayOptions(bool trstPin, std::uint32_t startDivisor)
{
    zeqsvf::PlayOptions options;
    options.machine.extension = ZEQX_TmsSequence != nullptr && ZEQX_Scan != nullptr;
    options.machine.trstPin = trstPin;
    options.machine.startDivisor = startDivisor;
    options.machine.frequencyOf = [](std::uint32_t divisor) -> std::optional<std::int32_t> {
        std::int32_t hz = 0;
        if (JTAG_GetClock(divisor, &hz) != ZEQ_SUCCESS)
            return std::nullopt;
        return hz;
    };
    return options;
}
