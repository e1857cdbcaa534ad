#pragma once

#include "sim/Chain.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zeqrbb {

// The target end of one remote_bitbang connection: applies the host's bytes
// to a chain and collects the answers. The chain steps on each rising edge
// of TCK with the TMS and TDI levels of that byte; 'R' answers what TDO shows
// at that moment. Runs of clocks that nobody samples, with TMS low and TDI
// steady, are applied in bulk, so idle clocking costs little however long.
class TargetSession {
public:
    // A new connection starts with TCK, TMS and TDI low and TRST released;
    // the TAP states stay as the last connection left them.
    explicit TargetSession(zeqsim::Chain &chain);
    TargetSession(const TargetSession &) = delete;
    TargetSession &operator=(const TargetSession &) = delete;
    ~TargetSession() { settle(); }

    // Applies the bytes up to 'Q' and appends the answers to its 'R's.
    // False once 'Q' has been seen: the host is done.
    bool feed(const char *data, std::size_t size, std::string &answers);

    std::uint64_t clocks() const { return clocks_; }
    bool blinking() const { return blink_; }
    bool srstAsserted() const { return srst_; }

private:
    void risingEdge(bool tms, bool tdi);
    // Applies the clocks held back.
    void settle();

    zeqsim::Chain &chain_;
    bool tck_ = false;
    bool tms_ = false;
    bool tdi_ = false;
    bool blink_ = false;
    bool srst_ = false;
    std::uint64_t pending_ = 0; // clocks with TMS low and TDI pendingTdi_
    bool pendingTdi_ = false;
    std::uint64_t clocks_ = 0;
};

} // namespace zeqrbb
