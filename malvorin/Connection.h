// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace malvorin {

// The base of all transports. It carries no traffic itself: each operation
// logs "Method not implemented (...)" under the root logger and does nothing.
class Connection {
public:
    Connection() = default;
    virtual ~Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Reply text; with wait false only what is already there (see transports).
    virtual std::string read(bool wait = true);
    // Text is sent as its UTF-8 bytes; nothing is appended.
    virtual void write(std::string_view cmd);
    virtual void close();
    virtual std::string toString() const;
};

// How long a waiting read may go without a first byte before it fails with
// TimeoutError. Default 10 s, or MALVORIN_REPLY_TIMEOUT (seconds) when set.
double replyTimeout();
void setReplyTimeout(double seconds);

} // namespace malvorin
