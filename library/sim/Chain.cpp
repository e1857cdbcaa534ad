#include "sim/Chain.h"

#include <algorithm>
#include <chrono>

namespace zeqsim {

Chain::Chain(std::vector<DeviceSpec> devices, bool tdoIdle, const BoardSpec &board) : tdoIdle_(tdoIdle)
{
    devices_.reserve(devices.size());
    for (DeviceSpec &setup : devices)
        devices_.emplace_back(std::move(setup));
    if (std::any_of(devices_.begin(), devices_.end(), [](const Device &d) { return d.boundary() != nullptr; })) {
        board_.emplace(board, devices_);
        resolvePins();
    }
}

void Chain::resolvePins()
{
    if (board_)
        board_->resolve(devices_, scans_,
                        static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                                       std::chrono::steady_clock::now() - started_)
                                                       .count()));
}

TapState Chain::state() const
{
    return devices_.empty() ? TapState::TestLogicReset : devices_.front().state();
}

void Chain::setResetHeld(bool held)
{
    if (observer_ && held != held_)
        observer_->resetHeld(held);
    held_ = held;
    if (held) {
        for (Device &device : devices_)
            device.reset();
        resolvePins();
    }
}

bool Chain::tdo() const
{
    if (held_ || devices_.empty() || !devices_.back().drivesTdo())
        return tdoIdle_;
    return devices_.back().tdo();
}

bool Chain::step(bool tms, bool tdi)
{
    if (held_ || devices_.empty())
        return tdoIdle_;
    const auto output = [this](const Device &device) { return device.drivesTdo() ? device.tdo() : tdoIdle_; };
    const bool tdo = output(devices_.back());
    if (observer_)
        observer_->clocked(state(), tms, tdi, tdo);
    // The pins as they are when the boundary registers capture them.
    const bool capture = state() == TapState::CaptureDr;
    if (capture)
        resolvePins();
    // From the end back, so each device still sees its predecessor's output
    // from before this edge.
    for (std::size_t i = devices_.size(); i-- > 0;)
        devices_[i].clock(tms, i == 0 ? tdi : output(devices_[i - 1]));
    scans_ += capture ? 1 : 0;
    // The states where what the outputs drive can change.
    const TapState now = state();
    if (now == TapState::UpdateDr || now == TapState::UpdateIr || now == TapState::TestLogicReset)
        resolvePins();
    return tdo;
}

void Chain::moveTo(TapState target)
{
    for (bool tms : TmsPath(state(), target))
        step(tms, true);
}

void Chain::resetByTms()
{
    for (int i = 0; i < 5; ++i)
        step(true, true);
}

BitVector Chain::shift(const BitVector &tdi, bool lastTms)
{
    const std::size_t n = tdi.size();
    if (held_ || devices_.empty())
        return BitVector(n, tdoIdle_);
    if (n == 0)
        return {};
    BitVector tdo;
    if (inUniformShift()) {
        const TapState in = state();
        tdo = bulkShift(tdi, n - 1);
        if (observer_ && n > 1)
            observer_->shifted(in, tdi, tdo);
    } else {
        tdo.reserve(n);
        for (std::size_t i = 0; i + 1 < n; ++i)
            tdo.pushBack(step(false, tdi.get(i)));
    }
    tdo.pushBack(step(lastTms, tdi.get(n - 1)));
    return tdo;
}

void Chain::idleClocks(std::uint64_t count, bool tdi)
{
    if (held_ || devices_.empty())
        return;
    const auto settled = [](TapState s) {
        return s == TapState::RunTestIdle || s == TapState::PauseDr || s == TapState::PauseIr ||
               s == TapState::ShiftDr || s == TapState::ShiftIr;
    };
    // At most a few clocks reach a state that TMS low keeps.
    while (count > 0 && !settled(state())) {
        step(false, tdi);
        --count;
    }
    // Run-Test/Idle and the Pause states do nothing more; in a Shift state,
    // once the path has filled with the TDI level, further clocks change
    // nothing either.
    if (count > 0 && inUniformShift()) {
        const TapState in = state();
        const std::size_t fill = static_cast<std::size_t>(std::min<std::uint64_t>(count, pathLength()));
        const BitVector out = bulkShift(BitVector(fill, tdi), fill);
        if (observer_)
            observer_->shiftedLevel(in, count, tdi, out);
    } else if (count > 0 && observer_) {
        observer_->idled(state(), count);
    }
}

std::size_t Chain::pathLength() const
{
    std::size_t length = 0;
    for (const Device &device : devices_)
        length += device.active().size();
    return length;
}

bool Chain::inUniformShift() const
{
    const TapState s = state();
    if (s != TapState::ShiftDr && s != TapState::ShiftIr)
        return false;
    return std::all_of(devices_.begin(), devices_.end(), [s](const Device &d) { return d.state() == s; });
}

// The registers between TDI and TDO form one long register, the last
// device's at the TDO end. Shifting count bits through it: TDO gets its
// first count bits of (registers, then TDI), the registers keep the next ones.
BitVector Chain::bulkShift(const BitVector &tdi, std::size_t count)
{
    BitVector line;
    line.reserve(pathLength() + count);
    for (std::size_t i = devices_.size(); i-- > 0;)
        line.append(devices_[i].active().contents());
    line.append(tdi, 0, count);

    std::size_t pos = count;
    for (std::size_t i = devices_.size(); i-- > 0;) {
        ShiftRegister &reg = devices_[i].active();
        const std::size_t length = reg.size();
        reg.load(line.slice(pos, length));
        pos += length;
    }
    line.resize(count);
    return line;
}

} // namespace zeqsim
