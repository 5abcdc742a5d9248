// SPDX-License-Identifier: MIT
#include "ServerCommand.h"

#include "malvorin/Console.h"
#include "malvorin/cli/OptionParser.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/RunRecorder.h"
#include "measurement/cli/StopSignals.h"
#include "measurement/files/SettingsProfile.h"
#include "measurement/queue/RunQueue.h"
#include "measurement/remote/ApiToken.h"
#include "measurement/remote/EngineRunner.h"

#include <QCommandLineOption>
#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace {

// Each pair is an option's name and the placeholder for its value. A new entry needs its line in
// usage() and its reading in parse().
const std::pair<const char*, const char*> valueOptions[] = {
    {"listen", "ADDR"},        {"port", "N"},        {"token-file", "FILE"},
    {"allow-origins", "LIST"}, {"catalogue", "URL"}, {"site-command", "CMD"}};
const char* const switches[] = {"require-token", "version"};

QList<QCommandLineOption> commandLineOptions() {
    return malvorin::cli::OptionParser::optionsOf(valueOptions, switches);
}

// The run queue's file in the profile folder.
constexpr char queueFile[] = "Queue.json";

// How often a stop request by signal is looked for.
constexpr int signalPollMs = 20;

} // namespace

QString ServerCommand::usage() {
    return QStringLiteral(
        "usage: fpp-server [--listen ADDR] [--port N] [--require-token] [--token-file FILE]\n"
        "                  [--allow-origins LIST] [--catalogue URL] [--site-command CMD]\n"
        "       fpp-server --help | --version\n"
        "\n"
        "Serves the local API (HTTP/1.1 with JSON under /api/v1, the run's events on the\n"
        "WebSocket /api/v1/events, its description at /api/v1/openapi.json) over a\n"
        "measurement engine of its own. It listens on 127.0.0.1 port 8890; --port 0\n"
        "takes a free port. The first line on standard output names the address.\n"
        "--listen ADDR serves another address (0.0.0.0 for all): only with the token.\n"
        "--require-token asks for the token on 127.0.0.1 as well. Clients send it as\n"
        "\"Authorization: Bearer TOKEN\"; it is made on first use and kept in FILE\n"
        "(default \"api-token\" in the profile folder), readable by the user alone.\n"
        "A loopback client may send it without --require-token: its runs then name\n"
        "the token's fingerprint. Browsers (requests with an Origin header) are refused\n"
        "unless their origin is in LIST, comma-separated \"http://host:port\" texts.\n"
        "Runs are stored in the catalogue as fpp-measure stores them (URL as there).\n"
        "--site-command CMD is this station's stage: maps through the API run it before\n"
        "each site with the site's x and y in mm appended, as fpp-measure --site-command\n"
        "does; without it a map is refused. Clients never name a program to run.\n"
        "The run queue (/api/v1/queue) is kept in \"Queue.json\" in the profile folder;\n"
        "a queue read back at the start runs only when a client asks for it.\n"
        "SIGTERM, SIGINT and Ctrl-C stop a run under way, leave the instrument idle and\n"
        "end the server with status 0; 1: it cannot listen, 2: bad options.\n");
}

// Returns nothing when the options are good, otherwise the message to show. Later steps build on
// earlier ones: the address decides whether the token is required.
std::optional<QString> ServerCommand::parse(const QStringList& arguments) {
    malvorin::cli::OptionParser parser(commandLineOptions());
    if (const auto problem = parser.parse(arguments))
        return QStringLiteral("%1\n%2").arg(*problem, usage());
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument %1\n%2")
            .arg(parser.positionalArguments().first(), usage());
    const auto given = [&](const char* name) { return parser.isSet(QString::fromLatin1(name)); };
    const auto value = [&](const char* name) { return parser.value(QString::fromLatin1(name)); };
    // Help and version return before the other values are checked, so "--help --port x" still
    // shows the help.
    if (given("help")) {
        request_ = Request::Help;
        return std::nullopt;
    }
    if (given("version")) {
        request_ = Request::Version;
        return std::nullopt;
    }
    if (given("listen"))
        options_.address = value("listen");
    if (given("port")) {
        // toInt clears `ok` for text that is no whole number. 0 is allowed and asks for a free
        // port; the upper bound keeps the cast to quint16 from wrapping, as 65536 would become 0.
        bool ok = false;
        const int port = value("port").toInt(&ok);
        if (!ok || port < 0 || port > 65535)
            return QStringLiteral("--port must be a port number from 0 to 65535");
        options_.port = quint16(port);
    }
    options_.access.tokenRequired =
        given("require-token") || !RemoteServer::isLoopback(options_.address);
    // A relative file name is fixed against the folder the server was started in, so the path
    // printed later is a full one.
    tokenFile_ = given("token-file") ? QDir::current().absoluteFilePath(value("token-file"))
                                     : ApiToken::defaultPath();
    // Without the option the text is empty and splits into no parts, so the list of allowed
    // origins stays empty. Trimming allows a space after each comma.
    for (const QString& origin : value("allow-origins").split(QLatin1Char(','), Qt::SkipEmptyParts))
        options_.access.origins << origin.trimmed();
    siteCommand_ = value("site-command");
    // An empty command is refused when given, so an empty siteCommand_ can only mean that no stage
    // was named.
    if (given("site-command") && siteCommand_.trimmed().isEmpty())
        return QStringLiteral("--site-command must name a program");
    options_.catalogueUrl =
        RunRecorder::catalogueUrl(value("catalogue"), SettingsProfile::profileFolder());
    QString catalogueProblem;
    // Parsed for the check alone and the result dropped: a bad URL is reported at the start and
    // not when the first run is to be stored.
    if (!CatalogueUrl::parse(options_.catalogueUrl, &catalogueProblem))
        return QStringLiteral("--catalogue: ") + catalogueProblem;
    return std::nullopt;
}

// Builds the engine, the queue over it and the server over both, then runs the event loop until a
// signal ends it. They are locals in that order, so they are destroyed in reverse: the server
// takes its event sink off the runner while the runner still exists.
int ServerCommand::execute() {
    StopSignals stopSignals;
    // The token is read or made when it is needed, or when a file holds one
    // already: a loopback client may name itself with it.
    if (options_.access.tokenRequired || QFile::exists(tokenFile_)) {
        QString error;
        options_.access.token = ApiToken::loadOrCreate(tokenFile_, &error);
        // Ends before an engine or a queue exists, so a token that cannot be had leaves nothing to
        // undo.
        if (!options_.access.token) {
            Console::err(QStringLiteral("fpp-server: ") + error + QLatin1Char('\n'));
            return Unexpected;
        }
    }
    EngineRunner runner(QCoreApplication::applicationVersion());
    runner.setSiteCommand(siteCommand_);
    // The queue is kept in the profile folder; a queue read back waits for
    // a client to run it.
    RunQueue queue(runner,
                   QDir(SettingsProfile::profileFolder()).filePath(QString::fromLatin1(queueFile)));
    QObject::connect(&queue, &RunQueue::message,
                     [](const QString& text) { Console::out(text + QLatin1Char('\n')); });
    // A queue that cannot be read back is reported but does not keep the server from starting.
    if (const auto problem = queue.load())
        Console::err(QStringLiteral("fpp-server: ") + *problem + QLatin1Char('\n'));
    // Must come before the server is made, as RemoteServer takes a copy of options_ and hands the
    // queue to its router there.
    options_.queue = &queue;
    RemoteServer server(runner, options_);
    if (const auto problem = server.listen()) {
        Console::err(QStringLiteral("fpp-server: ") + *problem + QLatin1Char('\n'));
        return Unexpected;
    }
    // Printed after listen() has succeeded, so whoever waits for this line can connect at once.
    Console::out(QStringLiteral("fpp-server listening on %1\n").arg(server.origin()));
    // Shows where the token is kept, never the token itself.
    if (options_.access.tokenRequired)
        Console::out(
            QStringLiteral("The token is in %1\n").arg(QDir::toNativeSeparators(tokenFile_)));

    // A stop request by signal: the run's end sequence first, then the end.
    QTimer poll;
    // Shared by the two handlers below, which hold it by reference; that is sound because exec()
    // returns before these locals go.
    bool stopping = false;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // The timer keeps firing while the run winds down, so `stopping` lets the stop sequence
        // start only once.
        if (StopSignals::received() == 0 || stopping)
            return;
        stopping = true;
        queue.pauseAfterCurrent(); // the item under way is stopped, no other starts
        // False means that no run was there to stop, so no ended signal would follow and the loop
        // is left right away. Otherwise quitting waits for that signal.
        if (!runner.stop())
            QCoreApplication::quit();
    });
    // This signal also comes when a run ends in the ordinary way; without the `stopping` test the
    // server would quit after its first run.
    QObject::connect(&runner, &EngineRunner::ended, [&stopping](const QString&) {
        if (stopping)
            QCoreApplication::quit();
    });
    poll.start(signalPollMs);
    // Serves requests until quit() is called from one of the handlers above.
    QCoreApplication::exec();
    Console::out(QStringLiteral("fpp-server stopped\n"));
    return Stopped;
}
