// SPDX-License-Identifier: MIT
#include "tests/tools/RawSocket.h"

#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace fpp::test {

namespace {

#ifdef _WIN32
using Native = SOCKET;
constexpr int kNoSignal = 0; // Winsock has no SIGPIPE to avoid

Native open(int type) {
    // A static local, so Winsock is started once, at the first socket. The result is kept: after a
    // failed start every later call returns INVALID_SOCKET.
    static const bool started = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    // Not inherited: a simulator started meanwhile must not hold our ports.
    return started ? WSASocketW(AF_INET, type, 0, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT)
                   : INVALID_SOCKET;
}

void closeNative(Native s) {
    closesocket(s);
}

int pollOne(Native s, int timeoutMs) {
    WSAPOLLFD p{s, POLLRDNORM, 0};
    return WSAPoll(&p, 1, timeoutMs);
}
#else
using Native = int;
// Sending to a peer that has closed must come back as an error; without the flag SIGPIPE would by
// default end the test program.
constexpr int kNoSignal = MSG_NOSIGNAL;

Native open(int type) {
    // Closed on exec, so that a program started by a test does not keep the socket and its port in
    // use.
    return ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
}

void closeNative(Native s) {
    ::close(s);
}

int pollOne(Native s, int timeoutMs) {
    pollfd p{s, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs);
}
#endif

Native native(std::intptr_t handle) {
    return static_cast<Native>(handle);
}

// Takes address and port in host byte order and converts them here, so callers must not do it
// themselves. The port is cut to 16 bits: 65536 would become 0.
sockaddr_in ipv4(std::uint32_t address, int port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    to.sin_addr.s_addr = htonl(address);
    return to;
}

} // namespace

RawSocket::RawSocket(Kind kind) {
    const Native s = open(kind == Kind::Stream ? SOCK_STREAM : SOCK_DGRAM);
#ifdef _WIN32
    // SOCKET is an unsigned type, so failure cannot be recognised by a negative value as it is
    // below.
    const bool ok = s != INVALID_SOCKET;
#else
    const bool ok = s >= 0;
#endif
    if (!ok) {
        throw std::runtime_error("RawSocket: cannot make a socket");
    }
    handle_ = static_cast<std::intptr_t>(s);
}

// Needs no check: the constructor throws when it gets no socket, so an existing object has one to
// close.
RawSocket::~RawSocket() {
    closeNative(native(handle_));
}

bool RawSocket::connect(std::uint32_t address, int port) {
    const sockaddr_in to = ipv4(address, port);
    // A stream socket waits here until the connection is made or fails. A datagram socket only
    // records the peer that send will use.
    return ::connect(native(handle_), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0;
}

void RawSocket::allowBroadcast() {
    // The system refuses datagrams to a broadcast address until this option is set.
    const int on = 1;
    ::setsockopt(native(handle_), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

long long RawSocket::send(const QByteArray& bytes) {
    // Returns the number of bytes taken, which may be fewer than given, or a negative value on
    // failure; nothing is thrown.
    return ::send(native(handle_), bytes.constData(), static_cast<int>(bytes.size()), kNoSignal);
}

long long RawSocket::sendTo(const QByteArray& bytes, std::uint32_t address, int port) {
    const sockaddr_in to = ipv4(address, port);
    return ::sendto(native(handle_), bytes.constData(), static_cast<int>(bytes.size()), 0,
                    reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

bool RawSocket::waitReadable(int timeoutMs) {
    // A closed connection or an error also counts as readable, so the receive that follows may
    // still return 0 or less.
    return pollOne(native(handle_), timeoutMs) > 0;
}

int RawSocket::receive(char* buffer, int size) {
    // 0 means that a stream's peer has finished sending, a negative value that the call failed.
    return static_cast<int>(::recv(native(handle_), buffer, size, 0));
}

int RawSocket::receiveFrom(char* buffer, int size, QString& from) {
    sockaddr_in sender{};
    // Goes in as the room in sender and comes back as the size used, so it must be set for each
    // call.
    socklen_t length = sizeof sender;
    const auto n =
        ::recvfrom(native(handle_), buffer, size, 0, reinterpret_cast<sockaddr*>(&sender), &length);
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &sender.sin_addr, text, sizeof text);
    from = QString::fromLatin1(text);
#ifdef _WIN32
    // A datagram longer than the buffer still fills it.
    if (n < 0 && WSAGetLastError() == WSAEMSGSIZE) {
        // Winsock reports a cut-off datagram as an error where recvfrom elsewhere returns the
        // bytes that fitted; returning size gives callers the same result on both.
        return size;
    }
#endif
    return static_cast<int>(n);
}

} // namespace fpp::test
