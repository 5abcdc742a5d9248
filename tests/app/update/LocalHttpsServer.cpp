// SPDX-License-Identifier: MIT
#include "LocalHttpsServer.h"

#include <QSslSocket>
#include <QTcpSocket>

// Serves one preset reply over TLS on the loopback address, at a port the system picks. Each
// connection enters incomingConnection(), which either leaves it unanswered or starts encryption
// and passes the complete request to answer(). Silence is decided when a connection arrives,
// status and body only when the reply is written, so a test sets them before it starts its
// request.
LocalHttpsServer::LocalHttpsServer(const QSslCertificate& certificate, const QSslKey& key)
    : certificate_(certificate), key_(key) {
    listen(QHostAddress::LocalHost, 0);
}

void LocalHttpsServer::respond(int status, const QByteArray& body) {
    status_ = status;
    body_ = body;
    silent_ = false;
}

QUrl LocalHttpsServer::url() const {
    return QUrl(QStringLiteral("https://127.0.0.1:%1/version.txt").arg(serverPort()));
}

void LocalHttpsServer::incomingConnection(qintptr descriptor) {
    if (silent_) {
        auto* socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    socket->setLocalCertificate(certificate_);
    socket->setPrivateKey(key_);
    connect(socket, &QSslSocket::readyRead, this, [this, socket] {
        // peek() leaves the bytes buffered, so a request arriving in pieces is looked at again
        // from its start until the blank line ending its headers is there.
        if (socket->peek(socket->bytesAvailable()).contains("\r\n\r\n")) {
            answer(*socket);
        }
    });
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}

void LocalHttpsServer::answer(QSslSocket& socket) {
    socket.readAll();
    // Reached only after a completed handshake, so a client that rejects the certificate leaves
    // the count unchanged.
    ++requests_;
    const QByteArray reason = status_ == 200 ? "OK" : "Error";
    socket.write("HTTP/1.1 " + QByteArray::number(status_) + ' ' + reason + "\r\n" +
                 "Content-Type: text/plain\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
    socket.disconnectFromHost(); // after the pending bytes are sent
}
