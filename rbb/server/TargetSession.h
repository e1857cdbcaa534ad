#pragma once

#include "sim/Chain.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeqrbb {

// The target end of one remote_bitbang connection: applies the host's bytes
// to a chain and collects the answers. The chain steps on each rising edge
// of TCK with the TMS and TDI levels of that byte; 'R' answers what TDO shows
// at that moment. Runs of clocks that nobody samples, with TMS low and TDI
// steady, are applied in bulk, so idle clocking costs little however long;
// so are the clocks of a scan through Shift-DR or Shift-IR that samples TDO
// before each edge (a host's read): their answers are filled in once the
// run is shifted, before feed() returns.
class TargetSession {
public:
    // A new connection starts with TCK, TMS and TDI low and TRST released;
    // the TAP states stay as the last connection left them.
    explicit TargetSession(zeqsim::Chain &chain);
    TargetSession(const TargetSession &) = delete;
    TargetSession &operator=(const TargetSession &) = delete;
    ~TargetSession();

    // Applies the bytes up to 'Q' and appends the answers to its 'R's.
    // False once 'Q' has been seen: the host is done.
    bool feed(const char *data, std::size_t size, std::string &answers);

    std::uint64_t clocks() const { return clocks_; }
    bool blinking() const { return blink_; }
    bool srstAsserted() const { return srst_; }

private:
    bool apply(const char *data, std::size_t size, std::string &answers);
    void risingEdge(bool tms, bool tdi);
    // Applies the clocks held back.
    void settle();
    // Shifts the scan clocks held back and fills in the answers they owe.
    void shiftHeldScan();

    zeqsim::Chain &chain_;
    bool tck_ = false;
    bool tms_ = false;
    bool tdi_ = false;
    bool blink_ = false;
    bool srst_ = false;
    std::uint64_t pending_ = 0; // clocks with TMS low and TDI pendingTdi_
    bool pendingTdi_ = false;
    // Scan clocks held back in a Shift state every device is in (TMS low),
    // and the answers owed: where each is in the answers, and how many of
    // those clocks had come before its 'R'.
    struct OwedAnswer {
        std::size_t at;
        std::size_t clocksBefore;
    };
    zeqsim::BitVector heldScan_;
    std::vector<OwedAnswer> owed_;
    std::string *answers_ = nullptr; // feed()'s, while it runs
    std::uint64_t clocks_ = 0;
};

} // namespace zeqrbb
