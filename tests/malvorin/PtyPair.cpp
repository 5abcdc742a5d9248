// SPDX-License-Identifier: MIT
#include "PtyPair.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

namespace malvorin::test {

// Opens the master side of a pseudo-terminal and puts it in raw mode, so that bytes cross
// unchanged both ways. send() and receive() then act as the far end of the serial line, until
// closeMaster() hangs up.
PtyPair::PtyPair() {
    // O_NOCTTY keeps the terminal from becoming the test program's controlling terminal.
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
        throw std::runtime_error("cannot make a pseudo-terminal");
    slavePath_ = ::ptsname(master_);
    termios tio{};
    ::tcgetattr(master_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(master_, TCSANOW, &tio);
}

PtyPair::~PtyPair() {
    closeMaster();
}

void PtyPair::send(const std::string& bytes) {
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
        throw std::runtime_error("cannot write to the pseudo-terminal");
}

// Polls in slices of 10 ms until `count` bytes are in or the deadline passes. The result can be
// shorter, or longer, as one read takes up to 256 bytes.
std::string PtyPair::receive(std::size_t count, int timeoutMs) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (got.size() < count && std::chrono::steady_clock::now() < deadline) {
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, 10) <= 0)
            continue;
        char buffer[256];
        const auto n = ::read(master_, buffer, sizeof buffer);
        // End or error: what came so far is still returned.
        if (n <= 0)
            break;
        got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
}

bool PtyPair::waitUntilReadable(int timeoutMs) const {
    // A second descriptor on the slave sees the same input queue without
    // taking from it, and ignores the library's advisory lock.
    const int probe = ::open(slavePath_.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0)
        return false;
    pollfd p{probe, POLLIN, 0};
    // poll also wakes for a hang-up or an error, so POLLIN is checked separately.
    const bool readable = ::poll(&p, 1, timeoutMs) > 0 && (p.revents & POLLIN) != 0;
    ::close(probe);
    return readable;
}

void PtyPair::closeMaster() {
    if (master_ >= 0) {
        ::close(master_);
        // Makes a second call, such as the destructor's, do nothing.
        master_ = -1;
    }
}

} // namespace malvorin::test
