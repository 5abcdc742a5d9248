// SPDX-License-Identifier: MIT
#include "SerialConnection.h"

#include "Errors.h"
#include "NumberText.h"
#include "SystemErrorText.h"
#include "Utf8.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <optional>
#include <thread>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <windows.h>
#else
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace malvorin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int baudRate = 9600;
constexpr std::size_t receiveSize = 576;

Clock::time_point after(double seconds) {
    return Clock::now() +
           std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

double secondsUntil(Clock::time_point deadline) {
    return std::max(0.0, std::chrono::duration<double>(deadline - Clock::now()).count());
}

// How long the port may take to transmit what it has accepted: the bytes'
// time on the line (10 bits each at 9600 baud) with a generous margin for
// USB adapters that buffer.
double drainBound(std::size_t bytes, double writeTimeout) {
    return static_cast<double>(bytes) * 10.0 / baudRate * 2.0 + std::max(writeTimeout, 1.0);
}

std::string systemError() {
    return SystemErrorText::last();
}

} // namespace

#ifdef _WIN32

// Windows: overlapped-free blocking handle with COMMTIMEOUTS doing the waits.
struct SerialConnection::Impl {
    HANDLE handle = INVALID_HANDLE_VALUE;

    void open(const std::string& port) {
        const std::string path = "\\\\.\\" + port;
        handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             0, nullptr);
        if (handle == INVALID_HANDLE_VALUE)
            throw ConnectionError("Cannot open serial port " + port + ": " + systemError());
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        GetCommState(handle, &dcb);
        dcb.BaudRate = baudRate;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        if (!SetCommState(handle, &dcb)) {
            const std::string reason = systemError();
            close();
            throw ConnectionError("Cannot configure serial port " + port + ": " + reason);
        }
        PurgeComm(handle, PURGE_RXCLEAR);
    }

    bool isOpen() const { return handle != INVALID_HANDLE_VALUE; }
    void flushInput() {
        if (isOpen())
            PurgeComm(handle, PURGE_RXCLEAR);
    }

    void close() {
        if (isOpen()) {
            CloseHandle(handle);
            handle = INVALID_HANDLE_VALUE;
        }
    }

    // Reads what is there, waiting up to `seconds` for the first byte.
    std::size_t readSome(char* buffer, std::size_t size, double seconds) {
        COMMTIMEOUTS t{};
        t.ReadIntervalTimeout = MAXDWORD;
        t.ReadTotalTimeoutMultiplier = MAXDWORD;
        t.ReadTotalTimeoutConstant =
            static_cast<DWORD>(std::clamp(std::ceil(seconds * 1000.0), 1.0, 4.0e9));
        SetCommTimeouts(handle, &t);
        DWORD n = 0;
        if (!ReadFile(handle, buffer, static_cast<DWORD>(size), &n, nullptr))
            throw ConnectionClosedError("Reading the serial port failed: " + systemError());
        return n;
    }

    std::size_t writeSome(const char* data, std::size_t size, double seconds) {
        COMMTIMEOUTS t{};
        t.WriteTotalTimeoutConstant =
            static_cast<DWORD>(std::clamp(std::ceil(seconds * 1000.0), 1.0, 4.0e9));
        SetCommTimeouts(handle, &t);
        DWORD n = 0;
        if (!WriteFile(handle, data, static_cast<DWORD>(size), &n, nullptr) && n == 0)
            throw ConnectionClosedError("Writing the serial port failed: " + systemError());
        return n;
    }

    // WriteFile returns once the driver holds the bytes; the queue check
    // tells when they have been sent.
    bool outputPending() {
        COMSTAT status{};
        DWORD errors = 0;
        ClearCommError(handle, &errors, &status);
        return status.cbOutQue > 0;
    }
};

#else

// POSIX: a non-blocking descriptor in raw mode, every wait done with poll so
// that each one has its own bound.
struct SerialConnection::Impl {
    int fd = -1;

    void open(const std::string& port) {
        fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            throw ConnectionError("Cannot open serial port " + port + ": " + systemError());
        // Another program holding the port makes it busy, as on Windows.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            close();
            throw ConnectionError("Cannot open serial port " + port + ": it is in use");
        }
        configure(port);
        // A pseudo-terminal has no modem lines; only real ports honour this.
        int lines = TIOCM_DTR | TIOCM_RTS;
        ::ioctl(fd, TIOCMBIS, &lines);
        // Only input is discarded: flushing output on a pseudo-terminal would
        // throw away what the other side has not read yet.
        ::tcflush(fd, TCIFLUSH);
    }

    void configure(const std::string& port) {
        termios tio{};
        if (::tcgetattr(fd, &tio) != 0) {
            const std::string reason = systemError();
            close();
            throw ConnectionError("Cannot configure serial port " + port + ": " + reason);
        }
        ::cfmakeraw(&tio);
        ::cfsetispeed(&tio, B9600);
        ::cfsetospeed(&tio, B9600);
        tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
            const std::string reason = systemError();
            close();
            throw ConnectionError("Cannot configure serial port " + port + ": " + reason);
        }
    }

    bool isOpen() const { return fd >= 0; }
    void flushInput() {
        if (isOpen())
            ::tcflush(fd, TCIFLUSH);
    }

    void close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

    // Waits up to `seconds` for data and reads what is there; 0 on time-out.
    std::size_t readSome(char* buffer, std::size_t size, double seconds) {
        const auto deadline = after(seconds);
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            const int n = ::poll(&p, 1, static_cast<int>(std::ceil(secondsUntil(deadline) * 1e3)));
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0)
                return 0;
            if (n < 0)
                throw ConnectionClosedError("Waiting on the serial port failed: " + systemError());
            const auto got = ::read(fd, buffer, size);
            if (got > 0)
                return static_cast<std::size_t>(got);
            if (got < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // End of file or EIO: the device was unplugged or the other end
            // of the pseudo-terminal went away.
            throw ConnectionClosedError("The serial port was closed by the other side" +
                                        (got < 0 ? ": " + systemError() : std::string()));
        }
    }

    std::size_t writeSome(const char* data, std::size_t size, double seconds) {
        const auto deadline = after(seconds);
        for (;;) {
            const auto n = ::write(fd, data, size);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EAGAIN && errno != EINTR)
                throw ConnectionClosedError("Writing the serial port failed: " + systemError());
            pollfd p{fd, POLLOUT, 0};
            const double left = secondsUntil(deadline);
            if (left <= 0)
                return 0;
            ::poll(&p, 1, static_cast<int>(std::ceil(left * 1e3)));
        }
    }

    bool outputPending() {
        int queued = 0;
        return ::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0;
    }
};

#endif

SerialConnection::SerialConnection(std::string port, double timeout, double write_timeout)
    : port_(std::move(port)), timeout_(timeout), writeTimeout_(write_timeout),
      impl_(std::make_unique<Impl>()) {
    impl_->open(port_);
}

SerialConnection::~SerialConnection() {
    impl_->close();
}

bool SerialConnection::takeBuffered(std::string& line) {
    const auto end = buffered_.find('\n');
    if (end == std::string::npos) {
        line += buffered_;
        buffered_.clear();
        return false;
    }
    line.append(buffered_, 0, end + 1);
    buffered_.erase(0, end + 1);
    return true;
}

std::string SerialConnection::read(bool wait) {
    if (!wait)
        return {};
    if (!impl_->isOpen())
        throw ConnectionClosedError("The connection " + toString() + " is closed");
    // Bytes read past a line feed belong to the next reply and wait here.
    std::string line;
    // A line that never ends (a stream of bytes without a line feed) must not
    // hold the caller for ever.
    std::optional<Clock::time_point> endBy;
    for (;;) {
        if (takeBuffered(line))
            return decodeUtf8(std::move(line));
        if (!line.empty() && !endBy)
            endBy = after(replyTimeout());
        if (endBy && Clock::now() > *endBy)
            throw TimeoutError("The reply on " + toString() + " did not end within " +
                                   numberText(replyTimeout()) + " s",
                               replyTimeout());
        // The first byte may take as long as a reply does; after that the
        // time-out applies to each byte.
        const double bound = line.empty() ? replyTimeout() : timeout_;
        std::array<char, receiveSize> chunk{};
        const std::size_t n = receive(chunk.data(), chunk.size(), bound);
        if (n == 0 && line.empty())
            throw TimeoutError("No reply within " + numberText(bound) + " s on " + toString(),
                               bound);
        if (n == 0)
            return decodeUtf8(std::move(line));
        buffered_.append(chunk.data(), n);
    }
}

std::size_t SerialConnection::receive(char* buffer, std::size_t size, double seconds) {
    const auto deadline = after(seconds);
    for (;;) {
        const double left = secondsUntil(deadline);
        const std::size_t n = impl_->readSome(buffer, size, std::min(left, cancelSlice));
        if (n > 0 || left <= cancelSlice)
            return n;
        throwIfCancelled();
    }
}

std::string SerialConnection::readWithin(double seconds) {
    if (!impl_->isOpen())
        throw ConnectionClosedError("The connection " + toString() + " is closed");
    const auto deadline = after(seconds);
    std::string line;
    for (;;) {
        if (takeBuffered(line))
            return decodeUtf8(std::move(line));
        const double left = secondsUntil(deadline);
        if (left <= 0)
            return decodeUtf8(std::move(line));
        std::array<char, receiveSize> chunk{};
        buffered_.append(chunk.data(), receive(chunk.data(), chunk.size(), left));
    }
}

void SerialConnection::discardInput() {
    buffered_.clear();
    impl_->flushInput();
}

void SerialConnection::write(std::string_view cmd) {
    if (!impl_->isOpen())
        throw ConnectionClosedError("The connection " + toString() + " is closed");
    const std::size_t total = cmd.size();
    const auto deadline = after(writeTimeout_);
    while (!cmd.empty()) {
        const std::size_t n = impl_->writeSome(cmd.data(), cmd.size(), secondsUntil(deadline));
        if (n == 0 && secondsUntil(deadline) <= 0)
            throw WriteTimeoutError("Write timeout on " + toString());
        cmd.remove_prefix(n);
    }
    const auto drained = after(drainBound(total, writeTimeout_));
    while (impl_->outputPending()) {
        if (Clock::now() > drained)
            throw WriteTimeoutError("The serial port " + port_ + " did not transmit the command");
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void SerialConnection::close() {
    impl_->close();
}

std::string SerialConnection::toString() const {
    return "<Serial/USB " + port_ + " />";
}

} // namespace malvorin
