#include "SvfMachine.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace zeqsvf {

namespace {

std::size_t Bytes(std::uint64_t bits)
{
    return static_cast<std::size_t>((bits + 7) / 8);
}

// n bits set, the rest of the bytes clear.
void Ones(TByteArray &value, std::uint32_t bits)
{
    value.assign(Bytes(bits), 0xFF);
    if (bits % 8)
        value.back() = static_cast<std::uint8_t>((1u << (bits % 8)) - 1);
}

Step StepOf(Step::Kind kind)
{
    Step step;
    step.kind = kind;
    return step;
}

std::string Name(Command command)
{
    return std::string(CommandName(command));
}

} // namespace

void PutBits(TByteArray &into, std::size_t at, const TByteArray &from, std::size_t count)
{
    if (count == 0)
        return;
    if (at % 8 == 0) {
        std::memcpy(into.data() + at / 8, from.data(), count / 8);
        for (std::size_t k = count / 8 * 8; k < count; ++k)
            if ((from[k / 8] >> (k % 8)) & 1u)
                into[(at + k) / 8] = static_cast<std::uint8_t>(into[(at + k) / 8] | 1u << ((at + k) % 8));
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        if ((from[k / 8] >> (k % 8)) & 1u)
            into[(at + k) / 8] = static_cast<std::uint8_t>(into[(at + k) / 8] | 1u << ((at + k) % 8));
}

SvfMachine::SvfMachine(MachineOptions options) : options_(std::move(options)) {}

void SvfMachine::needExtension(const Statement &s, const std::string &what) const
{
    if (!options_.extension)
        throw SvfError{s.at, what + ": the adapter library cannot do that without side effects (it lacks "
                                    "libzeqjtag's ZEQX_TmsSequence and ZEQX_Scan)"};
}

void SvfMachine::apply(const Statement &s, std::vector<Step> &steps)
{
    steps.clear();
    switch (s.command) {
    case Command::Sir:
    case Command::Sdr:
        scan(s, steps);
        break;
    case Command::Hir:
    case Command::Hdr:
    case Command::Tir:
    case Command::Tdr:
        remember(s, remembered_[static_cast<std::size_t>(s.command)]);
        break;
    case Command::EndIr:
        endIr_ = s.state;
        break;
    case Command::EndDr:
        endDr_ = s.state;
        break;
    case Command::RunTest:
        runTest(s, steps);
        break;
    case Command::State:
        state(s, steps);
        break;
    case Command::Trst:
        trst(s, steps);
        break;
    case Command::Frequency:
        frequency(s, steps);
        break;
    }
    // TRST holds every controller in Test-Logic-Reset, whatever is clocked.
    if (trstAsserted_)
        state_ = Tap::Reset;
}

// TDI, MASK and SMASK stay while the length does; a new length puts MASK
// and SMASK back to all ones and wants TDI again. TDO is never kept for a
// scan; a padding statement's TDO is checked with every scan it pads.
void SvfMachine::remember(const Statement &s, Remembered &r)
{
    const ScanFields &f = s.scan;
    if (!r.known || r.length != f.length) {
        r.known = true;
        r.length = f.length;
        r.hasTdi = false;
        Ones(r.mask, f.length);
        Ones(r.smask, f.length);
    }
    if (f.hasTdi) {
        r.tdi = f.tdi;
        r.hasTdi = true;
    }
    if (f.hasMask)
        r.mask = f.mask;
    if (f.hasSmask)
        r.smask = f.smask;
    if (!r.hasTdi && f.length > 0)
        throw SvfError{s.at, Name(s.command) + " " + std::to_string(f.length) +
                                 " needs TDI: no earlier statement of this length gave one"};
    if (!r.hasTdi)
        r.tdi.clear();
    const bool padding = s.command != Command::Sir && s.command != Command::Sdr;
    r.hasTdo = padding && f.hasTdo && f.length > 0;
    if (r.hasTdo)
        r.tdo = f.tdo;
}

void SvfMachine::scan(const Statement &s, std::vector<Step> &steps)
{
    const bool ir = s.command == Command::Sir;
    Remembered &data = remembered_[static_cast<std::size_t>(s.command)];
    remember(s, data);
    const Remembered &head = remembered_[static_cast<std::size_t>(ir ? Command::Hir : Command::Hdr)];
    const Remembered &tail = remembered_[static_cast<std::size_t>(ir ? Command::Tir : Command::Tdr)];
    const std::uint32_t h = head.known ? head.length : 0;
    const std::uint32_t t = tail.known ? tail.length : 0;
    const std::uint64_t total = std::uint64_t{h} + s.scan.length + t;
    if (total > UINT32_MAX)
        throw SvfError{s.at, Name(s.command) + ": with its header and trailer the scan is longer than 2^32 - 1 bits"};
    if (total < MinScanBits)
        needExtension(s, Name(s.command) + " of " + std::to_string(total) + " bit" + (total == 1 ? "" : "s"));

    job_.instructionRegister = ir;
    job_.bits = static_cast<std::uint32_t>(total);
    job_.end = ir ? endIr_ : endDr_;
    job_.tdi.assign(Bytes(total), 0);
    PutBits(job_.tdi, 0, head.tdi, h);
    PutBits(job_.tdi, h, data.tdi, s.scan.length);
    PutBits(job_.tdi, std::size_t{h} + s.scan.length, tail.tdi, t);

    job_.check = head.hasTdo || tail.hasTdo || (s.scan.hasTdo && s.scan.length > 0);
    if (job_.check) {
        job_.want.assign(Bytes(total), 0);
        job_.mask.assign(Bytes(total), 0);
        const auto part = [&](const Remembered &r, bool checked, const TByteArray &tdo, std::size_t at,
                              std::uint32_t length) {
            if (!checked)
                return;
            PutBits(job_.want, at, tdo, length);
            PutBits(job_.mask, at, r.mask, length);
        };
        part(head, head.hasTdo, head.tdo, 0, h);
        part(data, s.scan.hasTdo, s.scan.tdo, h, s.scan.length);
        part(tail, tail.hasTdo, tail.tdo, std::size_t{h} + s.scan.length, t);
    }
    steps.push_back(StepOf(Step::Scan));
    state_ = job_.end;
}

void SvfMachine::walk(const Statement &s, std::vector<bool> tms, std::vector<Step> &steps, const char *what)
{
    if (tms.empty())
        return;
    if (std::none_of(tms.begin(), tms.end(), [](bool level) { return level; })) {
        Step pulses = StepOf(Step::Pulses);
        pulses.count = tms.size();
        steps.push_back(std::move(pulses));
        return;
    }
    needExtension(s, what);
    Step step = StepOf(Step::Tms);
    step.tms = std::move(tms);
    steps.push_back(std::move(step));
}

void SvfMachine::runTest(const Statement &s, std::vector<Step> &steps)
{
    const RunTestFields &r = s.runTest;
    const Tap run = r.runState.value_or(runState_);
    const Tap end = r.endState ? *r.endState : (r.runState ? *r.runState : runEnd_);
    if (r.clock == ClockKind::Sck && !r.minSeconds)
        throw SvfError{s.at, "RUNTEST counts SCK, the device's own clock, which the adapter cannot count: give a "
                             "minimum time (SEC) as well"};
    const std::string where = std::string("RUNTEST in ") + std::string(TapName(run));
    if (state_ != run)
        walk(s, DefaultPath(state_, run), steps, (where + ", getting there from " + std::string(TapName(state_))).c_str());
    steps.push_back(StepOf(Step::MarkTime));
    if (r.clock == ClockKind::Tck && r.count > 0) {
        if (run == Tap::Reset) {
            needExtension(s, where + " with clocks (TMS must stay high)");
            Step clocks = StepOf(Step::ResetClocks);
            clocks.count = r.count;
            steps.push_back(std::move(clocks));
        } else {
            Step pulses = StepOf(Step::Pulses);
            pulses.count = r.count;
            steps.push_back(std::move(pulses));
        }
    }
    if (r.minSeconds && *r.minSeconds > 0) {
        Step wait = StepOf(Step::WaitSince);
        wait.seconds = *r.minSeconds;
        steps.push_back(std::move(wait));
    }
    if (end != run)
        walk(s, DefaultPath(run, end), steps, ("RUNTEST's end state " + std::string(TapName(end))).c_str());
    runState_ = run;
    runEnd_ = end;
    state_ = end;
}

void SvfMachine::state(const Statement &s, std::vector<Step> &steps)
{
    if (s.path.size() == 1) {
        const Tap target = s.path.front();
        if (target == Tap::Reset) {
            // Five clocks with TMS high reset from anywhere; already there,
            // they change nothing, so a library without the extension may skip them.
            if (options_.extension || state_ != Tap::Reset)
                walk(s, DefaultPath(state_, Tap::Reset), steps, "STATE RESET");
        } else if (target != state_) {
            walk(s, DefaultPath(state_, target), steps, ("STATE " + std::string(TapName(target))).c_str());
        }
        state_ = target;
        return;
    }
    std::vector<bool> tms;
    Tap at = state_;
    for (const Tap next : s.path) {
        if (const auto level = TmsBetween(at, next)) {
            tms.push_back(*level);
        } else if (IsStable(next) && (IsStable(at) || next == Tap::Reset)) {
            // Between stable states, and to RESET from anywhere, the walk
            // SVF names by default.
            const std::vector<bool> walk = DefaultPath(at, next);
            tms.insert(tms.end(), walk.begin(), walk.end());
        } else {
            throw SvfError{s.at, "STATE: " + std::string(TapName(next)) + " does not follow " +
                                     std::string(TapName(at)) + " in one clock"};
        }
        at = next;
    }
    walk(s, std::move(tms), steps, "STATE with a path");
    state_ = at;
}

void SvfMachine::trst(const Statement &s, std::vector<Step> &steps)
{
    if (s.trst == TrstMode::Absent) {
        trstAbsent_ = true;
        return;
    }
    if (trstAbsent_)
        throw SvfError{s.at, "TRST: an earlier TRST ABSENT said there is no TRST line"};
    if (s.trst == TrstMode::On && !options_.trstPin)
        throw SvfError{s.at, "TRST ON: name the adapter pin that drives TRST (--trst PIN)"};
    trstAsserted_ = s.trst == TrstMode::On;
    if (!options_.trstPin)
        return; // released already: nothing drives it
    Step step = StepOf(Step::Trst);
    step.asserted = trstAsserted_;
    steps.push_back(step);
}

void SvfMachine::frequency(const Statement &s, std::vector<Step> &steps)
{
    Step step = StepOf(Step::Divisor);
    step.divisor = options_.startDivisor;
    if (s.hertz) {
        if (!options_.frequencyOf)
            throw SvfError{s.at, "FREQUENCY: the adapter's frequencies are not known"};
        const auto fits = [&](std::uint32_t divisor) {
            const auto hz = options_.frequencyOf(divisor);
            if (!hz)
                throw SvfError{s.at, "FREQUENCY: JTAG_GetClock failed for divisor " + std::to_string(divisor)};
            return static_cast<double>(*hz) <= *s.hertz;
        };
        if (!fits(MaxDivisor))
            throw SvfError{s.at, "FREQUENCY: the adapter's slowest clock (divisor " + std::to_string(MaxDivisor) +
                                     ", " + std::to_string(*options_.frequencyOf(MaxDivisor)) +
                                     " Hz) is faster than that"};
        // The frequency falls as the divisor grows: the first one that fits.
        std::uint32_t low = 0, high = MaxDivisor;
        while (low < high) {
            const std::uint32_t mid = low + (high - low) / 2;
            if (fits(mid))
                high = mid;
            else
                low = mid + 1;
        }
        step.divisor = low;
    }
    steps.push_back(step);
}

} // namespace zeqsvf
