// SPDX-License-Identifier: MIT
#include "update/UpdateCheck.h"

#include "LocalHttpsServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QSslSocket>
#include <QTimer>
#include <gtest/gtest.h>

using fpp::update::Outcome;
using fpp::update::Result;
using fpp::update::UpdateCheck;

namespace {

// Starts the check and waits for its one result (a test's own wait: the
// window never waits for a check, it takes finished()).
Result resultOf(UpdateCheck& check, const QUrl& url, int timeoutMs) {
    QSignalSpy finished(&check, &UpdateCheck::finished);
    check.setTimeout(timeoutMs);
    check.start(url);
    if (finished.isEmpty() && !finished.wait(timeoutMs + 5000))
        return Result{};
    return finished.at(0).at(0).value<Result>();
}

// Runs the update check against a local TLS server, and against addresses where no server can
// answer. The fixture loads a certificate and key through readData(), starts the server with them
// and makes the check trust that certificate; a case then presets the reply and goes through
// run(), or through start() and a signal spy. The server lives in the test's own thread, so it can
// reply only while events are processed there during the wait. A data file that cannot be opened
// is reported and yields no bytes, which the fixture's null checks then stop.
QByteArray readData(const char* name) {
    QFile file(QStringLiteral(FPP_UPDATE_TEST_DATA "/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

class UpdateCheckOverHttps : public testing::Test {
protected:
    void SetUp() override {
        if (!QSslSocket::supportsSsl()) {
            // A skip in SetUp() also keeps the test body from running, so no case touches the
            // server that was never created.
            GTEST_SKIP() << "Qt has no TLS backend";
        }
        certificate_ = QSslCertificate(readData("localhost.crt"), QSsl::Pem);
        const QSslKey key(readData("localhost.key"), QSsl::Rsa, QSsl::Pem);
        ASSERT_FALSE(certificate_.isNull());
        ASSERT_FALSE(key.isNull());
        server_ = std::make_unique<LocalHttpsServer>(certificate_, key);
        // The server's constructor does not report whether listening succeeded, so this is checked
        // before url() uses the port.
        ASSERT_TRUE(server_->isListening());
        check_.setCaCertificates({certificate_});
    }

    Result run(int timeoutMs = 5000) { return resultOf(check_, server_->url(), timeoutMs); }

    QSslCertificate certificate_;
    std::unique_ptr<LocalHttpsServer> server_;
    UpdateCheck check_;
};

TEST_F(UpdateCheckOverHttps, OffersNewerVersion) {
    server_->respond(200, "2.2.0\r\n");
    const Result result = run();
    EXPECT_EQ(result.outcome, Outcome::Available) << result.detail.toStdString();
    EXPECT_EQ(result.version, QStringLiteral("2.2.0"));
    EXPECT_EQ(server_->requestCount(), 1);
}

TEST_F(UpdateCheckOverHttps, ReportsUpToDateForUtf16File) {
    // UTF-16, little-endian: 2 bytes of byte-order mark and 7 characters of 2 bytes make 16. The
    // length is given because the zero bytes would otherwise end the text. The literal is split so
    // that \0 followed by 1 is not read as the single escape \01.
    server_->respond(200, QByteArray("\xFF\xFE"
                                     "2\0.\0"
                                     "1\0.\0"
                                     "1\0\r\0\n\0",
                                     16));
    const Result result = run();
    EXPECT_EQ(result.outcome, Outcome::UpToDate) << result.detail.toStdString();
    EXPECT_EQ(result.version, QStringLiteral("2.1.1"));
}

TEST_F(UpdateCheckOverHttps, HttpErrorStatusIsAnError) {
    // The body is a readable version, so only the status can turn the result into an error.
    server_->respond(404, "2.2.0");
    const Result result = run();
    EXPECT_EQ(result.outcome, Outcome::Error);
    EXPECT_TRUE(result.detail.contains(QStringLiteral("404"))) << result.detail.toStdString();
}

TEST_F(UpdateCheckOverHttps, SilentServerTimesOut) {
    server_->beSilent();
    QElapsedTimer clock;
    clock.start();
    // The server accepts the connection but never answers the handshake, so only the check's
    // deadline can end this call.
    const Result result = run(300);
    EXPECT_EQ(result.outcome, Outcome::Error);
    EXPECT_LT(clock.elapsed(), 4000); // bounded by the time-out, not by the network stack
    EXPECT_TRUE(result.detail.contains(QStringLiteral("300 ms"))) << result.detail.toStdString();
}

TEST_F(UpdateCheckOverHttps, UntrustedCertificateIsAnError) {
    server_->respond(200, "2.2.0");
    UpdateCheck systemTrust; // the system's authorities do not know the test certificate
    const Result result = resultOf(systemTrust, server_->url(), 5000);
    EXPECT_EQ(result.outcome, Outcome::Error);
    EXPECT_EQ(server_->requestCount(), 0);
}

TEST_F(UpdateCheckOverHttps, AsynchronousStartEmitsFinishedOnce) {
    constexpr int timeoutMs = 2000;
    server_->respond(200, "v2.1.2");
    QSignalSpy spy(&check_, &UpdateCheck::finished);
    check_.setTimeout(timeoutMs);
    check_.start(server_->url());
    // Started after the check's own deadline and a tenth longer (a precise
    // timer never fires early; the check's coarse one is at most 5 % late),
    // so it fires only once that deadline is past: a second report from the
    // deadline or the finished reply would have come before it.
    QTimer witness;
    witness.setSingleShot(true);
    witness.setTimerType(Qt::PreciseTimer);
    QSignalSpy fired(&witness, &QTimer::timeout);
    witness.start(timeoutMs + timeoutMs / 10);
    // start() only begins the work: nothing may be reported before control returns to the event
    // loop.
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(timeoutMs));
    const auto result = spy.at(0).at(0).value<Result>();
    EXPECT_EQ(result.outcome, Outcome::Available);
    EXPECT_EQ(result.version, QStringLiteral("2.1.2"));
    // The witness may already have fired during the wait above. It fires once only, so waiting for
    // it again would then time out; hence the count is looked at first. With 2000 ms, the check's
    // deadline falls by 2100 ms and the witness at 2200 ms.
    ASSERT_TRUE(fired.count() == 1 || fired.wait(2 * timeoutMs));
    EXPECT_EQ(spy.count(), 1);
}

TEST(UpdateCheck, RefusesAddressesThatAreNotHttps) {
    UpdateCheck check;
    for (const char* address : {"http://127.0.0.1:1/version.txt", "file:///etc/hostname", ""}) {
        const Result result = resultOf(check, QUrl(QString::fromLatin1(address)), 1000);
        EXPECT_EQ(result.outcome, Outcome::Error) << address;
    }
}

TEST(UpdateCheck, ClosedPortIsAnError) {
    QTcpServer probe; // find a free port, then close it so nothing listens there
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    UpdateCheck check;
    const Result result =
        resultOf(check, QUrl(QStringLiteral("https://127.0.0.1:%1/v.txt").arg(port)), 5000);
    EXPECT_EQ(result.outcome, Outcome::Error);
    EXPECT_FALSE(result.detail.isEmpty());
}

} // namespace
