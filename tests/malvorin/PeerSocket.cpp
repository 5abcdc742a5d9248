// SPDX-License-Identifier: MIT
#include "PeerSocket.h"

#include <stdexcept>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace malvorin::test::socket {
namespace {

#ifdef _WIN32
using Native = SOCKET;
using Length = int;
using Size = int;
constexpr int noSignal = 0; // Winsock raises no signal on a closed peer

// Winsock must be started once before the first call; it stays up until
// the test program ends.
void startWinsock() {
    // The static initialiser runs once, even with several threads; a failure is remembered, so
    // later calls throw as well.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    if (!started)
        throw std::runtime_error("WSAStartup failed");
}

// Returns 1 when the socket is ready, 0 on time-out and a negative value on error.
int pollOne(Native s, int timeoutMs) {
    WSAPOLLFD p{s, POLLIN, 0};
    return WSAPoll(&p, 1, timeoutMs);
}

void closeNative(Native s) {
    ::closesocket(s);
}
#else
using Native = int;
using Length = socklen_t;
using Size = std::size_t;
// Without this flag, a send to a peer that has gone would raise SIGPIPE, which by default ends the
// test program.
constexpr int noSignal = MSG_NOSIGNAL;

// Empty, so that bound() can call it on every system without a condition.
void startWinsock() {}

int pollOne(Native s, int timeoutMs) {
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs);
}

void closeNative(Native s) {
    ::close(s);
}
#endif

// Handle is wide enough for either system's socket type; this narrows it back just before a system
// call.
Native native(Handle s) {
    return static_cast<Native>(s);
}

Handle handle(Native s) {
    // INVALID_SOCKET (all bits set) and -1 both become `invalid`.
    return static_cast<Handle>(s);
}

// Address and port are stored in network byte order already, so they are copied without htons or
// htonl.
sockaddr_in addressOf(const Sender& sender) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = sender.address;
    a.sin_port = sender.port;
    return a;
}

} // namespace

// The steps run in one || chain that stops at the first failure, so no call gets an invalid
// socket. SO_REUSEADDR has to come before bind, because it is bind that consults it.
Handle bound(Type type, const std::string& address, int port, int& boundPort) {
    startWinsock();
    const Handle s = handle(::socket(AF_INET, type == Type::Stream ? SOCK_STREAM : SOCK_DGRAM, 0));
    const int on = 1;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    // getsockname reads this as the buffer size and writes back the size used.
    Length length = sizeof a;
    if (s == invalid ||
        ::setsockopt(native(s), SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on),
                     sizeof on) != 0 ||
        ::inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1 ||
        ::bind(native(s), reinterpret_cast<sockaddr*>(&a), length) != 0 ||
        ::getsockname(native(s), reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        // Nobody else owns the socket yet, so it is closed before the exception leaves.
        if (s != invalid)
            close(s);
        throw std::runtime_error("cannot bind " + address);
    }
    // getsockname has overwritten the requested port in `a`: a request for 0 now reads as the port
    // the kernel chose.
    boundPort = ntohs(a.sin_port);
    return s;
}

bool listen(Handle s, int backlog) {
    return ::listen(native(s), backlog) == 0;
}

// Blocks until a connection is there; call readable() on the listener first to bound the wait. A
// failure comes back as `invalid`.
Handle accept(Handle listener) {
    return handle(::accept(native(listener), nullptr, nullptr));
}

// Time-out and poll error both give false.
bool readable(Handle s, int timeoutMs) {
    return pollOne(native(s), timeoutMs) > 0;
}

long receive(Handle s, char* buffer, std::size_t size) {
    return ::recv(native(s), buffer, static_cast<Size>(size), 0);
}

// A stream socket may take fewer bytes than asked, so the result can be smaller than `size`.
long send(Handle s, const char* bytes, std::size_t size) {
    return ::send(native(s), bytes, static_cast<Size>(size), noSignal);
}

long receiveFrom(Handle s, char* buffer, std::size_t size, Sender& from) {
    sockaddr_in a{};
    Length length = sizeof a;
    const long n = ::recvfrom(native(s), buffer, static_cast<Size>(size), 0,
                              reinterpret_cast<sockaddr*>(&a), &length);
    // Kept in network byte order, so that `from` can go straight into sendTo() for an answer. If
    // the receive fails, it is not a usable sender.
    from = {a.sin_addr.s_addr, a.sin_port};
    return n;
}

long sendTo(Handle s, const char* bytes, std::size_t size, const Sender& to) {
    const sockaddr_in a = addressOf(to);
    return ::sendto(native(s), bytes, static_cast<Size>(size), 0,
                    reinterpret_cast<const sockaddr*>(&a), sizeof a);
}

void close(Handle s) {
    closeNative(native(s));
}

} // namespace malvorin::test::socket
