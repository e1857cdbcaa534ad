// The system calls under remote/Socket.cpp, one file per system beside this
// one (SocketPosix.cpp, SocketWindows.cpp). Plain types only, so that the
// shared code includes no socket header; every failure sets its reason as
// text, never errno alone.
#pragma once

#include "remote/Socket.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeqrbb::shim {

enum class Family { V4, V6, Other };

// One address the resolver gave: the system's own socket address, copied,
// with what a socket for it is opened with.
struct Endpoint {
    Family family = Family::Other;
    int nativeFamily = 0;
    int type = 0;
    int protocol = 0;
    std::array<unsigned char, 128> address{};
    std::size_t length = 0;
};

// What the resolver is asked for. Stream sockets of either family always.
struct ResolverHints {
    bool passive = false;     // addresses to listen on
    bool numericHost = false; // the host must be an address, not a name
};

// Every address of host:port, in the resolver's order.
bool Resolve(const std::string &host, std::uint16_t port, const ResolverHints &hints, std::vector<Endpoint> &found,
             std::string &error);

// A stream socket for the endpoint, not inherited by child processes.
NativeSocket OpenSocket(const Endpoint &endpoint, bool nonBlocking, std::string &error);
void CloseSocket(NativeSocket socket);
void SetNoDelay(NativeSocket socket);

enum class ConnectStep { Connected, InProgress, Failed };
ConnectStep StartConnect(NativeSocket socket, const Endpoint &endpoint, std::string &error);
// After the wait for a connect in progress: false with its reason when it failed.
bool ConnectSucceeded(NativeSocket socket, std::string &error);

// Binds (keeping the port this program's alone) and listens.
bool BindAndListen(NativeSocket socket, const Endpoint &endpoint, int backlog, std::string &error);

enum class AcceptStep { Accepted, NoneWaiting, Failed };
// The next connection, non-blocking; connections that went away before
// they were taken are skipped.
AcceptStep Accept(NativeSocket listener, NativeSocket &client, Endpoint &peer, std::string &error);

// 1 ready, 0 timed out, -1 failed.
int WaitFor(NativeSocket socket, bool forWrite, Millis timeout, std::string &error);

enum class Transfer { Moved, WouldBlock, Closed, Failed };
// One send or receive that does not wait; done is how many bytes moved.
// A receive of nothing from a peer that has finished is Closed.
Transfer SendOnce(NativeSocket socket, const void *data, std::size_t size, std::size_t &done, std::string &error);
Transfer ReceiveOnce(NativeSocket socket, void *buffer, std::size_t capacity, std::size_t &done, std::string &error);

// The address a socket is bound to.
bool LocalEndpoint(NativeSocket socket, Endpoint &endpoint);
// The numeric host and the port of an endpoint.
bool NumericHost(const Endpoint &endpoint, std::string &host, std::uint16_t &port);
// A numeric address as its 4 (V4) or 16 (V6) bytes in network order; Other
// for anything else, names included.
Family ParseNumericAddress(const std::string &text, std::array<unsigned char, 16> &bytes);

} // namespace zeqrbb::shim
