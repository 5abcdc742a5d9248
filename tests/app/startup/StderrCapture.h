// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>

// Sends what the process writes to its standard error stream into a file
// while the object lives; text() returns it so far.
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    QByteArray text() const;

private:
    int saved_ = -1;
    int file_ = -1;
};
