#include "adapter/RemoteBitbangLink.h"

#include "remote/Protocol.h"

#include <algorithm>
#include <chrono>
#include <string_view>
#include <utility>

namespace zeqlib {

using zeqsim::BitVector;
using zeqsim::TapState;

namespace {

std::string ByteText(char byte)
{
    return std::to_string(static_cast<unsigned char>(byte));
}

} // namespace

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
    // A target that refuses the connection may have said so already; one
    // that sends nothing until asked shows nothing here and is not waited for.
    char early[MaxReasonBytes];
    std::size_t got = 0;
    const zeqrbb::IoResult said = zeqrbb::ReceiveSome(socket_, early, sizeof early, got, zeqrbb::Millis(0), why);
    if (said == zeqrbb::IoResult::Done)
        fail(unexpected(early, got, "sent byte " + ByteText(early[0]) + " before it was asked anything"));
    if (said != zeqrbb::IoResult::TimedOut)
        fail(ioFailure(said, why));
    return true;
}

void RemoteBitbangLink::disconnect()
{
    if (socket_.valid() && !failed_) {
        // Every call flushes, so nothing is left queued; the goodbye is a
        // courtesy and not waited for.
        const char quit = zeqrbb::Quit;
        std::string ignored;
        zeqrbb::SendAll(socket_, &quit, 1, zeqrbb::Millis(0), ignored);
    }
    socket_.close();
    failed_ = false;
    out_.clear();
    sinks_.clear();
    sinkIndex_ = sinkFilled_ = answersDue_ = answersQueued_ = 0;
}

void RemoteBitbangLink::fail(const std::string &why)
{
    failed_ = true;
    socket_.close();
    out_.clear();
    sinks_.clear();
    sinkIndex_ = sinkFilled_ = answersDue_ = answersQueued_ = 0;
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
        ++answersQueued_;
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
        answersDue_ = answersQueued_ = 1;
    }
    exchange(true);
}

std::string RemoteBitbangLink::ioFailure(zeqrbb::IoResult result, const std::string &error) const
{
    switch (result) {
    case zeqrbb::IoResult::Closed:
        return "the connection was closed";
    case zeqrbb::IoResult::TimedOut:
        return "no answer within " + std::to_string(target_.timeoutMs) + " ms";
    default:
        return error;
    }
}

namespace {

// The first line of bytes when it reads as text: no control bytes but the
// line end. Empty otherwise.
std::string TextLine(std::string_view bytes)
{
    std::string_view line = bytes.substr(0, bytes.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    for (const char c : line) {
        const auto u = static_cast<unsigned char>(c);
        if ((u < 0x20 && c != '\t') || u == 0x7F)
            return {};
    }
    return std::string(line);
}

} // namespace

std::string RemoteBitbangLink::unexpected(const char *bytes, std::size_t count, const std::string &otherwise)
{
    // The rest of the line, if it is already here: a refusal comes in one
    // piece, and nothing is waited for.
    std::string text(bytes, count);
    char more[MaxReasonBytes];
    std::size_t got = 0;
    std::string ignored;
    while (text.size() < MaxReasonBytes && text.find('\n') == std::string::npos &&
           zeqrbb::ReceiveSome(socket_, more, MaxReasonBytes - text.size(), got, zeqrbb::Millis(0), ignored) ==
               zeqrbb::IoResult::Done)
        text.append(more, got);
    const std::string line = TextLine(text.substr(0, MaxReasonBytes));
    if (!line.empty())
        return line;
    return otherwise;
}

void RemoteBitbangLink::exchange(bool awaitAnswers)
{
    if (out_.empty() && !(awaitAnswers && answersDue_ > 0))
        return;
    std::string error;
    if (answersDue_ == answersQueued_) {
        // Every answer asked for so far has been read, so anything waiting
        // now is more than the target was asked for: the answers are out of step.
        char early = 0;
        std::size_t got = 0;
        const zeqrbb::IoResult unasked = zeqrbb::ReceiveSome(socket_, &early, 1, got, zeqrbb::Millis(0), error);
        if (unasked == zeqrbb::IoResult::Done)
            fail(unexpected(&early, 1, "sent byte " + ByteText(early) + " when no answer was due"));
        if (unasked != zeqrbb::IoResult::TimedOut)
            fail(ioFailure(unasked, error));
    }
    // The queue goes out while the answers that arrive meanwhile are read,
    // so the target never stops for a full socket buffer of answers and
    // neither end waits on the other; only a flush waits for the last answer.
    const bool waits = awaitAnswers;
    const auto timeout = std::chrono::milliseconds(target_.timeoutMs);
    auto lastProgress = std::chrono::steady_clock::now();
    std::size_t sent = 0;
    in_.resize(ChunkBytes);
    while (sent < out_.size() || (awaitAnswers && answersDue_ > 0)) {
        zeqrbb::SocketWait ready[2];
        std::size_t count = 0;
        const bool reading = answersDue_ > 0, writing = sent < out_.size();
        if (reading)
            ready[count++] = {&socket_, false, false};
        if (writing)
            ready[count++] = {&socket_, true, false};
        const int woke = zeqrbb::WaitAny(ready, count, timeout, error);
        if (woke < 0)
            fail(error);
        bool progress = false;
        if (reading && ready[0].ready) {
            std::size_t got = 0;
            const zeqrbb::IoResult read = zeqrbb::ReceiveSome(socket_, in_.data(), std::min(answersDue_, in_.size()),
                                                              got, zeqrbb::Millis(0), error);
            if (read == zeqrbb::IoResult::Done) {
                deliver(in_.data(), got);
                answersDue_ -= got;
                progress = true;
            } else if (read != zeqrbb::IoResult::TimedOut) {
                fail(ioFailure(read, error));
            }
        }
        if (writing && ready[count - 1].ready) {
            std::size_t took = 0;
            const zeqrbb::IoResult write =
                zeqrbb::SendSome(socket_, out_.data() + sent, out_.size() - sent, took, error);
            if (write != zeqrbb::IoResult::Done)
                fail(ioFailure(write, error));
            sent += took;
            progress = progress || took > 0;
        }
        const auto now = std::chrono::steady_clock::now();
        if (progress)
            lastProgress = now;
        else if (now - lastProgress >= timeout)
            fail(ioFailure(zeqrbb::IoResult::TimedOut, error));
    }
    bytesSent_ += out_.size();
    out_.clear();
    answersQueued_ = 0;
    if (waits)
        ++roundTrips_;
    if (answersDue_ == 0) {
        sinks_.clear();
        sinkIndex_ = sinkFilled_ = 0;
    }
}

void RemoteBitbangLink::deliver(const char *answers, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const char c = answers[i];
        if (c != '0' && c != '1')
            fail(unexpected(answers + i, count - i, "answered byte " + ByteText(c) + " to 'R'"));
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
