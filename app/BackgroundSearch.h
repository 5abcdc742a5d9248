// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Device.h"
#include "measurement/DeviceSearch.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

// One device search on a thread of its own. Listing the ports, the greeting
// exchanges and the discovery wait all happen there; the search's messages
// and its result are kept, in the order it gave them, until the window's
// thread takes them. Nothing on the search's thread touches a widget.
class BackgroundSearch {
public:
    // Starts the search at once.
    BackgroundSearch(QString connectionType, malvorin::DiscoveryOptions options);
    // Waits for the search's thread (bounded by the probes' time-outs).
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    const QString& connectionType() const { return type_; }
    const malvorin::DiscoveryOptions& options() const { return options_; }

    // Hands each message to `log` as it arrives and serves the calling
    // thread's events meanwhile, so the window stays responsive during the
    // search; returns the search's result, or throws what the search threw.
    // Once per search.
    DeviceSearch::Result finish(const DeviceSearch::Log& log);

    // The remote addresses and ports the window's searches use.
    static malvorin::DiscoveryOptions windowOptions();

    // The window's first search, begun as soon as the log is open so that it
    // overlaps the building of the window: of the connection type the "Last
    // Used" profile names. Any earlier one not taken is dropped.
    static void startFirst();
    // The first search when it is of this type (once); otherwise none.
    static std::unique_ptr<BackgroundSearch> takeFirst(const QString& connectionType);
    // Ends a first search that no window took (waiting for its thread).
    static void dropFirst();

private:
    struct Message {
        QString text;
        QString colour;
    };

    void run();
    void post(const QString& text, const QString& colour);
    void notify();

    const QString type_;
    const malvorin::DiscoveryOptions options_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Message> messages_;
    std::optional<DeviceSearch::Result> result_;
    std::exception_ptr error_;
    bool done_ = false;
    // Set while finish() waits: wakes it on the calling thread's event loop.
    std::function<void()> wake_;
    std::thread thread_;
};
