// SPDX-License-Identifier: MIT
#include "ListeningPort.h"

#include "BoundSocket.h"

#include <sys/socket.h>
#include <unistd.h>

namespace malvorin::test {

ListeningPort::ListeningPort(const std::string& address) {
    socket_ = boundSocket(SOCK_STREAM, address, 0, port_);
    ::listen(socket_, 16);
}

ListeningPort::~ListeningPort() {
    ::close(socket_);
}

} // namespace malvorin::test
