// SPDX-License-Identifier: MIT
#pragma once

#include <QHostAddress>
#include <QObject>
#include <QUdpSocket>

namespace malvorin::sim {

// Answers the discovery datagram "malv" with "malv" to its sender, the way
// an instrument on the network makes itself known.
class DiscoveryResponder : public QObject {
    Q_OBJECT
public:
    DiscoveryResponder(int replyDelayMs, bool answerTwice, QObject* parent = nullptr);

    bool listen(const QHostAddress& address, int port, QString& error);
    int port() const { return socket_.localPort(); }

    static constexpr const char* kRequest = "malv";
    static constexpr const char* kAnswer = "malv";

private:
    void onReadyRead();
    void answer(const QHostAddress& to, quint16 port);

    QUdpSocket socket_;
    int replyDelayMs_;
    bool answerTwice_;
};

} // namespace malvorin::sim
