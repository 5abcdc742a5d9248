// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
#include <string>
#include <thread>

namespace malvorin::bench {

// An instrument that answers every command at once with a fixed reply, over
// a TCP port on 127.0.0.1 or on the master side of a pseudo-terminal.
class InstrumentPeer {
public:
    enum class Link { Tcp, Pty };
    InstrumentPeer(Link link, std::string reply);
    ~InstrumentPeer();
    InstrumentPeer(const InstrumentPeer&) = delete;
    InstrumentPeer& operator=(const InstrumentPeer&) = delete;

    int tcpPort() const { return port_; }
    const std::string& ptyPath() const { return ptyPath_; }

private:
    void serve(int fd);

    std::string reply_;
    int listener_ = -1;
    int master_ = -1;
    int port_ = 0;
    std::string ptyPath_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace malvorin::bench
