#pragma once

#include "adapter/JtagLink.h"
#include "sim/Chain.h"

#include <utility>

namespace zeqlib {

// A simulated chain in this process; nothing is queued.
class ChainLink final : public JtagLink {
public:
    explicit ChainLink(zeqsim::Chain chain) : chain_(std::move(chain)) {}

    zeqsim::TapState state() const override { return chain_.state(); }
    void setTrst(bool asserted) override { chain_.setResetHeld(asserted); }
    void clockTms(const std::vector<bool> &tms) override
    {
        for (bool level : tms)
            chain_.step(level, true);
    }
    void shift(const zeqsim::BitVector &tdi, bool lastTms, zeqsim::BitVector *tdo) override
    {
        zeqsim::BitVector out = chain_.shift(tdi, lastTms);
        if (tdo && tdo->empty())
            *tdo = std::move(out);
        else if (tdo)
            tdo->append(out);
    }
    void idleClocks(std::uint64_t count, bool tdi) override { chain_.idleClocks(count, tdi); }

    const zeqsim::Chain &chain() const { return chain_; }

private:
    zeqsim::Chain chain_;
};

} // namespace zeqlib
