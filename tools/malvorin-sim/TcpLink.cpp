// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/TcpLink.h"

namespace malvorin::sim {

// Carries commands from one socket to the shared dispatcher and the replies back. Received bytes
// go through the splitter; finished commands reach handle() at once, and an unfinished rest waits
// for the quiet timer to flush it. Replies pass through the scheduler, which also tells when the
// line may close after a drop.
TcpLink::TcpLink(QTcpSocket* socket, CommandDispatcher& dispatcher, int splitReplyMs,
                 QObject* parent)
    : QObject(parent), socket_(socket), dispatcher_(dispatcher), splitReplyMs_(splitReplyMs),
      replies_([this](const QByteArray& bytes) { socket_->write(bytes); }, this) {
    socket_->setParent(this);
    socket_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    quiet_.setSingleShot(true);
    quiet_.setTimerType(Qt::PreciseTimer);
    quiet_.setInterval(dispatcher.options().commandGapMs);
    connect(&quiet_, &QTimer::timeout, this, &TcpLink::onQuiet);
    connect(socket_, &QTcpSocket::readyRead, this, &TcpLink::onReadyRead);
    // Waiting replies are discarded because the peer is gone. Deletion is deferred because the
    // socket, a child of this object, is still emitting the signal.
    connect(socket_, &QTcpSocket::disconnected, this, [this] {
        replies_.discard();
        deleteLater();
    });
    // A connection accepted after the drop is closed without waiting for a command.
    if (dispatcher_.dropped()) {
        closeWhenSent();
    }
}

void TcpLink::onReadyRead() {
    handle(splitter_.feed(socket_->readAll()));
    if (splitter_.hasPending()) {
        // Starting a running timer restarts it, so the gap counts from the latest bytes.
        quiet_.start();
    }
}

void TcpLink::onQuiet() {
    handle(splitter_.flush());
}

void TcpLink::handle(const QList<QByteArray>& commands) {
    // After the drop, commands are still logged (the dispatcher answers none).
    for (const QByteArray& command : commands) {
        const auto reply = dispatcher_.handle("tcp", command);
        if (reply) {
            replies_.send(reply->bytes, reply->delayMs, splitReplyMs_);
        }
        // closing_ keeps later commands of the same batch from asking for the close again.
        if (dispatcher_.dropped() && !closing_) {
            closeWhenSent();
        }
    }
}

void TcpLink::closeWhenSent() {
    closing_ = true;
    replies_.whenIdle([this] {
        socket_->disconnectFromHost();
        // A socket that is already unconnected emits no further disconnected signal, so the link
        // must delete itself here.
        if (socket_->state() == QAbstractSocket::UnconnectedState) {
            deleteLater();
        }
    });
}

} // namespace malvorin::sim
