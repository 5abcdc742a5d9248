// SPDX-License-Identifier: MIT
#pragma once

#include "PeerSocket.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace malvorin::test {

// Answers discovery datagrams like an instrument: each request gets `answers`
// replies of `reply` bytes, `gapMs` apart, to the sender.
class UdpResponder {
public:
    struct Options {
        std::string bindAddress = "127.0.0.1";
        int port = 0; // 0: any free port
        int answers = 1;
        int delayMs = 0; // before the first answer
        int gapMs = 50;  // between answers
        std::string reply = "ok";
    };
    explicit UdpResponder(Options options);
    ~UdpResponder();
    UdpResponder(const UdpResponder&) = delete;
    UdpResponder& operator=(const UdpResponder&) = delete;

    int port() const { return port_; }
    std::vector<std::string> requests() const;

private:
    void run();

    Options options_;
    socket::Handle socket_ = socket::invalid;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

} // namespace malvorin::test
