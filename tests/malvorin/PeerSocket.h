// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few socket calls the scripted peers make, the same on Linux (BSD
// sockets) and Windows (Winsock, started on first use): plain blocking calls
// with the exact timing the peers script, which Qt's sockets would hide behind
// an event loop.
namespace malvorin::test::socket {

using Handle = std::intptr_t;
constexpr Handle invalid = -1;

enum class Type { Stream, Datagram };

// Where a datagram came from (IPv4, network byte order).
struct Sender {
    std::uint32_t address = 0;
    std::uint16_t port = 0;
};

// A socket of the type bound to address:port (0: any free port, reported in
// boundPort), with SO_REUSEADDR so that several responders can share a
// broadcast port. Throws std::runtime_error.
Handle bound(Type type, const std::string& address, int port, int& boundPort);
bool listen(Handle s, int backlog);
Handle accept(Handle listener);
// True when a read would not block (data, a connection or the end), within timeoutMs.
bool readable(Handle s, int timeoutMs);
// Bytes received, 0 at the end, negative on error.
long receive(Handle s, char* buffer, std::size_t size);
// Sends without raising SIGPIPE when the other end has gone.
long send(Handle s, const char* bytes, std::size_t size);
long receiveFrom(Handle s, char* buffer, std::size_t size, Sender& from);
long sendTo(Handle s, const char* bytes, std::size_t size, const Sender& to);
void close(Handle s);

} // namespace malvorin::test::socket
