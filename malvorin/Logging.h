// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <spdlog/logger.h>
#include <string>

namespace malvorin::logging {

// Every record of the system is one line:
//   "2024-05-01 14:03:22,517 - Malvorin - ERROR - text"
// (local time with milliseconds, logger name, level name in capitals, message).
// All named loggers share one output. Until the host program chooses a file
// with useFileLog, that output is standard error.

// The instrument library's logger, "Malvorin". Its threshold comes from the
// environment variable LOG ("debug", "info", "warning", "error", any case);
// unset or anything else means warning.
std::shared_ptr<spdlog::logger> libraryLogger();

// The logger for records made without a name of their own ("root").
std::shared_ptr<spdlog::logger> rootLogger();

// A named logger on the shared output (created on first use), threshold info.
std::shared_ptr<spdlog::logger> namedLogger(const std::string& name);

// Sends every logger's records to the file at path (UTF-8, as
// QString::toStdString gives it, on every system), truncating it, with the
// given threshold for the file. Returns false when the file cannot be opened
// (the output then stays where it was).
bool useFileLog(const std::string& path, spdlog::level::level_enum threshold = spdlog::level::info);

// The level threshold that a LOG value names (see libraryLogger).
spdlog::level::level_enum thresholdFromEnv(const char* value);

// Routes Qt's own messages (a missing plugin or font, a failed connection,
// a painter misused) to the shared output under the name "Qt", so that they
// reach the log file beside the program's records instead of a console the
// user never sees. Only its critical and fatal messages unless LOG is set;
// LOG=warning (or info) adds its warnings, LOG=debug everything. A program
// calls this once, early; tests keep Qt Test's handler.
void routeQtMessages();

// The record formatter, for sinks that a caller builds itself.
std::unique_ptr<spdlog::formatter> recordFormatter();

} // namespace malvorin::logging
