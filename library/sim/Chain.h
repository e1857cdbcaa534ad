#pragma once

#include "sim/BitVector.h"
#include "sim/Board.h"
#include "sim/Device.h"
#include "sim/TapController.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace zeqsim {

// Watches what a chain is put through, for a recording. Only changes reach
// it: nothing while TRST holds the chain or the chain is empty. The bulk
// forms report in bulk, so a watcher costs no more than the chain does.
class ChainObserver {
public:
    virtual ~ChainObserver() = default;
    // One clock from `from` with these levels; tdo as the rising edge sampled.
    virtual void clocked(TapState from, bool tms, bool tdi, bool tdo) = 0;
    // tdo.size() clocks with TMS low in a Shift state every device is in,
    // TDI from tdi's first bits.
    virtual void shifted(TapState in, const BitVector &tdi, const BitVector &tdo) = 0;
    // count clocks with TMS low and TDI at one level in a Shift state every
    // device is in: TDO read tdoFirst, then the TDI level once the path was full.
    virtual void shiftedLevel(TapState in, std::uint64_t count, bool tdi, const BitVector &tdoFirst) = 0;
    // count clocks with TMS low in Run-Test/Idle or a Pause state.
    virtual void idled(TapState in, std::uint64_t count) = 0;
    // TRST changed.
    virtual void resetHeld(bool held) = 0;
    // The end of a batch of work (a request served, a call returned): a
    // good moment to write out what is complete.
    virtual void sync() {}
    // The end of a client's session: also the clocks counted so far.
    virtual void sessionEnded() { sync(); }
};

// A scan chain: devices in the order the bits travel, sharing TCK, TMS and
// an active-low TRST. step() is the reference behaviour, one TCK cycle;
// shift() and idleClocks() give the same results in bulk.
class Chain {
public:
    // tdoIdle: the level TDO reads when no device drives it (a pull-up or
    // pull-down on the board), also between devices. The board joins the
    // pins of devices with a boundary register.
    explicit Chain(std::vector<DeviceSpec> devices = {}, bool tdoIdle = true, const BoardSpec &board = {});

    std::size_t size() const { return devices_.size(); }
    const Device &device(std::size_t index) const { return devices_[index]; }
    bool tdoIdle() const { return tdoIdle_; }

    // The state of every controller; Test-Logic-Reset for an empty chain.
    TapState state() const;

    // TRST low: every controller enters and stays in Test-Logic-Reset and
    // drives nothing until it is released.
    void setResetHeld(bool held);
    bool resetHeld() const { return held_; }

    // What TDO shows now, and what the next rising edge samples.
    bool tdo() const;

    // One TCK cycle: TDO as sampled at the rising edge, then the edge with
    // these TMS and TDI levels and the falling edge.
    bool step(bool tms, bool tdi);

    // Walks with TDI high along TmsPath().
    void moveTo(TapState target);
    // Five clocks with TMS high: Test-Logic-Reset from any state.
    void resetByTms();
    // One clock per bit of tdi, TMS low except lastTms with the last bit;
    // returns TDO of every clock.
    BitVector shift(const BitVector &tdi, bool lastTms);
    // count clocks with TMS low and TDI at one level; costs no more than the
    // chain is long, however large count is.
    void idleClocks(std::uint64_t count, bool tdi);

    // In Shift-DR or Shift-IR: the number of bits between TDI and TDO.
    std::size_t pathLength() const;
    // Every controller in Shift-DR, or every one in Shift-IR: clocks with
    // TMS low shift the one long register, as shift() does in bulk.
    bool inUniformShift() const;

    // Not owned; null to stop watching.
    void setObserver(ChainObserver *observer) { observer_ = observer; }
    ChainObserver *observer() const { return observer_; }

private:
    // In Shift-DR or Shift-IR, count clocks with TMS low.
    BitVector bulkShift(const BitVector &tdi, std::size_t count);
    void resolvePins();

    std::vector<Device> devices_;
    std::optional<Board> board_; // with a device that has a boundary register
    std::uint64_t scans_ = 0;    // DR captures so far, the clock of the board's square waves
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now(); // the wall-clock waves' zero
    bool tdoIdle_;
    bool held_ = false;
    ChainObserver *observer_ = nullptr;
};

} // namespace zeqsim
