// What both systems share: the owned descriptor, the walk over a name's
// addresses to connect or listen, the send and receive loops with their
// time-outs, address text and the loopback check. The system calls are in
// platform/.
#include "remote/Socket.h"

#include "remote/platform/SocketShim.h"

#include <array>
#include <utility>
#include <vector>

namespace zeqrbb {

using shim::Endpoint;
using shim::Family;

namespace {

// How many connections may queue in the system before AcceptTcp takes them.
constexpr int ListenBacklog = 4;

// "127.0.0.1:5555", "[::1]:5555".
std::string AddressText(const Endpoint &endpoint)
{
    std::string host;
    std::uint16_t port = 0;
    // An endpoint that is neither IPv4 nor IPv6 has no numeric form and comes out as "?:0".
    if (!shim::NumericHost(endpoint, host, port))
        host = "?";
    if (endpoint.family == Family::V6)
        host = "[" + host + "]";
    return host + ":" + std::to_string(port);
}

std::vector<Endpoint> Addresses(const std::string &host, std::uint16_t port, const shim::ResolverHints &hints,
                                std::string &error)
{
    std::vector<Endpoint> found;
    // A failed lookup keeps the resolver's reason; a lookup that succeeds with nothing needs one
    // of its own. Either way the list is empty, so the callers' loops do not run and they return
    // an invalid socket with error set.
    if (shim::Resolve(host, port, hints, found, error) && found.empty())
        error = "no address for " + host;
    return found;
}

// One wait of a send or receive loop: Done to try again.
IoResult Await(const Socket &socket, bool forWrite, Millis timeout, std::string &error)
{
    switch (shim::WaitFor(socket.fd(), forWrite, timeout, error)) {
    case 0:
        return IoResult::TimedOut;
    case 1:
        return IoResult::Done;
    default:
        return IoResult::Failed;
    }
}

} // namespace

Socket &Socket::operator=(Socket &&other) noexcept
{
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

void Socket::close()
{
    if (fd_ != InvalidSocket)
        shim::CloseSocket(fd_);
    // Forgetting the number makes a second close, such as the destructor's, do nothing. The system
    // may already have given the same number to another socket.
    fd_ = InvalidSocket;
}

NativeSocket Socket::release()
{
    // From here on the caller must close the descriptor; this object no longer will.
    return std::exchange(fd_, InvalidSocket);
}

Socket ConnectTcp(const std::string &host, std::uint16_t port, Millis timeout, std::string &error)
{
    // The time-out applies to each address in turn, so a name with two silent addresses and a 5000
    // ms time-out can take about 10 seconds to fail. Each continue destroys s, which closes that
    // attempt's socket.
    for (const Endpoint &address : Addresses(host, port, {}, error)) {
        Socket s(shim::OpenSocket(address, true, error));
        if (!s.valid())
            continue;
        const shim::ConnectStep step = shim::StartConnect(s.fd(), address, error);
        if (step == shim::ConnectStep::Failed)
            continue;
        if (step == shim::ConnectStep::InProgress) {
            // Writable only means that the attempt is over, not that it worked, so
            // ConnectSucceeded must still ask for the outcome. On -1 WaitFor has set error itself;
            // on 0 the reason is written here.
            const int ready = shim::WaitFor(s.fd(), true, timeout, error);
            if (ready == 0)
                error = "no answer within " + std::to_string(timeout.count()) + " ms";
            if (ready <= 0 || !shim::ConnectSucceeded(s.fd(), error))
                continue;
        }
        shim::SetNoDelay(s.fd());
        // An earlier address may have left its reason here although this one connected.
        error.clear();
        return s;
    }
    return Socket();
}

Socket ListenTcp(const std::string &address, std::uint16_t port, std::string &error)
{
    // The hints ask for addresses to listen on and allow a name as well as a number. The socket is
    // opened blocking; SetNonBlocking changes that for a server that needs it.
    for (const Endpoint &local : Addresses(address, port, {true, false}, error)) {
        Socket s(shim::OpenSocket(local, false, error));
        if (!s.valid() || !shim::BindAndListen(s.fd(), local, ListenBacklog, error))
            continue;
        error.clear();
        return s;
    }
    return Socket();
}

std::uint16_t LocalPort(const Socket &socket)
{
    Endpoint local;
    std::string host;
    std::uint16_t port = 0;
    // Asking the system, not the caller's arguments, is what reveals the port chosen when
    // ListenTcp was given port 0.
    if (!shim::LocalEndpoint(socket.fd(), local) || !shim::NumericHost(local, host, port))
        return 0;
    return port;
}

std::string LocalHost(const Socket &socket)
{
    Endpoint local;
    std::string host;
    std::uint16_t port = 0;
    if (!shim::LocalEndpoint(socket.fd(), local) || !shim::NumericHost(local, host, port))
        return {};
    return host;
}

Socket AcceptTcp(const Socket &listener, std::string &peer, std::string &error)
{
    NativeSocket client = InvalidSocket;
    Endpoint from;
    // Cleared first because an empty error is how the caller tells that no connection was waiting
    // from a real failure. peer is written only when a connection was taken.
    error.clear();
    if (shim::Accept(listener.fd(), client, from, error) != shim::AcceptStep::Accepted)
        return Socket();
    Socket s(client);
    shim::SetNoDelay(s.fd());
    peer = AddressText(from);
    return s;
}

bool WaitReadable(const Socket &socket, Millis timeout)
{
    std::string ignored;
    // A time-out (0) and a failure (-1) both become false, and the reason for a failure is
    // dropped.
    return shim::WaitFor(socket.fd(), false, timeout, ignored) > 0;
}

IoResult SendAll(const Socket &socket, const void *data, std::size_t size, Millis timeout, std::string &error)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        std::size_t sent = 0;
        // Moved goes straight round the loop to send the rest: if 4 of 10 bytes went, bytes
        // advances by 4 and size becomes 6. Only WouldBlock reaches the wait below, so the
        // time-out starts afresh at each stall and does not limit the whole transfer.
        switch (shim::SendOnce(socket.fd(), bytes, size, sent, error)) {
        case shim::Transfer::Moved:
            bytes += sent;
            size -= sent;
            continue;
        case shim::Transfer::WouldBlock:
            break;
        case shim::Transfer::Closed:
            return IoResult::Closed;
        case shim::Transfer::Failed:
            return IoResult::Failed;
        }
        if (const IoResult waited = Await(socket, true, timeout, error); waited != IoResult::Done)
            return waited;
    }
    return IoResult::Done;
}

IoResult SendSome(const Socket &socket, const void *data, std::size_t size, std::size_t &sent, std::string &error)
{
    sent = 0;
    switch (shim::SendOnce(socket.fd(), data, size, sent, error)) {
    case shim::Transfer::Moved:
    case shim::Transfer::WouldBlock:
        return IoResult::Done;
    case shim::Transfer::Closed:
        return IoResult::Closed;
    case shim::Transfer::Failed:
        break;
    }
    return IoResult::Failed;
}

IoResult ReceiveSome(const Socket &socket, void *buffer, std::size_t capacity, std::size_t &got, Millis timeout,
                     std::string &error)
{
    got = 0;
    for (;;) {
        // Receiving is tried before waiting, so bytes that have already arrived are returned
        // without a poll. capacity must be at least 1, because a receive that yields 0 bytes is
        // taken as the peer's end.
        switch (shim::ReceiveOnce(socket.fd(), buffer, capacity, got, error)) {
        case shim::Transfer::Moved:
            return IoResult::Done;
        case shim::Transfer::WouldBlock:
            break;
        case shim::Transfer::Closed:
            return IoResult::Closed;
        case shim::Transfer::Failed:
            return IoResult::Failed;
        }
        if (const IoResult waited = Await(socket, false, timeout, error); waited != IoResult::Done)
            return waited;
    }
}

bool IsLoopbackAddress(const std::string &address)
{
    std::array<unsigned char, 16> b{};
    // An IPv4 address fills only the first 4 bytes of b, an IPv6 address all 16. A name such as
    // "localhost" is not looked up; it parses as Other and gives false.
    switch (shim::ParseNumericAddress(address, b)) {
    case Family::V4:
        return b[0] == 127;
    case Family::V6: {
        // True when bytes from up to, but not including, to are zero.
        const auto zeros = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i)
                if (b[i] != 0)
                    return false;
            return true;
        };
        if (zeros(0, 15) && b[15] == 1)
            return true; // ::1
        // ::ffff:127.x.y.z
        return zeros(0, 10) && b[10] == 0xFF && b[11] == 0xFF && b[12] == 127;
    }
    case Family::Other:
        break;
    }
    return false;
}

} // namespace zeqrbb
