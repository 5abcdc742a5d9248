// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX // std::min and std::max, not the macros
#endif
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netinet/in.h>
#endif

namespace malvorin {

// An IPv4 socket descriptor in non-blocking mode, owned exclusively and
// closed on destruction. The library talks to the operating system directly
// rather than through Qt's sockets, because a device's connection is used on
// whatever thread runs the exchange (the measurement's worker, or a fresh
// thread per asynchronous call), with or without an event loop.
class NativeSocket {
public:
#ifdef _WIN32
    using Handle = SOCKET;
#else
    using Handle = int;
#endif
    enum class Wait { Ready, TimedOut, HungUp };

    NativeSocket() = default;
    ~NativeSocket();
    NativeSocket(NativeSocket&& other) noexcept;
    NativeSocket& operator=(NativeSocket&& other) noexcept;
    NativeSocket(const NativeSocket&) = delete;
    NativeSocket& operator=(const NativeSocket&) = delete;

    // A new IPv4 stream or datagram socket; throws ConnectionError.
    static NativeSocket stream();
    static NativeSocket datagram();

    // Host name or dotted address with port; nullopt when it cannot be resolved.
    static std::optional<sockaddr_in> resolve(const std::string& host, int port);
    static std::string addressText(const sockaddr_in& address);

    bool isOpen() const;
    Handle handle() const {
        return handle_;
    }
    void close();

    // Connects within `seconds`. Returns false on time-out; throws
    // ConnectionError with the system's reason on refusal and the like.
    bool connectTo(const sockaddr_in& address, double seconds);
    Wait waitReadable(double seconds) const;
    bool waitWritable(double seconds) const;

    // The last socket error of this thread, as a code and as text.
    static int lastError();
    static std::string errorText(int code);
    static bool wouldBlock(int code);

private:
    explicit NativeSocket(Handle handle) : handle_(handle) {}
    static NativeSocket create(int type);

#ifdef _WIN32
    Handle handle_ = INVALID_SOCKET;
#else
    Handle handle_ = -1;
#endif
};

} // namespace malvorin
