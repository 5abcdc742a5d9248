// SPDX-License-Identifier: MIT
#include "SocketConnection.h"

#include "Errors.h"
#include "NativeSocket.h"
#include "NumberText.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <chrono>

#ifndef _WIN32
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace malvorin {
namespace {

using Clock = std::chrono::steady_clock;

// Receives are issued with the buffer size the instrument's firmware uses.
constexpr std::size_t receiveSize = 576;
// The operating system's own connect attempt can last minutes; a missing
// instrument should be reported long before that.
constexpr double connectBound = 5.0;
// A command is a few dozen bytes; a send that cannot proceed for this long
// means the instrument has stopped reading.
constexpr double sendBound = 5.0;

#ifdef MSG_NOSIGNAL
constexpr int sendFlags = MSG_NOSIGNAL; // a closed peer is an error, not SIGPIPE
#else
constexpr int sendFlags = 0;
#endif

} // namespace

// State behind the connection. What one call learns about the peer outlives that call: read() may
// return text received just before the peer closed, and the next read() then reports the closure.
struct SocketConnection::Impl {
    NativeSocket socket;
    // Set on an orderly end of stream and on a receive error, and never cleared: an object whose
    // link has ended does not come back to life.
    bool peerClosed = false;

    // Appends what one receive yields; false when the peer has closed.
    bool receiveInto(std::string& text, const std::string& name) {
        std::array<char, receiveSize> buffer{};
        // One call takes at most 576 bytes, so a reply of 1000 bytes needs at least two. The size
        // is cast because Winsock's recv() takes an int.
        const auto n = ::recv(socket.handle(), buffer.data(), static_cast<int>(buffer.size()), 0);
        if (n > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(n));
            return true;
        }
        if (n == 0) {
            peerClosed = true;
            return false;
        }
        // Fetched before anything else can overwrite the error number.
        const int code = NativeSocket::lastError();
        // Nothing to take after all, which is no failure: true with `text` unchanged. Callers must
        // therefore test the text itself, not just the result.
        if (NativeSocket::wouldBlock(code))
            return true;
        // Set before the throw, so that a later read() fails at its first checks and
        // discardInput() does not touch the socket again.
        peerClosed = true;
        throw ConnectionClosedError("The connection " + name +
                                    " broke: " + NativeSocket::errorText(code));
    }
};

SocketConnection::SocketConnection(std::string host, int port, double timeout)
    : host_(std::move(host)), port_(port), timeout_(timeout), impl_(std::make_unique<Impl>()) {
    const std::string where = host_ + ":" + std::to_string(port_);
    const auto address = NativeSocket::resolve(host_, port_);
    if (!address)
        throw ConnectionError("Cannot resolve the address " + where);
    impl_->socket = NativeSocket::stream();
    try {
        if (!impl_->socket.connectTo(*address, connectBound))
            throw ConnectTimeoutError("Cannot connect to " + where + ": no answer within " +
                                      numberText(connectBound) + " s");
    } catch (const ConnectTimeoutError&) {
        // This message already names the address and the time allowed, so it goes on unchanged.
        // The handler below adds the address to what connectTo() reported.
        throw;
    } catch (const ConnectionError& e) {
        throw ConnectionError("Cannot connect to " + where + ": " + e.what());
    }
    // Commands are short and each waits for its reply; never hold one back.
    int on = 1;
    ::setsockopt(impl_->socket.handle(), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&on),
                 sizeof on);
}

SocketConnection::~SocketConnection() = default;

// Works in two stages: with `wait`, up to replyTimeout() for the first bytes, then collecting
// until the line falls quiet. Without `wait` only the second stage runs, so an idle open link
// gives an empty string after `timeout_` seconds.
std::string SocketConnection::read(bool wait) {
    if (!impl_->socket.isOpen())
        throw ConnectionClosedError("The connection " + toString() + " is closed");
    if (impl_->peerClosed)
        throw ConnectionClosedError("The instrument closed the connection " + toString());
    std::string text;
    if (wait) {
        const double bound = replyTimeout();
        // A loop, because receiveInto() can succeed without adding a byte. Such a pass starts the
        // full wait again.
        while (text.empty()) {
            if (!readable(bound))
                throw TimeoutError("No reply within " + numberText(bound) + " s on " + toString(),
                                   bound);
            if (!impl_->receiveInto(text, toString()))
                throw ConnectionClosedError("The instrument closed the connection " + toString());
        }
    }
    // The reply is complete once the line has been quiet for `timeout`. An
    // instrument that never pauses must not hold the caller for ever.
    const double bound = replyTimeout();
    // Counted from here, after the first bytes, so a waiting read can last about two bounds in
    // all.
    const auto endBy = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(bound));
    // Anything but TimedOut goes on to recv(), which then delivers the data, the end of stream or
    // the error. With a `timeout_` of 0.07, pieces 50 ms apart are joined, while a pause of 100 ms
    // ends the reply.
    while (impl_->socket.waitReadable(timeout_) != NativeSocket::Wait::TimedOut) {
        if (!impl_->receiveInto(text, toString()))
            break;
        if (Clock::now() > endBy)
            throw TimeoutError("The reply on " + toString() + " did not end within " +
                                   numberText(bound) + " s",
                               bound);
    }
    // A closure after some text still returns that text; only one that left nothing to return is
    // an error here.
    if (text.empty() && impl_->peerClosed)
        throw ConnectionClosedError("The instrument closed the connection " + toString());
    return decodeUtf8(std::move(text));
}

// Drops only what has already arrived, since the wait is zero. receiveInto() comes last in the
// condition because it consumes data; a receive error still leaves as its exception.
void SocketConnection::discardInput() {
    std::string stale;
    while (impl_->socket.isOpen() && !impl_->peerClosed &&
           impl_->socket.waitReadable(0) == NativeSocket::Wait::Ready &&
           impl_->receiveInto(stale, toString()))
        stale.clear();
}

void SocketConnection::write(std::string_view cmd) {
    if (!impl_->socket.isOpen())
        throw ConnectionClosedError("The connection " + toString() + " is closed");
    // send() may take only part: if it accepts 300 of 500 bytes, the prefix is cut off and the
    // next pass offers the other 200. `sendBound` limits each wait, not the whole command.
    while (!cmd.empty()) {
        if (!writable(sendBound))
            throw TimeoutError("The instrument accepts no data on " + toString(), sendBound);
        const auto n =
            ::send(impl_->socket.handle(), cmd.data(), static_cast<int>(cmd.size()), sendFlags);
        if (n >= 0) {
            cmd.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // A send that would block is no failure: the loop goes back to writable() with the same
        // bytes.
        const int code = NativeSocket::lastError();
        if (!NativeSocket::wouldBlock(code))
            throw ConnectionClosedError("Cannot send on " + toString() + ": " +
                                        NativeSocket::errorText(code));
    }
}

bool SocketConnection::readable(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    for (;;) {
        // Clamped at zero, since the deadline may have passed between two slices.
        const double left =
            std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
        // An error state counts as readable too; the receive that follows turns it into an
        // exception.
        if (impl_->socket.waitReadable(std::min(left, cancelSlice)) != NativeSocket::Wait::TimedOut)
            return true;
        // `left` was measured before the wait, so a value within one slice means that the wait
        // just finished covered all that remained.
        if (left <= cancelSlice)
            return false;
        throwIfCancelled();
    }
}

// The same slicing as readable(), so a stalled send can be cancelled as well; false means that the
// whole time passed.
bool SocketConnection::writable(double seconds) {
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double>(seconds));
    for (;;) {
        const double left =
            std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
        if (impl_->socket.waitWritable(std::min(left, cancelSlice)))
            return true;
        if (left <= cancelSlice)
            return false;
        throwIfCancelled();
    }
}

void SocketConnection::close() {
    impl_->socket.close();
}

std::string SocketConnection::toString() const {
    return "<Socket " + host_ + ":" + std::to_string(port_) + " />";
}

} // namespace malvorin
