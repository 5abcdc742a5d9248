// SPDX-License-Identifier: MIT
#pragma once

#include "Connection.h"

#include <memory>

namespace malvorin {

// TCP transport: a reply ends when the line has been quiet for `timeout`.
class SocketConnection : public Connection {
public:
    // Connects at once; throws ConnectionError on failure.
    SocketConnection(std::string host, int port, double timeout = 0.07);
    ~SocketConnection() override;

    std::string read(bool wait = true) override;
    void write(std::string_view cmd) override;
    void close() override;
    void discardInput() override;
    std::string toString() const override; // "<Socket {host}:{port} />"

    const std::string& host() const { return host_; }
    int port() const { return port_; }

private:
    // Waits up to `seconds` in slices, looking at the cancel flag between them.
    bool readable(double seconds);
    bool writable(double seconds);

    struct Impl;
    std::string host_;
    int port_;
    double timeout_;
    std::unique_ptr<Impl> impl_;
};

} // namespace malvorin
