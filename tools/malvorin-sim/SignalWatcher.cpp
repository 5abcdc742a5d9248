// SPDX-License-Identifier: MIT
// The POSIX side of SignalWatcher: a self-pipe woken by the signal handler.
#include "tools/malvorin-sim/SignalWatcher.h"

#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace malvorin::sim {

namespace {

// Carries SIGTERM and SIGINT from the handler into the Qt event loop over a socket pair. The
// handler can reach no object, so it writes to this global descriptor; a notifier on the other end
// then emits terminationRequested.
int writeFd = -1;

void onSignal(int) {
    // Only async-signal-safe work here: one byte wakes the event loop.
    const char byte = 1;
    if (writeFd >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(writeFd, &byte, 1);
    }
}

} // namespace

struct SignalWatcher::Handlers {
    int fds[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier;

    ~Handlers() {
        // The notifier goes before its descriptor closes, and writeFd is reset so that a late
        // signal does not write to a closed one.
        notifier.reset();
        writeFd = -1;
        for (int fd : fds) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
};

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {}

SignalWatcher::~SignalWatcher() = default;

void SignalWatcher::ignoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

bool SignalWatcher::install() {
    handlers_ = std::make_unique<Handlers>();
    int* fds = handlers_->fds;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) {
        return false;
    }
    writeFd = fds[0];
    handlers_->notifier = std::make_unique<QSocketNotifier>(fds[1], QSocketNotifier::Read);
    connect(handlers_->notifier.get(), &QSocketNotifier::activated, this, [this, fds] {
        char buffer[16];
        // Empties the socket, or the notifier would fire again; signals that pile up are reported
        // once. The read ends the loop because the pair is non-blocking.
        while (::read(fds[1], buffer, sizeof buffer) > 0) {
        }
        emit terminationRequested();
    });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

} // namespace malvorin::sim
