// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/DiscoveryResponder.h"

#include <QNetworkDatagram>
#include <QTimer>

namespace malvorin::sim {

// Waits on a UDP socket for the discovery request and answers its sender after a set delay, once
// or twice. The constructor connects the handler, but nothing arrives until listen() has bound the
// socket. Replies are scheduled on timers, so requests that arrive close together are answered
// independently.
DiscoveryResponder::DiscoveryResponder(int replyDelayMs, bool answerTwice, QObject* parent)
    : QObject(parent), socket_(this), replyDelayMs_(replyDelayMs), answerTwice_(answerTwice) {
    connect(&socket_, &QUdpSocket::readyRead, this, &DiscoveryResponder::onReadyRead);
}

bool DiscoveryResponder::listen(const QHostAddress& address, int port, QString& error) {
    // Shared, so that several simulated instruments can answer one broadcast.
    if (!socket_.bind(address, static_cast<quint16>(port),
                      QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        error = QStringLiteral("cannot listen for discovery on %1:%2: %3")
                    .arg(address.toString())
                    .arg(port)
                    .arg(socket_.errorString());
        return false;
    }
    return true;
}

void DiscoveryResponder::onReadyRead() {
    // Drains the queue, because readyRead is not emitted again for new datagrams while earlier
    // ones stay unread.
    while (socket_.hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket_.receiveDatagram();
        // The whole content must match; other datagrams have already been taken off the queue and
        // are ignored.
        if (datagram.data() != kRequest) {
            continue;
        }
        const QHostAddress sender = datagram.senderAddress();
        const auto senderPort = static_cast<quint16>(datagram.senderPort());
        // The sender is captured by value because the datagram is gone when the timer fires.
        // Passing this as context cancels the answer if the responder is destroyed first.
        QTimer::singleShot(replyDelayMs_, Qt::PreciseTimer, this,
                           [this, sender, senderPort] { answer(sender, senderPort); });
    }
}

void DiscoveryResponder::answer(const QHostAddress& to, quint16 port) {
    for (int i = 0; i < (answerTwice_ ? 2 : 1); ++i) {
        socket_.writeDatagram(QByteArray(kAnswer), to, port);
    }
}

} // namespace malvorin::sim
