// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace malvorin::test {

// A pseudo-terminal: the test plays the instrument on the master side; the
// library opens the slave path as its serial port.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    const std::string& slavePath() const { return slavePath_; }
    void send(const std::string& bytes);
    // What the library wrote, waiting up to timeoutMs for at least `count` bytes.
    std::string receive(std::size_t count, int timeoutMs = 2000);
    // Waits up to timeoutMs until what was sent can be read on the slave side
    // (the terminal layer hands it over a moment after the write); reads nothing.
    bool waitUntilReadable(int timeoutMs = 2000) const;
    void closeMaster();

private:
    int master_ = -1;
    std::string slavePath_;
};

} // namespace malvorin::test
