// Winsock; the POSIX sockets are in SocketPosix.cpp beside this file. The
// same behaviour: non-blocking sockets with TCP_NODELAY, waits bounded by
// the time-out, failures as text.
#include "remote/Socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <cerrno>
#include <climits>
#include <memory>

namespace zeqrbb {

namespace {

// Winsock must be started once per process before the first socket; it is
// left running until the process ends.
bool StartWinsock()
{
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The same words as the POSIX side for the errors a link meets; the
// system's text for the rest.
std::string errorText(int error)
{
    switch (error) {
    case WSAECONNREFUSED:
        return "Connection refused";
    case WSAECONNRESET:
        return "Connection reset by peer";
    case WSAETIMEDOUT:
        return "Connection timed out";
    case WSAEHOSTUNREACH:
        return "No route to host";
    case WSAENETUNREACH:
        return "Network is unreachable";
    case WSAEADDRINUSE:
        return "Address already in use";
    case WSAEADDRNOTAVAIL:
        return "Cannot assign requested address";
    case WSAEAFNOSUPPORT:
        return "Address family not supported by protocol";
    case WSANOTINITIALISED:
        return "Winsock could not be started";
    default:
        break;
    }
    char text[256] = "";
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string message(text, length);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "Winsock error " + std::to_string(error) : message;
}

// Callers report IoResult::Failed with strerror(errno), so a failure leaves
// an errno too.
IoResult failed()
{
    errno = EIO;
    return IoResult::Failed;
}

timeval *selectTimeout(Millis timeout, timeval &tv)
{
    if (timeout.count() < 0)
        return nullptr;
    const long long ms = timeout.count() > INT_MAX ? INT_MAX : timeout.count();
    tv.tv_sec = static_cast<long>(ms / 1000);
    tv.tv_usec = static_cast<long>(ms % 1000 * 1000);
    return &tv;
}

// select, not WSAPoll: WSAPoll does not report a failed connect on every
// Windows version. 1 ready, 0 timed out, -1 failed.
int waitFor(SOCKET s, bool forWrite, Millis timeout)
{
    fd_set ready;
    fd_set failure;
    FD_ZERO(&ready);
    FD_ZERO(&failure);
    FD_SET(s, &ready);
    FD_SET(s, &failure);
    timeval tv{};
    const int n =
        ::select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failure, selectTimeout(timeout, tv));
    if (n == SOCKET_ERROR)
        return -1;
    return n > 0 ? 1 : 0;
}

bool setNonBlocking(SOCKET s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

void setNoDelay(SOCKET s)
{
    const BOOL one = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
}

SOCKET newSocket(const addrinfo *a)
{
    // Not inherited by child processes, as SOCK_CLOEXEC on POSIX.
    return ::WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0,
                        WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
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
    addrinfo *list = nullptr;
    if (!StartWinsock()) {
        error = errorText(WSANOTINITIALISED);
    } else {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE | AI_NUMERICHOST : 0);
        const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
        if (rc != 0) {
            error = errorText(rc);
            list = nullptr;
        }
    }
    return AddressList(list, [](addrinfo *p) {
        if (p)
            ::freeaddrinfo(p);
    });
}

} // namespace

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
        ::closesocket(static_cast<SOCKET>(fd_));
    fd_ = InvalidSocket;
}

NativeSocket Socket::release()
{
    const NativeSocket fd = fd_;
    fd_ = InvalidSocket;
    return fd;
}

Socket ConnectTcp(const std::string &host, std::uint16_t port, Millis timeout, std::string &error)
{
    const AddressList list = resolve(host, port, false, error);
    for (const addrinfo *a = list.get(); a; a = a->ai_next) {
        Socket s(newSocket(a));
        if (!s.valid()) {
            error = errorText(::WSAGetLastError());
            continue;
        }
        const auto raw = static_cast<SOCKET>(s.fd());
        if (!setNonBlocking(raw)) {
            error = errorText(::WSAGetLastError());
            continue;
        }
        if (::connect(raw, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0) {
            const int started = ::WSAGetLastError();
            if (started != WSAEWOULDBLOCK) {
                error = errorText(started);
                continue;
            }
            const int ready = waitFor(raw, true, timeout);
            if (ready <= 0) {
                error = ready == 0 ? "no answer within " + std::to_string(timeout.count()) + " ms"
                                   : errorText(::WSAGetLastError());
                continue;
            }
            int status = 0;
            int length = sizeof status;
            if (::getsockopt(raw, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&status), &length) != 0)
                status = ::WSAGetLastError();
            if (status != 0) {
                error = errorText(status);
                continue;
            }
        }
        setNoDelay(raw);
        error.clear();
        return s;
    }
    return Socket();
}

Socket ListenTcp(const std::string &address, std::uint16_t port, std::string &error)
{
    const AddressList list = resolve(address, port, true, error);
    for (const addrinfo *a = list.get(); a; a = a->ai_next) {
        Socket s(newSocket(a));
        if (!s.valid()) {
            error = errorText(::WSAGetLastError());
            continue;
        }
        const auto raw = static_cast<SOCKET>(s.fd());
        // Windows' SO_REUSEADDR would let another program take the port;
        // this is the option that keeps it ours.
        const BOOL one = TRUE;
        ::setsockopt(raw, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&one), sizeof one);
        if (::bind(raw, a->ai_addr, static_cast<int>(a->ai_addrlen)) != 0 || ::listen(raw, 4) != 0) {
            error = errorText(::WSAGetLastError());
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
    int length = sizeof address;
    if (::getsockname(static_cast<SOCKET>(socket.fd()), reinterpret_cast<sockaddr *>(&address), &length) != 0)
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
        int length = sizeof address;
        Socket s(::accept(static_cast<SOCKET>(listener.fd()), reinterpret_cast<sockaddr *>(&address), &length));
        if (s.valid()) {
            const auto raw = static_cast<SOCKET>(s.fd());
            if (!setNonBlocking(raw)) {
                error = errorText(::WSAGetLastError());
                return Socket();
            }
            setNoDelay(raw);
            peer = addressText(reinterpret_cast<const sockaddr *>(&address));
            return s;
        }
        // A connection that went away before it was taken is not the listener's fault.
        const int why = ::WSAGetLastError();
        if (why != WSAEINTR && why != WSAECONNABORTED && why != WSAECONNRESET) {
            error = errorText(why);
            return Socket();
        }
    }
}

bool WaitReadable(const Socket &socket, Millis timeout)
{
    return waitFor(static_cast<SOCKET>(socket.fd()), false, timeout) > 0;
}

IoResult SendAll(const Socket &socket, const void *data, std::size_t size, Millis timeout)
{
    const auto raw = static_cast<SOCKET>(socket.fd());
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
        const int n = ::send(raw, bytes, chunk, 0);
        if (n > 0) {
            bytes += n;
            size -= static_cast<std::size_t>(n);
            continue;
        }
        const int why = ::WSAGetLastError();
        if (why == WSAECONNRESET || why == WSAECONNABORTED || why == WSAESHUTDOWN)
            return IoResult::Closed;
        if (why != WSAEWOULDBLOCK && why != WSAEINTR)
            return failed();
        const int ready = waitFor(raw, true, timeout);
        if (ready == 0)
            return IoResult::TimedOut;
        if (ready < 0)
            return failed();
    }
    return IoResult::Done;
}

IoResult ReceiveSome(const Socket &socket, void *buffer, std::size_t capacity, std::size_t &got, Millis timeout)
{
    const auto raw = static_cast<SOCKET>(socket.fd());
    const int chunk = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    got = 0;
    for (;;) {
        const int n = ::recv(raw, static_cast<char *>(buffer), chunk, 0);
        if (n > 0) {
            got = static_cast<std::size_t>(n);
            return IoResult::Done;
        }
        if (n == 0)
            return IoResult::Closed;
        const int why = ::WSAGetLastError();
        if (why == WSAECONNRESET || why == WSAECONNABORTED || why == WSAESHUTDOWN)
            return IoResult::Closed;
        if (why != WSAEWOULDBLOCK && why != WSAEINTR)
            return failed();
        const int ready = waitFor(raw, false, timeout);
        if (ready == 0)
            return IoResult::TimedOut;
        if (ready < 0)
            return failed();
    }
}

IoResult SendSome(const Socket &socket, const void *data, std::size_t size, std::size_t &sent)
{
    sent = 0;
    const int chunk = size > INT_MAX ? INT_MAX : static_cast<int>(size);
    const int n = ::send(static_cast<SOCKET>(socket.fd()), static_cast<const char *>(data), chunk, 0);
    if (n != SOCKET_ERROR) {
        sent = static_cast<std::size_t>(n);
        return IoResult::Done;
    }
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK)
        return IoResult::Done;
    if (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN)
        return IoResult::Closed;
    return failed();
}

bool SetNonBlocking(const Socket &socket)
{
    return setNonBlocking(static_cast<SOCKET>(socket.fd()));
}

bool AcceptWouldBlock()
{
    return WSAGetLastError() == WSAEWOULDBLOCK;
}

int WaitAny(SocketWait *waits, std::size_t count, Millis timeout)
{
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    for (std::size_t i = 0; i < count; ++i)
        FD_SET(static_cast<SOCKET>(waits[i].socket->fd()), waits[i].forWrite ? &writable : &readable);
    timeval tv{};
    const int ready = ::select(0, &readable, &writable, nullptr, selectTimeout(timeout, tv));
    if (ready == SOCKET_ERROR)
        return WSAGetLastError() == WSAEINTR ? 0 : -1;
    for (std::size_t i = 0; i < count; ++i)
        waits[i].ready =
            FD_ISSET(static_cast<SOCKET>(waits[i].socket->fd()), waits[i].forWrite ? &writable : &readable);
    return ready;
}

// Winsock has no POLLRDHUP: the end shows only as a read of nothing with
// nothing left before it.
bool PeerFinishedSending(const Socket &socket)
{
    SocketWait wait{&socket, false};
    if (WaitAny(&wait, 1, Millis(0)) <= 0)
        return false;
    char byte = 0;
    const int n = ::recv(static_cast<SOCKET>(socket.fd()), &byte, 1, MSG_PEEK);
    return n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK);
}

void ShutdownSend(const Socket &socket)
{
    ::shutdown(static_cast<SOCKET>(socket.fd()), SD_SEND);
}

bool IsLoopbackAddress(const std::string &address)
{
    StartWinsock();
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
