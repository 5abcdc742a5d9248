// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

namespace malvorin::sim {

// Sends the replies of one link in order, each not before its due time: a
// reading takes time, a delay may be injected, and a reply may be cut in two
// pieces sent apart. A later reply never overtakes an earlier one.
class ReplyScheduler : public QObject {
    Q_OBJECT
public:
    using Writer = std::function<void(const QByteArray&)>;

    explicit ReplyScheduler(Writer writer, QObject* parent = nullptr);

    void send(const QByteArray& bytes, int delayMs, int splitMs = 0);
    // Runs action once everything queued has been written (at once if idle).
    void whenIdle(std::function<void()> action);
    // Forgets what is queued (the link has gone).
    void discard();

private:
    struct Piece {
        qint64 dueMs;
        QByteArray bytes;
    };
    void pump();

    Writer writer_;
    std::deque<Piece> queue_;
    QElapsedTimer clock_;
    QTimer timer_;
    std::function<void()> idleAction_;
};

} // namespace malvorin::sim
