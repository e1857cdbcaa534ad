#pragma once

#include "adapter/JtagLink.h"
#include "config/SimConfig.h"

#include "remote/Socket.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zeqlib {

// A target elsewhere, reached over TCP with the remote_bitbang protocol.
//
// Bytes are queued and go out in writes of up to ChunkBytes; while a write
// goes out the link reads whatever answers to its 'R's have come back, so
// requests stay in flight without either end blocking the other on a full
// socket buffer, and a long read goes at the pace of the wire rather than
// of one round trip per chunk. flush() ends with an 'R' of its own when
// nothing else waits for an answer, and waits for every answer, so every
// call that sent something learns whether the target took it. A sink's
// bits must live until the flush that reads its answers. The TAP state is followed here from the TMS levels sent: the
// target cannot be asked.
//
// A target that sends text instead of answers (a server that refuses a
// second host says why in one line) fails the call with that text as the
// reason; when the text is there as soon as the connection is, connect()
// throws it as a LinkError.
class RemoteBitbangLink final : public JtagLink {
public:
    static constexpr std::size_t ChunkBytes = 64 * 1024;
    // The most of a target's text that a reason quotes.
    static constexpr std::size_t MaxReasonBytes = 200;

    // label names the adapter in messages.
    RemoteBitbangLink(std::string label, zeqsim::RemoteTarget target);
    ~RemoteBitbangLink() override;
    RemoteBitbangLink(const RemoteBitbangLink &) = delete;
    RemoteBitbangLink &operator=(const RemoteBitbangLink &) = delete;

    bool connect(std::string &error) override;
    // Sends 'Q' unless the link has failed, and closes.
    void disconnect() override;
    bool failed() const override { return failed_; }
    bool remote() const override { return true; }

    zeqsim::TapState state() const override { return state_; }
    void setTrst(bool asserted) override;
    void clockTms(const std::vector<bool> &tms) override;
    void shift(const zeqsim::BitVector &tdi, bool lastTms, zeqsim::BitVector *tdo) override;
    void idleClocks(std::uint64_t count, bool tdi) override;
    void flush() override;

    // Since connect(): flushes that waited for answers, and bytes sent.
    std::uint64_t roundTrips() const { return roundTrips_; }
    std::uint64_t bytesSent() const { return bytesSent_; }
    // Where it connects, "HOST:PORT".
    std::string where() const;

private:
    // Where the answers to the queued 'R's go, in order; null discards.
    struct Sink {
        zeqsim::BitVector *bits;
        std::size_t count;
    };

    void clock(bool tms, bool tdi, zeqsim::BitVector *tdo);
    void queue(char byte) { out_.push_back(byte); }
    void sendWhenFull()
    {
        if (out_.size() >= ChunkBytes)
            exchange(false);
    }
    // Writes the queue, reading the answers that arrive meanwhile; with
    // awaitAnswers, then reads every answer still due.
    void exchange(bool awaitAnswers);
    void deliver(const char *answers, std::size_t count);
    [[noreturn]] void fail(const std::string &why);
    std::string ioFailure(zeqrbb::IoResult result, const std::string &error) const;
    // Why the target sent bytes where none, or only '0' and '1', were due:
    // its line of text, or otherwise.
    std::string unexpected(const char *bytes, std::size_t count, const std::string &otherwise);
    void requireConnection();

    std::string label_;
    zeqsim::RemoteTarget target_;
    zeqrbb::Socket socket_;
    bool failed_ = false;

    zeqsim::TapState state_ = zeqsim::TapState::TestLogicReset;
    bool trstAsserted_ = false;
    std::optional<bool> trstOnWire_; // what the target was last told

    std::vector<char> out_;
    std::vector<Sink> sinks_;
    std::size_t sinkIndex_ = 0; // the sink the next answer goes to
    std::size_t sinkFilled_ = 0;
    std::size_t answersDue_ = 0;    // for every 'R' sent or queued
    std::size_t answersQueued_ = 0; // for the 'R's still in out_
    std::vector<char> in_;
    std::uint64_t roundTrips_ = 0;
    std::uint64_t bytesSent_ = 0;
};

} // namespace zeqlib
