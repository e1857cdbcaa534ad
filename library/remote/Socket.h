// TCP for both ends of a remote_bitbang link: an owned descriptor, and
// connect, accept, send and receive that give up after a time-out. Every
// failure comes with its reason as text. The system calls behind these are
// in platform/, one file per system.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace zeqrbb {

using Millis = std::chrono::milliseconds;
// Waits as long as it takes.
inline constexpr Millis NoTimeout{-1};

// A descriptor on POSIX, a SOCKET (an unsigned handle) under Winsock.
#ifdef _WIN32
using NativeSocket = std::uintptr_t;
inline constexpr NativeSocket InvalidSocket = ~NativeSocket{0};
#else
using NativeSocket = int;
inline constexpr NativeSocket InvalidSocket = -1;
#endif

// Owns one descriptor; closes it when destroyed.
class Socket {
public:
    Socket() = default;
    explicit Socket(NativeSocket fd) : fd_(fd) {}
    Socket(Socket &&other) noexcept : fd_(other.release()) {}
    Socket &operator=(Socket &&other) noexcept;
    Socket(const Socket &) = delete;
    Socket &operator=(const Socket &) = delete;
    ~Socket() { close(); }

    NativeSocket fd() const { return fd_; }
    bool valid() const { return fd_ != InvalidSocket; }
    void close();
    NativeSocket release();

private:
    NativeSocket fd_ = InvalidSocket;
};

enum class IoResult {
    Done,
    Closed,   // the peer ended the connection
    TimedOut, // no progress within the time-out
    Failed,   // the reason is in the caller's error text
};

// Waits until the socket has something to read (a connection, for a
// listener): true when it has, false on time-out or failure.
bool WaitReadable(const Socket &socket, Millis timeout);

// A non-blocking stream socket to host:port (a name or an address) with
// TCP_NODELAY, trying each address the name gives; on failure an invalid
// socket and, in error, why the last address failed.
Socket ConnectTcp(const std::string &host, std::uint16_t port, Millis timeout, std::string &error);

// A listening socket on address:port (port 0 picks a free one); address is
// a numeric address or a name of this machine, and the first of its
// addresses that can be bound is taken.
Socket ListenTcp(const std::string &address, std::uint16_t port, std::string &error);
// The port a socket is bound to, 0 if unknown.
std::uint16_t LocalPort(const Socket &socket);
// The numeric address a socket is bound to ("127.0.0.1", "::1"), empty if unknown.
std::string LocalHost(const Socket &socket);

// The next connection, non-blocking with TCP_NODELAY; peer is "address:port"
// ("[address]:port" for IPv6). An invalid socket with an empty error when
// no connection was waiting on a non-blocking listener.
Socket AcceptTcp(const Socket &listener, std::string &peer, std::string &error);

// Sends every byte, waiting at most timeout each time the peer takes none.
IoResult SendAll(const Socket &socket, const void *data, std::size_t size, Millis timeout, std::string &error);
// Sends what the socket takes now, without waiting: sent says how much
// (perhaps 0, with Done).
IoResult SendSome(const Socket &socket, const void *data, std::size_t size, std::size_t &sent, std::string &error);
// Receives 1 to capacity bytes into got, waiting at most timeout for the first.
IoResult ReceiveSome(const Socket &socket, void *buffer, std::size_t capacity, std::size_t &got, Millis timeout,
                     std::string &error);

// For a server that waits on its host and its listener at once.
// A listener that never blocks in accept, so that a connection that goes
// away between the wait and the accept leaves nothing to wait for.
bool SetNonBlocking(const Socket &socket);
// One socket to wait for: readable (a connection, on a listener) or writable.
struct SocketWait {
    const Socket *socket = nullptr;
    bool forWrite = false;
    bool ready = false; // set by WaitAny
};
// Waits until one is ready or the time-out passes: how many are ready, 0 on
// time-out or interruption, -1 on failure with error set.
int WaitAny(SocketWait *waits, std::size_t count, Millis timeout, std::string &error);
// True when the peer has finished sending. POSIX sees its end behind unread
// bytes; Winsock only when nothing is left to read before it.
bool PeerFinishedSending(const Socket &socket);
// Ends this side's sending: the peer reads what was sent, then the end.
void ShutdownSend(const Socket &socket);
// 127.0.0.0/8, ::1 or ::ffff:127.x.y.z; false for anything else, names included.
bool IsLoopbackAddress(const std::string &address);

} // namespace zeqrbb
