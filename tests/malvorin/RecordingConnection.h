// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Connection.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace malvorin::test {

// A transport that records what the device writes and answers waiting reads
// from a queue of scripted replies. Thread-safe, so asynchronous calls can
// use it while the test inspects it.
class RecordingConnection : public Connection {
public:
    struct Log {
        std::mutex mutex;
        std::vector<std::string> writes;
        std::vector<bool> waits; // the wait argument of each read
        // Writes as "w:<text>" and reads as "r", in order, across threads.
        std::vector<std::string> events;
        int closes = 0;
    };

    explicit RecordingConnection(std::shared_ptr<Log> log, std::deque<std::string> replies = {})
        : log_(std::move(log)), replies_(std::move(replies)) {}

    std::string read(bool wait) override;
    void write(std::string_view cmd) override;
    void close() override;
    std::string toString() const override { return "<Recording />"; }

    // The scripted reply that makes a waiting read time out.
    static constexpr const char* silence = "<silence>";

    // A read that finds no scripted reply throws this.
    struct Exhausted : std::runtime_error {
        Exhausted() : std::runtime_error("no scripted reply") {}
    };

private:
    std::shared_ptr<Log> log_;
    std::deque<std::string> replies_;
};

} // namespace malvorin::test
