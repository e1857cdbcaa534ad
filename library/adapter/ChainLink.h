#pragma once

#include "adapter/JtagLink.h"
#include "sim/Chain.h"
#include "sim/SvfRecorder.h"

#include <memory>
#include <string>
#include <utility>

namespace zeqlib {

// A simulated chain in this process; nothing is queued. With a recording
// path, what the adapter does to the chain is recorded as SVF there from the
// first open on; each close writes out what is complete.
class ChainLink final : public JtagLink {
public:
    explicit ChainLink(zeqsim::Chain chain, std::string recordPath = {}, std::string heading = {})
        : chain_(std::move(chain)), recordPath_(std::move(recordPath)), heading_(std::move(heading))
    {
    }

    bool connect(std::string &error) override
    {
        if (recordPath_.empty() || recorder_)
            return true;
        recorder_ = zeqsim::SvfRecorder::toFile(recordPath_, heading_, error);
        if (!recorder_)
            return false;
        chain_.setObserver(recorder_.get());
        return true;
    }
    void disconnect() override
    {
        if (recorder_)
            recorder_->sessionEnded();
    }
    void flush() override
    {
        if (recorder_)
            recorder_->sync();
    }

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
    std::string recordPath_;
    std::string heading_;
    std::unique_ptr<zeqsim::SvfRecorder> recorder_;
};

} // namespace zeqlib
