#include "RbbServer.h"

#include "TargetSession.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>
#include <vector>

namespace zeqrbb {

namespace {

using Clock = std::chrono::steady_clock;

// How long a host may leave answers unread before it is dropped.
constexpr Millis AnswerTimeout{30000};
constexpr std::size_t ReadBytes = 256 * 1024;
constexpr Millis NewcomerGrace{200};

Millis Since(Clock::time_point then)
{
    return std::chrono::duration_cast<Millis>(Clock::now() - then);
}

} // namespace

const char *const BusyLine = "zeqjtag-rbb-server: busy: another host is connected; try again later\n";

// The host being served.
struct Connection {
    Connection(zeqsim::Chain &chain, Socket socket, std::string from)
        : client(std::move(socket)), peer(std::move(from)), session(chain), buffer(ReadBytes)
    {
    }

    bool writing() const { return answersSent < answers.size(); }
    // A newcomer is looked for only while none waits and the host stays.
    bool watchingListener() const { return !newcomer && !hostLeaving; }

    // How long the next wait may last: until the host must have taken its
    // answers, or the newcomer's grace ends. False when the host has
    // stopped reading its answers.
    bool nextWait(Millis &wait) const
    {
        wait = NoTimeout;
        if (writing()) {
            const Millis waited = Since(lastProgress);
            if (waited >= AnswerTimeout)
                return false;
            wait = AnswerTimeout - waited;
        }
        if (newcomer && !hostLeaving) {
            const Millis left = std::max(Millis(0), NewcomerGrace - Since(newcomerSince));
            wait = wait == NoTimeout ? left : std::min(wait, left);
        }
        return true;
    }

    // Sends what the host takes now; false when it is gone.
    bool sendAnswers()
    {
        std::size_t sent = 0;
        std::string error;
        if (SendSome(client, answers.data() + answersSent, answers.size() - answersSent, sent, error) != IoResult::Done)
            return false;
        if (sent > 0)
            lastProgress = Clock::now();
        answersSent += sent;
        return true;
    }

    Socket client;
    std::string peer;
    TargetSession session;
    std::vector<char> buffer;
    // Answers not yet taken by the host. The host's bytes are read only once
    // every answer has gone out, so a host that sends without reading stops
    // being read (TCP then stops it sending) and this never holds more than
    // the answers of one read.
    std::string answers;
    std::size_t answersSent = 0;
    bool quitting = false;
    // A newcomer gets a short grace before it is refused: the host being
    // served may have left already, with its last bytes (and so its FIN)
    // still on the way, and then the newcomer is simply next.
    bool hostLeaving = false;
    bool newcomer = false;
    Clock::time_point newcomerSince{};
    Clock::time_point lastProgress = Clock::now();
};

bool RbbServer::listen(const std::string &address, std::uint16_t port, std::string &error)
{
    listener_ = ListenTcp(address, port, error);
    // Non-blocking, so that a connection that goes away between poll and
    // accept never stalls the session being served.
    return listener_.valid() && SetNonBlocking(listener_);
}

bool RbbServer::serveOne(std::FILE *log, std::FILE *warnings)
{
    std::string peer;
    Socket client = acceptHost(peer, warnings);
    if (!client.valid())
        return false;
    std::fprintf(log, "connection from %s\n", peer.c_str());
    std::fflush(log);
    Connection connection(chain_, std::move(client), std::move(peer));
    while (serveStep(connection, warnings)) {
    }
    return true;
}

Socket RbbServer::acceptHost(std::string &peer, std::FILE *warnings)
{
    std::string error;
    for (;;) {
        SocketWait waiting{&listener_, false};
        if (WaitAny(&waiting, 1, NoTimeout, error) < 0)
            break;
        Socket client = AcceptTcp(listener_, peer, error);
        if (client.valid())
            return client;
        if (!error.empty())
            break; // with no error, the connection went away before it was taken
    }
    std::fprintf(warnings, "zeqjtag-rbb-server: accept failed: %s\n", error.c_str());
    std::fflush(warnings);
    return Socket();
}

bool RbbServer::serveStep(Connection &c, std::FILE *warnings)
{
    if (!c.writing()) {
        c.answers.clear();
        c.answersSent = 0;
        if (c.quitting)
            return false;
    }
    watchNewcomer(c, warnings);
    Millis wait;
    if (!c.nextWait(wait))
        return false; // the host stopped reading its answers
    SocketWait waits[2] = {{&c.client, c.writing()}, {&listener_, false}};
    const bool watchListener = c.watchingListener();
    std::string error;
    const int ready = WaitAny(waits, watchListener ? 2 : 1, wait, error);
    if (ready <= 0)
        return ready == 0;
    if (watchListener && waits[1].ready) {
        c.newcomer = true;
        c.newcomerSince = Clock::now();
    }
    if (!waits[0].ready)
        return true;
    return c.writing() ? c.sendAnswers() : takeRequests(c);
}

void RbbServer::watchNewcomer(Connection &c, std::FILE *warnings)
{
    if (!c.newcomer || c.hostLeaving)
        return;
    if (PeerFinishedSending(c.client)) {
        c.hostLeaving = true; // it has said all it will: the newcomer waits in the queue
    } else if (Since(c.newcomerSince) >= NewcomerGrace) {
        refuse(c.peer, warnings);
        c.newcomer = false;
    }
}

// Reads the host's bytes and applies them; false when it has gone away,
// perhaps in the middle of a scan.
bool RbbServer::takeRequests(Connection &c)
{
    std::size_t got = 0;
    std::string error;
    const IoResult read = ReceiveSome(c.client, c.buffer.data(), c.buffer.size(), got, Millis(0), error);
    if (read == IoResult::TimedOut)
        return true;
    if (read != IoResult::Done)
        return false;
    c.quitting = !c.session.feed(c.buffer.data(), got, c.answers);
    if (c.answers.size() > peakAnswers_)
        peakAnswers_ = c.answers.size();
    c.lastProgress = Clock::now();
    return true;
}

void RbbServer::refuse(const std::string &serving, std::FILE *warnings)
{
    std::string peer;
    std::string error;
    const Socket other = AcceptTcp(listener_, peer, error);
    if (!other.valid())
        return;
    std::size_t sent = 0;
    SendSome(other, BusyLine, std::strlen(BusyLine), sent, error);
    // Whatever it already sent is dropped, so that closing does not reset the
    // connection before the line gets there.
    char sink[4096];
    std::size_t got = 0;
    for (int i = 0; i < 16 && ReceiveSome(other, sink, sizeof sink, got, Millis(0), error) == IoResult::Done; ++i) {
    }
    ShutdownSend(other);
    std::fprintf(warnings, "zeqjtag-rbb-server: refused %s: already serving %s\n", peer.c_str(), serving.c_str());
    std::fflush(warnings);
}

} // namespace zeqrbb
