// SPDX-License-Identifier: MIT
#pragma once

#include "tools/malvorin-sim/CommandDispatcher.h"
#include "tools/malvorin-sim/CommandSplitter.h"
#include "tools/malvorin-sim/ReplyScheduler.h"

#include <QObject>
#include <QTcpSocket>
#include <QTimer>

namespace malvorin::sim {

// One accepted command connection. It deletes itself when the peer goes or
// when the instrument drops the line (--drop-after).
class TcpLink : public QObject {
    Q_OBJECT
public:
    TcpLink(QTcpSocket* socket, CommandDispatcher& dispatcher, int splitReplyMs,
            QObject* parent = nullptr);

private:
    void onReadyRead();
    void onQuiet();
    void handle(const QList<QByteArray>& commands);
    void closeWhenSent();

    QTcpSocket* socket_;
    CommandDispatcher& dispatcher_;
    int splitReplyMs_;
    CommandSplitter splitter_;
    ReplyScheduler replies_;
    QTimer quiet_;
    bool closing_ = false;
};

} // namespace malvorin::sim
