// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/SignalWatcher.h"

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace malvorin::sim {

int SignalWatcher::writeFd_ = -1;

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {}

SignalWatcher::~SignalWatcher() {
    notifier_.reset();
    writeFd_ = -1;
    for (int fd : fds_) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void SignalWatcher::onSignal(int) {
    // Only async-signal-safe work here: one byte wakes the event loop.
    const char byte = 1;
    if (writeFd_ >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(writeFd_, &byte, 1);
    }
}

bool SignalWatcher::install() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) {
        return false;
    }
    writeFd_ = fds_[0];
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(fds_[1], buffer, sizeof buffer) > 0) {
        }
        emit terminationRequested();
    });
    struct sigaction action {};
    action.sa_handler = &SignalWatcher::onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace malvorin::sim
