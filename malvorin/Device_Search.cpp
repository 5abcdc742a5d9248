// SPDX-License-Identifier: MIT
// The device's search: UDP discovery on the network.
#include "Device.h"
#include "Errors.h"
#include "NativeSocket.h"
#include "SocketConnection.h"

#include <array>
#include <chrono>
#include <random>

#ifndef _WIN32
#include <cerrno>
#include <sys/socket.h>
#endif

namespace malvorin {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view discoveryRequest = "malv";
// Replies are not examined; only their source address matters.
constexpr std::size_t replySize = 4;
constexpr int lowestSourcePort = 6000;
constexpr int highestSourcePort = 49999;
constexpr int bindAttempts = 64;

// A UDP socket on all interfaces at a random port, broadcasting allowed.
NativeSocket discoverySocket() {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> ports(lowestSourcePort, highestSourcePort);
    for (int attempt = 0; attempt < bindAttempts; ++attempt) {
        NativeSocket socket = NativeSocket::datagram();
        int on = 1;
        ::setsockopt(socket.handle(), SOL_SOCKET, SO_BROADCAST, reinterpret_cast<char*>(&on),
                     sizeof on);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_addr.s_addr = htonl(INADDR_ANY);
        local.sin_port = htons(static_cast<std::uint16_t>(ports(random)));
        if (::bind(socket.handle(), reinterpret_cast<const sockaddr*>(&local), sizeof local) == 0)
            return socket;
        const int code = NativeSocket::lastError();
#ifdef _WIN32
        const bool busy = code == WSAEADDRINUSE || code == WSAEACCES;
#else
        const bool busy = code == EADDRINUSE || code == EACCES;
#endif
        if (!busy)
            throw ConnectionError("Cannot bind the discovery socket: " +
                                  NativeSocket::errorText(code));
    }
    throw ConnectionError("Cannot bind the discovery socket: no free port found");
}

// Waits up to `timeout` for one reply and returns its source; nullopt when none came.
std::optional<sockaddr_in> receiveReply(const NativeSocket& socket, double timeout) {
    const auto deadline = Clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        const double left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0 || socket.waitReadable(left) != NativeSocket::Wait::Ready)
            return std::nullopt;
        std::array<char, replySize> buffer{};
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const auto n = ::recvfrom(socket.handle(), buffer.data(), static_cast<int>(buffer.size()),
                                  0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n >= 0)
            return from;
        const int code = NativeSocket::lastError();
#ifdef _WIN32
        // A longer datagram was cut to the buffer, which is all we read anyway.
        if (code == WSAEMSGSIZE)
            return from;
        const bool ignorable = code == WSAECONNRESET || code == WSAEWOULDBLOCK;
#else
        // An ICMP "port unreachable" from a silent address is no reply.
        const bool ignorable = code == ECONNREFUSED || code == EAGAIN || code == EINTR;
#endif
        if (!ignorable)
            throw ConnectionError("Discovery failed: " + NativeSocket::errorText(code));
    }
}

} // namespace

std::vector<std::string>
discover_addresses(const DiscoveryOptions& options,
                   const std::function<bool(const std::string&)>& onReply) {
    const std::string target =
        options.broadcast_address.empty() ? defaultBroadcastAddress : options.broadcast_address;
    const auto destination = NativeSocket::resolve(target, options.discovery_port);
    if (!destination)
        throw ConnectionError("Cannot resolve the discovery address " + target);
    NativeSocket socket = discoverySocket(); // closed on every way out
    const auto sent = ::sendto(
        socket.handle(), discoveryRequest.data(), static_cast<int>(discoveryRequest.size()), 0,
        reinterpret_cast<const sockaddr*>(&*destination), sizeof *destination);
    if (sent < 0)
        throw ConnectionError("Cannot send the discovery request to " + target + ": " +
                              NativeSocket::errorText(NativeSocket::lastError()));

    std::vector<std::string> found;
    const auto window = std::chrono::duration<double>(options.timeout);
    auto noted = Clock::now();
    while (Clock::now() - noted <= window) {
        const auto from = receiveReply(socket, options.timeout);
        if (!from)
            break;
        noted = Clock::now();
        found.push_back(NativeSocket::addressText(*from));
        if (onReply && !onReply(found.back()))
            break;
    }
    return found;
}

std::vector<std::unique_ptr<Device>> Device::discover(const DiscoveryOptions& options) {
    std::vector<std::unique_ptr<Device>> found;
    // Each responder is connected as its reply arrives, as the collection goes on.
    discover_addresses(options, [&](const std::string& address) {
        try {
            found.push_back(std::make_unique<Device>(address, options.tcp_port));
            return true;
        } catch (const ConnectTimeoutError&) {
            return false; // a responder that does not take the connection ends the search
        }
    });
    return found;
}

} // namespace malvorin
