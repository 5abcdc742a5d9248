// SPDX-License-Identifier: MIT
#include "TcpPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace malvorin::test {

TcpPeer::TcpPeer(std::vector<Step> steps) : steps_(std::move(steps)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 4) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { run(); });
}

TcpPeer::~TcpPeer() {
    stopping_ = true;
    thread_.join();
    if (connection_ >= 0)
        ::close(connection_);
    ::close(listener_);
}

std::string TcpPeer::received() const {
    std::lock_guard lock(mutex_);
    return received_;
}

bool TcpPeer::receiveUntil(std::size_t count, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!stopping_ && std::chrono::steady_clock::now() < deadline) {
        if (count > 0 && received().size() >= count)
            return true;
        pollfd p{connection_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char buffer[1024];
        const auto n = ::recv(connection_, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        std::lock_guard lock(mutex_);
        received_.append(buffer, static_cast<std::size_t>(n));
    }
    return count > 0 && received().size() >= count;
}

void TcpPeer::run() {
    for (;;) {
        pollfd p{listener_, POLLIN, 0};
        if (stopping_)
            return;
        if (::poll(&p, 1, 10) > 0)
            break;
    }
    connection_ = ::accept(listener_, nullptr, nullptr);
    for (const auto& step : steps_) {
        // The scripted instrument's own pause before the step.
        if (step.delayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
        switch (step.kind) {
        case Step::Send:
            ::send(connection_, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL);
            break;
        case Step::AwaitBytes:
            receiveUntil(step.count, 5000);
            break;
        case Step::Close:
            ::close(connection_);
            connection_ = -1;
            ++stepsDone_;
            return;
        }
        ++stepsDone_;
    }
    // Keep recording until the test ends.
    receiveUntil(0, 1 << 30);
}

} // namespace malvorin::test
