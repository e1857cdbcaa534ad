#include "adapter/RemoteBitbangLink.h"

#include "remote/Protocol.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace zeqlib {

using zeqsim::BitVector;
using zeqsim::TapState;

RemoteBitbangLink::RemoteBitbangLink(std::string label, zeqsim::RemoteTarget target)
    : label_(std::move(label)), target_(std::move(target))
{
}

RemoteBitbangLink::~RemoteBitbangLink()
{
    disconnect();
}

std::string RemoteBitbangLink::where() const
{
    return zeqsim::RemoteTargetText(target_);
}

bool RemoteBitbangLink::connect(std::string &error)
{
    disconnect();
    std::string why;
    socket_ = zeqrbb::ConnectTcp(target_.host, target_.port, zeqrbb::Millis(target_.timeoutMs), why);
    if (!socket_.valid()) {
        error = label_ + ": cannot connect to the remote_bitbang target at " + where() + " (" + why + ")";
        return false;
    }
    failed_ = false;
    state_ = TapState::TestLogicReset;
    trstOnWire_.reset();
    roundTrips_ = 0;
    bytesSent_ = 0;
    out_.reserve(ChunkBytes + 8);
    return true;
}

void RemoteBitbangLink::disconnect()
{
    if (socket_.valid() && !failed_) {
        // Every call flushes, so nothing is left queued; the goodbye is a
        // courtesy and not waited for.
        const char quit = zeqrbb::Quit;
        zeqrbb::SendAll(socket_, &quit, 1, zeqrbb::Millis(0));
    }
    socket_.close();
    failed_ = false;
    out_.clear();
    sinks_.clear();
    sinkIndex_ = sinkFilled_ = answersDue_ = 0;
}

void RemoteBitbangLink::fail(const std::string &why)
{
    failed_ = true;
    socket_.close();
    out_.clear();
    sinks_.clear();
    sinkIndex_ = sinkFilled_ = answersDue_ = 0;
    throw LinkError(label_ + ": remote_bitbang target at " + where() + ": " + why);
}

void RemoteBitbangLink::requireConnection()
{
    if (failed_)
        throw LinkError(label_ + ": the connection to " + where() + " was lost; close and open the adapter");
    if (!socket_.valid())
        throw LinkError(label_ + ": not connected");
}

void RemoteBitbangLink::setTrst(bool asserted)
{
    trstAsserted_ = asserted;
    if (asserted)
        state_ = TapState::TestLogicReset;
    if (!socket_.valid() || trstOnWire_ == asserted)
        return;
    queue(zeqrbb::ResetByte(asserted, false));
    trstOnWire_ = asserted;
    sendWhenFull();
}

void RemoteBitbangLink::clock(bool tms, bool tdi, BitVector *tdo)
{
    char bytes[3];
    out_.insert(out_.end(), bytes, bytes + zeqrbb::EncodeClock(bytes, tms, tdi, tdo != nullptr));
    if (tdo) {
        if (sinks_.empty() || sinks_.back().bits != tdo)
            sinks_.push_back({tdo, 0});
        ++sinks_.back().count;
        ++answersDue_;
    }
    // TRST holds every controller in Test-Logic-Reset.
    state_ = trstAsserted_ ? TapState::TestLogicReset : zeqsim::NextTapState(state_, tms);
    sendWhenFull();
}

void RemoteBitbangLink::clockTms(const std::vector<bool> &tms)
{
    requireConnection();
    for (bool level : tms)
        clock(level, true, nullptr);
}

void RemoteBitbangLink::shift(const BitVector &tdi, bool lastTms, BitVector *tdo)
{
    requireConnection();
    const std::size_t n = tdi.size();
    for (std::size_t i = 0; i < n; ++i)
        clock(i + 1 == n && lastTms, tdi.get(i), tdo);
}

void RemoteBitbangLink::idleClocks(std::uint64_t count, bool tdi)
{
    requireConnection();
    char pair[2];
    zeqrbb::EncodeClock(pair, false, tdi, false);
    while (count > 0) {
        const std::size_t room = std::max<std::size_t>(1, (ChunkBytes - std::min(out_.size(), ChunkBytes)) / 2);
        const std::uint64_t n = std::min<std::uint64_t>(count, room);
        for (std::uint64_t i = 0; i < n; ++i)
            out_.insert(out_.end(), pair, pair + 2);
        // TMS low settles every state within three clocks.
        for (std::uint64_t i = 0; i < std::min<std::uint64_t>(n, 3); ++i)
            state_ = trstAsserted_ ? TapState::TestLogicReset : zeqsim::NextTapState(state_, false);
        count -= n;
        sendWhenFull();
    }
}

void RemoteBitbangLink::flush()
{
    if (out_.empty())
        return;
    requireConnection();
    if (answersDue_ == 0) {
        queue(zeqrbb::ReadTdo);
        sinks_.push_back({nullptr, 1});
        answersDue_ = 1;
    }
    exchange();
}

namespace {

std::string ioFailure(zeqrbb::IoResult result, std::uint32_t timeoutMs)
{
    switch (result) {
    case zeqrbb::IoResult::Closed:
        return "the connection was closed";
    case zeqrbb::IoResult::TimedOut:
        return "no answer within " + std::to_string(timeoutMs) + " ms";
    default:
        return std::strerror(errno);
    }
}

} // namespace

void RemoteBitbangLink::exchange()
{
    if (out_.empty())
        return;
    // Every answer asked for so far has been read, so anything waiting now
    // is more than the target was asked for: the answers are out of step.
    char early = 0;
    std::size_t got = 0;
    const zeqrbb::IoResult unasked = zeqrbb::ReceiveSome(socket_, &early, 1, got, zeqrbb::Millis(0));
    if (unasked == zeqrbb::IoResult::Done)
        fail("sent byte " + std::to_string(static_cast<unsigned char>(early)) + " when no answer was due");
    if (unasked != zeqrbb::IoResult::TimedOut)
        fail(ioFailure(unasked, target_.timeoutMs));
    const zeqrbb::Millis timeout(target_.timeoutMs);
    const zeqrbb::IoResult sent = zeqrbb::SendAll(socket_, out_.data(), out_.size(), timeout);
    if (sent != zeqrbb::IoResult::Done)
        fail(ioFailure(sent, target_.timeoutMs));
    bytesSent_ += out_.size();
    out_.clear();
    if (answersDue_ == 0)
        return;
    ++roundTrips_;
    in_.resize(std::min(answersDue_, ChunkBytes));
    while (answersDue_ > 0) {
        const zeqrbb::IoResult read =
            zeqrbb::ReceiveSome(socket_, in_.data(), std::min(answersDue_, in_.size()), got, timeout);
        if (read != zeqrbb::IoResult::Done)
            fail(ioFailure(read, target_.timeoutMs));
        deliver(in_.data(), got);
        answersDue_ -= got;
    }
    sinks_.clear();
    sinkIndex_ = sinkFilled_ = 0;
}

void RemoteBitbangLink::deliver(const char *answers, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char c = answers[i];
        if (c != '0' && c != '1')
            fail("answered byte " + std::to_string(static_cast<unsigned char>(c)) + " to 'R'");
        Sink &sink = sinks_[sinkIndex_];
        if (sink.bits)
            sink.bits->pushBack(c == '1');
        if (++sinkFilled_ == sink.count) {
            ++sinkIndex_;
            sinkFilled_ = 0;
        }
    }
}

} // namespace zeqlib
