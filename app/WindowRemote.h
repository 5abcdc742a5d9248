// SPDX-License-Identifier: MIT
#pragma once

#include "app/RemoteStation.h"
#include "measurement/queue/RunQueue.h"
#include "measurement/remote/ApiToken.h"
#include "measurement/remote/RemoteServer.h"
#include "views/queue/QueuePanel.h"

#include <QPointer>
#include <QVector>
#include <array>
#include <memory>
#include <optional>

class QLabel;

// What the window keeps for the runs it does not start itself: the station
// they run on, the queue over it, the server of the local API while remote
// control is on, and what the display of such a run needs. The server goes
// before the queue it drives and the station it serves, the Queue window
// (which shows the queue to its last repaint) before the queue; the station stops
// its run and waits for the instrument to be idle as it goes.
class WindowRemote {
public:
    explicit WindowRemote(std::unique_ptr<RemoteStation> station) : station_(std::move(station)) {}
    ~WindowRemote() {
        server.reset();
        delete panel.data();
        queue.reset();
        QObject::disconnect(station_.get(), nullptr, nullptr, nullptr);
    }
    WindowRemote(const WindowRemote&) = delete;
    WindowRemote& operator=(const WindowRemote&) = delete;

    RemoteStation& station() { return *station_; }

    std::unique_ptr<RemoteServer> server;
    // The queue of runs kept in "Queue.json" in the profile folder; the
    // Queue window over it, made when first opened.
    std::unique_ptr<RunQueue> queue;
    QPointer<QueuePanel> panel;
    std::optional<ApiToken> token;
    // "Remote control on ORIGIN" in the status bar, hidden while off.
    QLabel* statusLabel = nullptr;
    // A close waits for the station's run to end.
    bool closeAfterRun = false;
    // The series of the three plots of the station's run, as its readings
    // come: each reading carries the newest point and the series' length.
    std::array<QVector<double>, 3> xs;
    std::array<QVector<double>, 3> ys;

private:
    std::unique_ptr<RemoteStation> station_;
};
