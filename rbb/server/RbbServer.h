#pragma once

#include "remote/Socket.h"
#include "sim/Chain.h"
#include "sim/SvfRecorder.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace zeqrbb {

// What a host that connects while another is served reads before the server
// closes its connection: one line of text. remote_bitbang has no way to say
// "busy", and any byte but '0' or '1' where an answer is due makes a host
// give up at once instead of waiting for its time-out; a person at a
// terminal reads why.
extern const char *const BusyLine;

struct Connection;

// Serves one chain over remote_bitbang, one connection at a time.
class RbbServer {
public:
    explicit RbbServer(zeqsim::Chain chain) : chain_(std::move(chain)) {}

    // address is numeric or a name of this machine.
    bool listen(const std::string &address, std::uint16_t port, std::string &error);
    std::uint16_t port() const { return LocalPort(listener_); }
    // The numeric address listened on.
    std::string host() const { return LocalHost(listener_); }

    // Waits for the next connection and serves it until the host says 'Q',
    // closes or stops reading answers; says so in one line on log. A host
    // that connects meanwhile reads BusyLine and is closed within 0.2 s, with
    // one line on warnings naming it, unless the host served has hung up by
    // then. False, with one line on warnings, when the listener fails.
    bool serveOne(std::FILE *log, std::FILE *warnings = stderr);

    // The most answers held at once for a host that had not taken them yet,
    // over every connection served.
    std::size_t peakAnswerBytes() const { return peakAnswers_; }

    zeqsim::Chain &chain() { return chain_; }

    // Records what every host does to the chain from now on; the recording
    // ends with the server.
    void record(std::unique_ptr<zeqsim::SvfRecorder> recorder)
    {
        recorder_ = std::move(recorder);
        chain_.setObserver(recorder_.get());
    }

private:
    // The steps of serveOne, over the state of the connection served.
    Socket acceptHost(std::string &peer, std::FILE *warnings);
    bool serveStep(Connection &c, std::FILE *warnings);
    void watchNewcomer(Connection &c, std::FILE *warnings);
    bool takeRequests(Connection &c);
    void refuse(const std::string &serving, std::FILE *warnings);

    zeqsim::Chain chain_;
    std::unique_ptr<zeqsim::SvfRecorder> recorder_;
    Socket listener_;
    std::atomic<std::size_t> peakAnswers_{0};
};

} // namespace zeqrbb
