// SPDX-License-Identifier: MIT
// Prints, for one command and its reply over TCP and over a pseudo-terminal,
// the time the library takes beside a bare exchange written with system
// calls in this program, and what it adds to the floor the protocol sets.
#include "InstrumentPeer.h"
#include "malvorin/Device.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace {

using malvorin::bench::InstrumentPeer;
using Clock = std::chrono::steady_clock;

constexpr const char* command = "smu1 measure";
constexpr const char* reply = "[0.5,0.001]\n";
constexpr int quietMs = 70;

// Mean seconds per call over `count` calls, after one warm-up call.
double meanSeconds(int count, const std::function<void()>& call) {
    call();
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i)
        call();
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

// The bare TCP exchange: send, wait for data, then wait out the quiet time.
double bareTcp(int port, int count) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    int on = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const double t = meanSeconds(count, [&] {
        ::send(s, command, std::char_traits<char>::length(command), 0);
        char buffer[576];
        std::string got;
        pollfd p{s, POLLIN, 0};
        ::poll(&p, 1, -1);
        for (;;) {
            const auto n = ::recv(s, buffer, sizeof buffer, 0);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
            if (::poll(&p, 1, quietMs) == 0)
                break;
        }
    });
    ::close(s);
    return t;
}

// The bare serial exchange: write, then read up to the line feed.
double bareSerial(const std::string& path, int count) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
    const double t = meanSeconds(count, [&] {
        ::write(fd, command, std::char_traits<char>::length(command));
        std::string got;
        char buffer[576];
        while (got.find('\n') == std::string::npos) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 1000);
            const auto n = ::read(fd, buffer, sizeof buffer);
            if (n > 0)
                got.append(buffer, static_cast<std::size_t>(n));
        }
    });
    ::close(fd);
    return t;
}

void report(const char* what, double library, double bare, double floor) {
    std::printf("%-34s library %9.3f ms  bare %9.3f ms  ratio %.4f  over floor %+.3f ms "
                "(floor %.3f ms)\n",
                what, library * 1e3, bare * 1e3, library / bare, (library - floor) * 1e3,
                floor * 1e3);
}

} // namespace

int main() {
    constexpr int tcpCount = 40;
    constexpr int serialCount = 3000;
    {
        InstrumentPeer peer(InstrumentPeer::Link::Tcp, reply);
        const double bare = bareTcp(peer.tcpPort(), tcpCount);
        auto dev = malvorin::Device::Network("127.0.0.1", peer.tcpPort());
        const double library = meanSeconds(tcpCount, [&] { (*dev)["smu1"]["measure"](); });
        const double unpaused =
            meanSeconds(tcpCount, [&] { (*dev)["smu1"]["measure"]({.sleep_time = std::nullopt}); });
        report("TCP exchange (1 ms pause)", library, bare, quietMs * 1e-3 + 1e-3);
        report("TCP exchange (no pause)", unpaused, bare, quietMs * 1e-3);
    }
    {
        InstrumentPeer peer(InstrumentPeer::Link::Pty, reply);
        const double bare = bareSerial(peer.ptyPath(), serialCount);
        auto dev = malvorin::Device::USB(peer.ptyPath());
        const double library = meanSeconds(serialCount / 10, [&] { (*dev)["smu1"]["measure"](); });
        const double unpaused = meanSeconds(
            serialCount, [&] { (*dev)["smu1"]["measure"]({.sleep_time = std::nullopt}); });
        // A pseudo-terminal does not pace bytes, so the floor is the bare exchange.
        report("pty exchange (1 ms pause)", library, bare, bare + 1e-3);
        report("pty exchange (no pause)", unpaused, bare, bare);
        const double line = (12.0 + 12.0) * 10.0 / 9600.0;
        std::printf("(at 9600 baud the %d command and reply bytes alone take %.3f ms)\n", 24,
                    line * 1e3);
    }
    return 0;
}
