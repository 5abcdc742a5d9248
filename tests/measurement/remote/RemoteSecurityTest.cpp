// SPDX-License-Identifier: MIT
// Who may use the API: the token when one is required, browsers only from
// the origins allowed, and runs that name the token that started them.
#include "measurement/remote/EngineRunner.h"
#include "measurement/remote/RemoteServer.h"
#include "tests/measurement/remote/ServerFixture.h"
#include "tests/support/WaitFor.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTcpSocket>
#include <stdexcept>
#include <vector>

namespace fpp::test {
namespace {

class RemoteSecurity : public ServerFixture {
protected:
    QString tokenFile() const { return home.filePath("api-token"); }
    QByteArray readToken() const {
        QFile file(tokenFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
};

// With --require-token every route wants "Authorization: Bearer TOKEN": a
// missing or wrong token is a 401 that names the scheme, and nothing starts.
// The token is made on first use in a file only its owner may read, and is
// never printed; a run started with it names its fingerprint (the first 12
// hex digits of its SHA-256) in its state and its document's notes.
TEST_F(RemoteSecurity, ATokenIsNeededWhenRequiredAndNamesItsRuns) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor", "0.931261"});
    startServer({"--require-token", "--token-file", tokenFile()});
    const QByteArray token = readToken();
    ASSERT_EQ(token.size(), 64) << "a 256-bit token in hex";
#ifndef _WIN32 // Windows keeps the file in the user's own profile folder
    // The user's bits alone: nothing for the group or others.
    EXPECT_EQ(QFileInfo(tokenFile()).permissions() & 0x0FFF,
              QFileDevice::ReadUser | QFileDevice::WriteUser);
#endif
    const struct {
        QByteArray authorization;
        const char* why;
    } refused[] = {{"", "missing"},
                   {"Bearer " + QByteArray(64, '0'), "wrong"},
                   {"Bearer " + token.left(63), "one digit short"},
                   {"Basic " + token.toBase64(), "another scheme"},
                   {token, "no scheme"}};
    for (const auto& c : refused) {
        ApiClient::Headers headers;
        if (!c.authorization.isEmpty())
            headers << qMakePair(QByteArray("Authorization"), c.authorization);
        for (const auto& [method, target] :
             {std::pair<QByteArray, QByteArray>{"GET", "/api/v1/status"},
              {"POST", "/api/v1/runs"},
              {"GET", "/api/v1/openapi.json"}}) {
            const ApiReply reply = checked(
                api->request(method, target, method == "POST" ? body(quickRun(sim)) : "", headers),
                "Error");
            EXPECT_EQ(reply.status, 401) << c.why << ' ' << target.toStdString();
            EXPECT_EQ(reply.wwwAuthenticate, "Bearer") << c.why;
        }
    }
    EXPECT_THROW(EventStream(api->port()), std::runtime_error);
    EXPECT_TRUE(sim.commands().isEmpty());

    api->setToken(token);
    EXPECT_EQ(checked(api->get("/api/v1/status"), "Status").status, 200);
    EventStream events(api->port(), token);
    const ApiReply started = checked(api->post("/api/v1/runs", body(quickRun(sim))), "Run");
    ASSERT_EQ(started.status, 201) << started.body.toStdString();
    const QString fingerprint = QString::fromLatin1(
        QCryptographicHash::hash(token, QCryptographicHash::Sha256).toHex().left(12));
    EXPECT_EQ(started.json().value("startedBy").toString(), fingerprint);
    ASSERT_EQ(events.until("end").last().value("state"), "completed");
    const QByteArray id = started.json().value("id").toString().toUtf8();
    const ApiReply document = api->get("/api/v1/runs/" + id + "/document");
    EXPECT_TRUE(document.json().value("notes").toString().endsWith(
        "Started through the local API by token " + fingerprint));
    EXPECT_FALSE(document.body.contains(token));
    EXPECT_FALSE(serverOutput().contains(QString::fromLatin1(token)));
    // The same token next time: it is made once.
    endServer();
    startServer({"--require-token", "--token-file", tokenFile()});
    EXPECT_EQ(readToken(), token);
    api->setToken(token);
    EXPECT_EQ(api->get("/api/v1/status").status, 200);
}

// Without a required token a loopback client may still give one, but never a
// wrong one.
TEST_F(RemoteSecurity, AWrongTokenIsRefusedEvenWhenNoneIsRequired) {
    startServer();
    api->setToken(QByteArray(64, 'a'));
    EXPECT_EQ(checked(api->get("/api/v1/status"), "Error").status, 401);
}

// An address that is none ends the server before it listens anywhere.
TEST_F(RemoteSecurity, AnAddressThatIsNoneIsRefused) {
    QProcess refused;
    refused.setProcessEnvironment(server.processEnvironment());
    refused.start(FPP_SERVER_PATH, {"--listen", "not-an-address", "--port", "0"});
    ASSERT_TRUE(refused.waitForFinished(15000));
    EXPECT_EQ(refused.exitCode(), 1);
    EXPECT_TRUE(refused.readAllStandardError().contains("not-an-address"));
}

// The library itself refuses an address other computers reach unless its
// token is required, before it opens any socket; loopback needs none.
TEST(RemoteServerAddress, BeyondLoopbackOnlyWithTheToken) {
    EngineRunner runner(QStringLiteral("test"));
    const struct {
        const char* address;
        bool tokenRequired;
        bool refused;
    } cases[] = {{"192.0.2.1", false, true},
                 {"0.0.0.0", false, true},
                 {"::", false, true},
                 {"127.0.0.1", false, false},
                 {"127.0.0.2", false, false}};
    for (const auto& c : cases) {
        RemoteServer::Options options;
        options.address = QString::fromLatin1(c.address);
        options.port = 0;
        options.access.tokenRequired = c.tokenRequired;
        RemoteServer server(runner, options);
        const auto problem = server.listen();
        EXPECT_EQ(problem.has_value(), c.refused) << c.address;
        if (c.refused) {
            EXPECT_TRUE(problem->contains("needs the token")) << problem->toStdString();
            EXPECT_EQ(server.port(), 0) << c.address;
        }
    }
}

// The connections at once are bounded: past the bound a connection is
// closed unanswered, and once the others go, requests are answered again. A
// header over its bound is a 400.
TEST_F(RemoteSecurity, ConnectionsAndHeadersAreBounded) {
    startServer();
    std::vector<std::unique_ptr<QTcpSocket>> idle;
    for (int i = 0; i < 32; ++i) {
        idle.push_back(std::make_unique<QTcpSocket>());
        idle.back()->connectToHost("127.0.0.1", quint16(api->port()));
        ASSERT_TRUE(idle.back()->waitForConnected(5000));
    }
    // The server counts a connection once it has accepted it: a request
    // waits until all of the idle ones are in.
    ASSERT_TRUE(waitFor([&] { return api->get("/api/v1/status").status == 0; }, 10000));
    idle.clear();
    EXPECT_TRUE(waitFor([&] { return api->get("/api/v1/status").status == 200; }, 10000));
    const ApiReply big = checked(
        api->request("GET", "/api/v1/status", {}, {{"X-Padding", QByteArray(9000, 'p')}}), "Error");
    EXPECT_EQ(big.status, 400);
    EXPECT_TRUE(big.json().value("error").toString().contains("header is larger than 8192 bytes"))
        << big.body.toStdString();
}

// Requests from browsers (they carry Origin) are refused unless their origin
// is allowed; other clients send none and pass.
TEST_F(RemoteSecurity, BrowserOriginsOnlyWhenAllowed) {
    startServer({"--allow-origins", "http://127.0.0.1:5173,http://localhost:5173"});
    const struct {
        QByteArray origin;
        int status;
    } cases[] = {{"http://127.0.0.1:5173", 200},
                 {"http://localhost:5173", 200},
                 {"http://evil.example", 403},
                 {"http://127.0.0.1:5174", 403},
                 {"null", 403}};
    for (const auto& c : cases) {
        const ApiReply reply = api->request("GET", "/api/v1/status", {}, {{"Origin", c.origin}});
        checked(reply, c.status == 200 ? "Status" : "Error");
        EXPECT_EQ(reply.status, c.status) << c.origin.toStdString();
    }
    EXPECT_EQ(api->get("/api/v1/status").status, 200);
}

} // namespace
} // namespace fpp::test
