// Records what a client does to a chain as SVF, so that a bench session or
// another tool's run plays back as a test against the same chain:
//
//   a scan              SIR or SDR with the bits shifted in (TDI) and the
//                       bits that came out (TDO), one statement per stay in
//                       Shift-IR/DR. A scan paused and resumed is recorded
//                       as one statement per Shift period: the first ends in
//                       IRPAUSE/DRPAUSE (ENDIR/ENDDR), the next starts from
//                       there, and SVF's walk from a Pause state back to
//                       Shift (Exit2, Shift) continues the same register
//                       without a capture, as the client's did. Capture
//                       straight to Exit1, a scan of no bits, is a STATE
//                       path through Capture and Exit1 from the last stable
//                       state.
//   its end state       the stable state the walk reaches next: IDLE, a
//                       Pause, or RESET (ENDIR/ENDDR before the scan when it
//                       changes). A walk from Update straight on to the next
//                       Capture has no SVF form: the recording passes through
//                       Run-Test/Idle there, one clock more.
//   clocks              in Run-Test/Idle or a Pause state: RUNTEST IDLE n TCK,
//                       RUNTEST DRPAUSE n TCK, RUNTEST IRPAUSE n TCK. Clocks
//                       in Test-Logic-Reset change nothing and are left out.
//   Test-Logic-Reset    entered by TMS: STATE RESET. Leaving it to
//                       Run-Test/Idle without a scan: STATE IDLE.
//   TRST                TRST ON / TRST OFF when it changes.
//
// Text is written in whole statements: a scan waits for its end state, and
// clocks are counted until something else happens, so a recording that is
// cut off ends at its last complete statement.
#pragma once

#include "sim/Chain.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace zeqsim {

class SvfRecorder final : public ChainObserver {
public:
    // Statements go to write in whole statements; start is where the chain
    // is when recording begins (SVF starts in Test-Logic-Reset).
    using Writer = std::function<void(std::string_view)>;
    explicit SvfRecorder(Writer write, TapState start = TapState::TestLogicReset);
    ~SvfRecorder() override;
    SvfRecorder(const SvfRecorder &) = delete;
    SvfRecorder &operator=(const SvfRecorder &) = delete;

    // A recorder writing to a new file at path (replacing one there);
    // nullptr with error set when it cannot be created. The file is written
    // at each sync() and whenever 64 KiB of text are waiting. A write that
    // fails (a full disk) is said once on standard error, after `who: `,
    // so that nobody trusts a recording that stopped short.
    static std::unique_ptr<SvfRecorder> toFile(const std::string &path, const std::string &heading,
                                               std::string &error, const std::string &who = "libzeqjtag");

    // Writes out every statement that is complete: the end of a batch of
    // work. Clocks go on being counted, so a long run stays one RUNTEST.
    void sync() override;
    // The end of a connection or session: the clocks counted so far as
    // well, and a scan still in Shift as far as it went (ending in its Pause
    // state; what the next session shifts follows from there).
    void sessionEnded() override;
    // The end of the recording: a scan still waiting for its end state
    // ends where the chain stopped (a Pause state when it never reached
    // Update), then sync(). Nothing is recorded after it.
    void finish();

    // A comment line, for what has no SVF form.
    void comment(std::string_view text);

    void clocked(TapState from, bool tms, bool tdi, bool tdo) override;
    void shifted(TapState in, const BitVector &tdi, const BitVector &tdo) override;
    void shiftedLevel(TapState in, std::uint64_t count, bool tdi, const BitVector &tdoFirst) override;
    void idled(TapState in, std::uint64_t count) override;
    void resetHeld(bool held) override;

    // The longest scan recorded; a longer one is left out with a comment,
    // since an SVF player takes no more.
    static constexpr std::uint64_t MaxScanBits = 0xFFFFFFFFu;

private:
    void enter(TapState from, TapState to);
    void beginScan(bool ir, bool capture);
    void endScanAt(TapState stable);
    void state(TapState stable);
    void runs();
    void emit(std::string_view text);
    bool scanRoom(std::uint64_t more);

    Writer write_;
    std::string text_;
    TapState at_;                               // the chain's state, clock by clock
    TapState rest_ = TapState::TestLogicReset;  // where a player of the recording rests
    TapState endIr_ = TapState::RunTestIdle;    // ENDIR and ENDDR as recorded so far
    TapState endDr_ = TapState::RunTestIdle;
    bool inShift_ = false;
    bool pending_ = false; // a scan past Exit1, waiting for its end state
    bool ir_ = false;
    bool tooLong_ = false;
    BitVector tdi_, tdo_;
    std::uint64_t runCount_ = 0;
    TapState runState_ = TapState::RunTestIdle;
    bool finished_ = false;
};

// Bits as SVF writes them: hexadecimal, the last bit in the leftmost digit.
std::string SvfHex(const BitVector &bits);

} // namespace zeqsim
