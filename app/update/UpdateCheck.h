// SPDX-License-Identifier: MIT
#pragma once

#include "UpdateResult.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSslCertificate>
#include <QTimer>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace fpp::update {

// Fetches the remote version file over HTTPS and judges it against the
// program's own version (VersionFile.h). One check runs at a time; starting a
// new one drops the one in flight without a result.
//
// Certificates are checked by the platform as for any HTTPS client. Only HTTPS
// addresses are fetched, and redirects may not leave HTTPS.
class UpdateCheck : public QObject {
    Q_OBJECT

public:
    explicit UpdateCheck(QObject* parent = nullptr);
    ~UpdateCheck() override;

    // The version compared against; the program's own by default.
    void setOwnVersion(const QString& version) { ownVersion_ = version; }

    // Time allowed for the whole request, in milliseconds (default from UpdateSettings.h).
    void setTimeout(int milliseconds) { timeoutMs_ = milliseconds; }

    // Trust exactly these authorities instead of the system's. For tests
    // against a local server with its own certificate.
    void setCaCertificates(const QList<QSslCertificate>& certificates);

    // Starts the request; finished() follows once, from the event loop or,
    // for an address that is not HTTPS, at once.
    void start(const QUrl& url);

signals:
    void finished(const fpp::update::Result& result);

private:
    void onReplyFinished();
    void onDeadline();
    Result resultOf(QNetworkReply& reply) const;
    void abandonReply();

    QNetworkAccessManager* network_;
    QPointer<QNetworkReply> reply_;
    QTimer deadline_;
    QString ownVersion_;
    QList<QSslCertificate> caCertificates_;
    int timeoutMs_;
    bool timedOut_ = false;
};

} // namespace fpp::update
