// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

namespace malvorin {

// Where an instrument is reached, as a user writes it: a network address
// (an IPv4 address or "localhost", optionally ":PORT" with PORT from 1 to
// 65535) or the name of a serial port (any other text).
//
// Text that begins with a digit, and "localhost" followed by a colon, is
// meant as a network address: when it is malformed ("127.0.0.1:99999",
// "127.0.0.1:abc", "1.2.3") parse throws AddressError naming the problem, so
// such text is never opened as a serial port.
//
//     const Address a = Address::parse("127.0.0.1:9000");
//     a.isNetwork();             // true
//     a.host();                  // "127.0.0.1"
//     a.portOr(defaultTcpPort);  // 9000
class Address {
public:
    enum class Kind { Network, Serial };

    // Throws AddressError for empty text and for a malformed network address.
    static Address parse(const std::string& text);
    // What parse would throw for, or nullopt when the text is an address.
    static std::optional<std::string> problem(const std::string& text);

    Kind kind() const { return kind_; }
    bool isNetwork() const { return kind_ == Kind::Network; }
    // The IPv4 address or "localhost"; for a serial port, its name.
    const std::string& host() const { return host_; }
    // The port after the colon, when one was given (network addresses only).
    std::optional<int> port() const { return port_; }
    int portOr(int fallback) const { return port_.value_or(fallback); }
    // The text the address was parsed from.
    const std::string& text() const { return text_; }

private:
    Address(Kind kind, std::string text, std::string host, std::optional<int> port);

    Kind kind_;
    std::string text_;
    std::string host_;
    std::optional<int> port_;
};

} // namespace malvorin
