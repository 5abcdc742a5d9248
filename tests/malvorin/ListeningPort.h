// SPDX-License-Identifier: MIT
#pragma once

#include "PeerSocket.h"

#include <string>

namespace malvorin::test {

// A TCP port that accepts connections (through the kernel's backlog) and
// never answers: the command port of a discovered instrument.
class ListeningPort {
public:
    explicit ListeningPort(const std::string& address = "127.0.0.1");
    ~ListeningPort();
    ListeningPort(const ListeningPort&) = delete;
    ListeningPort& operator=(const ListeningPort&) = delete;
    int port() const { return port_; }

private:
    socket::Handle socket_ = socket::invalid;
    int port_ = 0;
};

} // namespace malvorin::test
