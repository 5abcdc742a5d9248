// SPDX-License-Identifier: MIT
#include "UdpResponder.h"

#include <chrono>

namespace malvorin::test {

// Answers each datagram on its own thread: it records the request, pauses, then sends the
// configured number of replies to the sender. The socket is bound before the thread starts, so
// port() is valid once the constructor returns. The destructor raises the stop flag, joins the
// thread and only then closes the socket.
UdpResponder::UdpResponder(Options options) : options_(std::move(options)) {
    socket_ = socket::bound(socket::Type::Datagram, options_.bindAddress, options_.port, port_);
    thread_ = std::thread([this] { run(); });
}

UdpResponder::~UdpResponder() {
    stopping_ = true;
    thread_.join();
    socket::close(socket_);
}

std::vector<std::string> UdpResponder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void UdpResponder::run() {
    while (!stopping_) {
        if (!socket::readable(socket_, 10))
            continue;
        char buffer[64];
        socket::Sender from;
        const long n = socket::receiveFrom(socket_, buffer, sizeof buffer, from);
        // Zero is not an error here: an empty datagram is recorded and answered too.
        if (n < 0)
            continue;
        {
            // Held for this block alone, so requests() is not blocked during the pauses below.
            std::lock_guard lock(mutex_);
            requests_.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
        for (int i = 0; i < options_.answers; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options_.gapMs));
            socket::sendTo(socket_, options_.reply.data(), options_.reply.size(), from);
        }
    }
}

} // namespace malvorin::test
