// The SVF player's port over the library's entry points: scans that check
// nothing are queued in the adapter's command sequence and run together;
// any other call runs what is queued first, so the device sees everything
// in the file's order.
#pragma once

#include "SvfPlayer.h"
#include "SvfPort.h"
#include "ZEQJTAGDllInterface.h"

#include <cstdint>
#include <optional>
#include <vector>

// The general-purpose pin that drives TRST (active low).
struct TrstPin {
    bool upper = false; // which bank
    unsigned pin = 0;   // 0..3
};

class LibrarySvfPort final : public zeqsvf::SvfPort {
public:
    LibrarySvfPort(ZEQ_HANDLE handle, std::optional<TrstPin> trst);

    void scan(bool instructionRegister, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
              std::uint8_t *tdo) override;
    void shortScan(bool instructionRegister, const std::uint8_t *tdi, std::uint32_t bits, std::uint32_t exit,
                   std::uint8_t *tdo) override;
    void tms(const std::uint8_t *levels, std::uint32_t count) override;
    void pulses(std::uint32_t count) override;
    void setTrst(bool asserted) override;
    void setDivisor(std::uint32_t divisor) override;
    void flush() override;

private:
    // Runs the sequence and empties it; the bytes read land in buffer_.
    void execute();

    ZEQ_HANDLE handle_;
    std::optional<TrstPin> trst_;
    bool queued_ = false;
    std::vector<std::uint8_t> buffer_;
};

// The player's options that depend on the library: its extension when the
// binding holds it, TRST when a pin drives it, the clock divisor the
// adapter starts at, and the frequency of each divisor as JTAG_GetClock says.
zeqsvf::PlayOptions LibraryPlayOptions(bool trstPin, std::uint32_t startDivisor);
