// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>
#include <QUrl>

class QSslSocket;

// A one-file HTTPS server on 127.0.0.1 for the update check's tests. It answers
// every GET with the configured status and body, or, when silent, accepts the
// connection and never says a word (not even the TLS handshake).
class LocalHttpsServer : public QTcpServer {
    Q_OBJECT

public:
    LocalHttpsServer(const QSslCertificate& certificate, const QSslKey& key);

    void respond(int status, const QByteArray& body);
    void beSilent() { silent_ = true; }

    // https://127.0.0.1:<port>/version.txt once listening.
    QUrl url() const;
    int requestCount() const { return requests_; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void answer(QSslSocket& socket);

    QSslCertificate certificate_;
    QSslKey key_;
    int status_ = 200;
    QByteArray body_;
    bool silent_ = false;
    int requests_ = 0;
};
