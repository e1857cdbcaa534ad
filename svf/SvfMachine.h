// What each statement does, in the light of the ones before it: the values
// SVF remembers, the padding, the end states and the TAP state the device
// is in between statements. Every statement becomes a few steps that map
// one to one onto the adapter library's calls; a statement those calls
// cannot realise exactly is an error, never an approximation.
//
// How the statements map onto the 26 entry points (and libzeqjtag's ZEQX_
// extension). Between statements the TAP rests in a stable state, the one
// a scan of the library's may start from:
//
//   SIR, SDR          JTAG_Write (JTAG_WriteRead when TDO is checked) with
//                     the end state as exit state: the library walks from
//                     the stable state to Shift-IR/DR and from Exit1 to the
//                     end state by the shortest walks, which are SVF's
//                     default paths. A scan longer than the library takes
//                     goes in pieces that end in Shift-IR/DR: Exit1, Pause,
//                     Exit2 and back to Shift shift nothing, so the register
//                     sees one scan. 0 and 1 bits: ZEQX_Scan.
//   RUNTEST           clocks in IDLE, DRPAUSE or IRPAUSE: JTAG_GenerateClockPulses
//                     (TMS low holds those states). Clocks in RESET need
//                     TMS high: ZEQX_TmsSequence. SCK counts the device's
//                     own clock, which the adapter cannot give: only the
//                     minimum time is waited, so one is required.
//   STATE, walks      TMS low all the way (RESET to IDLE, or staying put):
//                     clock pulses; anything else ZEQX_TmsSequence.
//   TRST              the TRST pin through JTAG_SetGPIOs (active low). Z
//                     releases it: IEEE 1149.1 puts a pull-up on TRST, so a
//                     released and a floating line read the same.
//   FREQUENCY         JTAG_SetClock with the smallest divisor whose
//                     frequency (JTAG_GetClock) does not exceed the request.
//   ENDIR, ENDDR, HIR, HDR, TIR, TDR  nothing on the wire.
#pragma once

#include "SvfStatement.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace zeqsvf {

// The library's scan limits (zeqjtag.h), the pieces a long scan goes in.
inline constexpr std::uint32_t MinScanBits = 2;
inline constexpr std::uint32_t MaxScanBits = 524280;
inline constexpr std::uint32_t MaxPulses = 2000000000;
inline constexpr std::uint32_t MaxDivisor = 65535;

struct MachineOptions {
    // ZEQX_TmsSequence and ZEQX_Scan are there.
    bool extension = false;
    // The adapter drives TRST (--trst).
    bool trstPin = false;
    // FREQUENCY without a value goes back to this one.
    std::uint32_t startDivisor = 5;
    // JTAG_GetClock: a divisor's frequency in Hz, nothing when it fails.
    std::function<std::optional<std::int32_t>(std::uint32_t)> frequencyOf;
};

// One scan as it goes on the wire: header, data, trailer, bit 0 first.
struct ScanJob {
    bool instructionRegister = false;
    std::uint32_t bits = 0;
    TByteArray tdi;
    bool check = false;
    TByteArray want; // with check: the bits expected, and which of them count
    TByteArray mask;
    Tap end = Tap::Idle;
};

struct Step {
    enum Kind {
        Scan,        // the machine's job()
        Pulses,      // count clocks, TMS low
        Tms,         // one clock per level of tms
        ResetClocks, // count clocks, TMS high
        MarkTime,    // the minimum time of a RUNTEST counts from here
        WaitSince,   // until seconds have passed since the mark
        Trst,        // asserted or released
        Divisor,
    } kind = Scan;
    std::uint64_t count = 0;
    std::vector<bool> tms;
    double seconds = 0;
    bool asserted = false;
    std::uint32_t divisor = 0;
};

class SvfMachine {
public:
    explicit SvfMachine(MachineOptions options);

    // The steps of one statement, into `steps` (cleared first). Throws
    // SvfError, naming the statement, when it cannot be played exactly.
    void apply(const Statement &statement, std::vector<Step> &steps);

    // The scan of the last Scan step.
    const ScanJob &job() const { return job_; }
    // Where the TAP rests now.
    Tap state() const { return state_; }

private:
    // What SVF remembers of one kind of scan statement.
    struct Remembered {
        bool known = false;
        std::uint32_t length = 0;
        bool hasTdi = false;
        TByteArray tdi, mask, smask;
        bool hasTdo = false; // padding only: checked with every scan
        TByteArray tdo;
    };

    void scan(const Statement &s, std::vector<Step> &steps);
    void remember(const Statement &s, Remembered &r);
    void runTest(const Statement &s, std::vector<Step> &steps);
    void state(const Statement &s, std::vector<Step> &steps);
    void trst(const Statement &s, std::vector<Step> &steps);
    void frequency(const Statement &s, std::vector<Step> &steps);
    // A walk of TMS levels as pulses when it is all low, else through the extension.
    void walk(const Statement &s, std::vector<bool> tms, std::vector<Step> &steps, const char *what);
    void needExtension(const Statement &s, const std::string &what) const;

    MachineOptions options_;
    Tap state_ = Tap::Reset;
    Tap endIr_ = Tap::Idle;
    Tap endDr_ = Tap::Idle;
    Tap runState_ = Tap::Idle;
    Tap runEnd_ = Tap::Idle;
    bool trstAsserted_ = false;
    bool trstAbsent_ = false;
    std::array<Remembered, 6> remembered_; // in the order of Command: SIR SDR HIR HDR TIR TDR
    ScanJob job_;
};

// Appends count bits of from (from bit 0) at bit `at` of into, which is big enough.
void PutBits(TByteArray &into, std::size_t at, const TByteArray &from, std::size_t count);

} // namespace zeqsvf
