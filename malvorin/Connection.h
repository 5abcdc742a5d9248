// SPDX-License-Identifier: MIT
#pragma once

#include <atomic>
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
    // Drops whatever the instrument has sent that nobody read: after a wait
    // that timed out or was cancelled, a late reply must not be taken for the
    // reply to the next command.
    virtual void discardInput() {}

    // A flag that, once raised, ends a waiting read (and a send that cannot
    // proceed) with CancelledError within cancelSlice seconds; data that
    // arrives in time is still returned. nullptr: waits run to their bound.
    // The flag must outlive its use here; it may be raised from any thread.
    void setCancelFlag(const std::atomic<bool>* flag) { cancel_.store(flag); }

protected:
    // Throws CancelledError when the cancel flag is raised.
    void throwIfCancelled() const;

private:
    std::atomic<const std::atomic<bool>*> cancel_{nullptr};
};

// The longest a transport waits before it looks at its cancel flag again:
// short beside the 0.1 s a port gets to answer a greeting, so a search that
// is given up (the window closing) ends at once.
inline constexpr double cancelSlice = 0.02;

// How long a waiting read may go without a first byte before it fails with
// TimeoutError. Default 10 s, or MALVORIN_REPLY_TIMEOUT (seconds) when set.
double replyTimeout();
void setReplyTimeout(double seconds);

} // namespace malvorin
