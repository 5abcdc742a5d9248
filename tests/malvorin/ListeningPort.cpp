// SPDX-License-Identifier: MIT
#include "ListeningPort.h"

#include <stdexcept>

namespace malvorin::test {

// Holds a listening stream socket on a port the kernel picks, readable through port() from
// construction until the destructor closes it.
ListeningPort::ListeningPort(const std::string& address) {
    socket_ = socket::bound(socket::Type::Stream, address, 0, port_);
    if (!socket::listen(socket_, 16)) {
        // A throwing constructor never reaches the destructor, so the socket is closed here.
        socket::close(socket_);
        throw std::runtime_error("cannot listen on " + address);
    }
}

ListeningPort::~ListeningPort() {
    socket::close(socket_);
}

} // namespace malvorin::test
