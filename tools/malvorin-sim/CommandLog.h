// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>

namespace malvorin::sim {

// The record of every command received, one a line, flushed at once so that
// a test can read it while the simulator runs: "<link> <command text>".
// Control characters and the backslash are written as \xNN, which keeps one
// command on one line whatever arrived.
class CommandLog {
public:
    // Empty path: standard error. Returns false if the file cannot be opened.
    bool open(const QString& path);
    ~CommandLog();

    void write(const char* link, const QByteArray& command);

    static QByteArray escaped(const QByteArray& command);

private:
    std::FILE* file_ = stderr;
};

} // namespace malvorin::sim
