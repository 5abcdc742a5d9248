// SPDX-License-Identifier: MIT
#include "RecordingConnection.h"

#include "malvorin/Errors.h"

namespace malvorin::test {

// Plays a scripted transport: calls are noted in the shared log under its mutex, which also guards
// the reply queue, and waiting reads take replies from the front.
std::string RecordingConnection::read(bool wait) {
    std::lock_guard lock(log_->mutex);
    log_->waits.push_back(wait);
    log_->events.emplace_back("r");
    if (!wait)
        return {};
    if (replies_.empty())
        throw Exhausted();
    std::string reply = replies_.front();
    replies_.pop_front();
    // The marker is already off the queue, so the next waiting read gets the reply after it.
    if (reply == silence)
        throw TimeoutError("No reply within 0.2 s on <Recording />");
    return reply;
}

void RecordingConnection::write(std::string_view cmd) {
    std::lock_guard lock(log_->mutex);
    log_->writes.emplace_back(cmd);
    log_->events.push_back("w:" + std::string(cmd));
}

void RecordingConnection::close() {
    std::lock_guard lock(log_->mutex);
    ++log_->closes;
}

} // namespace malvorin::test
