// SPDX-License-Identifier: MIT
#pragma once

#include "tests/tools/RawSocket.h"

#include <QByteArray>

namespace fpp::test {

// A bare TCP client on the system's sockets (RawSocket), so that the
// simulator is checked without the instrument library that is meant to talk
// to it.
class RawTcpClient {
public:
    explicit RawTcpClient(int port); // connects to 127.0.0.1; throws on failure
    ~RawTcpClient();

    RawTcpClient(const RawTcpClient&) = delete;
    RawTcpClient& operator=(const RawTcpClient&) = delete;

    void send(const QByteArray& bytes);
    // Bytes arriving until the line has been quiet for quietMs, waiting at
    // most firstMs for the first one.
    QByteArray receive(int firstMs = 2000, int quietMs = 70);
    // Sends a command and returns its reply as receive() gathers it.
    QByteArray exchange(const QByteArray& command, int firstMs = 2000);
    // True when the peer has closed the connection (within timeoutMs).
    bool closedByPeer(int timeoutMs = 2000);

private:
    // One read: >0 bytes, 0 at end of stream, -1 on time-out.
    int readOnce(char* buffer, int size, int timeoutMs);
    RawSocket socket_{RawSocket::Kind::Stream};
};

} // namespace fpp::test
