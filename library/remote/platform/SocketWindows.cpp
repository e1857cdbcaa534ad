// Winsock; the POSIX sockets are in SocketPosix.cpp beside this file. The
// same behaviour: non-blocking sockets with TCP_NODELAY, waits bounded by
// the time-out, each failure with its reason as text.
#include "remote/platform/SocketShim.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace zeqrbb {

namespace {

// Winsock must be started once per process before the first socket; it is
// left running until the process ends.
bool StartWinsock()
{
    // A function-local static is initialised once, even when several threads arrive together;
    // later calls return the stored result, so a failed start is not tried again.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

// The same words as the POSIX side for the errors a link meets; the
// system's text for the rest.
std::string ErrorText(int error)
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
    case WSAENOTSOCK:
        return "Socket operation on non-socket";
    case WSANOTINITIALISED:
        return "Winsock could not be started";
    default:
        break;
    }
    char text[256] = "";
    // No arguments are passed, so inserts such as %1 must be left alone. A code the system has no
    // text for gives length 0, an empty message and so the numbered fallback below.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                        static_cast<DWORD>(error), 0, text, sizeof text, nullptr);
    std::string message(text, length);
    // System messages usually end in a full stop and a line break; without them the text reads
    // like the fixed phrases above.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message.empty() ? "Winsock error " + std::to_string(error) : message;
}

// Sets error from the last Winsock error; false, for the callers to return.
bool Fail(std::string &error, int code = ::WSAGetLastError())
{
    error = ErrorText(code);
    return false;
}

// These codes mean the connection is over, not that the call went wrong: SendOnce and ReceiveOnce
// turn them into Closed and leave error untouched.
bool Closing(int code)
{
    return code == WSAECONNRESET || code == WSAECONNABORTED || code == WSAESHUTDOWN;
}

// send and recv take an int length. A size of 3,000,000,000 is cut to 2,147,483,647, and the
// caller learns from done how much is left for another call.
int Chunk(std::size_t size)
{
    return size > INT_MAX ? INT_MAX : static_cast<int>(size);
}

// A negative time-out gives a null pointer, which select takes as no limit; zero makes it poll.
// The result points into tv, so the caller's tv must outlive the select call.
timeval *SelectTimeout(Millis timeout, timeval &tv)
{
    if (timeout.count() < 0)
        return nullptr;
    // The cap keeps the seconds within a long, which has 32 bits on Windows. For example, 2,500 ms
    // becomes 2 seconds and 500,000 microseconds.
    const long long ms = timeout.count() > INT_MAX ? INT_MAX : timeout.count();
    tv.tv_sec = static_cast<long>(ms / 1000);
    tv.tv_usec = static_cast<long>(ms % 1000 * 1000);
    return &tv;
}

bool SetNonBlocking(SOCKET s)
{
    u_long on = 1;
    return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

shim::Family FamilyOf(int family)
{
    return family == AF_INET ? shim::Family::V4 : family == AF_INET6 ? shim::Family::V6 : shim::Family::Other;
}

const sockaddr *Address(const shim::Endpoint &endpoint)
{
    return reinterpret_cast<const sockaddr *>(endpoint.address.data());
}

// The copy is bounded by the endpoint's own storage and must come first, because the native family
// is read back from the copied bytes.
void Store(shim::Endpoint &endpoint, const void *address, std::size_t length)
{
    endpoint.length = std::min(length, endpoint.address.size());
    std::memcpy(endpoint.address.data(), address, endpoint.length);
    endpoint.nativeFamily = Address(endpoint)->sa_family;
    endpoint.family = FamilyOf(endpoint.nativeFamily);
}

SOCKET Raw(NativeSocket socket)
{
    return static_cast<SOCKET>(socket);
}

} // namespace

namespace shim {

bool Resolve(const std::string &host, std::uint16_t port, const ResolverHints &wanted, std::vector<Endpoint> &found,
             std::string &error)
{
    // WSAStartup returns its error instead of leaving it for WSAGetLastError, so the code is
    // passed explicitly here.
    if (!StartWinsock())
        return Fail(error, WSANOTINITIALISED);
    addrinfo hints{};
    // Both IPv4 and IPv6 results are wanted. Naming the stream type avoids repeats of one address
    // for other socket types, and the port is already digits, so no service name is looked up.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (wanted.passive ? AI_PASSIVE : 0) | (wanted.numericHost ? AI_NUMERICHOST : 0);
    addrinfo *list = nullptr;
    const int rc = ::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    // On Windows getaddrinfo returns Winsock error numbers, so ErrorText can word them. There is
    // no list to free on this path.
    if (rc != 0)
        return Fail(error, rc);
    // Results are added after whatever found already holds, in the resolver's order. Each address
    // is copied, so the endpoints stay valid once the list is freed.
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

// Winsock is not started here; an endpoint filled by Resolve implies that it is running. With
// nonBlocking false the socket keeps the blocking mode it is created with.
NativeSocket OpenSocket(const Endpoint &endpoint, bool nonBlocking, std::string &error)
{
    // Not inherited by child processes, as SOCK_CLOEXEC on POSIX.
    const SOCKET s = ::WSASocketW(endpoint.nativeFamily, endpoint.type, endpoint.protocol, nullptr, 0,
                                  WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (s == INVALID_SOCKET) {
        Fail(error);
        return InvalidSocket;
    }
    if (nonBlocking && !SetNonBlocking(s)) {
        // The error is read before the socket is closed, since closesocket can replace the last
        // error.
        Fail(error);
        ::closesocket(s);
        return InvalidSocket;
    }
    return s;
}

void CloseSocket(NativeSocket socket)
{
    ::closesocket(Raw(socket));
}

// Turns off the gathering of small writes, so short messages leave at once. The result is not
// reported: a refusal affects delay, not correctness.
void SetNoDelay(NativeSocket socket)
{
    const BOOL one = TRUE;
    ::setsockopt(Raw(socket), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&one), sizeof one);
}

// On a non-blocking socket the usual answer is InProgress: wait with WaitFor for writing, then ask
// ConnectSucceeded how it ended. On a blocking socket the call itself waits for the outcome.
ConnectStep StartConnect(NativeSocket socket, const Endpoint &endpoint, std::string &error)
{
    if (::connect(Raw(socket), Address(endpoint), static_cast<int>(endpoint.length)) == 0)
        return ConnectStep::Connected;
    const int started = ::WSAGetLastError();
    if (started == WSAEWOULDBLOCK)
        return ConnectStep::InProgress;
    Fail(error, started);
    return ConnectStep::Failed;
}

// SO_ERROR holds the outcome of a pending connect, 0 for success, so it tells something only after
// the wait has ended. error is written only on failure, from the query's own error or from the
// status it fetched.
bool ConnectSucceeded(NativeSocket socket, std::string &error)
{
    int status = 0;
    int length = sizeof status;
    if (::getsockopt(Raw(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&status), &length) != 0)
        return Fail(error);
    return status == 0 || Fail(error, status);
}

bool BindAndListen(NativeSocket socket, const Endpoint &endpoint, int backlog, std::string &error)
{
    // Windows' SO_REUSEADDR would let another program take the port;
    // this is the option that keeps it ours.
    const BOOL one = TRUE;
    ::setsockopt(Raw(socket), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char *>(&one), sizeof one);
    // The second call is skipped when bind fails, so the last error belongs to whichever call
    // failed.
    if (::bind(Raw(socket), Address(endpoint), static_cast<int>(endpoint.length)) != 0 ||
        ::listen(Raw(socket), backlog) != 0)
        return Fail(error);
    return true;
}

// Tries again past connections that vanished while queued, until one is taken, none is waiting or
// the listener itself fails. client and peer are written only for Accepted. NoneWaiting needs a
// non-blocking listener; a blocking one waits inside accept.
AcceptStep Accept(NativeSocket listener, NativeSocket &client, Endpoint &peer, std::string &error)
{
    for (;;) {
        sockaddr_storage address{};
        int length = sizeof address;
        const SOCKET s = ::accept(Raw(listener), reinterpret_cast<sockaddr *>(&address), &length);
        if (s != INVALID_SOCKET) {
            // The mode is set explicitly, so the client is non-blocking whatever the listener's
            // mode is.
            if (!SetNonBlocking(s)) {
                Fail(error);
                ::closesocket(s);
                return AcceptStep::Failed;
            }
            client = s;
            // accept has reduced length to the real address size, 16 bytes for IPv4 or 28 for
            // IPv6, so only the part in use is stored.
            Store(peer, &address, static_cast<std::size_t>(length));
            return AcceptStep::Accepted;
        }
        const int why = ::WSAGetLastError();
        if (why == WSAEWOULDBLOCK)
            return AcceptStep::NoneWaiting;
        // A connection that went away before it was taken is not the listener's fault.
        if (why != WSAEINTR && why != WSAECONNABORTED && why != WSAECONNRESET) {
            Fail(error, why);
            return AcceptStep::Failed;
        }
    }
}

// select, not WSAPoll: WSAPoll does not report a failed connect on every
// Windows version.
int WaitFor(NativeSocket socket, bool forWrite, Millis timeout, std::string &error)
{
    // Winsock reports a failed non-blocking connect in the exception set, not as writable. Without
    // the second set such a failure would look like a time-out.
    fd_set ready;
    fd_set failure;
    FD_ZERO(&ready);
    FD_ZERO(&failure);
    FD_SET(Raw(socket), &ready);
    FD_SET(Raw(socket), &failure);
    timeval tv{};
    const int n =
        ::select(0, forWrite ? nullptr : &ready, forWrite ? &ready : nullptr, &failure, SelectTimeout(timeout, tv));
    if (n == SOCKET_ERROR)
        return Fail(error), -1;
    // 1 means ready or failed; the next call on the socket tells which. 0 means the time ran out.
    return n > 0 ? 1 : 0;
}

Transfer SendOnce(NativeSocket socket, const void *data, std::size_t size, std::size_t &done, std::string &error)
{
    done = 0;
    const int n = ::send(Raw(socket), static_cast<const char *>(data), Chunk(size), 0);
    if (n != SOCKET_ERROR) {
        done = static_cast<std::size_t>(n);
        // Sending nothing counts as done, but 0 bytes taken from a non-empty buffer means the
        // caller should wait and try again. A positive n may be less than size.
        return n > 0 || size == 0 ? Transfer::Moved : Transfer::WouldBlock;
    }
    const int why = ::WSAGetLastError();
    if (why == WSAEWOULDBLOCK || why == WSAEINTR)
        return Transfer::WouldBlock;
    if (Closing(why))
        return Transfer::Closed;
    Fail(error, why);
    return Transfer::Failed;
}

Transfer ReceiveOnce(NativeSocket socket, void *buffer, std::size_t capacity, std::size_t &done, std::string &error)
{
    done = 0;
    const int n = ::recv(Raw(socket), static_cast<char *>(buffer), Chunk(capacity), 0);
    if (n > 0) {
        done = static_cast<std::size_t>(n);
        return Transfer::Moved;
    }
    // A read of 0 is the peer's orderly end of stream. capacity must be above 0, as a read into an
    // empty buffer also returns 0.
    if (n == 0)
        return Transfer::Closed;
    const int why = ::WSAGetLastError();
    if (why == WSAEWOULDBLOCK || why == WSAEINTR)
        return Transfer::WouldBlock;
    if (Closing(why))
        return Transfer::Closed;
    Fail(error, why);
    return Transfer::Failed;
}

// Tells which address and port the system chose, for instance after a bind to port 0.
bool LocalEndpoint(NativeSocket socket, Endpoint &endpoint)
{
    sockaddr_storage address{};
    int length = sizeof address;
    if (::getsockname(Raw(socket), reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return false;
    Store(endpoint, &address, static_cast<std::size_t>(length));
    return true;
}

// Formats the stored address without any name lookup. A family other than V4 or V6 leaves bytes
// null, and so returns false with host and port unchanged.
bool NumericHost(const Endpoint &endpoint, std::string &host, std::uint16_t &port)
{
    char text[INET6_ADDRSTRLEN] = "";
    const void *bytes = nullptr;
    if (endpoint.family == Family::V4) {
        const auto *v4 = reinterpret_cast<const sockaddr_in *>(endpoint.address.data());
        bytes = &v4->sin_addr;
        // Ports are stored high byte first: the bytes 0 and 80 become port 80.
        port = ntohs(v4->sin_port);
    } else if (endpoint.family == Family::V6) {
        const auto *v6 = reinterpret_cast<const sockaddr_in6 *>(endpoint.address.data());
        bytes = &v6->sin6_addr;
        port = ntohs(v6->sin6_port);
    }
    if (!bytes || !::inet_ntop(endpoint.nativeFamily, bytes, text, sizeof text))
        return false;
    host = text;
    return true;
}

Family ParseNumericAddress(const std::string &text, std::array<unsigned char, 16> &bytes)
{
    StartWinsock();
    if (::inet_pton(AF_INET, text.c_str(), bytes.data()) == 1)
        return Family::V4;
    if (::inet_pton(AF_INET6, text.c_str(), bytes.data()) == 1)
        return Family::V6;
    return Family::Other;
}

} // namespace shim

bool SetNonBlocking(const Socket &socket)
{
    return SetNonBlocking(Raw(socket.fd()));
}

// Returns how many sockets are ready, 0 on time-out or interruption, -1 on failure. Winsock's
// select refuses empty sets, so count must be at least 1, and each set holds at most FD_SETSIZE
// sockets. The ready flags are written only when select succeeds.
int WaitAny(SocketWait *waits, std::size_t count, Millis timeout, std::string &error)
{
    fd_set readable;
    fd_set writable;
    FD_ZERO(&readable);
    FD_ZERO(&writable);
    for (std::size_t i = 0; i < count; ++i)
        FD_SET(Raw(waits[i].socket->fd()), waits[i].forWrite ? &writable : &readable);
    timeval tv{};
    const int ready = ::select(0, &readable, &writable, nullptr, SelectTimeout(timeout, tv));
    if (ready == SOCKET_ERROR) {
        const int why = ::WSAGetLastError();
        return why == WSAEINTR ? 0 : (Fail(error, why), -1);
    }
    // select has left only the ready sockets in the sets, so each entry must be looked up in the
    // same set it was put in.
    for (std::size_t i = 0; i < count; ++i)
        waits[i].ready = FD_ISSET(Raw(waits[i].socket->fd()), waits[i].forWrite ? &writable : &readable);
    return ready;
}

// Winsock has no POLLRDHUP: the end shows only as a read of nothing with
// nothing left before it.
bool PeerFinishedSending(const Socket &socket)
{
    // The zero-length wait comes first so that the peek below has something to report and does not
    // block on a blocking socket.
    SocketWait wait{&socket, false};
    std::string ignored;
    if (WaitAny(&wait, 1, Millis(0), ignored) <= 0)
        return false;
    char byte = 0;
    // Peeking leaves the byte queued for the real reader. A waiting byte gives 1 and so false,
    // even if the peer has already finished after it; errors other than would-block count as
    // finished.
    const int n = ::recv(Raw(socket.fd()), &byte, 1, MSG_PEEK);
    return n == 0 || (n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK);
}

// Ends only the sending half: the peer reads the end of the stream after the data already sent,
// while this side can still receive and must still close the socket.
void ShutdownSend(const Socket &socket)
{
    ::shutdown(Raw(socket.fd()), SD_SEND);
}

} // namespace zeqrbb
