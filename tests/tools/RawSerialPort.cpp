// SPDX-License-Identifier: MIT
#include "tests/tools/RawSerialPort.h"

#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace fpp::test {

RawSerialPort::RawSerialPort(const QString& path) {
    fd_ = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) {
        throw std::runtime_error("RawSerialPort: cannot open " + path.toStdString());
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(fd_, TCSANOW, &tio);
    tcflush(fd_, TCIOFLUSH);
}

RawSerialPort::~RawSerialPort() {
    close();
}

void RawSerialPort::close() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

void RawSerialPort::write(const QByteArray& bytes) {
    if (::write(fd_, bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
        throw std::runtime_error("RawSerialPort: write failed");
    }
    tcdrain(fd_);
}

QByteArray RawSerialPort::readLine(int byteTimeoutMs) {
    QByteArray line;
    char c = 0;
    pollfd p{fd_, POLLIN, 0};
    while (::poll(&p, 1, byteTimeoutMs) > 0 && ::read(fd_, &c, 1) == 1) {
        line.append(c);
        if (c == '\n') {
            break;
        }
    }
    return line;
}

bool RawSerialPort::waitUntilReadable(int timeoutMs) {
    pollfd p{fd_, POLLIN, 0};
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
}

QByteArray RawSerialPort::exchange(const QByteArray& command, int byteTimeoutMs) {
    write(command);
    return readLine(byteTimeoutMs);
}

} // namespace fpp::test
