// SPDX-License-Identifier: MIT
#include "StderrCapture.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

StderrCapture::StderrCapture() {
    char name[] = "/tmp/stderr-capture-XXXXXX";
    file_ = mkstemp(name);
    unlink(name);
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    dup2(file_, STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
    close(file_);
}

QByteArray StderrCapture::text() const {
    std::fflush(stderr);
    QByteArray out;
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(file_, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        out.append(buffer, int(n));
        at += n;
    }
    return out;
}
