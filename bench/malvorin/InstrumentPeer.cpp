// SPDX-License-Identifier: MIT
#include "InstrumentPeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace malvorin::bench {

// Plays the answering end of a link on a background thread. The constructor opens a
// pseudo-terminal or a loopback listener before it starts the thread, so the path or port is
// usable as soon as it returns. serve() then answers each successful read with the fixed reply,
// whatever bytes arrived. A descriptor that is not in use stays -1, which is how serve() and the
// destructor tell the links apart.
InstrumentPeer::InstrumentPeer(Link link, std::string reply) : reply_(std::move(reply)) {
    if (link == Link::Pty) {
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
            throw std::runtime_error("cannot make a pseudo-terminal");
        termios tio{};
        ::tcgetattr(master_, &tio);
        ::cfmakeraw(&tio);
        ::tcsetattr(master_, TCSANOW, &tio);
        ptyPath_ = ::ptsname(master_);
        thread_ = std::thread([this] { serve(master_); });
        return;
    }
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port was left at 0, so the system picks a free one and getsockname() reads it back into
    // the address.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 8) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("cannot listen on 127.0.0.1");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
        // Serves the connections one after the other.
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop look at stopping_ regularly even when no client
            // connects.
            if (::poll(&p, 1, 20) <= 0)
                continue;
            const int c = ::accept(listener_, nullptr, nullptr);
            int on = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            serve(c);
            ::close(c);
        }
    });
}

InstrumentPeer::~InstrumentPeer() {
    // The thread is told to stop and joined before the descriptors are closed, so it never polls a
    // closed one.
    stopping_ = true;
    thread_.join();
    if (listener_ >= 0)
        ::close(listener_);
    if (master_ >= 0)
        ::close(master_);
}

void InstrumentPeer::serve(int fd) {
    char buffer[1024];
    while (!stopping_) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 20) <= 0)
            continue;
        const auto n = ::read(fd, buffer, sizeof buffer);
        // On a pseudo-terminal an empty or failed read does not end the service, so the path can
        // be opened again later.
        if (n == 0 && master_ < 0)
            return; // the TCP client went away
        if (n <= 0)
            continue;
        if (::write(fd, reply_.data(), reply_.size()) < 0)
            return;
    }
}

} // namespace malvorin::bench
