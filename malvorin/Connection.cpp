// SPDX-License-Identifier: MIT
#include "Connection.h"

#include "Errors.h"
#include "Logging.h"
#include "NumberText.h"

#include <atomic>
#include <cstdlib>
#include <string>

namespace malvorin {
namespace {

// Supplies the default behaviour of a transport, the cancel check that derived classes call, and
// the process-wide reply timeout. The timeout is an atomic created on first use from the
// environment and changed later only through its setter.
void notImplemented(const char* operation, const Connection& self) {
    logging::rootLogger()->error("Method not implemented ({})",
                                 std::string(operation) + " of " + self.toString());
}

double replyTimeoutFromEnv() {
    constexpr double fallback = 10.0;
    const char* value = std::getenv("MALVORIN_REPLY_TIMEOUT");
    if (!value)
        return fallback;
    const auto seconds = parseReal(value);
    // Text that parseReal gives no value for, zero and negative numbers all fall back to 10
    // seconds.
    return seconds && *seconds > 0 ? *seconds : fallback;
}

std::atomic<double>& replyTimeoutSetting() {
    static std::atomic<double> seconds{replyTimeoutFromEnv()};
    return seconds;
}

} // namespace

std::string Connection::read(bool) {
    notImplemented("read", *this);
    return {};
}

void Connection::write(std::string_view) {
    notImplemented("write", *this);
}

void Connection::close() {
    notImplemented("close", *this);
}

void Connection::throwIfCancelled() const {
    // The pointer is loaded once, so the one tested is the one read even if another thread
    // replaces it.
    const std::atomic<bool>* flag = cancel_.load();
    if (flag && flag->load())
        throw CancelledError("The wait on " + toString() + " was cancelled");
}

std::string Connection::toString() const {
    return "<Connection />";
}

double replyTimeout() {
    return replyTimeoutSetting().load();
}

void setReplyTimeout(double seconds) {
    // Zero, negative values and NaN leave the current setting unchanged.
    if (seconds > 0)
        replyTimeoutSetting().store(seconds);
}

} // namespace malvorin
