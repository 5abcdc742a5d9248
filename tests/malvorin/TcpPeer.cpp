// SPDX-License-Identifier: MIT
#include "TcpPeer.h"

#include <chrono>
#include <stdexcept>

namespace malvorin::test {

// Plays a scripted instrument on one thread: it waits for a client, performs the steps in order
// and then goes on recording until the object is destroyed. The listener is ready before the
// thread starts, so a client may connect as soon as the constructor returns. Waits on sockets are
// cut into 10 ms slices so that the stop flag is noticed soon. The received bytes are shared with
// the test's thread under the mutex.
TcpPeer::TcpPeer(std::vector<Step> steps) : steps_(std::move(steps)) {
    listener_ = socket::bound(socket::Type::Stream, "127.0.0.1", 0, port_);
    if (!socket::listen(listener_, 4)) {
        socket::close(listener_);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    thread_ = std::thread([this] { run(); });
}

TcpPeer::~TcpPeer() {
    stopping_ = true;
    // Joined before the sockets are closed, because the thread still uses them. A pause in a step
    // is not cut short, so this may wait until it is over.
    thread_.join();
    if (connection_ != socket::invalid)
        socket::close(connection_);
    socket::close(listener_);
}

std::string TcpPeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool TcpPeer::receiveUntil(std::size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        // A count of 0 sets no target: recording then lasts until the stop, the deadline or the
        // end of the connection.
        if (count > 0 && received().size() >= count)
            return true;
        if (!socket::readable(connection_, 10))
            continue;
        char buffer[1024];
        const long n = socket::receive(connection_, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        // Taken after the size check, since received() locks the same non-recursive mutex and
        // would deadlock under it.
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return count > 0 && received().size() >= count;
}

void TcpPeer::run() {
    for (;;) {
        if (stopping_)
            return;
        if (socket::readable(listener_, 10))
            break;
    }
    connection_ = socket::accept(listener_);
    for (const auto& step : steps_) {
        // The scripted instrument's own pause before the step.
        if (step.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
        switch (step.kind) {
        case Step::Send:
            socket::send(connection_, step.bytes.data(), step.bytes.size());
            break;
        case Step::AwaitBytes:
            // The result is not used: after 5 s without enough bytes the script moves on.
            receiveUntil(step.count, 5000);
            break;
        case Step::Close:
            socket::close(connection_);
            // Tells the destructor that this socket is already closed.
            connection_ = socket::invalid;
            ++stepsDone_;
            return;
        }
        ++stepsDone_;
    }
    // Keep recording until the test ends.
    receiveUntil(0, 1 << 30);
}

} // namespace malvorin::test
