// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <csignal>

namespace {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

std::atomic<int> firstSignal{0};
std::atomic<std::atomic<bool>*> watched{nullptr};

struct Handled {
    int signal;
    bool once; // a second one takes the default action
};
constexpr Handled handled[] = {
    {SIGINT, true},
    {SIGTERM, true},
    {SIGHUP, true},
    {SIGPIPE, false},
};

void onSignal(int signal) {
    int none = 0;
    firstSignal.compare_exchange_strong(none, signal);
    if (std::atomic<bool>* stop = watched.load())
        stop->store(true);
}

void setAction(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

} // namespace

StopSignals::StopSignals() {
    firstSignal = 0;
    for (const auto& h : handled)
        setAction(h.signal, onSignal, h.once ? SA_RESETHAND : 0);
}

StopSignals::~StopSignals() {
    watched = nullptr;
    for (const auto& h : handled)
        setAction(h.signal, SIG_DFL, 0);
}

void StopSignals::watch(std::atomic<bool>* stop) {
    watched = stop;
    reassert();
}

void StopSignals::reassert() const {
    if (std::atomic<bool>* stop = watched.load(); stop && received() != 0)
        stop->store(true);
}

int StopSignals::received() {
    return firstSignal.load();
}

int StopSignals::exitStatus(int status) {
    const int signal = received();
    return signal != 0 && signal != SIGINT ? 128 + signal : status;
}
