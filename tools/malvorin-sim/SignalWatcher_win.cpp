// SPDX-License-Identifier: MIT
// The Windows side of SignalWatcher: console control events, which arrive on
// a thread of their own, and the named stop event.
#include "tools/malvorin-sim/SignalWatcher.h"
#include "tools/malvorin-sim/StopEvent.h"

#include <QWinEventNotifier>
#include <mutex>
#include <windows.h>

namespace malvorin::sim {

namespace {

std::mutex watcherMutex;
SignalWatcher* watcher = nullptr; // guarded by watcherMutex

BOOL WINAPI onConsoleEvent(DWORD) {
    const std::lock_guard<std::mutex> lock(watcherMutex);
    if (watcher == nullptr) {
        return FALSE;
    }
    // Posted to the watcher's thread: the event loop ends there.
    QMetaObject::invokeMethod(watcher, "terminationRequested", Qt::QueuedConnection);
    return TRUE;
}

} // namespace

struct SignalWatcher::Handlers {
    HANDLE stopEvent = nullptr;
    std::unique_ptr<QWinEventNotifier> notifier;
    bool consoleHandler = false;

    ~Handlers() {
        if (consoleHandler) {
            SetConsoleCtrlHandler(&onConsoleEvent, FALSE);
        }
        {
            const std::lock_guard<std::mutex> lock(watcherMutex);
            watcher = nullptr;
        }
        notifier.reset();
        if (stopEvent != nullptr) {
            CloseHandle(stopEvent);
        }
    }
};

SignalWatcher::SignalWatcher(QObject* parent) : QObject(parent) {}

SignalWatcher::~SignalWatcher() = default;

void SignalWatcher::ignoreBrokenPipes() {
    // Nothing to do: a write to a closed socket or pipe fails with an error.
}

bool SignalWatcher::install() {
    handlers_ = std::make_unique<Handlers>();
    const std::wstring name = stopEventName(GetCurrentProcessId());
    handlers_->stopEvent = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    if (handlers_->stopEvent == nullptr) {
        return false;
    }
    handlers_->notifier = std::make_unique<QWinEventNotifier>(handlers_->stopEvent);
    connect(handlers_->notifier.get(), &QWinEventNotifier::activated, this,
            &SignalWatcher::terminationRequested);
    {
        const std::lock_guard<std::mutex> lock(watcherMutex);
        watcher = this;
    }
    handlers_->consoleHandler = SetConsoleCtrlHandler(&onConsoleEvent, TRUE) != 0;
    return handlers_->consoleHandler;
}

} // namespace malvorin::sim
