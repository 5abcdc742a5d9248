// SPDX-License-Identifier: MIT
#include "BoundSocket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace malvorin::test {

// Opens an IPv4 socket for the tests and binds it, closing it again before throwing if that fails;
// on success the caller owns the descriptor and must close it.
int boundSocket(int type, const std::string& address, int port, int& boundPort) {
    const int s = ::socket(AF_INET, type, 0);
    int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &a.sin_addr);
    socklen_t length = sizeof a;
    // getsockname overwrites the address, so a requested port 0 becomes the one the system picked.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), length) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
        if (s >= 0)
            ::close(s);
        throw std::runtime_error("cannot bind " + address);
    }
    boundPort = ntohs(a.sin_port);
    return s;
}

} // namespace malvorin::test
