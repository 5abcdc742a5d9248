// SPDX-License-Identifier: MIT
#include "tests/tools/RawSerialPort.h"

#include <stdexcept>

#ifdef _WIN32
#include <chrono>
#include <thread>
#include <windows.h>
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace fpp::test {

#ifdef _WIN32

namespace {

// Opens a serial device raw at 9600 baud and exchanges bytes with it through blocking calls, in
// one version for the Win32 communications API and one for termios and poll. The destructor and
// exchange at the end serve both. port_ keeps the native handle or descriptor as an integer, and
// -1 marks it closed, so a second close does nothing. Opening discards old input, writing waits
// until the bytes are out, and reading collects one line with a time-out that starts anew for each
// byte.
HANDLE handle(std::intptr_t port) {
    return reinterpret_cast<HANDLE>(port);
}

// Starts from the port's present state, so that fields not set here keep the driver's values.
bool makeRaw(HANDLE h) {
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(h, &dcb)) {
        return false;
    }
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    // With XON/XOFF on, the bytes 0x11 and 0x13 would be taken as flow control and lost from the
    // data.
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    return SetCommState(h, &dcb);
}

// ReadFile returns after timeoutMs with nothing, or at once with a byte.
void setReadTimeout(HANDLE h, int timeoutMs) {
    // The zeroed fields matter: with no interval and no per-byte multiplier, the constant alone
    // limits a read. A constant of 0 would mean no limit at all.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(timeoutMs);
    SetCommTimeouts(h, &timeouts);
}

} // namespace

RawSerialPort::RawSerialPort(const QString& path) {
    // The device prefix is needed for ports from COM10 upwards, which do not open by their bare
    // name.
    const std::wstring device = (R"(\\.\)" + path).toStdWString();
    const HANDLE h = CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("RawSerialPort: cannot open " + path.toStdString());
    }
    port_ = reinterpret_cast<std::intptr_t>(h);
    if (!makeRaw(h)) {
        // The destructor does not run for an object whose constructor throws, so the handle has to
        // be closed here.
        close();
        throw std::runtime_error("RawSerialPort: cannot set up " + path.toStdString());
    }
    // Drops bytes from before the open, which the first readLine could otherwise take for a reply.
    PurgeComm(h, PURGE_RXCLEAR | PURGE_TXCLEAR);
}

void RawSerialPort::close() {
    if (port_ != -1) {
        CloseHandle(handle(port_));
        port_ = -1;
    }
}

void RawSerialPort::write(const QByteArray& bytes) {
    DWORD written = 0;
    if (!WriteFile(handle(port_), bytes.constData(), static_cast<DWORD>(bytes.size()), &written,
                   nullptr) ||
        written != static_cast<DWORD>(bytes.size())) {
        throw std::runtime_error("RawSerialPort: write failed");
    }
    // Waits for the bytes to leave, so that a following read time-out does not include sending
    // them.
    FlushFileBuffers(handle(port_));
}

QByteArray RawSerialPort::readLine(int byteTimeoutMs) {
    setReadTimeout(handle(port_), byteTimeoutMs);
    QByteArray line;
    char c = 0;
    DWORD n = 0;
    // A time-out is a successful ReadFile with n at 0, so both conditions are needed; either way
    // the bytes read so far are returned.
    while (ReadFile(handle(port_), &c, 1, &n, nullptr) && n == 1) {
        line.append(c);
        if (c == '\n') {
            break;
        }
    }
    return line;
}

bool RawSerialPort::waitUntilReadable(int timeoutMs) {
    // The communications API has no wait with a time-out short of
    // overlapped I/O: a bounded poll of the input queue.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        COMSTAT status{};
        DWORD errors = 0;
        // Called for the status it fills in: cbInQue counts the bytes received but not yet read.
        if (!ClearCommError(handle(port_), &errors, &status)) {
            return false;
        }
        if (status.cbInQue > 0) {
            return true;
        }
        // Checked after the queue, so a time-out of 0 still looks once.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

#else

namespace {

int fd(std::intptr_t port) {
    return static_cast<int>(port);
}

} // namespace

RawSerialPort::RawSerialPort(const QString& path) {
    // O_NOCTTY keeps the device from becoming this process's controlling terminal, and O_CLOEXEC
    // keeps programs started by a test from inheriting it.
    const int f = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    port_ = f;
    termios tio{};
    if (f < 0 || tcgetattr(f, &tio) != 0) {
        throw std::runtime_error("RawSerialPort: cannot open " + path.toStdString());
    }
    // Turns off echo, line buffering and the translation of line ends, so bytes pass unchanged and
    // can be read before a line is complete.
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(f, TCSANOW, &tio);
    tcflush(f, TCIOFLUSH);
}

void RawSerialPort::close() {
    if (port_ >= 0) {
        ::close(fd(port_));
        port_ = -1;
    }
}

void RawSerialPort::write(const QByteArray& bytes) {
    // A short write counts as a failure too; the rest is not sent again.
    if (::write(fd(port_), bytes.constData(), static_cast<size_t>(bytes.size())) != bytes.size()) {
        throw std::runtime_error("RawSerialPort: write failed");
    }
    tcdrain(fd(port_));
}

QByteArray RawSerialPort::readLine(int byteTimeoutMs) {
    QByteArray line;
    char c = 0;
    pollfd p{fd(port_), POLLIN, 0};
    // poll comes before each read, which would otherwise block without limit. A slow line may
    // therefore take far longer than byteTimeoutMs in total.
    while (::poll(&p, 1, byteTimeoutMs) > 0 && ::read(fd(port_), &c, 1) == 1) {
        line.append(c);
        if (c == '\n') {
            break;
        }
    }
    return line;
}

bool RawSerialPort::waitUntilReadable(int timeoutMs) {
    pollfd p{fd(port_), POLLIN, 0};
    // poll also wakes for a hang-up or an error, so POLLIN is checked to report only input.
    return ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
}

#endif

RawSerialPort::~RawSerialPort() {
    close();
}

QByteArray RawSerialPort::exchange(const QByteArray& command, int byteTimeoutMs) {
    write(command);
    return readLine(byteTimeoutMs);
}

} // namespace fpp::test
