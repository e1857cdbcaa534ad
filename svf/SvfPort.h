// What the player drives: the adapter library's calls, one method each, so
// that the command line can implement it over the entry points and tests
// over a fake. Exit states are the library's ZEQ_TAP_* codes. A failed call
// throws whatever the implementation throws; the player lets it pass.
#pragma once

#include <cstdint>

namespace zeqsvf {

class SvfPort {
public:
    virtual ~SvfPort() = default;

    // A scan of MinScanBits..MaxScanBits bits ending in `exit`. Without tdo
    // it may be queued; with tdo it returns once the bits read are there,
    // everything queued before it having run first.
    virtual void scan(bool instructionRegister, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
                      std::uint8_t *tdo) = 0;
    // ZEQX_Scan: the same for 0 up to MaxScanBits bits.
    virtual void shortScan(bool instructionRegister, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
                           std::uint8_t *tdo) = 0;
    // ZEQX_TmsSequence: clock k with TMS at bit k % 8 of byte k / 8.
    virtual void tms(const std::uint8_t *levels, std::uint32_t count) = 0;
    // 1..MaxPulses clocks with TMS low.
    virtual void pulses(std::uint32_t count) = 0;
    virtual void setTrst(bool asserted) = 0;
    virtual void setDivisor(std::uint32_t divisor) = 0;
    // Everything queued has reached the device.
    virtual void flush() = 0;
};

// The time a RUNTEST waits, in seconds since some fixed start.
class SvfClock {
public:
    virtual ~SvfClock() = default;
    virtual double now() = 0;
    virtual void sleepUntil(double when) = 0;
};

// The steady clock of the machine.
SvfClock &SystemClock();

} // namespace zeqsvf
