#include "TargetSession.h"

#include "remote/Protocol.h"

namespace zeqrbb {

TargetSession::TargetSession(zeqsim::Chain &chain) : chain_(chain)
{
    chain_.setResetHeld(false);
}

TargetSession::~TargetSession()
{
    settle();
    if (zeqsim::ChainObserver *observer = chain_.observer())
        observer->sessionEnded();
}

bool TargetSession::feed(const char *data, std::size_t size, std::string &answers)
{
    answers_ = &answers;
    const bool more = apply(data, size, answers);
    shiftHeldScan();
    answers_ = nullptr;
    // What the chain has seen is written out, so a server killed between
    // requests leaves a file that plays.
    if (zeqsim::ChainObserver *observer = chain_.observer())
        observer->sync();
    return more;
}

bool TargetSession::apply(const char *data, std::size_t size, std::string &answers)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (IsPinsByte(c)) {
            const int v = c - '0';
            const bool tck = v & 4;
            tms_ = v & 2;
            tdi_ = v & 1;
            if (tck && !tck_)
                risingEdge(tms_, tdi_);
            tck_ = tck;
        } else if (c == ReadTdo) {
            if (heldScan_.empty())
                settle();
            if (!heldScan_.empty() || chain_.inUniformShift()) {
                // Owed until the scan is shifted: what TDO shows after the
                // clocks held so far.
                owed_.push_back({answers.size(), heldScan_.size()});
                answers.push_back('0');
            } else {
                answers.push_back(TdoByte(chain_.tdo()));
            }
        } else if (IsResetByte(c)) {
            settle();
            const int v = c - 'r';
            chain_.setResetHeld(v & 2);
            srst_ = v & 1;
        } else if (c == BlinkOn || c == BlinkOff) {
            blink_ = c == BlinkOn;
        } else if (c == Quit) {
            settle();
            return false;
        }
    }
    return true;
}

void TargetSession::risingEdge(bool tms, bool tdi)
{
    ++clocks_;
    if (tms) {
        settle();
        chain_.step(true, tdi);
        return;
    }
    // A scan's clock: TMS low keeps every device in its Shift state.
    if (!heldScan_.empty() || !owed_.empty()) {
        heldScan_.pushBack(tdi);
        return;
    }
    if (pending_ > 0 && tdi != pendingTdi_)
        settle();
    pendingTdi_ = tdi;
    ++pending_;
}

void TargetSession::shiftHeldScan()
{
    if (owed_.empty() && heldScan_.empty())
        return;
    const std::size_t count = heldScan_.size();
    const zeqsim::BitVector tdo = count ? chain_.shift(heldScan_, false) : zeqsim::BitVector();
    for (const OwedAnswer &answer : owed_)
        (*answers_)[answer.at] = TdoByte(answer.clocksBefore < count ? tdo.get(answer.clocksBefore) : chain_.tdo());
    heldScan_ = zeqsim::BitVector();
    owed_.clear();
}

void TargetSession::settle()
{
    shiftHeldScan();
    // Chain::idleClocks costs about as much as the scan path is long, so
    // short runs are cheaper clock by clock.
    if (pending_ > 64)
        chain_.idleClocks(pending_, pendingTdi_);
    else
        for (std::uint64_t i = 0; i < pending_; ++i)
            chain_.step(false, pendingTdi_);
    pending_ = 0;
}

} // namespace zeqrbb
