// SPDX-License-Identifier: MIT
#pragma once

#include "tools/malvorin-sim/CommandDispatcher.h"
#include "tools/malvorin-sim/CommandSplitter.h"
#include "tools/malvorin-sim/ReplyScheduler.h"

#include <QObject>
#include <QSocketNotifier>
#include <QString>
#include <QTimer>
#include <memory>

namespace malvorin::sim {

// The USB side: a pseudo-terminal whose slave end plays the instrument's
// virtual serial port. Hosts open, probe and close that port repeatedly, so
// the simulator holds a slave descriptor of its own: the master then never
// sees a hang-up between the host's sessions. Windows has no pseudo-terminals:
// there (SerialLink_win.cpp) the link cannot be opened.
class SerialLink : public QObject {
    Q_OBJECT
public:
    explicit SerialLink(CommandDispatcher& dispatcher, QObject* parent = nullptr);
    ~SerialLink() override;

    // Creates the pseudo-terminal; on failure returns false with a message.
    bool open(QString& error);
    QString slavePath() const { return slavePath_; }
    // Why this system has no serial link; empty where it has one.
    static QString unavailableReason();

private:
    void onReadable();
    void onWritable();
    void onQuiet();
    void handle(const QList<QByteArray>& commands);
    void write(const QByteArray& bytes);

    CommandDispatcher& dispatcher_;
    CommandSplitter splitter_;
    ReplyScheduler replies_;
    QTimer quiet_;
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
    std::unique_ptr<QSocketNotifier> readNotifier_;
    std::unique_ptr<QSocketNotifier> writeNotifier_;
    QByteArray unsent_;
};

} // namespace malvorin::sim
