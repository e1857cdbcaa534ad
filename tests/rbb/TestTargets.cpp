/*
 * Runs TCP targets on loopback, each with a background thread that accepts hosts and reads what
 * they send. A constructor opens the listener before it starts the thread, so the port is known
 * and hosts can connect as soon as it returns. The threads wait in short steps and look at
 * stopping_ in between; the destructors set that flag and join.
 */
#include "TestTargets.h"

#include "TargetSession.h"

namespace rbbtest {

namespace {

// Bounds each idle wait in run(), and so how late stopping_ is noticed.
constexpr zeqrbb::Millis Tick{50};

zeqrbb::Socket listenLoopback(std::uint16_t &port)
{
    std::string error;
    // Port 0 lets the system choose a free port, which is then read back from the listener.
    zeqrbb::Socket listener = zeqrbb::ListenTcp("127.0.0.1", 0, error);
    port = zeqrbb::LocalPort(listener);
    return listener;
}

bool readable(const zeqrbb::Socket &socket, zeqrbb::Millis timeout)
{
    return zeqrbb::WaitReadable(socket, timeout);
}

} // namespace

ThreadTarget::ThreadTarget(zeqsim::Chain chain) : chain_(std::move(chain))
{
    listener_ = listenLoopback(port_);
    thread_ = std::thread([this] { run(); });
}

ThreadTarget::~ThreadTarget()
{
    stopping_ = true;
    thread_.join();
}

std::string ThreadTarget::received()
{
    const std::lock_guard lock(mutex_);
    return received_;
}

void ThreadTarget::run()
{
    std::vector<char> buffer(256 * 1024);
    while (!stopping_) {
        if (!readable(listener_, Tick))
            continue;
        std::string peer;
        std::string error;
        const zeqrbb::Socket client = zeqrbb::AcceptTcp(listener_, peer, error);
        if (!client.valid())
            continue;
        ++connections_;
        zeqrbb::TargetSession session(chain_);
        for (bool more = true; more && !stopping_;) {
            std::size_t got = 0;
            const zeqrbb::IoResult r = zeqrbb::ReceiveSome(client, buffer.data(), buffer.size(), got, Tick, error);
            if (r == zeqrbb::IoResult::TimedOut)
                continue;
            if (r != zeqrbb::IoResult::Done)
                break;
            {
                // Recorded before the answers go out, so a test that has read an answer finds the
                // bytes behind it in received().
                const std::lock_guard lock(mutex_);
                received_.append(buffer.data(), got);
            }
            std::string answers;
            // A false result ends the connection, but only after the answers of this last read are
            // sent.
            more = session.feed(buffer.data(), got, answers);
            if (!answers.empty() && zeqrbb::SendAll(client, answers.data(), answers.size(), zeqrbb::Millis(5000),
                                                    error) != zeqrbb::IoResult::Done)
                break;
        }
    }
}

SilentTarget::SilentTarget(std::string greeting)
{
    listener_ = listenLoopback(port_);
    // The greeting is captured by copy, as the parameter is gone once the constructor returns.
    thread_ = std::thread([this, greeting] {
        // Holding the accepted sockets keeps the connections open until the thread ends.
        std::vector<zeqrbb::Socket> clients;
        std::vector<char> sink(65536);
        std::string error;
        while (!stopping_) {
            if (readable(listener_, zeqrbb::Millis(10))) {
                std::string peer;
                clients.push_back(zeqrbb::AcceptTcp(listener_, peer, error));
                if (!greeting.empty())
                    zeqrbb::SendAll(clients.back(), greeting.data(), greeting.size(), zeqrbb::Millis(1000), error);
            }
            for (const zeqrbb::Socket &c : clients) {
                // A zero timeout keeps one quiet host from delaying the others.
                std::size_t got = 0;
                if (c.valid())
                    zeqrbb::ReceiveSome(c, sink.data(), sink.size(), got, zeqrbb::Millis(0), error);
            }
        }
    });
}

SilentTarget::~SilentTarget()
{
    stopping_ = true;
    thread_.join();
}

std::uint16_t UnusedPort()
{
    std::uint16_t port = 0;
    listenLoopback(port); // closed again at once
    return port;
}

} // namespace rbbtest
