#pragma once

#include "sim/BitVector.h"
#include "sim/TapController.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace zeqlib {

// The connection to a target failed; the link stays failed until the
// adapter is closed and opened again.
class LinkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What an adapter drives its JTAG target through: TCK with TMS and TDI, TDO
// back, and TRST. Work may be queued: TDO asked for is in place, and
// everything has reached the target, once flush() returns. Calls that talk
// to a target elsewhere throw LinkError when the connection fails.
class JtagLink {
public:
    virtual ~JtagLink() = default;

    // A session with the target begins and ends with the adapter's.
    virtual bool connect(std::string & /*error*/) { return true; }
    virtual void disconnect() {}
    virtual bool failed() const { return false; }
    // A remote target is not clocked in loop-back.
    virtual bool remote() const { return false; }

    // The TAP state every controller of the target is in, as far as known.
    virtual zeqsim::TapState state() const = 0;
    virtual void setTrst(bool asserted) = 0;
    // One clock per TMS level, TDI high.
    virtual void clockTms(const std::vector<bool> &tms) = 0;
    // One clock per bit of tdi, TMS low except lastTms with the last; the TDO
    // of every clock is appended to *tdo when tdo is given.
    virtual void shift(const zeqsim::BitVector &tdi, bool lastTms, zeqsim::BitVector *tdo) = 0;
    // count clocks with TMS low and TDI at one level.
    virtual void idleClocks(std::uint64_t count, bool tdi) = 0;
    virtual void flush() {}

    void moveTo(zeqsim::TapState target) { clockTms(zeqsim::TmsPath(state(), target)); }
    // Five clocks with TMS high: Test-Logic-Reset from any state.
    void resetByTms() { clockTms(std::vector<bool>(5, true)); }
};

} // namespace zeqlib
