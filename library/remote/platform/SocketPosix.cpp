// POSIX sockets; Winsock is in SocketWindows.cpp beside this file.
#include "remote/Socket.h"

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
#include <cstring>
#include <memory>
#include <vector>

namespace zeqrbb {

Socket &Socket::operator=(Socket &&other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.release();
    }
    return *this;
}

void Socket::close()
{
    if (fd_ != InvalidSocket)
        ::close(fd_);
    fd_ = InvalidSocket;
}

NativeSocket Socket::release()
{
    const NativeSocket fd = fd_;
    fd_ = InvalidSocket;
    return fd;
}

namespace {

int pollTimeout(Millis timeout)
{
    if (timeout.count() < 0)
        return -1;
    return timeout.count() > INT_MAX ? INT_MAX : static_cast<int>(timeout.count());
}

// 1 ready, 0 timed out, -1 failed.
int waitFor(int fd, short events, Millis timeout)
{
    pollfd p{fd, events, 0};
    for (;;) {
        const int n = ::poll(&p, 1, pollTimeout(timeout));
        if (n >= 0)
            return n;
        if (errno != EINTR)
            return -1;
    }
}

void setNoDelay(int fd)
{
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

std::string errnoText(int error)
{
    return std::strerror(error);
}

std::string addressText(const sockaddr *address)
{
    char host[INET6_ADDRSTRLEN] = "?";
    unsigned port = 0;
    if (address->sa_family == AF_INET) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(address);
        ::inet_ntop(AF_INET, &v4->sin_addr, host, sizeof host);
        port = ntohs(v4->sin_port);
        return std::string(host) + ":" + std::to_string(port);
    }
    if (address->sa_family == AF_INET6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(address);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, host, sizeof host);
        port = ntohs(v6->sin6_port);
    }
    return "[" + std::string(host) + "]:" + std::to_string(port);
}

using AddressList = std::unique_ptr<addrinfo, void (*)(addrinfo *)>;

AddressList resolve(const std::string &host, std::uint16_t port, bool passive, std::string &error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE | AI_NUMERICHOST : 0);
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        error = ::gai_strerror(rc);
        list = nullptr;
    }
    return AddressList(list, [](addrinfo *p) {
        if (p)
            ::freeaddrinfo(p);
    });
}

} // namespace

Socket ConnectTcp(const std::string &host, std::uint16_t port, Millis timeout, std::string &error)
{
    const AddressList list = resolve(host, port, false, error);
    for (const addrinfo *a = list.get(); a; a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!s.valid()) {
            error = errnoText(errno);
            continue;
        }
        if (::connect(s.fd(), a->ai_addr, a->ai_addrlen) != 0) {
            if (errno != EINPROGRESS) {
                error = errnoText(errno);
                continue;
            }
            const int ready = waitFor(s.fd(), POLLOUT, timeout);
            if (ready <= 0) {
                error = ready == 0 ? "no answer within " + std::to_string(timeout.count()) + " ms" : errnoText(errno);
                continue;
            }
            int status = 0;
            socklen_t length = sizeof status;
            if (::getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &status, &length) != 0)
                status = errno;
            if (status != 0) {
                error = errnoText(status);
                continue;
            }
        }
        setNoDelay(s.fd());
        error.clear();
        return s;
    }
    return Socket();
}

Socket ListenTcp(const std::string &address, std::uint16_t port, std::string &error)
{
    const AddressList list = resolve(address, port, true, error);
    for (const addrinfo *a = list.get(); a; a = a->ai_next) {
        Socket s(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!s.valid()) {
            error = errnoText(errno);
            continue;
        }
        const int one = 1;
        ::setsockopt(s.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(s.fd(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(s.fd(), 4) != 0) {
            error = errnoText(errno);
            continue;
        }
        error.clear();
        return s;
    }
    return Socket();
}

std::uint16_t LocalPort(const Socket &socket)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(socket.fd(), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return 0;
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in *>(&address)->sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 *>(&address)->sin6_port);
    return 0;
}

Socket AcceptTcp(const Socket &listener, std::string &peer, std::string &error)
{
    for (;;) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        Socket s(
            ::accept4(listener.fd(), reinterpret_cast<sockaddr *>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (s.valid()) {
            setNoDelay(s.fd());
            peer = addressText(reinterpret_cast<const sockaddr *>(&address));
            return s;
        }
        // A connection that went away before it was taken is not the listener's fault.
        if (errno != EINTR && errno != ECONNABORTED) {
            error = errnoText(errno);
            return Socket();
        }
    }
}

bool WaitReadable(const Socket &socket, Millis timeout)
{
    return waitFor(socket.fd(), POLLIN, timeout) > 0;
}

IoResult SendAll(const Socket &socket, const void *data, std::size_t size, Millis timeout)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t n = ::send(socket.fd(), bytes, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == EPIPE || errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        const int ready = waitFor(socket.fd(), POLLOUT, timeout);
        if (ready == 0)
            return IoResult::TimedOut;
        if (ready < 0)
            return IoResult::Failed;
    }
    return IoResult::Done;
}

IoResult SendSome(const Socket &socket, const void *data, std::size_t size, std::size_t &sent)
{
    sent = 0;
    for (;;) {
        const ssize_t n = ::send(socket.fd(), data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0) {
            sent = static_cast<std::size_t>(n);
            return IoResult::Done;
        }
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return IoResult::Done;
        return errno == EPIPE || errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
    }
}

IoResult ReceiveSome(const Socket &socket, void *buffer, std::size_t capacity, std::size_t &got, Millis timeout)
{
    got = 0;
    for (;;) {
        const ssize_t n = ::recv(socket.fd(), buffer, capacity, MSG_DONTWAIT);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return IoResult::Done;
        }
        if (n == 0)
            return IoResult::Closed;
        if (errno == EINTR)
            continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return errno == ECONNRESET ? IoResult::Closed : IoResult::Failed;
        const int ready = waitFor(socket.fd(), POLLIN, timeout);
        if (ready == 0)
            return IoResult::TimedOut;
        if (ready < 0)
            return IoResult::Failed;
    }
}

bool SetNonBlocking(const Socket &socket)
{
    const int flags = ::fcntl(socket.fd(), F_GETFL);
    return flags >= 0 && ::fcntl(socket.fd(), F_SETFL, flags | O_NONBLOCK) == 0;
}

bool AcceptWouldBlock()
{
    return errno == EAGAIN || errno == EWOULDBLOCK;
}

int WaitAny(SocketWait *waits, std::size_t count, Millis timeout)
{
    std::vector<pollfd> fds(count);
    for (std::size_t i = 0; i < count; ++i)
        fds[i] = {waits[i].socket->fd(), static_cast<short>(waits[i].forWrite ? POLLOUT : POLLIN), 0};
    const int ready = ::poll(fds.data(), fds.size(), timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
    if (ready < 0)
        return errno == EINTR ? 0 : -1;
    for (std::size_t i = 0; i < count; ++i)
        waits[i].ready = fds[i].revents != 0;
    return ready;
}

bool PeerFinishedSending(const Socket &socket)
{
    pollfd leaving{socket.fd(), POLLRDHUP, 0};
    return ::poll(&leaving, 1, 0) > 0;
}

void ShutdownSend(const Socket &socket)
{
    ::shutdown(socket.fd(), SHUT_WR);
}

bool IsLoopbackAddress(const std::string &address)
{
    in_addr v4{};
    if (::inet_pton(AF_INET, address.c_str(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, address.c_str(), &v6) != 1)
        return false;
    if (IN6_IS_ADDR_LOOPBACK(&v6))
        return true;
    // ::ffff:127.x.y.z
    return IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127;
}

} // namespace zeqrbb
