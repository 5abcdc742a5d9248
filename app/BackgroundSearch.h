// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Device.h"
#include "measurement/DeviceSearch.h"

#include <QString>
#include <atomic>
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
    // Stops the search (a greeting waiting for its reply gives up within
    // malvorin::cancelSlice) and waits for its thread.
    ~BackgroundSearch();
    BackgroundSearch(const BackgroundSearch&) = delete;
    BackgroundSearch& operator=(const BackgroundSearch&) = delete;

    const QString& connectionType() const { return type_; }
    const malvorin::DiscoveryOptions& options() const { return options_; }

    // Calls `news` whenever messages or the end arrive: on the search's
    // thread, or on this one at once when some are waiting already. `news`
    // must only post (it runs under the search's lock); the taker then
    // calls deliver() on its own thread.
    void onNews(std::function<void()> news);
    // Hands the messages that arrived to `log`, in order; true once the
    // search has ended and every one of its messages was handed over.
    bool deliver(const DeviceSearch::Log& log);
    // Blocks until the search has ended, serving no events.
    void wait();
    // Once deliver() said the search ended: its result, or what it threw.
    DeviceSearch::Result result();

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
    std::function<void()> news_;
    // Raised by the destructor: the search's waits give up.
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};
