// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/TcpLink.h"

namespace malvorin::sim {

TcpLink::TcpLink(QTcpSocket* socket, CommandDispatcher& dispatcher, int splitReplyMs,
                 QObject* parent)
    : QObject(parent), socket_(socket), dispatcher_(dispatcher), splitReplyMs_(splitReplyMs),
      replies_([this](const QByteArray& bytes) { socket_->write(bytes); }, this) {
    socket_->setParent(this);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);
    quiet_.setInterval(CommandSplitter::kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &TcpLink::onQuiet);
    connect(socket_, &QTcpSocket::readyRead, this, &TcpLink::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        replies_.discard();
        deleteLater();
    });
    if (dispatcher_.dropped()) {
        closeWhenSent();
    }
}

void TcpLink::onReadyRead() {
    const QByteArray bytes = socket_->readAll();
    if (closing_) {
        return;
    }
    handle(splitter_.feed(bytes));
    if (splitter_.hasPending()) {
        quiet_.start();
    }
}

void TcpLink::onQuiet() {
    handle(splitter_.flush());
}

void TcpLink::handle(const QList<QByteArray>& commands) {
    for (const QByteArray& command : commands) {
        if (closing_) {
            return;
        }
        const auto reply = dispatcher_.handle("tcp", command);
        if (reply) {
            replies_.send(reply->bytes, reply->delayMs, splitReplyMs_);
        }
        if (dispatcher_.dropped()) {
            closeWhenSent();
        }
    }
}

void TcpLink::closeWhenSent() {
    closing_ = true;
    replies_.whenIdle([this] {
        socket_->disconnectFromHost();
        if (socket_->state() == QAbstractSocket::UnconnectedState) {
            deleteLater();
        }
    });
}

} // namespace malvorin::sim
