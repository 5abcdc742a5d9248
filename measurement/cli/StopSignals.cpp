// SPDX-License-Identifier: MIT
#include "StopSignals.h"

#include <csignal>

#if defined(_WIN32)
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <windows.h>
#endif

namespace {

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::atomic<bool>*>::is_always_lock_free);

std::atomic<int> firstSignal{0};
std::atomic<std::atomic<bool>*> watched{nullptr};

// Keeps the first signal's number and sets the watched flag; true for the
// first signal.
bool note(int signal) {
    int none = 0;
    const bool first = firstSignal.compare_exchange_strong(none, signal);
    if (std::atomic<bool>* stop = watched.load())
        stop->store(true);
    return first;
}

#if defined(_WIN32)
// Windows: the console's control events. Ctrl-C and Ctrl-Break come as a
// keyboard interrupt would; a closed console window, a log-off and a
// shut-down end the process as soon as the handler returns, so for those the
// handler (on a thread Windows starts for it) waits, bounded, until the run's
// end sequence is done. Each event stands for the signal whose number the
// exit status reports: the C runtime's SIGINT and SIGBREAK, a hang-up for a
// closed console, a termination for a log-off or shut-down.
constexpr int hangUp = 1;
constexpr int terminated = 15;

struct Handled {
    DWORD event;
    int signal;
    bool waitsForTheEnd;
};
constexpr Handled handled[] = {
    {CTRL_C_EVENT, SIGINT, false},           {CTRL_BREAK_EVENT, SIGBREAK, false},
    {CTRL_CLOSE_EVENT, hangUp, true},        {CTRL_LOGOFF_EVENT, terminated, true},
    {CTRL_SHUTDOWN_EVENT, terminated, true},
};

// Windows ends the process 5 s after a close event at the latest.
constexpr auto endSequenceWait = std::chrono::seconds(4);

std::mutex endMutex;
std::condition_variable endReached;
bool runEnded = false;

BOOL WINAPI onConsoleEvent(DWORD event) {
    for (const auto& h : handled) {
        if (h.event != event)
            continue;
        if (!note(h.signal) && !h.waitsForTheEnd)
            return FALSE; // a second Ctrl-C or Ctrl-Break ends the program at once
        if (h.waitsForTheEnd) {
            std::unique_lock lock(endMutex);
            endReached.wait_for(lock, endSequenceWait, [] { return runEnded; });
        }
        return TRUE;
    }
    return FALSE;
}

void install() {
    {
        std::lock_guard lock(endMutex);
        runEnded = false;
    }
    // A program started in a new process group ignores Ctrl-C until it asks.
    SetConsoleCtrlHandler(nullptr, FALSE);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void uninstall() {
    {
        std::lock_guard lock(endMutex);
        runEnded = true;
    }
    endReached.notify_all();
    SetConsoleCtrlHandler(onConsoleEvent, FALSE);
}
#else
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
    note(signal);
}

void setAction(int signal, void (*handler)(int), int flags) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void install() {
    for (const auto& h : handled)
        setAction(h.signal, onSignal, h.once ? SA_RESETHAND : 0);
}

void uninstall() {
    for (const auto& h : handled)
        setAction(h.signal, SIG_DFL, 0);
}
#endif

} // namespace

StopSignals::StopSignals() {
    firstSignal = 0;
    install();
}

StopSignals::~StopSignals() {
    watched = nullptr;
    uninstall();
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
