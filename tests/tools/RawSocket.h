// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace fpp::test {

// A bare IPv4 socket on the system's own API (POSIX sockets, or Winsock on
// Windows), so that the simulator is checked without Qt's network classes
// or the instrument library that is meant to talk to it.
class RawSocket {
public:
    enum class Kind { Stream, Datagram };
    static constexpr std::uint32_t kLoopback = 0x7F000001;  // 127.0.0.1
    static constexpr std::uint32_t kBroadcast = 0xFFFFFFFF; // only inside netns-run

    explicit RawSocket(Kind kind); // throws on failure
    ~RawSocket();

    RawSocket(const RawSocket&) = delete;
    RawSocket& operator=(const RawSocket&) = delete;

    // Connects to address:port (host byte order); false on failure.
    bool connect(std::uint32_t address, int port);
    void allowBroadcast();
    // The number of bytes sent, -1 on failure (never a signal).
    long long send(const QByteArray& bytes);
    long long sendTo(const QByteArray& bytes, std::uint32_t address, int port);
    // True once there is something to read, or the peer has closed.
    bool waitReadable(int timeoutMs);
    // Bytes read, 0 at the end of the stream, -1 on failure.
    int receive(char* buffer, int size);
    // One datagram (cut to size), with its sender's dotted address in from.
    int receiveFrom(char* buffer, int size, QString& from);

private:
    std::intptr_t handle_ = -1;
};

} // namespace fpp::test
