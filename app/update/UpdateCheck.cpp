// SPDX-License-Identifier: MIT
#include "UpdateCheck.h"

#include "UpdateSettings.h"
#include "VersionFile.h"
#include "fpp/Version.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>

namespace fpp::update {

UpdateCheck::UpdateCheck(QObject* parent)
    : QObject(parent), network_(new QNetworkAccessManager(this)),
      ownVersion_(QString::fromLatin1(fpp::version)), timeoutMs_(timeoutMsFromSettings()) {
    // Registering the type lets a Result travel through queued connections, which copy their
    // arguments.
    qRegisterMetaType<Result>();
    deadline_.setSingleShot(true);
    connect(&deadline_, &QTimer::timeout, this, &UpdateCheck::onDeadline);
}

UpdateCheck::~UpdateCheck() {
    abandonReply();
}

void UpdateCheck::setCaCertificates(const QList<QSslCertificate>& certificates) {
    caCertificates_ = certificates;
}

// The check in flight is dropped before the address is examined, so even a refused address ends
// it. The refusal is emitted from inside this call, so receivers must be connected beforehand.
void UpdateCheck::start(const QUrl& url) {
    abandonReply();
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        emit finished({Outcome::Error,
                       {},
                       QStringLiteral("not an HTTPS address: \"%1\"").arg(url.toString())});
        return;
    }
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs_);
    // An empty list leaves the request on the default TLS configuration.
    if (!caCertificates_.isEmpty()) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setCaCertificates(caCertificates_);
        request.setSslConfiguration(ssl);
    }
    // A flag left over from an earlier check would make resultOf() report this one as timed out.
    timedOut_ = false;
    reply_ = network_->get(request);
    connect(reply_, &QNetworkReply::finished, this, &UpdateCheck::onReplyFinished);
    // The transfer time-out restarts with every byte; the deadline bounds the whole check.
    deadline_.start(timeoutMs_);
}

void UpdateCheck::onReplyFinished() {
    QNetworkReply* reply = reply_;
    // Only the current reply may produce a result.
    if (reply == nullptr || sender() != reply) {
        return;
    }
    deadline_.stop();
    // Cleared before the signal goes out, so a slot that calls start() again finds no reply to
    // abandon.
    reply_ = nullptr;
    const Result result = resultOf(*reply);
    reply->deleteLater();
    emit finished(result);
}

void UpdateCheck::onDeadline() {
    if (reply_) {
        // Set before abort(), which emits the reply's finished() synchronously: resultOf() reads
        // the flag during that call.
        timedOut_ = true;
        reply_->abort(); // finishes the reply, and onReplyFinished reports it
    }
}

Result UpdateCheck::resultOf(QNetworkReply& reply) const {
    if (timedOut_ || reply.error() == QNetworkReply::OperationCanceledError ||
        reply.error() == QNetworkReply::TimeoutError) {
        return {Outcome::Error, {}, QStringLiteral("no answer within %1 ms").arg(timeoutMs_)};
    }
    // The status is 0 when no HTTP response arrived, and the message then carries no "HTTP"
    // prefix; a 404 gives "HTTP 404: " and the error text.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply.error() != QNetworkReply::NoError || status >= 400) {
        const QString http = status > 0 ? QStringLiteral("HTTP %1: ").arg(status) : QString();
        return {Outcome::Error, {}, http + reply.errorString()};
    }
    return judge(reply.readAll(), ownVersion_);
}

void UpdateCheck::abandonReply() {
    deadline_.stop();
    if (QNetworkReply* reply = reply_) {
        reply_ = nullptr;
        // Disconnected before abort(), whose synchronous finished() would otherwise reach
        // onReplyFinished().
        disconnect(reply, nullptr, this, nullptr);
        reply->abort();
        reply->deleteLater();
    }
}

} // namespace fpp::update
