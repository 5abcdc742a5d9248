// SPDX-License-Identifier: MIT
#include "LoopbackApi.h"

#include "tests/support/WaitFor.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <memory>

LoopbackApi::LoopbackApi(int port, int timeoutMs) : port_(port), timeoutMs_(timeoutMs) {
    // Loopback only: no proxy of the environment in between.
    manager_.setProxy(QNetworkProxy::NoProxy);
}

LoopbackApi::Reply LoopbackApi::get(const QString& path) {
    return send("GET", path, {});
}

LoopbackApi::Reply LoopbackApi::post(const QString& path, const QJsonObject& body) {
    return send("POST", path, QJsonDocument(body).toJson(QJsonDocument::Compact));
}

LoopbackApi::Reply LoopbackApi::send(const QByteArray& method, const QString& path,
                                     const QByteArray& body) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (!token_.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token_);
    // Declared before the reply, so destroyed after it: the request reads its body from this
    // buffer while it runs.
    QBuffer data;
    data.setData(body);
    data.open(QIODevice::ReadOnly);
    std::unique_ptr<QNetworkReply> reply(
        manager_.sendCustomRequest(request, method, body.isEmpty() ? nullptr : &data));
    Reply answer;
    if (!fpp::test::waitFor([&] { return reply->isFinished(); }, timeoutMs_)) {
        answer.error = QStringLiteral("no answer within %1 ms").arg(timeoutMs_);
        reply->abort();
        return answer;
    }
    // Without an HTTP response the attribute is invalid and toInt() gives 0; an HTTP error such as
    // 404 keeps its status and body.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A body that is not a JSON object, an array included, leaves this empty.
    answer.json = QJsonDocument::fromJson(reply->readAll()).object();
    answer.error = reply->errorString();
    answer.refused = reply->error() == QNetworkReply::ConnectionRefusedError;
    return answer;
}
