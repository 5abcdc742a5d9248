// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <spdlog/logger.h>
#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/ostream_sink.h>
#include <sstream>
#include <string>

namespace malvorin::test {

// Copies one logger's records into a string for as long as it lives.
class LogCapture {
public:
    explicit LogCapture(std::shared_ptr<spdlog::logger> logger)
        : logger_(std::move(logger)),
          sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) {
        // Lines end in "\n" on every system (spdlog's own default is "\r\n" on Windows).
        sink_->set_formatter(std::make_unique<spdlog::pattern_formatter>(
            "%n - %l - %v", spdlog::pattern_time_type::local, "\n"));
        logger_->sinks().push_back(sink_);
    }
    ~LogCapture() {
        auto& sinks = logger_->sinks();
        std::erase(sinks, sink_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const { return stream_.str(); }

private:
    std::shared_ptr<spdlog::logger> logger_;
    std::ostringstream stream_;
    std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

} // namespace malvorin::test
