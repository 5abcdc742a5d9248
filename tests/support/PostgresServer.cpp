// SPDX-License-Identifier: MIT
#include "tests/support/PostgresServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QVersionNumber>
#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace fpp::test {
namespace {

// Runs a throw-away PostgreSQL server for tests and creates databases on it. The constructor
// checks for the Qt driver, then launch() finds the tools, picks a port, sets up a cluster in a
// temporary folder and starts it; on Windows it only takes over the port of a server already
// running. A failure on the way is kept as text in problem_ and not thrown. createDatabase() needs
// a server that is up, and start() and stop() reuse the same cluster and port.
const QString superuser = QStringLiteral("fpp");
// Used twice and must match: initdb gives it to the superuser, and PGPASSWORD hands it to the
// clients.
const QByteArray password = "catalogue-test-secret";

#ifndef _WIN32

// The newest server under /usr/lib/postgresql/VERSION/bin, else one on PATH.
QString findBinDir() {
    const QDir root(QStringLiteral("/usr/lib/postgresql"));
    QVersionNumber best;
    QString found;
    for (const QString& version : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString bin = root.filePath(version + QStringLiteral("/bin"));
        const QVersionNumber number = QVersionNumber::fromString(version);
        // Versions compare as numbers, so 16 beats 9.6, which plain text order would reverse. The
        // isEmpty() test lets the first folder in even when its name is no version.
        if (QFile::exists(bin + QStringLiteral("/initdb")) && (found.isEmpty() || number > best)) {
            best = number;
            found = bin;
        }
    }
    return found;
}

// Listening on port 0 makes the system choose a free one. The probe closes on return, which
// releases the port for the server; 0 means failure.
int freePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

bool giveTo(const QString& path, const passwd* user) {
    return ::chown(QFile::encodeName(path).constData(), user->pw_uid, user->pw_gid) == 0;
}

#endif

} // namespace

PostgresServer::PostgresServer() : dir_(std::make_unique<QTemporaryDir>()) {
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        problem_ = QStringLiteral("the Qt SQL driver QPSQL is not installed");
        return;
    }
    // libpq reads this variable, so connections and the URLs from createDatabase() work without
    // naming the password.
    qputenv("PGPASSWORD", password);
    launch();
}

// Stops the server while its data folder still exists, since dir_ is destroyed only after this
// body. Nothing happens when a test has already stopped it.
PostgresServer::~PostgresServer() {
    if (running_)
        stop();
}

#ifdef _WIN32
// Wine neither waits for a Linux program nor reads its exit code, so initdb
// and pg_ctl cannot be run from here: the test runner starts the server
// (tests/windows/run-tests.sh) and names its port. Several test programs
// share it, so each database name carries the process id.
void PostgresServer::launch() {
    // running_ is not set here, so the destructor leaves the shared server alone.
    bool ok = false;
    port_ = qEnvironmentVariableIntValue("FPP_TEST_POSTGRES_PORT", &ok);
    if (!ok || port_ <= 0 || port_ > 65535) {
        port_ = 0;
        problem_ = QStringLiteral("no PostgreSQL server: on Windows the test runner starts one and "
                                  "names its port in FPP_TEST_POSTGRES_PORT");
    }
}

bool PostgresServer::start() {
    return false;
}

bool PostgresServer::stop() {
    return false;
}
#else
void PostgresServer::launch() {
    bin_ = findBinDir();
    if (bin_.isEmpty()) {
        problem_ =
            QStringLiteral("no PostgreSQL server installed (no /usr/lib/postgresql/*/bin/initdb)");
        return;
    }
    port_ = freePort();
    if (!dir_->isValid() || port_ == 0) {
        problem_ = QStringLiteral("no temporary folder or no free port");
        return;
    }
    if (initCluster() && start())
        return;
    // Steps that failed without their own message, such as start(), get this one with the server's
    // log.
    if (problem_.isEmpty())
        problem_ = QStringLiteral("the server did not start:\n") + log();
}

QString PostgresServer::binary(const QString& tool) const {
    return bin_ + QLatin1Char('/') + tool;
}

// Runs one server tool to its end, as "nobody" when dropPrivileges_ is set. True only for a normal
// exit with code 0; output gets both channels, for use in problem_.
bool PostgresServer::runTool(const QString& tool, const QStringList& arguments, QString* output) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setWorkingDirectory(dir_->path());
    if (dropPrivileges_)
        process.start(QStringLiteral("setpriv"),
                      QStringList{QStringLiteral("--reuid=nobody"),
                                  QStringLiteral("--regid=nogroup"),
                                  QStringLiteral("--clear-groups"), binary(tool)} +
                          arguments);
    else
        process.start(binary(tool), arguments);
    // 120 s leaves room for the 60 s that start() grants pg_ctl. This is also false when the
    // program could not be started.
    const bool finished = process.waitForFinished(120000);
    *output = QString::fromLocal8Bit(process.readAll());
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool PostgresServer::initCluster() {
    const QString root = dir_->path();
    dataDir_ = root + QStringLiteral("/data");
    const QString pwfile = root + QStringLiteral("/pwfile");
    QFile pw(pwfile);
    if (!pw.open(QIODevice::WriteOnly) || pw.write(password + '\n') < 0)
        return false;
    // Closing flushes the password to disk before initdb reads it.
    pw.close();
    // PostgreSQL refuses to run as root, so the tools then run as "nobody". The flag stays set, so
    // start() and stop() use the same user as initdb.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            problem_ = QStringLiteral("running as root and no user \"nobody\" to run the server");
            return false;
        }
        dropPrivileges_ = true;
        // QTemporaryDir makes its folder private to the owner; others need the execute right to
        // pass through to the data.
        QFile::setPermissions(root, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                        QFile::ExeGroup | QFile::ExeOther);
        // "nobody" cannot create anything in root's folder, so the data folder is made here and
        // handed over empty, which initdb accepts.
        if (!QDir().mkpath(dataDir_) || !giveTo(dataDir_, nobody) || !giveTo(pwfile, nobody)) {
            problem_ = QStringLiteral("cannot hand the cluster folder to \"nobody\"");
            return false;
        }
    }
    QString output;
    if (!runTool(QStringLiteral("initdb"),
                 {QStringLiteral("-D"), dataDir_, QStringLiteral("-U"), superuser,
                  QStringLiteral("--pwfile=") + pwfile, QStringLiteral("--auth=scram-sha-256"),
                  QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C"),
                  QStringLiteral("--no-sync")},
                 &output)) {
        problem_ = QStringLiteral("initdb failed:\n") + output;
        return false;
    }
    QFile conf(dataDir_ + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::Append))
        return false;
    conf.write(QStringLiteral("port = %1\nlisten_addresses = '127.0.0.1'\n"
                              "unix_socket_directories = ''\nfsync = off\n")
                   .arg(port_)
                   .toLatin1());
    return true;
}

// With -w pg_ctl returns only once the server accepts connections or the 60 s are over. The -l
// file is the one log() reads.
bool PostgresServer::start() {
    QString output;
    running_ = runTool(QStringLiteral("pg_ctl"),
                       {QStringLiteral("start"), QStringLiteral("-w"), QStringLiteral("-t"),
                        QStringLiteral("60"), QStringLiteral("-D"), dataDir_, QStringLiteral("-l"),
                        dataDir_ + QStringLiteral("/server.log")},
                       &output);
    return running_;
}

// Mode fast disconnects open clients instead of waiting for them. After a failed stop running_
// stays true, so the destructor tries again.
bool PostgresServer::stop() {
    QString output;
    const bool stopped =
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("stop"), QStringLiteral("-w"), QStringLiteral("-m"),
                 QStringLiteral("fast"), QStringLiteral("-D"), dataDir_},
                &output);
    if (stopped)
        running_ = false;
    return stopped;
}
#endif

QString PostgresServer::log() const {
    QFile file(dataDir_ + QStringLiteral("/server.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

QString PostgresServer::createDatabase() {
    // The process id keeps test programs on a shared server apart, the counter keeps calls apart:
    // process 4242 with the counter at 1 gives catalogue_4242_1.
    const QString name =
        QStringLiteral("catalogue_%1_%2").arg(QCoreApplication::applicationPid()).arg(++databases_);
    const QString connection = QStringLiteral("fpp_test_admin_%1").arg(databases_);
    {
        // The inner block destroys this handle before removeDatabase(), which needs the connection
        // to be out of use.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connection);
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(port_);
        admin.setUserName(superuser);
        // The new database does not exist yet, so connect to "postgres", which initdb creates in
        // each cluster.
        admin.setDatabaseName(QStringLiteral("postgres"));
        const bool made =
            admin.open() && QSqlQuery(admin).exec(QStringLiteral("CREATE DATABASE ") + name);
        admin.close();
        if (!made)
            return {};
    }
    QSqlDatabase::removeDatabase(connection);
    return QStringLiteral("postgresql://%1@127.0.0.1:%2/%3").arg(superuser).arg(port_).arg(name);
}

} // namespace fpp::test
