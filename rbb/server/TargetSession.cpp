#include "TargetSession.h"

#include "remote/Protocol.h"

namespace zeqrbb {

TargetSession::TargetSession(zeqsim::Chain &chain) : chain_(chain)
{
    chain_.setResetHeld(false);
}

bool TargetSession::feed(const char *data, std::size_t size, std::string &answers)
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
            settle();
            answers.push_back(TdoByte(chain_.tdo()));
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
    if (pending_ > 0 && tdi != pendingTdi_)
        settle();
    pendingTdi_ = tdi;
    ++pending_;
}

void TargetSession::settle()
{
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
