// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

namespace fpp::test {

// A PostgreSQL server of the test's own: a cluster made by initdb in a
// temporary folder, listening on a free port of 127.0.0.1 only (no socket
// file), password authentication for the superuser "fpp" with the password
// handed to the client library through PGPASSWORD. Run as root, the server
// runs as the unprivileged user "nobody" (initdb refuses root). Stopped and
// removed when the object goes.
//
// On Windows the server is the one the test runner started, on the port
// FPP_TEST_POSTGRES_PORT names (same superuser and password), shared by every
// test program: stop() and start() are not available there.
class PostgresServer {
public:
    PostgresServer();
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // Empty when the server runs; else why not (server not installed, ...).
    QString problem() const { return problem_; }

    // pg_ctl stop / start of the same cluster on the same port (false on
    // Windows, where the server is not the test's own).
    bool stop();
    bool start();

    // A new empty database, named after the process and a counter, and its
    // catalogue address "postgresql://fpp@127.0.0.1:PORT/NAME".
    QString createDatabase();

    int port() const { return port_; }
    QString log() const;

private:
    void launch();
    bool initCluster();
    bool runTool(const QString& tool, const QStringList& arguments, QString* output);
    QString binary(const QString& tool) const;

    std::unique_ptr<QTemporaryDir> dir_;
    QString bin_;
    QString dataDir_;
    int port_ = 0;
    bool running_ = false;
    bool dropPrivileges_ = false;
    int databases_ = 0;
    QString problem_;
};

} // namespace fpp::test
