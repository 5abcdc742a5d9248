// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace malvorin {

// Every failure the library raises derives from Error, so a caller can catch
// the library's failures as one kind.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A connection could not be opened (refused, unreachable, missing port, busy port).
class ConnectionError : public Error {
public:
    using Error::Error;
};

// Text given as a network address that is not one (a bad IPv4 address or
// port); the message names the problem.
class AddressError : public ConnectionError {
public:
    using ConnectionError::ConnectionError;
};

// The instrument did not accept the TCP connection in time. Discovery treats
// this as the end of its collection rather than as a failure.
class ConnectTimeoutError : public ConnectionError {
public:
    using ConnectionError::ConnectionError;
};

// The peer closed the stream or the stream broke while reading or writing.
class ConnectionClosedError : public Error {
public:
    using Error::Error;
};

// No first byte of an awaited reply arrived within the reply bound, or a
// reply did not end, or the peer accepted no data. seconds(): the bound that
// ran out (0 where unknown); command(): the command whose reply was awaited,
// where the device knows it.
class TimeoutError : public Error {
public:
    explicit TimeoutError(const std::string& what, double seconds = 0, std::string command = {})
        : Error(what), seconds_(seconds), command_(std::move(command)) {}
    double seconds() const { return seconds_; }
    const std::string& command() const { return command_; }

private:
    double seconds_;
    std::string command_;
};

// A wait on the instrument was given up because the caller's cancel flag was
// raised (see Connection::setCancelFlag). Nothing is wrong with the link.
class CancelledError : public Error {
public:
    using Error::Error;
};

// The serial port did not accept the bytes within its write time-out.
class WriteTimeoutError : public Error {
public:
    using Error::Error;
};

// Received bytes are not valid UTF-8.
class DecodeError : public Error {
public:
    using Error::Error;
};

// A reply does not have the form its formatter needs.
class ParseError : public Error {
public:
    using Error::Error;
};

// The platform has no serial-port listing ("Unsupported platform").
class EnvironmentError : public Error {
public:
    using Error::Error;
};

} // namespace malvorin
