// SPDX-License-Identifier: MIT
#pragma once

#include "Connection.h"
#include "Element.h"
#include "NetworkDefaults.h"
#include "Reply.h"
#include "SerialNumber.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace malvorin {

// Options of one invocation.
struct CallOptions {
    // Pause before the command is written; nullopt means no pause.
    std::optional<double> sleep_time = 0.001;
    // Whether a reply is awaited and parsed.
    bool response = true;
    // Formatter name; nullopt means the reply text unparsed.
    std::optional<std::string> format = std::string("auto");
};

struct DiscoveryOptions {
    std::string broadcast_address = {}; // empty: the limited broadcast address
    double timeout = 0.1;               // seconds of quiet that end the collection
    int discovery_port = defaultDiscoveryPort;
    int tcp_port = defaultTcpPort;
};

// Sends the discovery datagram and collects the IPv4 address of every reply,
// in reply order, duplicates kept; each reply extends the collection by
// `timeout`. `onReply` sees each address as it arrives and may end the
// collection by returning false. No connection is opened.
std::vector<std::string>
discover_addresses(const DiscoveryOptions& options = {},
                   const std::function<bool(const std::string& address)>& onReply = {});

// One source measure unit. Selections build a command path that an
// invocation sends:
//     dev["smu1"]["set"]["voltage"](0.5, {.response = false});   // "smu1 set voltage 0.5"
//     double v = std::get<double>(dev["smu1"]["get"]["range"]());
// Leaving the device's scope closes all its connections, also on an exception.
class Device {
public:
    Device();
    // port non-zero: TCP to (addr, port); otherwise non-empty addr: serial
    // port addr; otherwise no connection. Throws ConnectionError.
    explicit Device(const std::string& addr, int port = 0, double serial_timeout = 1.0,
                    double write_timeout = 1.0);
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    static std::unique_ptr<Device> USB(const std::string& port, double serial_timeout = 1.0,
                                       double write_timeout = 1.0);
    static std::unique_ptr<Device> COM(int number, double serial_timeout = 1.0,
                                       double write_timeout = 1.0);
    // address is IPv4 or "localhost" (port `port`), either with ":PORT" (see
    // Address). Throws AddressError for any other text, ConnectionError when
    // the connection fails.
    static std::unique_ptr<Device> Network(const std::string& address, int port = defaultTcpPort);
    static std::vector<std::unique_ptr<Device>> discover(const DiscoveryOptions& options = {});

    // The first connection; std::out_of_range when there is none.
    Connection& connection();
    void add_connection(std::unique_ptr<Connection> connection);
    std::size_t connection_count() const;
    void close();

    // Hands every connection, present and added later, a flag that cancels
    // a wait for a reply within 0.1 s with CancelledError once raised (see
    // Connection::setCancelFlag); nullptr removes it. Set it between
    // exchanges, from the thread that runs them.
    void set_cancel_flag(const std::atomic<bool>* flag);

    // Raw exchange: optional pause, write, read with wait = returns.
    // nullopt when the device has no connection (logged as an error).
    std::optional<std::string> command(const std::string& command, bool returns = false,
                                       std::optional<double> sleep_time = 0.001);

    // Selection by name or index: appends to the pending path.
    Device& operator[](Element element);

    // Invocation with positional arguments.
    Reply operator()(CallOptions options = {});
    Reply operator()(Element a, CallOptions options = {});
    Reply operator()(Element a, Element b, CallOptions options = {});
    Reply operator()(Element a, Element b, Element c, CallOptions options = {});
    Reply invoke(std::vector<Element> args, CallOptions options = {});

    SerialNumber serial();
    SerialNumber serial(const SerialNumberUpdate& update);

    bool in_progress() const { return inProgress_.load(); }
    std::string toString() const; // "<Device connection=.../>"

private:
    Reply exchange(const std::string& text, bool awaited, const std::optional<std::string>& format,
                   std::optional<double> sleep_time);

    std::vector<std::unique_ptr<Connection>> connections_;
    const std::atomic<bool>* cancel_ = nullptr;
    std::vector<Element> current_selection_;
    std::mutex exchangeLock_;
    std::atomic<bool> inProgress_{false};
    // The last wait for a reply timed out or was cancelled: whatever arrives
    // late is dropped before the next command.
    std::atomic<bool> unreadReply_{false};
    int uncaughtAtConstruction_;
};

using R740 = Device;

} // namespace malvorin
