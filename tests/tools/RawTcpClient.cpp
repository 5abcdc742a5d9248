// SPDX-License-Identifier: MIT
#include "tests/tools/RawTcpClient.h"

#include <stdexcept>

namespace fpp::test {

// Talks to a loopback TCP port and tells replies apart by timing alone. Reads go through readOnce,
// whose three-way result lets receive stop at a pause or at the end of the stream alike, while
// closedByPeer tells the two apart.
RawTcpClient::RawTcpClient(int port) {
    if (!socket_.connect(RawSocket::kLoopback, port)) {
        throw std::runtime_error("RawTcpClient: cannot connect");
    }
}

RawTcpClient::~RawTcpClient() = default;

void RawTcpClient::send(const QByteArray& bytes) {
    if (socket_.send(bytes) != bytes.size()) {
        throw std::runtime_error("RawTcpClient: send failed");
    }
}

int RawTcpClient::readOnce(char* buffer, int size, int timeoutMs) {
    if (!socket_.waitReadable(timeoutMs)) {
        return -1;
    }
    const int n = socket_.receive(buffer, size);
    // A failed read counts as the end of the stream, so that -1 is left to mean a time-out.
    return n < 0 ? 0 : n;
}

QByteArray RawTcpClient::receive(int firstMs, int quietMs) {
    QByteArray text;
    char buffer[576];
    int n = readOnce(buffer, sizeof buffer, firstMs);
    while (n > 0) {
        text.append(buffer, n);
        n = readOnce(buffer, sizeof buffer, quietMs);
    }
    return text;
}

QByteArray RawTcpClient::exchange(const QByteArray& command, int firstMs) {
    send(command);
    return receive(firstMs);
}

bool RawTcpClient::closedByPeer(int timeoutMs) {
    char buffer[576];
    int n = readOnce(buffer, sizeof buffer, timeoutMs);
    while (n > 0) {
        // Unread bytes are thrown away, and each read starts the time-out afresh.
        n = readOnce(buffer, sizeof buffer, timeoutMs);
    }
    return n == 0;
}

} // namespace fpp::test
