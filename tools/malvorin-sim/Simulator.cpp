// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/Simulator.h"

#include "tools/malvorin-sim/TcpLink.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

namespace malvorin::sim {

// Serves one instrument through one dispatcher on the links the options enable. start() opens the
// log, then TCP, UDP and the pseudo-terminal in that order, and stops at the first failure with a
// message in error. TCP connections and the terminal share the dispatcher, while discovery has its
// own responder. announce() belongs after a successful start(), because it reports the ports and
// terminal path that opening produced.
Simulator::Simulator(const SimOptions& options, QObject* parent)
    : QObject(parent), options_(options), instrument_(options_),
      dispatcher_(options_, instrument_, log_) {
    connect(&tcp_, &QTcpServer::newConnection, this, &Simulator::onNewConnection);
}

Simulator::~Simulator() {
    // The flag is set only after this object has created the link, so a path that makeLink()
    // refused is not deleted here.
    if (linkMade_) {
        QFile::remove(options_.link);
    }
}

bool Simulator::start(QString& error) {
    if (!log_.open(options_.logPath)) {
        error = "cannot open the command log " + options_.logPath;
        return false;
    }
    if (options_.tcp && !startTcp(error)) {
        return false;
    }
    if (options_.udp) {
        udp_ = std::make_unique<DiscoveryResponder>(options_.replyDelayMs, options_.answerTwice);
        if (!udp_->listen(options_.listen, options_.udpPort, error)) {
            return false;
        }
    }
    // With serial off this is true without opening anything. A failure leaves the links opened
    // earlier in place until the Simulator is destroyed.
    return !options_.serial || startSerial(error);
}

bool Simulator::startTcp(QString& error) {
    if (!tcp_.listen(options_.listen, static_cast<quint16>(options_.tcpPort))) {
        error = QStringLiteral("cannot listen for commands on %1:%2: %3")
                    .arg(options_.listenText)
                    .arg(options_.tcpPort)
                    .arg(tcp_.errorString());
        return false;
    }
    return true;
}

bool Simulator::startSerial(QString& error) {
    serial_ = std::make_unique<SerialLink>(dispatcher_);
    if (!serial_->open(error)) {
        return false;
    }
    return options_.link.isEmpty() || makeLink(error);
}

// The link is ours alone: whatever is already at that path (a file, a
// folder, someone's own symbolic link) is refused and left as it is, since
// the link is deleted again at exit.
bool Simulator::makeLink(QString& error) {
    const QFileInfo existing(options_.link);
    // exists() follows a symbolic link and is false when its target is gone, so isSymLink() is
    // needed to notice a dangling link.
    if (existing.exists() || existing.isSymLink()) {
        error = "--link: " + options_.link + " already exists; give a path that does not";
        return false;
    }
    if (!QFile::link(serial_->slavePath(), options_.link)) {
        error = "--link: cannot create " + options_.link;
        return false;
    }
    linkMade_ = true;
    return true;
}

void Simulator::onNewConnection() {
    // One signal can stand for several waiting connections, so the queue is emptied until it gives
    // null. No pointer is kept: each TcpLink is a child of this object and deletes itself.
    while (QTcpSocket* socket = tcp_.nextPendingConnection()) {
        new TcpLink(socket, dispatcher_, options_.splitReplyMs, this);
    }
}

void Simulator::announce() const {
    const QByteArray host = options_.listenText.toUtf8();
    if (options_.tcp) {
        // The port is asked of the server, since listening on port 0 lets the system pick one.
        std::printf("tcp %s:%d\n", host.constData(), static_cast<int>(tcp_.serverPort()));
    }
    if (udp_) {
        std::printf("udp %s:%d\n", host.constData(), udp_->port());
    }
    if (serial_) {
        std::printf("pty %s\n", serial_->slavePath().toLocal8Bit().constData());
    }
    std::printf("ready\n");
    // Output to a pipe is buffered, so without the flush a waiting parent process might not see
    // "ready".
    std::fflush(stdout);
}

} // namespace malvorin::sim
