// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/ReplyScheduler.h"

#include <algorithm>

namespace malvorin::sim {

// Pieces leave through the writer in queue order, once they fall due on the clock started here.
// send and whenIdle both end in pump, which writes what is due, arms the single-shot timer for the
// front piece, and runs the idle action when nothing is left.
ReplyScheduler::ReplyScheduler(Writer writer, QObject* parent)
    : QObject(parent), writer_(std::move(writer)) {
    clock_.start();
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &ReplyScheduler::pump);
}

void ReplyScheduler::send(const QByteArray& bytes, int delayMs, int splitMs) {
    qint64 due = clock_.elapsed() + delayMs;
    if (!queue_.empty()) {
        // A piece due at 120 behind one due at 500 moves to 500, so dueMs stays sorted and pump
        // need only look at the front.
        due = std::max(due, queue_.back().dueMs);
    }
    if (splitMs > 0 && bytes.size() > 1) {
        const int half = bytes.size() / 2;
        queue_.push_back({due, bytes.left(half)});
        queue_.push_back({due + splitMs, bytes.mid(half)});
    } else {
        queue_.push_back({due, bytes});
    }
    pump();
}

void ReplyScheduler::whenIdle(std::function<void()> action) {
    idleAction_ = std::move(action);
    pump();
}

void ReplyScheduler::discard() {
    queue_.clear();
    timer_.stop();
    idleAction_ = nullptr;
}

void ReplyScheduler::pump() {
    const qint64 now = clock_.elapsed();
    while (!queue_.empty() && queue_.front().dueMs <= now) {
        const QByteArray bytes = queue_.front().bytes;
        queue_.pop_front();
        writer_(bytes);
    }
    if (!queue_.empty()) {
        timer_.start(static_cast<int>(queue_.front().dueMs - now));
        return;
    }
    if (idleAction_) {
        // Moved out and cleared first, so the action may register another through whenIdle.
        auto action = std::move(idleAction_);
        idleAction_ = nullptr;
        action();
    }
}

} // namespace malvorin::sim
