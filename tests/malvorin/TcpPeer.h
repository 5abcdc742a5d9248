// SPDX-License-Identifier: MIT
#pragma once

#include "PeerSocket.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace malvorin::test {

// A scripted instrument on 127.0.0.1: accepts one connection, then plays its
// steps in order on its own thread, recording every byte it receives.
class TcpPeer {
public:
    struct Step {
        enum Kind { Send, Close, AwaitBytes } kind;
        std::string bytes;     // Send: what to send
        int delayMs = 0;       // pause before the step
        std::size_t count = 0; // AwaitBytes: total received bytes to wait for
    };
    static Step send(std::string bytes, int delayMs = 0) {
        return {Step::Send, std::move(bytes), delayMs};
    }
    static Step close(int delayMs = 0) { return {Step::Close, {}, delayMs}; }
    static Step await(std::size_t count) { return {Step::AwaitBytes, {}, 0, count}; }

    explicit TcpPeer(std::vector<Step> steps);
    ~TcpPeer();
    TcpPeer(const TcpPeer&) = delete;
    TcpPeer& operator=(const TcpPeer&) = delete;

    int port() const { return port_; }
    std::string received() const;
    // How many steps have been played to their end (a Send: handed to the socket).
    std::size_t stepsDone() const { return stepsDone_; }

private:
    void run();
    bool receiveUntil(std::size_t count, int timeoutMs);

    std::vector<Step> steps_;
    socket::Handle listener_ = socket::invalid;
    socket::Handle connection_ = socket::invalid;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> stepsDone_{0};
    mutable std::mutex mutex_;
    std::string received_;
    std::thread thread_;
};

} // namespace malvorin::test
