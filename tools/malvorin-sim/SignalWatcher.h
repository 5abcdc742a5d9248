// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <memory>

namespace malvorin::sim {

// Turns a request to end into an orderly end of the event loop, so that the
// pseudo-terminal link and the log are cleaned up on the way out: SIGTERM
// and SIGINT on POSIX; on Windows, which has no such signals, Ctrl+C,
// Ctrl+Break or closing the console, and the named event
// stopEventName(process id) (StopEvent.h) that a parent process sets.
// SignalWatcher.cpp holds the POSIX side, SignalWatcher_win.cpp the Windows one.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    // A host that hangs up in the middle of a reply must not end the
    // simulator (POSIX would send SIGPIPE; Windows has none). Call first.
    static void ignoreBrokenPipes();

    bool install();

signals:
    void terminationRequested();

private:
    struct Handlers;
    std::unique_ptr<Handlers> handlers_;
};

} // namespace malvorin::sim
