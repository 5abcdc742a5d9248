// SPDX-License-Identifier: MIT
#include "tests/measurement/remote/ServerFixture.h"

#include "tests/support/UserFolders.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace fpp::test {

// Runs the server as a child process and checks what it answers. startServer launches it in the
// environment SetUp prepared and reads its port from its output; only then does api point to a
// client. As a test runs, checked collects answers in answers_, and TearDown validates them
// together once the server has ended. output_ gathers what the server prints and is shared by
// startServer and serverOutput. The run helpers build the settings a test posts, and
// waitForRampStep follows a run through its event stream.
void ServerFixture::SetUp() {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home.path());
    UserFolders::applyTo(env, home.path());
    server.setProcessEnvironment(env);
}

void ServerFixture::TearDown() {
    endServer();
    const SchemaValidator validator;
    // With no answer kept, or no validator to be had, the test ends here without a schema check.
    if (answers_.isEmpty() || !validator.available())
        return;
    const QString path = home.filePath("answers.json");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(answers_).toJson());
    // Closed first, so that what was buffered is on disk when the validator opens the path.
    file.close();
    EXPECT_EQ(validator.validateAnswers(FPP_OPENAPI_DOCUMENT, path), QString());
}

void ServerFixture::endServer() {
    if (server.state() == QProcess::NotRunning)
        return;
#ifdef _WIN32
    server.kill(); // QProcess's terminate is a WM_CLOSE, which a console program never gets
#else
    server.terminate();
    if (!server.waitForFinished(15000))
        server.kill();
#endif
    // kill does not wait by itself, so its end is awaited here; after a terminate that worked the
    // process is no longer running and this returns at once.
    server.waitForFinished(5000);
}

void ServerFixture::startServer(const QStringList& extra) {
    output_.clear(); // a server started before in the test said its own port
    // Port 0 lets the system pick a free port, which is why the real one has to be read from the
    // output below.
    server.start(FPP_SERVER_PATH, QStringList{"--port", "0"} + extra);
    ASSERT_TRUE(server.waitForStarted(10000));
    const QRegularExpression listening("listening on http://127\\.0\\.0\\.1:(\\d+)");
    QRegularExpressionMatch match;
    ASSERT_TRUE(waitFor(
        [&] {
            server.waitForReadyRead(50);
            // The line may arrive in pieces, so each turn matches against everything read so far.
            output_ += server.readAllStandardOutput();
            match = listening.match(QString::fromUtf8(output_));
            // A server that exits early ends the wait too: the check below then fails at once with
            // its error output, not after 15 s.
            return match.hasMatch() || server.state() == QProcess::NotRunning;
        },
        15000));
    ASSERT_TRUE(match.hasMatch()) << server.readAllStandardError().toStdString();
    api = std::make_unique<ApiClient>(match.captured(1).toInt());
}

QString ServerFixture::serverOutput() {
    output_ += server.readAllStandardOutput();
    output_ += server.readAllStandardError();
    return QString::fromUtf8(output_);
}

ApiReply ServerFixture::checked(const ApiReply& reply, const char* schema) {
    // A body that is no JSON stays text, which no schema of an object takes.
    const QJsonDocument parsed = QJsonDocument::fromJson(reply.body);
    const QJsonValue value = parsed.isObject()  ? QJsonValue(parsed.object())
                             : parsed.isArray() ? QJsonValue(parsed.array())
                                                : QJsonValue(QString::fromUtf8(reply.body));
    answers_.append(QJsonObject{{"schema", schema}, {"body", value}});
    return reply;
}

QString ServerFixture::linkAddress(const SimulatorProcess& sim) {
    return SimulatorProcess::hasOwnPty() ? sim.ptyPath() : sim.tcpAddress();
}

QString ServerFixture::linkConnection() {
    return SimulatorProcess::hasOwnPty() ? QStringLiteral("USB") : QStringLiteral("Ethernet");
}

QJsonObject ServerFixture::quickRun(const SimulatorProcess& sim, const QString& sample) const {
    return {{"address", linkAddress(sim)},
            {"connection", linkConnection()},
            {"target", 5},
            {"vinc", 0.1},
            {"repeats", 2},
            {"spacing", 1},
            {"length", 10},
            {"width", 10},
            {"no-save", true},
            {"name", sample}};
}

QJsonObject ServerFixture::slowRun(const SimulatorProcess& sim) const {
    QJsonObject settings = quickRun(sim, "API slow");
    settings["target"] = 100;
    settings["vinc"] = 0.01;
    return settings;
}

QByteArray ServerFixture::body(const QJsonObject& settings) {
    return QJsonDocument(settings).toJson(QJsonDocument::Compact);
}

bool ServerFixture::waitForRampStep(EventStream& events, int step) {
    // The 20 s limit is for each event, not the whole wait: other events and earlier steps are
    // skipped and start it anew.
    for (;;) {
        const auto event = events.next(20000);
        if (!event)
            return false;
        if (event->value("type") == "progress" && event->value("stage") == "ramp" &&
            event->value("step").toInt() >= step)
            return true;
    }
}

} // namespace fpp::test
