// SPDX-License-Identifier: MIT
#pragma once

#include "Connection.h"

#include <memory>
#include <string>

namespace malvorin {

// Serial transport (the instrument's USB virtual port): 9600 8N1, no flow
// control, DTR and RTS asserted, input flushed on opening. A reply is one line.
class SerialConnection : public Connection {
public:
    // Opens at once; throws ConnectionError on failure.
    SerialConnection(std::string port, double timeout = 0.1, double write_timeout = 0.1);
    ~SerialConnection() override;

    std::string read(bool wait = true) override;
    // One line that must end within `seconds` from now, for exchanges shorter
    // than any reply bound (a search's greeting): the line, or what arrived of
    // it when the time is up. DecodeError when the bytes are not UTF-8.
    std::string readWithin(double seconds);
    void write(std::string_view cmd) override;
    void close() override;
    void discardInput() override;
    std::string toString() const override; // "<Serial/USB {port} />"

    const std::string& port() const { return port_; }

private:
    // Waits up to `seconds` for data in slices, looking at the cancel flag
    // between them; 0 on time-out.
    std::size_t receive(char* buffer, std::size_t size, double seconds);
    // Moves the buffered bytes onto `line`, up to and with the first line
    // feed; true when that completed the line.
    bool takeBuffered(std::string& line);

    struct Impl;
    std::string port_;
    double timeout_;
    double writeTimeout_;
    std::string buffered_; // received beyond the last line returned
    std::unique_ptr<Impl> impl_;
};

} // namespace malvorin
