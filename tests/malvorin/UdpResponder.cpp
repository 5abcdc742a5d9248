// SPDX-License-Identifier: MIT
#include "UdpResponder.h"

#include "BoundSocket.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace malvorin::test {

UdpResponder::UdpResponder(Options options) : options_(std::move(options)) {
    socket_ = boundSocket(SOCK_DGRAM, options_.bindAddress, options_.port, port_);
    thread_ = std::thread([this] { run(); });
}

UdpResponder::~UdpResponder() {
    stopping_ = true;
    thread_.join();
    ::close(socket_);
}

std::vector<std::string> UdpResponder::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void UdpResponder::run() {
    while (!stopping_) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char buffer[64];
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const auto n = ::recvfrom(socket_, buffer, sizeof buffer, 0,
                                  reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            continue;
        {
            std::lock_guard lock(mutex_);
            requests_.emplace_back(buffer, static_cast<std::size_t>(n));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(options_.delayMs));
        for (int i = 0; i < options_.answers; ++i) {
            if (i > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options_.gapMs));
            ::sendto(socket_, options_.reply.data(), options_.reply.size(), 0,
                     reinterpret_cast<sockaddr*>(&from), length);
        }
    }
}

} // namespace malvorin::test
