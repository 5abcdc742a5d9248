// SPDX-License-Identifier: MIT
#include "measurement/catalogue/cli/CatalogueCommand.h"

#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/CatalogueStore.h"
#include "measurement/catalogue/cli/DateArgument.h"
#include "measurement/catalogue/cli/RunStream.h"
#include "measurement/catalogue/cli/RunTable.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileDevice>
#include <QFileInfo>
#include <optional>
#include <utility>

namespace {

// Carries out the command line of the catalogue tool: run() hands the arguments to dispatch(),
// which checks them and calls the method for one command, whose return value becomes the exit
// code. Results go through put() to the output stream, while errors and warnings go to the other
// one. put() remembers the first failed write in outputFailure_, and run() looks at it last, so a
// command may ignore what put() returns. Reading commands open a catalogue for themselves; pending
// and sync start from the station's local one.
const QString commands = QStringLiteral(
    "Commands:\n"
    "  list [SELECTION] [--json]                  the runs, newest first\n"
    "  show ID                                    one run's document (JSON)\n"
    "  export --format csv|json [SELECTION] [--no-bom]\n"
    "                                             the runs for a spreadsheet\n"
    "  pending                                    the runs waiting in this station's\n"
    "                                             catalogue, and for which catalogue\n"
    "  sync                                       sends each waiting run to its own\n"
    "                                             catalogue (with --catalogue: only to\n"
    "                                             that one)\n"
    "SELECTION: --sample NAME, --operator NAME, --map NAME (a map's site runs),\n"
    "--from DATE, --to DATE (YYYY-MM-DD, or YYYY-MM-DDTHH:MM[:SS] with Z or +HH:MM;\n"
    "local time without), --limit N (the newest N).\n"
    "The CSV begins with UTF-8's byte-order mark (spreadsheets on Windows read the\n"
    "file as UTF-8 then); --no-bom leaves it out.\n");

} // namespace

CatalogueCommand::CatalogueCommand(QTextStream& out, QTextStream& err) : out_(out), err_(err) {}

// Returns the exit code, so that dispatch() can print the message and leave in one statement.
int CatalogueCommand::usageError(const QString& message) {
    err_ << "fpp-catalogue: " << message << "\n"
         << "Try 'fpp-catalogue --help'.\n";
    err_.flush();
    return BadUsage;
}

// After one failed write nothing more is sent. What did go out is then the beginning of the result
// with no gap in it, and the first error is the one reported.
bool CatalogueCommand::put(const QByteArray& bytes) {
    if (!outputFailure_.isEmpty())
        return false;
    // The bytes go straight to the device, past the text stream's own buffer. Text still waiting
    // there must leave first, or it would come out after them.
    out_.flush();
    QIODevice* device = out_.device();
    auto* file = qobject_cast<QFileDevice*>(device);
    // A file device buffers: a full disk may show only when it is flushed.
    const bool written = out_.status() == QTextStream::Ok && device &&
                         device->write(bytes) == bytes.size() && (!file || file->flush());
    // A device with no error text, or no device at all, still needs a message here: an empty
    // outputFailure_ means that all went well.
    if (!written)
        outputFailure_ = device && !device->errorString().isEmpty()
                             ? device->errorString()
                             : QStringLiteral("the output was cut short");
    return written;
}

bool CatalogueCommand::put(const QString& text) {
    return put(text.toUtf8());
}

int CatalogueCommand::run(const QStringList& arguments, const QString& defaultUrl,
                          const QString& localUrl) {
    // The exit code of the command stands only when all its output was written; otherwise Failed
    // replaces it, even after an Ok.
    const int exit = dispatch(arguments, defaultUrl, localUrl);
    if (outputFailure_.isEmpty())
        return exit;
    // Cut output is no result: a script would take it for the whole.
    err_ << "fpp-catalogue: could not write to standard output: " << outputFailure_ << '\n';
    err_.flush();
    return Failed;
}

int CatalogueCommand::dispatch(const QStringList& arguments, const QString& defaultUrl,
                               const QString& localUrl) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists, shows and exports the runs of a catalogue.\n\n") + commands);
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption catalogue(
        QStringLiteral("catalogue"),
        QStringLiteral(
            "The catalogue: sqlite:PATH or postgresql://USER@HOST:PORT/DB[?PARAMETER=VALUE&...] "
            "(also postgres://; libpq's parameters such as sslmode; password from PGPASSWORD or "
            "~/.pgpass). Default: FPP_CATALOGUE, else %1.")
            .arg(CatalogueUrl::redacted(defaultUrl)),
        QStringLiteral("URL"));
    const QCommandLineOption sample(QStringLiteral("sample"),
                                    QStringLiteral("Only runs of this sample."),
                                    QStringLiteral("NAME"));
    const QCommandLineOption operatorName(QStringLiteral("operator"),
                                          QStringLiteral("Only runs of this operator."),
                                          QStringLiteral("NAME"));
    const QCommandLineOption map(
        QStringLiteral("map"), QStringLiteral("Only the site runs of this map (its sample name)."),
        QStringLiteral("NAME"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Only runs that started at or after DATE."),
                                  QStringLiteral("DATE"));
    const QCommandLineOption to(QStringLiteral("to"),
                                QStringLiteral("Only runs that started at or before DATE (a day: "
                                               "to its end)."),
                                QStringLiteral("DATE"));
    const QCommandLineOption limit(QStringLiteral("limit"),
                                   QStringLiteral("Only the newest N of the runs."),
                                   QStringLiteral("N"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("Print an array of run documents (list)."));
    const QCommandLineOption format(QStringLiteral("format"),
                                    QStringLiteral("csv or json (export)."),
                                    QStringLiteral("FORMAT"));
    const QCommandLineOption noBom(QStringLiteral("no-bom"),
                                   QStringLiteral("No byte-order mark before the CSV (export)."));
    parser.addOptions({catalogue, sample, operatorName, map, from, to, limit, json, format, noBom});
    parser.addPositionalArgument(QStringLiteral("command"),
                                 QStringLiteral("list, show, export, pending or sync."));
    // parse() only reads the arguments, where process() would print and end the program by itself.
    // Help, version and errors are therefore handled here, and go through put() and usageError()
    // like the rest.
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    if (parser.isSet(helpOption)) {
        put(parser.helpText());
        return Ok;
    }
    if (parser.isSet(versionOption)) {
        put(QCoreApplication::applicationName() + QLatin1Char(' ') +
            QCoreApplication::applicationVersion() + QLatin1Char('\n'));
        return Ok;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.isEmpty())
        return usageError(QStringLiteral("no command given (list, show or export)"));
    const QString command = positional.front();
    const QString url = parser.isSet(catalogue) ? parser.value(catalogue) : defaultUrl;
    QString urlProblem;
    // The form of the URL is checked before the command is looked at, so a malformed one is bad
    // usage for each command, pending and sync included.
    if (!CatalogueUrl::parse(url, &urlProblem))
        return usageError(urlProblem);

    // An option that has no effect on a command is refused and not ignored, so a user does not
    // take an unfiltered result for a filtered one.
    const auto refuse = [&](const QCommandLineOption& option) {
        return usageError(
            QStringLiteral("--%1 does not go with %2").arg(option.names().front(), command));
    };
    // Fills the filter and returns the problem, if there is one: an empty optional means success.
    // Text options that were not given read as empty strings, which do not filter.
    const auto selection = [&](RunFilter& filter) -> std::optional<QString> {
        filter.sample = parser.value(sample);
        filter.operatorName = parser.value(operatorName);
        filter.map = parser.value(map);
        // The bound tells DateArgument::parse() which end of a day a bare date stands for, so one
        // day given to both options selects the whole of that day.
        const std::pair<const QCommandLineOption*, DateArgument::Bound> dates[] = {
            {&from, DateArgument::Bound::Start}, {&to, DateArgument::Bound::End}};
        for (const auto& [option, bound] : dates) {
            if (!parser.isSet(*option))
                continue;
            const auto time = DateArgument::parse(parser.value(*option), bound);
            if (!time)
                return QStringLiteral("--%1: \"%2\" is not a date (%3)")
                    .arg(option->names().front(), parser.value(*option), DateArgument::forms());
            (bound == DateArgument::Bound::Start ? filter.from : filter.to) = *time;
        }
        // An option that was not given leaves its time invalid, so the order is checked only when
        // both are there. Two equal times pass.
        if (filter.from.isValid() && filter.to.isValid() && filter.from > filter.to)
            return QStringLiteral("--from %1 is after --to %2")
                .arg(parser.value(from), parser.value(to));
        // In a filter a limit of 0 means no limit. A typed 0 is therefore refused, as it would
        // otherwise list every run; text such as 5x fails the conversion and is refused as well.
        if (parser.isSet(limit)) {
            bool number = false;
            filter.limit = parser.value(limit).toInt(&number);
            if (!number || filter.limit <= 0)
                return QStringLiteral("--limit: \"%1\" is not a number of runs (1 or more)")
                    .arg(parser.value(limit));
        }
        return std::nullopt;
    };
    if (command == QLatin1String("list")) {
        if (positional.size() > 1)
            return usageError(QStringLiteral("list takes no arguments"));
        for (const QCommandLineOption* option : {&format, &noBom})
            if (parser.isSet(*option))
                return refuse(*option);
        RunFilter filter;
        if (const auto problem = selection(filter))
            return usageError(*problem);
        return list(url, filter, parser.isSet(json));
    }
    if (command == QLatin1String("show")) {
        // The command itself is the first positional argument, so two of them mean the command and
        // one ID.
        if (positional.size() != 2)
            return usageError(QStringLiteral("show takes one run ID"));
        for (const QCommandLineOption* option :
             {&sample, &operatorName, &map, &from, &to, &limit, &json, &format, &noBom})
            if (parser.isSet(*option))
                return refuse(*option);
        return show(url, positional.at(1));
    }
    if (command == QLatin1String("export")) {
        if (positional.size() > 1)
            return usageError(QStringLiteral("export takes no arguments"));
        if (parser.isSet(json))
            return refuse(json);
        // Without --format this is an empty string, which fails the test below just as an unknown
        // format does.
        const QString chosen = parser.value(format);
        if (chosen != QLatin1String("csv") && chosen != QLatin1String("json"))
            return usageError(QStringLiteral("export needs --format csv or --format json"));
        if (chosen == QLatin1String("json") && parser.isSet(noBom))
            return usageError(QStringLiteral("--no-bom goes with --format csv only"));
        RunFilter filter;
        if (const auto problem = selection(filter))
            return usageError(*problem);
        return exportRuns(
            url, chosen == QLatin1String("csv") ? RunStream::Format::Csv : RunStream::Format::Json,
            filter, !parser.isSet(noBom));
    }
    if (command == QLatin1String("pending") || command == QLatin1String("sync")) {
        if (positional.size() > 1)
            return usageError(QStringLiteral("%1 takes no arguments").arg(command));
        for (const QCommandLineOption* option :
             {&sample, &operatorName, &map, &from, &to, &limit, &json, &format, &noBom})
            if (parser.isSet(*option))
                return refuse(*option);
        if (command == QLatin1String("pending")) {
            // pending only reads the local catalogue, so a named one would have no effect. sync
            // accepts the option, as the one destination to send to.
            if (parser.isSet(catalogue))
                return refuse(catalogue);
            return pending(localUrl);
        }
        // The empty string stands for sending each run to its own catalogue. The default URL is
        // not passed on, since it would narrow the sending to that catalogue without the user
        // asking for it.
        return sync(localUrl, parser.isSet(catalogue) ? url : QString());
    }
    return usageError(QStringLiteral("unknown command \"%1\" (list, show or export)").arg(command));
}

int CatalogueCommand::failed(const QString& error) {
    err_ << "fpp-catalogue: " << error << '\n';
    err_.flush();
    return Failed;
}

namespace {

// The runs waiting in the local catalogue; none when it was never made.
CatalogueResult<std::vector<StoredRun>> waitingIn(const QString& localUrl) {
    // A local SQLite file that does not exist means that no run was ever kept, which is an empty
    // list and not an error. A URL that does not parse, or one of another engine, goes on to
    // openForReading(), whose result decides.
    const auto url = CatalogueUrl::parse(localUrl, nullptr);
    if (url && url->engine == CatalogueUrl::Engine::Sqlite && !QFileInfo::exists(url->path))
        return CatalogueResult<std::vector<StoredRun>>::success({});
    auto opened = Catalogue::openForReading(localUrl);
    // The opened catalogue and the list of runs are different result types, so the failure is
    // carried over into the one returned here.
    if (!opened.ok())
        return CatalogueResult<std::vector<StoredRun>>::failureOf(opened);
    return (*opened.value)->pending();
}

QString nothingWaits(const QString& localUrl) {
    return QStringLiteral("No runs wait in the local catalogue %1.\n").arg(localUrl);
}

} // namespace

// Warnings stay out of the output stream, so that a CSV or JSON result can be redirected to a file
// without them.
void CatalogueCommand::warn(const QStringList& warnings) {
    for (const QString& warning : warnings)
        err_ << "fpp-catalogue: warning: " << warning << '\n';
    err_.flush();
}

int CatalogueCommand::pending(const QString& localUrl) {
    const auto runs = waitingIn(localUrl);
    if (!runs.ok()) {
        return failed(runs.error);
    }
    warn(runs.warnings);
    if (runs.value->empty()) {
        put(nothingWaits(localUrl));
        return Ok;
    }
    put(RunTable::pendingText(*runs.value));
    return Ok;
}

int CatalogueCommand::sync(const QString& localUrl, const QString& only) {
    const auto runs = waitingIn(localUrl);
    if (!runs.ok()) {
        return failed(runs.error);
    }
    // Each destination is listed once, in the order first met, so that it is opened and flushed
    // once. Runs for A, B and A and one with no destination give the list A, B and an unaddressed
    // count of 1.
    QStringList destinations;
    int unaddressed = 0;
    for (const StoredRun& run : *runs.value) {
        if (run.pendingFor.isEmpty())
            ++unaddressed;
        else if (!destinations.contains(run.pendingFor))
            destinations << run.pendingFor;
    }
    // A named catalogue replaces the whole list, even when no waiting run names it. The store is
    // made here only to get the URL in the form that it uses for destinations.
    if (!only.isEmpty()) {
        const QString destination = CatalogueStore(only, localUrl).labDestination();
        destinations = QStringList{destination};
    }
    int exit = Ok;
    int sent = 0;
    for (const QString& destination : destinations) {
        CatalogueStore store(destination, localUrl);
        // The argument is true only when the user named the catalogue, which is what the message
        // below asks for when runs have no recorded destination.
        const FlushOutcome flushed = store.flushPending(!only.isEmpty());
        sent += flushed.sent;
        if (flushed.sent > 0)
            put(QStringLiteral("Sent %1 run(s) to %2.\n").arg(flushed.sent).arg(destination));
        // A failure is reported and remembered in the exit code, but the loop goes on, so one
        // catalogue out of reach does not hold back the runs for the others. Runs sent before the
        // fault are already counted.
        if (!flushed.message.isEmpty()) {
            err_ << "fpp-catalogue: " << destination << ": " << flushed.message << '\n';
            exit = Failed;
        }
    }
    // Runs without a destination are mentioned only when no catalogue was named. The line that
    // nothing waits needs a sync that sent nothing and met no fault: after 2 runs sent, with none
    // unaddressed, neither text appears.
    if (only.isEmpty() && unaddressed > 0)
        put(QStringLiteral("%1 run(s) were kept by an earlier version that did not record "
                           "their catalogue; send them with fpp-catalogue --catalogue URL "
                           "sync.\n")
                .arg(unaddressed));
    else if (sent == 0 && exit == Ok)
        put(nothingWaits(localUrl));
    return exit;
}

int CatalogueCommand::list(const QString& url, const RunFilter& filter, bool json) {
    // The JSON list is the same stream of whole documents that export writes, with no byte-order
    // mark asked for.
    if (json)
        return exportRuns(url, RunStream::Format::Json, filter, false);
    auto opened = Catalogue::openForReading(url);
    if (!opened.ok())
        return failed(opened.error);
    // The table needs only summaries, which come from the catalogue's columns, so no document is
    // read for it.
    const auto runs = (*opened.value)->summaries(filter);
    if (!runs.ok())
        return failed(runs.error);
    warn(runs.warnings);
    put(RunTable::text(*runs.value));
    return Ok;
}

int CatalogueCommand::show(const QString& url, const QString& idText) {
    bool isNumber = false;
    // 12x is not a number and 0 is one but no ID; both end as bad usage before a catalogue is
    // opened.
    const qint64 id = idText.toLongLong(&isNumber);
    if (!isNumber || id <= 0)
        return usageError(
            QStringLiteral("\"%1\" is not a run ID (a whole number from list)").arg(idText));
    auto opened = Catalogue::openForReading(url);
    // A failed opening is turned into a failed run result, so the one test below serves both cases
    // and the catalogue is used only when it is open.
    const auto run =
        opened.ok() ? (*opened.value)->get(id) : CatalogueResult<StoredRun>::failure(opened.error);
    if (!run.ok())
        return failed(run.error);
    put(run.value->document.toJsonText());
    return Ok;
}

// Each run goes out as it is read: the output of a lab's catalogue never has
// to fit in memory, and a failed write ends the reading.
int CatalogueCommand::exportRuns(const QString& url, RunStream::Format format,
                                 const RunFilter& filter, bool byteOrderMark) {
    // The catalogue is opened before the stream begins, so one that cannot be opened leaves the
    // output empty, without even a byte-order mark.
    auto opened = Catalogue::openForReading(url);
    if (!opened.ok())
        return failed(opened.error);
    // The stream writes through put(), so a write error ends up in outputFailure_. That is why the
    // plain Failed returned below prints nothing: run() gives the message.
    RunStream stream(
        format, [this](const QByteArray& bytes) { return put(bytes); }, byteOrderMark);
    if (!stream.begin())
        return Failed;
    // The visitor hands back what add() returns, and false ends the reading. Such an early end
    // need not be an error of the catalogue, so visited is tested only for the reading itself.
    const auto visited =
        (*opened.value)->forEach(filter, [&stream](StoredRun&& run) { return stream.add(run); });
    if (!visited.ok())
        return failed(visited.error);
    warn(visited.warnings);
    // end() must come after the last run, since it finishes the output. After an error in the
    // reading it is not called, and the exit code tells a script that the result is not whole.
    return stream.end() ? Ok : Failed;
}
