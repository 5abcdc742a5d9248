// SPDX-License-Identifier: MIT
#include "NativeSocket.h"

#include "Errors.h"
#include "SystemErrorText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <mutex>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace malvorin {
namespace {

#ifdef _WIN32
// Windows socket handles are unsigned, so validity is tested by comparison with this value, not by
// sign.
constexpr NativeSocket::Handle invalidHandle = INVALID_SOCKET;
using PollFd = WSAPOLLFD;
int pollOne(PollFd* fd, int ms) {
    return WSAPoll(fd, 1, ms);
}
void closeHandle(NativeSocket::Handle h) {
    ::closesocket(h);
}
// Winsock must be started before any other socket call, so create and resolve both come here
// first; call_once keeps concurrent first uses to one start.
void ensureStartup() {
    static std::once_flag once;
    std::call_once(once, [] {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    });
}
bool makeNonBlocking(NativeSocket::Handle h) {
    u_long on = 1;
    return ioctlsocket(h, FIONBIO, &on) == 0;
}
#else
constexpr NativeSocket::Handle invalidHandle = -1;
using PollFd = pollfd;
int pollOne(PollFd* fd, int ms) {
    return ::poll(fd, 1, ms);
}
void closeHandle(NativeSocket::Handle h) {
    ::close(h);
}
void ensureStartup() {}
bool makeNonBlocking(NativeSocket::Handle h) {
    // The present flags are read first so that setting O_NONBLOCK does not clear the others.
    const int flags = ::fcntl(h, F_GETFL, 0);
    return flags >= 0 && ::fcntl(h, F_SETFL, flags | O_NONBLOCK) == 0;
}
#endif

// Milliseconds for poll, rounded up so that a short wait is never zero.
int pollMilliseconds(double seconds) {
    // A spent deadline becomes a poll that returns at once; a negative value would make poll wait
    // forever.
    if (seconds <= 0)
        return 0;
    constexpr double most = 24.0 * 3600.0 * 1000.0;
    // 0.0004 s is 0.4 ms and becomes 1. The cap of one day, 86,400,000 ms, fits an int, and a
    // longer wait ends there as timed out.
    return static_cast<int>(std::min(std::ceil(seconds * 1000.0), most));
}

// Polls for the events, retrying after signals and keeping to the deadline.
int pollFor(NativeSocket::Handle h, short events, double seconds, short& revents) {
    using Clock = std::chrono::steady_clock;
    // Fixed once, so a wait interrupted by a signal resumes with only the time that is left.
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        PollFd fd{};
        fd.fd = h;
        fd.events = events;
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        const int n = pollOne(&fd, pollMilliseconds(left));
        if (n > 0) {
            revents = fd.revents;
            return n;
        }
        if (n == 0)
            return 0;
        if (NativeSocket::lastError() != EINTR)
            return -1;
    }
}

} // namespace

NativeSocket::~NativeSocket() {
    close();
}

// The source is left invalid, so its destructor does not close the handle that now belongs here.
NativeSocket::NativeSocket(NativeSocket&& other) noexcept
    : handle_(std::exchange(other.handle_, invalidHandle)) {}

NativeSocket& NativeSocket::operator=(NativeSocket&& other) noexcept {
    // Without this check, moving a socket onto itself would close it and lose the handle.
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, invalidHandle);
    }
    return *this;
}

NativeSocket NativeSocket::create(int type) {
    ensureStartup();
#ifdef SOCK_CLOEXEC
    type |= SOCK_CLOEXEC;
#endif
    // The handle is owned from the start, so the throw below also closes a socket that could not
    // be made non-blocking.
    NativeSocket s(::socket(AF_INET, type, 0));
    if (!s.isOpen() || !makeNonBlocking(s.handle_))
        throw ConnectionError("Cannot create a socket: " + errorText(lastError()));
    return s;
}

NativeSocket NativeSocket::stream() {
    return create(SOCK_STREAM);
}

NativeSocket NativeSocket::datagram() {
    return create(SOCK_DGRAM);
}

// Takes the first IPv4 result. A port out of range and a name that does not resolve both give
// nullopt, and the lookup blocks with no time limit of its own.
std::optional<sockaddr_in> NativeSocket::resolve(const std::string& host, int port) {
    ensureStartup();
    if (port < 0 || port > 65535)
        return std::nullopt;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    sockaddr_in address{};
    // The AF_INET hint makes this address a sockaddr_in; it must be copied before the list is
    // freed.
    std::memcpy(&address, found->ai_addr, sizeof address);
    ::freeaddrinfo(found);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

std::string NativeSocket::addressText(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    return text;
}

bool NativeSocket::isOpen() const {
    return handle_ != invalidHandle;
}

void NativeSocket::close() {
    if (isOpen())
        closeHandle(std::exchange(handle_, invalidHandle));
}

// Returns true once connected and false when the wait ends without an outcome, and throws when the
// attempt fails. After false the socket is still open with the attempt pending, so closing it is
// up to the caller.
bool NativeSocket::connectTo(const sockaddr_in& address, double seconds) {
    if (::connect(handle_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return true;
    const int code = lastError();
#ifdef _WIN32
    const bool pending = code == WSAEWOULDBLOCK;
#else
    const bool pending = code == EINPROGRESS;
#endif
    if (!pending)
        throw ConnectionError(errorText(code));
    if (!waitWritable(seconds))
        return false;
    // A failed attempt also makes the socket writable, so SO_ERROR has to tell success from
    // failure.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(handle_, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length);
    if (error != 0)
        throw ConnectionError(errorText(error));
    return true;
}

NativeSocket::Wait NativeSocket::waitReadable(double seconds) const {
    short revents = 0;
    const int n = pollFor(handle_, POLLIN, seconds, revents);
    if (n == 0)
        return Wait::TimedOut;
    // A hang-up counts only when no data is left: POLLIN with POLLHUP is Ready, so the last bytes
    // can still be read. POLLERR is Ready too, leaving the next read to report the error.
    if (n < 0 || (revents & (POLLIN | POLLHUP | POLLERR)) == POLLHUP)
        return Wait::HungUp;
    return Wait::Ready;
}

// False covers both a time-out and a failed poll. True can also mean an error condition, which the
// next operation reveals.
bool NativeSocket::waitWritable(double seconds) const {
    short revents = 0;
    return pollFor(handle_, POLLOUT, seconds, revents) > 0;
}

// Read this straight after the failing call, since a later system call may overwrite the code.
int NativeSocket::lastError() {
#ifdef _WIN32
    return WSAGetLastError();
#else
    return errno;
#endif
}

std::string NativeSocket::errorText(int code) {
    return SystemErrorText::of(code);
}

bool NativeSocket::wouldBlock(int code) {
#ifdef _WIN32
    return code == WSAEWOULDBLOCK;
#else
    // POSIX allows these two codes to differ, so both are tested.
    return code == EAGAIN || code == EWOULDBLOCK;
#endif
}

} // namespace malvorin
