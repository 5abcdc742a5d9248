// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace fpp::test {

// The host's end of the simulator's pseudo-terminal, opened raw with termios
// as a serial-port library would, and flushed on open like one. On Windows
// it is a COM port ("COM9") opened through the Win32 communications API.
class RawSerialPort {
public:
    explicit RawSerialPort(const QString& path); // throws on failure
    ~RawSerialPort();

    RawSerialPort(const RawSerialPort&) = delete;
    RawSerialPort& operator=(const RawSerialPort&) = delete;

    void write(const QByteArray& bytes);
    // Reads up to and including a line feed; stops early when a byte fails
    // to arrive within byteTimeoutMs (so a missing reply gives empty text).
    QByteArray readLine(int byteTimeoutMs = 1000);
    QByteArray exchange(const QByteArray& command, int byteTimeoutMs = 1000);
    // True once there is something to read (within timeoutMs); reads nothing.
    bool waitUntilReadable(int timeoutMs);
    void close();

private:
    std::intptr_t port_ = -1; // a descriptor, or a Windows handle
};

} // namespace fpp::test
