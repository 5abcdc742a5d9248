// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace malvorin::sim {

// Turns SIGTERM and SIGINT into an orderly end of the event loop, so that
// the pseudo-terminal link and the log are cleaned up on the way out.
class SignalWatcher : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool install();

signals:
    void terminationRequested();

private:
    static void onSignal(int);
    static int writeFd_;
    int fds_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace malvorin::sim
