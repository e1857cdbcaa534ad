// POSIX sockets; Winsock is in SocketWindows.cpp beside this file.
#include "remote/platform/SocketShim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <algorithm>
#include <cstring>
#include <vector>

namespace zeqrbb {

namespace {

int PollTimeout(Millis timeout)
{
    // poll takes a negative time-out as no limit, which is what NoTimeout asks for. Longer waits
    // than an int can hold are cut to INT_MAX, not wrapped to a negative number that would wait
    // forever.
    if (timeout.count() < 0)
        return -1;
    return timeout.count() > INT_MAX ? INT_MAX : static_cast<int>(timeout.count());
}

// Sets error from errno; false, for the callers to return.
bool Fail(std::string &error, int code = errno)
{
    // The default argument reads errno at the moment of the call, so call this directly after the
    // failing system call, before anything else can change errno.
    error = std::strerror(code);
    return false;
}

bool WouldBlock(int code)
{
    // POSIX lets these two codes differ, so both are tested.
    return code == EAGAIN || code == EWOULDBLOCK;
}

shim::Family FamilyOf(int family)
{
    return family == AF_INET ? shim::Family::V4 : family == AF_INET6 ? shim::Family::V6 : shim::Family::Other;
}

const sockaddr *Address(const shim::Endpoint &endpoint)
{
    return reinterpret_cast<const sockaddr *>(endpoint.address.data());
}

void Store(shim::Endpoint &endpoint, const void *address, std::size_t length)
{
    // The length is capped at the endpoint's 128 bytes so that the copy cannot overrun. The family
    // is then read from the copied bytes, so the copy must come first. type and protocol are left
    // for Resolve to fill in.
    endpoint.length = std::min(length, endpoint.address.size());
    std::memcpy(endpoint.address.data(), address, endpoint.length);
    endpoint.nativeFamily = Address(endpoint)->sa_family;
    endpoint.family = FamilyOf(endpoint.nativeFamily);
}

} // namespace

namespace shim {

bool Resolve(const std::string &host, std::uint16_t port, const ResolverHints &wanted, std::vector<Endpoint> &found,
             std::string &error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The port is passed as digits, and AI_NUMERICSERV keeps the resolver from looking it up as a
    // service name.
    hints.ai_flags = AI_NUMERICSERV | (wanted.passive ? AI_PASSIVE : 0) | (wanted.numericHost ? AI_NUMERICHOST : 0);
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        // EAI_SYSTEM means the real reason is in errno; the other codes have their own texts.
        error = rc == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(rc);
        return false;
    }
    // Each address is copied into an Endpoint, so nothing in found points into the list once it is
    // freed.
    for (const addrinfo *a = list; a; a = a->ai_next) {
        Endpoint endpoint;
        Store(endpoint, a->ai_addr, a->ai_addrlen);
        endpoint.type = a->ai_socktype;
        endpoint.protocol = a->ai_protocol;
        found.push_back(endpoint);
    }
    ::freeaddrinfo(list);
    return true;
}

NativeSocket OpenSocket(const Endpoint &endpoint, bool nonBlocking, std::string &error)
{
    // Setting both flags in the socket call itself leaves no moment in which another thread could
    // start a program that inherits the descriptor.
    const int s = ::socket(endpoint.nativeFamily, endpoint.type | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0),
                           endpoint.protocol);
    if (s < 0)
        Fail(error);
    return s < 0 ? InvalidSocket : s;
}

void CloseSocket(NativeSocket socket)
{
    ::close(socket);
}

void SetNoDelay(NativeSocket socket)
{
    // Turns off the delay that gathers small writes, which would hold back a protocol made of
    // single-byte commands and answers. A failure is ignored, as it costs only speed.
    const int one = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

ConnectStep StartConnect(NativeSocket socket, const Endpoint &endpoint, std::string &error)
{
    if (::connect(socket, Address(endpoint), static_cast<socklen_t>(endpoint.length)) == 0)
        return ConnectStep::Connected;
    // A non-blocking connect normally ends here. The caller then waits until the socket is
    // writable and calls ConnectSucceeded.
    if (errno == EINPROGRESS)
        return ConnectStep::InProgress;
    Fail(error);
    return ConnectStep::Failed;
}

bool ConnectSucceeded(NativeSocket socket, std::string &error)
{
    // SO_ERROR holds the outcome of the finished connect: 0 for success, otherwise an errno value,
    // which is why status and not errno is given to Fail.
    int status = 0;
    socklen_t length = sizeof status;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &status, &length) != 0)
        return Fail(error);
    return status == 0 || Fail(error, status);
}

bool BindAndListen(NativeSocket socket, const Endpoint &endpoint, int backlog, std::string &error)
{
    // Must be set before bind to have any effect on it. It lets a restarted server take its port
    // again while old connections linger in TIME_WAIT.
    const int one = 1;
    ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(socket, Address(endpoint), static_cast<socklen_t>(endpoint.length)) != 0 ||
        ::listen(socket, backlog) != 0)
        return Fail(error);
    return true;
}

AcceptStep Accept(NativeSocket listener, NativeSocket &client, Endpoint &peer, std::string &error)
{
    for (;;) {
        // Prepared anew on each pass, because accept4 overwrites length with the size of the
        // address it stored.
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        // The flags are given here because on Linux an accepted socket does not take over the
        // listener's non-blocking mode.
        client = ::accept4(listener, reinterpret_cast<sockaddr *>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (client >= 0) {
            Store(peer, &address, length);
            return AcceptStep::Accepted;
        }
        client = InvalidSocket;
        if (WouldBlock(errno))
            return AcceptStep::NoneWaiting;
        // A connection that went away before it was taken is not the listener's fault.
        if (errno != EINTR && errno != ECONNABORTED) {
            Fail(error);
            return AcceptStep::Failed;
        }
    }
}

int WaitFor(NativeSocket socket, bool forWrite, Millis timeout, std::string &error)
{
    // poll also reports errors and hang-ups, which were not asked for. A result of 1 therefore
    // means that the next call will not block, and that call finds out whether it succeeds.
    pollfd p{socket, static_cast<short>(forWrite ? POLLOUT : POLLIN), 0};
    for (;;) {
        const int n = ::poll(&p, 1, PollTimeout(timeout));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return Fail(error), -1;
    }
}

Transfer SendOnce(NativeSocket socket, const void *data, std::size_t size, std::size_t &done, std::string &error)
{
    done = 0;
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed connection into EPIPE instead of a SIGPIPE that
        // would end the process. MSG_DONTWAIT keeps the call from waiting even on a blocking
        // socket.
        const ssize_t n = ::send(socket, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            done = static_cast<std::size_t>(n);
            // Sending 0 of 0 bytes is complete, but 0 of more counts as WouldBlock, so that
            // SendAll waits instead of spinning.
            return n > 0 || size == 0 ? Transfer::Moved : Transfer::WouldBlock;
        }
        if (errno == EINTR)
            continue;
        if (WouldBlock(errno))
            return Transfer::WouldBlock;
        // A peer that has gone is reported as Closed, with error left untouched.
        if (errno == EPIPE || errno == ECONNRESET)
            return Transfer::Closed;
        Fail(error);
        return Transfer::Failed;
    }
}

Transfer ReceiveOnce(NativeSocket socket, void *buffer, std::size_t capacity, std::size_t &done, std::string &error)
{
    done = 0;
    for (;;) {
        const ssize_t n = ::recv(socket, buffer, capacity, MSG_DONTWAIT);
        if (n > 0) {
            done = static_cast<std::size_t>(n);
            return Transfer::Moved;
        }
        // Zero bytes is how TCP reports that the peer has finished sending and everything before
        // that has been read.
        if (n == 0)
            return Transfer::Closed;
        if (errno == EINTR)
            continue;
        if (WouldBlock(errno))
            return Transfer::WouldBlock;
        if (errno == ECONNRESET)
            return Transfer::Closed;
        Fail(error);
        return Transfer::Failed;
    }
}

bool LocalEndpoint(NativeSocket socket, Endpoint &endpoint)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    Store(endpoint, &address, length);
    return true;
}

bool NumericHost(const Endpoint &endpoint, std::string &host, std::uint16_t &port)
{
    char text[INET6_ADDRSTRLEN] = "";
    const void *bytes = nullptr;
    if (endpoint.family == Family::V4) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(endpoint.address.data());
        bytes = &v4->sin_addr;
        // Ports are stored in network byte order: 5555 is the bytes 15 B3 in hex, which ntohs
        // turns into the host's own order.
        port = ntohs(v4->sin_port);
    } else if (endpoint.family == Family::V6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(endpoint.address.data());
        bytes = &v6->sin6_addr;
        port = ntohs(v6->sin6_port);
    }
    // bytes is still null for a family other than the two above, and host is then left as it was.
    if (!bytes || !::inet_ntop(endpoint.nativeFamily, bytes, text, sizeof text))
        return false;
    host = text;
    return true;
}

Family ParseNumericAddress(const std::string &text, std::array<unsigned char, 16> &bytes)
{
    // inet_pton returns 1 only for a well-formed address, so a name fails both attempts and ends
    // as Other.
    if (::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1)
        return Family::V4;
    if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1)
        return Family::V6;
    return Family::Other;
}

} // namespace shim

bool SetNonBlocking(const Socket &socket)
{
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    // The flags are read first and added to, since F_SETFL replaces the whole set.
    return flags >= 0 && ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) == 0;
}

int WaitAny(SocketWait *waits, std::size_t count, Millis timeout, std::string &error)
{
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i) {
        // poll would skip a negative descriptor, and wait on the others forever.
        if (!waits[i].socket->valid())
            return Fail(error, EBADF), -1;
        fds[i] = {waits[i].socket->fd(), static_cast<short>(waits[i].forWrite ? POLLOUT : POLLIN), 0};
    }
    const int ready = ::poll(fds.data(), fds.size(), PollTimeout(timeout));
    // An interrupted wait returns 0 so that the caller gets control back, for instance to act on
    // the signal. The ready marks are not updated then, so go by the return value first.
    if (ready < 0)
        return errno == EINTR ? 0 : (Fail(error), -1);
    for (std::size_t i = 0; i < count; ++i) {
        if ((fds[i].revents & POLLNVAL) != 0)
            return Fail(error, EBADF), -1; // closed under the wait
        // Errors and hang-ups count as ready too, so the caller's next send or receive meets the
        // failure instead of waiting on it.
        waits[i].ready = fds[i].revents != 0;
    }
    return ready;
}

bool PeerFinishedSending(const Socket &socket)
{
    // POLLRDHUP has to be asked for to be reported. The zero time-out makes this a check of the
    // present state that never waits, and no bytes are consumed.
    pollfd leaving{socket.fd(), POLLRDHUP, 0};
    return ::poll(&leaving, 1, 0) > 0;
}

void ShutdownSend(const Socket &socket)
{
    ::shutdown(socket.fd(), SHUT_WR);
}

} // namespace zeqrbb
