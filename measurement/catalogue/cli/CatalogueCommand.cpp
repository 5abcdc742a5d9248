// SPDX-License-Identifier: MIT
#include "measurement/catalogue/cli/CatalogueCommand.h"

#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/CatalogueStore.h"
#include "measurement/catalogue/cli/RunTable.h"
#include "measurement/files/CsvFile.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

namespace {

const QString commands = QStringLiteral(
    "Commands:\n"
    "  list [--sample NAME] [--operator NAME] [--json]   the runs, newest first\n"
    "  show ID                                            one run's document (JSON)\n"
    "  export --format csv|json [--sample NAME]           the runs for a spreadsheet\n"
    "  pending                                            the runs waiting in this station's\n"
    "                                                     catalogue, and for which catalogue\n"
    "  sync                                               sends each waiting run to its own\n"
    "                                                     catalogue (with --catalogue: only to\n"
    "                                                     that one)\n");

} // namespace

CatalogueCommand::CatalogueCommand(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

int CatalogueCommand::usageError(const QString& message) {
    err_ << "fpp-catalogue: " << message << "\n"
         << "Try 'fpp-catalogue --help'.\n";
    err_.flush();
    return BadUsage;
}

int CatalogueCommand::run(const QStringList& arguments, const QString& defaultUrl,
                          const QString& localUrl) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists, shows and exports the runs of a catalogue.\n\n") + commands);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption catalogue(
        QStringLiteral("catalogue"),
        QStringLiteral(
            "The catalogue: sqlite:PATH or postgresql://USER@HOST:PORT/DB (password from "
            "PGPASSWORD or ~/.pgpass). Default: FPP_CATALOGUE, else %1.")
            .arg(defaultUrl),
        QStringLiteral("URL"));
    const QCommandLineOption sample(QStringLiteral("sample"),
                                    QStringLiteral("Only runs of this sample."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption operatorName(QStringLiteral("operator"),
                                          QStringLiteral("Only runs of this operator (list)."),
                                          QStringLiteral("NAME"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print an array of run documents (list)."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("csv or json (export)."),
                                    QStringLiteral("FORMAT"));
    parser.addOptions({catalogue, sample, operatorName, json, format});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, show, export, pending or sync."));
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        out_ << parser.helpText();
        return Ok;
    }
    if (parser.isSet(versionOption)) {
        out_ << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
             << '\n';
        return Ok;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command given (list, show or export)"));
    const QString command = positional.front();
    const QString url = parser.isSet(catalogue) ? parser.value(catalogue) : defaultUrl;
    QString urlProblem;
    if (!CatalogueUrl::parse(url, &urlProblem))
        return usageError(urlProblem);

    const auto refuse = [&](const QCommandLineOption& option) {
        return usageError(
            QStringLiteral("--%1 does not go with %2").arg(option.names().front(), command));
    };
    if (command == QLatin1String("list")) {
        if (positional.size() > 1)
            return usageError(QStringLiteral("list takes no arguments"));
        if (parser.isSet(format))
            return refuse(format);
        return list(url, parser.value(sample), parser.value(operatorName), parser.isSet(json));
    }
    if (command == QLatin1String("show")) {
        if (positional.size() != 2)
            return usageError(QStringLiteral("show takes one run ID"));
        for (const QCommandLineOption* option : {&sample, &operatorName, &json, &format})
            if (parser.isSet(*option))
                return refuse(*option);
        return show(url, positional.at(1));
    }
    if (command == QLatin1String("export")) {
        if (positional.size() > 1)
            return usageError(QStringLiteral("export takes no arguments"));
        if (parser.isSet(json) || parser.isSet(operatorName))
            return refuse(parser.isSet(json) ? json : operatorName);
        const QString chosen = parser.value(format);
        if (chosen != QLatin1String("csv") && chosen != QLatin1String("json"))
            return usageError(QStringLiteral("export needs --format csv or --format json"));
        return exportRuns(url, chosen, parser.value(sample));
    }
    if (command == QLatin1String("pending") || command == QLatin1String("sync")) {
        if (positional.size() > 1)
            return usageError(QStringLiteral("%1 takes no arguments").arg(command));
        for (const QCommandLineOption* option : {&sample, &operatorName, &json, &format})
            if (parser.isSet(*option))
                return refuse(*option);
        if (command == QLatin1String("pending")) {
            if (parser.isSet(catalogue))
                return refuse(catalogue);
            return pending(localUrl);
        }
        return sync(localUrl, parser.isSet(catalogue) ? url : QString());
    }
    return usageError(QStringLiteral("unknown command \"%1\" (list, show or export)").arg(command));
}

namespace {

// Opens the catalogue and reads the runs, or reports why not.
CatalogueResult<std::vector<StoredRun>> runsOf(const QString& url, const RunFilter& filter) {
    auto opened = Catalogue::openForReading(url);
    if (!opened.ok())
        return CatalogueResult<std::vector<StoredRun>>::failure(opened.error);
    return (*opened.value)->list(filter);
}

// The runs waiting in the local catalogue; none when it was never made.
CatalogueResult<std::vector<StoredRun>> waitingIn(const QString& localUrl) {
    const auto url = CatalogueUrl::parse(localUrl, nullptr);
    if (url && url->engine == CatalogueUrl::Engine::Sqlite && !QFileInfo::exists(url->path))
        return CatalogueResult<std::vector<StoredRun>>::success({});
    auto opened = Catalogue::openForReading(localUrl);
    if (!opened.ok())
        return CatalogueResult<std::vector<StoredRun>>::failureOf(opened);
    return (*opened.value)->pending();
}

QString nothingWaits(const QString& localUrl) {
    return QStringLiteral("No runs wait in the local catalogue %1.\n").arg(localUrl);
}

} // namespace

void CatalogueCommand::warn(const QStringList& warnings) {
    for (const QString& warning : warnings)
        err_ << "fpp-catalogue: warning: " << warning << '\n';
    err_.flush();
}

int CatalogueCommand::pending(const QString& localUrl) {
    const auto runs = waitingIn(localUrl);
    if (!runs.ok()) {
        err_ << "fpp-catalogue: " << runs.error << '\n';
        return Failed;
    }
    warn(runs.warnings);
    if (runs.value->empty()) {
        out_ << nothingWaits(localUrl);
        return Ok;
    }
    out_ << RunTable::pendingText(*runs.value);
    return Ok;
}

int CatalogueCommand::sync(const QString& localUrl, const QString& only) {
    const auto runs = waitingIn(localUrl);
    if (!runs.ok()) {
        err_ << "fpp-catalogue: " << runs.error << '\n';
        return Failed;
    }
    QStringList destinations;
    int unaddressed = 0;
    for (const StoredRun& run : *runs.value) {
        if (run.pendingFor.isEmpty())
            ++unaddressed;
        else if (!destinations.contains(run.pendingFor))
            destinations << run.pendingFor;
    }
    if (!only.isEmpty()) {
        const QString destination = CatalogueStore(only, localUrl).labDestination();
        destinations = QStringList{destination};
    }
    int exit = Ok;
    int sent = 0;
    for (const QString& destination : destinations) {
        CatalogueStore store(destination, localUrl);
        const FlushOutcome flushed = store.flushPending(!only.isEmpty());
        sent += flushed.sent;
        if (flushed.sent > 0)
            out_ << QStringLiteral("Sent %1 run(s) to %2.\n").arg(flushed.sent).arg(destination);
        if (!flushed.message.isEmpty()) {
            err_ << "fpp-catalogue: " << destination << ": " << flushed.message << '\n';
            exit = Failed;
        }
    }
    if (only.isEmpty() && unaddressed > 0)
        out_ << QStringLiteral("%1 run(s) were kept by an earlier version that did not record "
                               "their catalogue; send them with fpp-catalogue --catalogue URL "
                               "sync.\n")
                    .arg(unaddressed);
    else if (sent == 0 && exit == Ok)
        out_ << nothingWaits(localUrl);
    return exit;
}

int CatalogueCommand::list(const QString& url, const QString& sample, const QString& operatorName,
                           bool json) {
    RunFilter filter;
    filter.sample = sample;
    filter.operatorName = operatorName;
    const auto runs = runsOf(url, filter);
    if (!runs.ok()) {
        err_ << "fpp-catalogue: " << runs.error << '\n';
        return Failed;
    }
    warn(runs.warnings);
    if (json)
        out_ << QString::fromUtf8(RunTable::json(*runs.value));
    else
        out_ << RunTable::text(*runs.value);
    return Ok;
}

int CatalogueCommand::show(const QString& url, const QString& idText) {
    bool isNumber = false;
    const qint64 id = idText.toLongLong(&isNumber);
    if (!isNumber || id <= 0)
        return usageError(
            QStringLiteral("\"%1\" is not a run ID (a whole number from list)").arg(idText));
    auto opened = Catalogue::openForReading(url);
    const auto run =
        opened.ok() ? (*opened.value)->get(id) : CatalogueResult<StoredRun>::failure(opened.error);
    if (!run.ok()) {
        err_ << "fpp-catalogue: " << run.error << '\n';
        return Failed;
    }
    out_ << QString::fromUtf8(run.value->document.toJsonText());
    return Ok;
}

int CatalogueCommand::exportRuns(const QString& url, const QString& format, const QString& sample) {
    RunFilter filter;
    filter.sample = sample;
    const auto runs = runsOf(url, filter);
    if (!runs.ok()) {
        err_ << "fpp-catalogue: " << runs.error << '\n';
        return Failed;
    }
    warn(runs.warnings);
    if (format == QLatin1String("json")) {
        out_ << QString::fromUtf8(RunTable::json(*runs.value));
        return Ok;
    }
    out_.flush();
    // The bytes of the system's CSV dialect, as the data files have them.
    out_.device()->write(CsvFile::encode(RunTable::csv(*runs.value)));
    return Ok;
}
