// SPDX-License-Identifier: MIT
#include "Address.h"

#include "Errors.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>

namespace malvorin {
namespace {

// Sorts a user's text into a network address or a serial port name and checks only the network
// kind further. Parsing cuts the text at its first colon, tests the part before it as localhost or
// dotted IPv4, and passes the part after it to the port check. The problem query runs the same
// parse and turns its AddressError into a message, so the two cannot disagree.
constexpr std::string_view localhost = "localhost";
constexpr int highestPort = 65535;

bool isDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

bool allDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

bool isLocalhost(std::string_view host) {
    return host.size() == localhost.size() &&
           std::equal(host.begin(), host.end(), localhost.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// One part of a dotted IPv4 address: 0 to 255, no sign, no leading zero
// (which some readers would take as octal).
bool isOctet(std::string_view part) {
    // The length limit comes before the sum, so value stays below 1000 and cannot overflow. "0"
    // passes, "01" does not.
    if (!allDigits(part) || part.size() > 3 || (part.size() > 1 && part.front() == '0'))
        return false;
    int value = 0;
    for (char c : part)
        value = value * 10 + (c - '0');
    return value <= 255;
}

bool isIpv4(std::string_view host) {
    int parts = 0;
    for (;;) {
        const auto dot = host.find('.');
        // Without a further dot, substr takes the whole rest as the last part. "1..2.3" fails on
        // its empty part; "1.2.3" passes every octet but ends with parts at 3.
        if (!isOctet(host.substr(0, dot)))
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            return parts == 4;
        host.remove_prefix(dot + 1);
    }
}

std::string quoted(std::string_view text) {
    return "'" + std::string(text) + "'";
}

// The port after the colon, or the problem with it.
int portNumber(const std::string& text, std::string_view digits) {
    if (digits.empty())
        throw AddressError("The address " + quoted(text) + " has no port number after the colon");
    if (!allDigits(digits))
        throw AddressError("The port " + quoted(digits) + " of the address " + quoted(text) +
                           " is not a number");
    // "0080" becomes "80", so leading zeros do not count towards the five-digit limit.
    const std::string_view significant = digits.substr(
        std::min(digits.find_first_not_of('0'), digits.size() - 1)); // keeps one digit of "0000"
    int value = 0;
    if (significant.size() <= 5)
        for (char c : significant)
            value = value * 10 + (c - '0');
    // Longer numbers were never summed, which keeps value from overflowing; the size test rejects
    // them here.
    if (significant.size() > 5 || value < 1 || value > highestPort)
        throw AddressError("The port " + std::string(digits) + " of the address " + quoted(text) +
                           " is outside 1 to 65535");
    return value;
}

} // namespace

Address::Address(Kind kind, std::string text, std::string host, std::optional<int> port)
    : kind_(kind), text_(std::move(text)), host_(std::move(host)), port_(port) {}

Address Address::parse(const std::string& text) {
    if (text.empty())
        throw AddressError("The address is empty");
    const auto colon = text.find(':');
    const std::string host = text.substr(0, colon);
    // "COM3" leaves here as a serial port, while "1.2.3" goes on to the IPv4 check and fails
    // there.
    if (!isLocalhost(host) && !isDigit(text.front()))
        return Address(Kind::Serial, text, text, std::nullopt);
    if (!isLocalhost(host) && !isIpv4(host))
        throw AddressError(
            quoted(host) +
            " is not an IPv4 address (four numbers from 0 to 255 separated by dots)");
    std::optional<int> port;
    // A trailing colon, as in "localhost:", gives an empty view, which portNumber rejects.
    if (colon != std::string::npos)
        port = portNumber(text, std::string_view(text).substr(colon + 1));
    return Address(Kind::Network, text, host, port);
}

std::optional<std::string> Address::problem(const std::string& text) {
    try {
        parse(text);
    } catch (const AddressError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

} // namespace malvorin
