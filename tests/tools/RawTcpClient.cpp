// SPDX-License-Identifier: MIT
#include "tests/tools/RawTcpClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace fpp::test {

RawTcpClient::RawTcpClient(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("RawTcpClient: cannot connect");
    }
}

RawTcpClient::~RawTcpClient() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

void RawTcpClient::send(const QByteArray& bytes) {
    if (::send(fd_, bytes.constData(), static_cast<size_t>(bytes.size()), MSG_NOSIGNAL) !=
        bytes.size()) {
        throw std::runtime_error("RawTcpClient: send failed");
    }
}

int RawTcpClient::readOnce(char* buffer, int size, int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) {
        return -1;
    }
    const ssize_t n = ::recv(fd_, buffer, static_cast<size_t>(size), 0);
    return n < 0 ? 0 : static_cast<int>(n);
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
        n = readOnce(buffer, sizeof buffer, timeoutMs);
    }
    return n == 0;
}

} // namespace fpp::test
