// SPDX-License-Identifier: MIT
// fpp-measure's records as a lab uses them: every run in the catalogue (the
// default SQLite file, or a PostgreSQL server of the test's own), the run
// document beside the saved files and on standard output with --json.
#include "MeasureFixture.h"
#include "measurement/catalogue/Catalogue.h"
#include "tests/support/MountedFolder.h"
#include "tests/support/PostgresServer.h"
#include "tests/support/SchemaValidator.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

using fpp::test::Outcome;
using fpp::test::PostgresServer;
using fpp::test::SchemaValidator;
using fpp::test::SimulatorProcess;
using fpp::test::UserFolders;

namespace {

PostgresServer& server() {
    static PostgresServer instance;
    return instance;
}

class MeasureRecords : public fpp::test::MeasureFixture {
protected:
    // The default catalogue: catalogue.sqlite in the profile folder.
    QString defaultCatalogue() const {
        return UserFolders::dataFolderOf(home.path()) +
               QStringLiteral("/Teskor/Teskor Roror Uzezazezud/catalogue.sqlite");
    }

    // A new database on the test's server; skips the test without a server.
    QString postgresql() {
        if (!server().problem().isEmpty())
            return {};
        QProcessEnvironment env = process.processEnvironment();
        env.insert("PGPASSWORD", qEnvironmentVariable("PGPASSWORD"));
        process.setProcessEnvironment(env);
        return server().createDatabase();
    }

    // fpp-catalogue list --json on the catalogue at url (the default when
    // empty), in the environment fpp-measure ran in: the run documents,
    // newest first.
    QJsonArray listed(const QString& url = {}) {
        QProcess lister;
        lister.setProcessEnvironment(process.processEnvironment());
        QStringList args;
        if (!url.isEmpty())
            args << "--catalogue" << url;
        lister.start(FPP_CATALOGUE_PATH, args << "list"
                                              << "--json");
        lister.waitForFinished(60000);
        EXPECT_EQ(lister.exitCode(), 0) << lister.readAllStandardError().toStdString();
        return QJsonDocument::fromJson(lister.readAllStandardOutput()).array();
    }

    static QStringList field(const QJsonArray& runs, const char* key) {
        QStringList values;
        for (const QJsonValue& run : runs)
            values << run.toObject().value(QLatin1String(key)).toString();
        return values;
    }

    // A sample in the tables whose physical correction the simulator
    // presents (10 x 10 spacings, 0.931261), so the true 250 ohm/sq comes back.
    static QStringList trueSample() {
        return {"--spacing", "1", "--length", "10", "--width", "10"};
    }

    // The document's shape does not depend on the platform: a Windows
    // machine without a Windows Python (Wine) leaves the check to Linux,
    // where the validator belongs to the test set-up.
    void expectConforms(const QString& path) {
        if (!validator.available()) {
#ifndef _WIN32
            ADD_FAILURE() << "no Python 3 with the jsonschema module to check "
                          << path.toStdString();
#endif
            return;
        }
        EXPECT_EQ(validator.validate(path).toStdString(), "") << path.toStdString();
    }

    const SchemaValidator validator;
};

// Two runs with an operator land in the default catalogue with nothing
// configured; each saved run's document lies beside its files with the same
// counter, names all four files and is the document the catalogue holds.
TEST_F(MeasureRecords, TwoRunsAreListedFromTheDefaultCatalogueWithTheirDocumentsBesideTheFiles) {
    SimulatorProcess sim({"--sheet-resistance", "250", "--geometry-factor", "0.931261"});
    const Outcome first = run(quick(sim, trueSample()) << "--name"
                                                       << "Check 1"
                                                       << "--operator"
                                                       << "kb"
                                                       << "--notes"
                                                       << "morning");
    ASSERT_EQ(first.exit, 0) << first.out.join('\n').toStdString() << first.err.toStdString();
    const Outcome second = run(quick(sim, trueSample()) << "--name"
                                                        << "Check 1"
                                                        << "--operator"
                                                        << "M. Okafor");
    ASSERT_EQ(second.exit, 0) << second.out.join('\n').toStdString();
    EXPECT_TRUE(QFile::exists(defaultCatalogue()));

    const QJsonArray runs = listed();
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(field(runs, "operator"), (QStringList{"M. Okafor", "kb"})); // newest first
    EXPECT_EQ(field(runs, "notes"), (QStringList{"", "morning"}));
    EXPECT_EQ(field(runs, "sample"), (QStringList{"Check 1", "Check 1"}));
    EXPECT_EQ(field(runs, "outcome"), (QStringList{"completed", "completed"}));
    EXPECT_EQ(field(runs, "software_version"),
              (QStringList{FPP_PROJECT_VERSION, FPP_PROJECT_VERSION}));

    const std::pair<const Outcome*, QString> saves[] = {{&first, ""}, {&second, " (2)"}};
    for (int i = 0; i < 2; ++i) {
        const auto& [outcome, counter] = saves[i];
        const QString path = home.filePath("Check 1 Run" + counter + ".json");
        const QStringList files{
            home.filePath("I-V/Check 1 Current-voltage-sweep" + counter + ".csv"),
            home.filePath("Check 1 Sheet-resistance" + counter + ".csv"),
            home.filePath("Settings/Check 1 Settings" + counter + ".csv"), path};
        QStringList savedTo;
        for (const QString& file : files)
            savedTo << "Saved to: " + QDir::toNativeSeparators(file); // shown native
        EXPECT_EQ(outcome->out.filter("Saved to: "), savedTo);

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QJsonObject document = QJsonDocument::fromJson(file.readAll()).object();
        EXPECT_EQ(document.value("files").toVariant().toStringList(), files);
        EXPECT_EQ(document, runs[1 - i].toObject()); // the catalogue holds the same document
        // The simulator's true sheet resistance, within the four digits of the table.
        const QJsonObject results = document.value("results").toObject();
        EXPECT_NEAR(results.value("mean_ohm_sq").toDouble() / 250, 1, 5e-4);
        EXPECT_EQ(results.value("n").toInt(), 2);
        expectConforms(path);
    }
}

TEST_F(MeasureRecords, RunsGoToAPostgresqlCatalogueGivenByOptionOrEnvironment) {
    const QString url = postgresql();
    if (url.isEmpty())
        GTEST_SKIP() << server().problem().toStdString();
    SimulatorProcess sim;
    Outcome o = run(quick(sim, {"--no-save", "--operator", "kb", "--catalogue", url}));
    ASSERT_EQ(o.exit, 0) << o.out.join('\n').toStdString();
    QProcessEnvironment env = process.processEnvironment();
    env.insert("FPP_CATALOGUE", url);
    process.setProcessEnvironment(env);
    o = run(quick(sim, {"--no-save", "--operator", "mo"}));
    ASSERT_EQ(o.exit, 0) << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out.filter("warning: ").isEmpty()) << o.out.join('\n').toStdString();

    EXPECT_EQ(field(listed(url), "operator"), (QStringList{"mo", "kb"}));
    // Nothing was kept on the station.
    EXPECT_FALSE(QFile::exists(defaultCatalogue()));
}

// The lab's server goes away while a run is under way: the run is kept in the
// station's catalogue and the user is told, the run still ends as it ended;
// the next run, with the server back, sends it on.
TEST_F(MeasureRecords, ARunWhileTheLabCatalogueIsAwayIsKeptLocallyAndSentWithTheNext) {
    const QString url = postgresql();
    if (url.isEmpty())
        GTEST_SKIP() << server().problem().toStdString();
    SimulatorProcess sim({"--reading-time", "0.05"});
    ASSERT_EQ(run(quick(sim, {"--no-save", "--operator", "first", "--catalogue", url})).exit, 0);

    start(quick(sim,
                {"--no-save", "--operator", "while away", "--catalogue", url, "--repeats", "20"}));
    // Repeats under way: each begins with a reference reading at 0 V.
    ASSERT_TRUE(
        fpp::test::waitFor([&] { return sim.commands().count("smu1 oneshot 0") >= 3; }, 20000));
    ASSERT_TRUE(server().stop()) << server().log().toStdString();
    const Outcome away = finish();
    EXPECT_EQ(away.exit, 0) << away.out.join('\n').toStdString();
    const QStringList warnings = away.out.filter("warning: ");
    ASSERT_EQ(warnings.size(), 1) << away.out.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("warning: The lab catalogue cannot be reached, so the run "
                                       "is kept in the local catalogue sqlite:" +
                                       defaultCatalogue()))
        << warnings[0].toStdString();
    EXPECT_EQ(field(listed("sqlite:" + defaultCatalogue()), "operator"), QStringList{"while away"});

    ASSERT_TRUE(server().start()) << server().log().toStdString();
    const Outcome back = run(quick(sim, {"--no-save", "--operator", "back", "--catalogue", url}));
    EXPECT_EQ(back.exit, 0);
    EXPECT_TRUE(back.out.contains("1 earlier run(s) kept locally were sent to the lab catalogue."))
        << back.out.join('\n').toStdString();
    const QJsonArray lab = listed(url);
    QStringList operators = field(lab, "operator");
    operators.sort();
    EXPECT_EQ(operators, (QStringList{"back", "first", "while away"}));
    // Sent once: a further run sends nothing again.
    const Outcome after = run(quick(sim, {"--no-save", "--catalogue", url}));
    EXPECT_TRUE(after.out.filter("earlier run").isEmpty()) << after.out.join('\n').toStdString();
    EXPECT_EQ(listed(url).size(), 4);
}

// --json: standard output is the run document alone, the lines go to
// standard error, the exit status is that of the run.
TEST_F(MeasureRecords, JsonPrintsTheRunDocumentAloneOnStandardOutput) {
    const struct {
        QStringList simulator;
        int exit;
        const char* outcome;
    } cases[] = {{{"--sheet-resistance", "250"}, 0, "completed"},
                 {{"--sheet-resistance", "0"}, 3, "refused"}};
    for (const auto& c : cases) {
        SimulatorProcess sim(c.simulator);
        start(quick(sim, {"--json", "--operator", "kb", "--name", c.outcome}));
        process.waitForFinished(60000);
        const QByteArray out = process.readAllStandardOutput();
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), c.exit) << err.toStdString();
        QJsonParseError error{};
        const QJsonDocument json = QJsonDocument::fromJson(out, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << out.toStdString();
        EXPECT_EQ(json.object().value("outcome").toString(), QLatin1String(c.outcome));
        EXPECT_EQ(json.object().value("operator").toString(), QStringLiteral("kb"));
        EXPECT_TRUE(err.contains("Connected\n")) << err.toStdString();
        EXPECT_TRUE(json.object().value("uuid") == listed().at(0).toObject().value("uuid"));
        const QString path = home.filePath(QString::fromLatin1(c.outcome) + ".out.json");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(out);
        file.close();
        expectConforms(path);
    }
    EXPECT_EQ(field(listed(), "outcome"), (QStringList{"refused", "completed"}));
    EXPECT_TRUE(QFile::exists(home.filePath("completed Run.json")));
    EXPECT_FALSE(QFile::exists(home.filePath("refused Run.json")));
}

// --reverse against a contact that rectifies 2 % of the negative current:
// the directions stand 2 / 0.99 = 2.02 % apart. Past the limit fpp-measure
// says so and names the contacts, and still completes with 0 and a result;
// the document carries both directions and the verdict. Without --reverse
// the document has no reversal member at all.
TEST_F(MeasureRecords, ReversedRunsCarryBothDirectionsAndWarnPastTheLimit) {
    const struct {
        const char* name;
        QStringList options;
        bool reversed, disagree;
    } cases[] = {{"past", {"--reverse"}, true, true},
                 {"within", {"--reverse", "--reverse-limit", "2.5"}, true, false},
                 {"forward", {}, false, false}};
    const QString warning = QStringLiteral("Forward and reverse current differ by 2.02 % (limit 1 "
                                           "%): check the probe contacts");
    for (const auto& c : cases) {
        SimulatorProcess sim({"--contact-asymmetry", "0.02"});
        start(quick(sim, QStringList{"--json", "--name", c.name} + c.options));
        process.waitForFinished(60000);
        const QByteArray out = process.readAllStandardOutput();
        const QString err = QString::fromUtf8(process.readAllStandardError());
        EXPECT_EQ(process.exitCode(), 0) << c.name << err.toStdString();
        EXPECT_EQ(err.contains("Forward/reverse difference: 2.02 %\n"), c.reversed)
            << err.toStdString();
        EXPECT_EQ(err.contains(warning + "\n"), c.disagree) << err.toStdString();
        EXPECT_TRUE(err.contains("Sheet resistance: ")) << err.toStdString();

        const QJsonObject json = QJsonDocument::fromJson(out).object();
        EXPECT_EQ(json.value("outcome").toString(), QStringLiteral("completed"));
        ASSERT_EQ(json.contains("reversal"), c.reversed) << c.name;
        const QString path = home.filePath(QString::fromLatin1(c.name) + " Run.json");
        ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
        expectConforms(path);
        if (!c.reversed)
            continue;
        const QJsonObject reversal = json.value("reversal").toObject();
        EXPECT_NEAR(reversal.value("difference_percent").toDouble(), 2 / 0.99, 1e-9);
        EXPECT_EQ(reversal.value("limit_percent").toDouble(), c.disagree ? 1.0 : 2.5);
        EXPECT_EQ(reversal.value("disagree").toBool(), c.disagree);
        ASSERT_EQ(reversal.value("forward_ohm_sq").toArray().size(), 2);
        const double forward = reversal.value("forward_ohm_sq").toArray().at(0).toDouble();
        const double reverse = reversal.value("reverse_ohm_sq").toArray().at(0).toDouble();
        EXPECT_NEAR(reverse / forward, 0.98, 1e-12);
        EXPECT_EQ(listed().at(0).toObject().value("reversal").toObject(), reversal);
    }
}

#ifndef _WIN32 // /dev/full
// Standard output that cannot be written (a full disk) ends the program with
// an error and its reason, not exit 0 with the document cut or missing; the
// run itself is recorded all the same.
TEST_F(MeasureRecords, OutputThatCannotBeWrittenIsAnErrorAndTheRunIsKept) {
    const QStringList outputs[] = {{"--json"}, {}};
    SimulatorProcess sim({"--sheet-resistance", "250"});
    for (const QStringList& output : outputs) {
        process.setStandardOutputFile(QStringLiteral("/dev/full"));
        const Outcome o = run(quick(sim, QStringList{"--no-save", "--name", "full"} + output));
        EXPECT_EQ(o.exit, 1) << output.join(' ').toStdString() << o.err.toStdString();
        EXPECT_TRUE(o.err.endsWith(
            "fpp-measure: could not write to standard output: No space left on device\n"))
            << o.err.toStdString();
    }
    process.setStandardOutputFile(QString());
    EXPECT_EQ(field(listed(), "outcome"), (QStringList{"completed", "completed"}));
}
#endif

#ifndef _WIN32 // stopped by SIGINT
// A run the user stops and a ramp the instrument refuses are records too:
// in the catalogue with their outcome and message, and no files.
TEST_F(MeasureRecords, StoppedAndRefusedRunsLandInTheCatalogueWithTheirOutcomes) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    {
        SimulatorProcess sim({"--reading-time", "0.05"});
        start(slow(sim) << "--name"
                        << "stopped");
        ASSERT_TRUE(fpp::test::waitFor(
            [&] { return sim.commands().contains("smu1 set voltage 0.02"); }, 20000));
        ::kill(pid_t(process.processId()), SIGINT);
        EXPECT_EQ(finish().exit, 3);
    }
    {
        SimulatorProcess sim({"--sheet-resistance", "0"});
        EXPECT_EQ(run(quick(sim) << "--name"
                                 << "refused")
                      .exit,
                  3);
    }
    const QJsonArray runs = listed();
    EXPECT_EQ(field(runs, "sample"), (QStringList{"refused", "stopped"}));
    EXPECT_EQ(field(runs, "outcome"), (QStringList{"refused", "stopped"}));
    EXPECT_EQ(field(runs, "outcome_message"),
              (QStringList{"No change in voltage measured, try using a higher target current",
                           "Measurement stopped by user"}));
    for (const QJsonValue& run : runs)
        EXPECT_TRUE(run.toObject().value("files").toArray().isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList({"*Run*.json"}, QDir::Files).isEmpty());
}
#endif

#ifndef _WIN32 // a file-size limit set by a POSIX shell
// A save the system refuses (a file-size limit of 0 fails every write) writes
// no Run.json either; the run, completed, still goes to the catalogue (the
// lab's PostgreSQL server, which the limit does not reach), without files.
TEST_F(MeasureRecords, AFailedSaveLeavesNoRunDocumentFileAndTheRunIsStillCatalogued) {
    const QString url = postgresql();
    if (url.isEmpty())
        GTEST_SKIP() << server().problem().toStdString();
    SimulatorProcess sim;
    process.start(
        "/bin/sh",
        QStringList{"-c", "trap '' XFSZ; ulimit -f 0; exec \"$0\" \"$@\"", FPP_MEASURE_PATH}
            << quick(sim, {"--catalogue", url}));
    const Outcome o = finish();
    EXPECT_EQ(o.exit, 3) << o.out.join('\n').toStdString();
    EXPECT_EQ(o.out.filter("warning: ").size(), 1) << o.out.join('\n').toStdString();
    EXPECT_TRUE(o.out.filter("Saved to: ").isEmpty());
    EXPECT_FALSE(QFile::exists(home.filePath("Sample 1 Run.json")));
    EXPECT_TRUE(
        QDir(home.path()).entryList({"*.json", ".*.tmp"}, QDir::Files | QDir::Hidden).isEmpty());
    const QJsonArray runs = listed(url);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs[0].toObject().value("outcome").toString(), QStringLiteral("completed"));
    EXPECT_TRUE(runs[0].toObject().value("files").toArray().isEmpty());
}
#endif

#ifndef _WIN32 // ended by POSIX signals
// The lab database takes the connection but blocks the run (a lock another
// session holds): Ctrl-C, SIGTERM and SIGHUP end the wait for it at once,
// before the statement's time bound and while the lock is held, and the run is
// kept locally for that lab catalogue; fpp-catalogue sync sends the three
// there once the lock is gone.
TEST_F(MeasureRecords, AStopRequestEndsTheWaitForABlockedLabAndKeepsTheRunLocally) {
    FPP_SKIP_WITHOUT_OWN_PTY();
    const QString url = postgresql();
    if (url.isEmpty())
        GTEST_SKIP() << server().problem().toStdString();
    ASSERT_TRUE(Catalogue::open(url).ok()); // the tables, for the lock
    const CatalogueUrl where = *CatalogueUrl::parse(url, nullptr);
    const QString name = QStringLiteral("lock-holder");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        holder.setHostName(where.host);
        holder.setPort(where.port);
        holder.setUserName(where.user);
        holder.setDatabaseName(where.database);
        ASSERT_TRUE(holder.open());
        ASSERT_TRUE(QSqlQuery(holder).exec("BEGIN"));
        ASSERT_TRUE(QSqlQuery(holder).exec("LOCK TABLE runs IN ACCESS EXCLUSIVE MODE"));
        // The activity as it is now: inside a transaction the server keeps
        // the statistics of the transaction's first look.
        const auto sessionsWaitingForTheLock = [&holder] {
            QSqlQuery query(holder);
            query.exec("SELECT pg_stat_clear_snapshot()");
            query.exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' "
                       "AND datname = current_database()");
            return query.next() ? query.value(0).toInt() : -1;
        };
        const struct {
            int signal;
            const char* operatorName;
            int exit;
        } stops[] = {{SIGINT, "ctrl-c", 0}, {SIGTERM, "sigterm", 143}, {SIGHUP, "sighup", 129}};
        SimulatorProcess sim;
        for (const auto& stop : stops) {
            SCOPED_TRACE(stop.operatorName);
            // A session whose client has gone waits on until the lock goes.
            const int before = sessionsWaitingForTheLock();
            start(quick(sim, {"--no-save", "--operator", stop.operatorName, "--catalogue", url}));
            ASSERT_TRUE(
                fpp::test::waitFor([&] { return sessionsWaitingForTheLock() > before; }, 30000));
            ::kill(pid_t(process.processId()), stop.signal);
            const Outcome o = finish();
            EXPECT_EQ(o.exit, stop.exit) << o.out.join('\n').toStdString();
            const QStringList warnings = o.out.filter("warning: ");
            ASSERT_EQ(warnings.size(), 1) << o.out.join('\n').toStdString();
            EXPECT_TRUE(warnings[0].startsWith(
                "warning: The wait for the lab catalogue was ended by a stop request, so the run "
                "is kept in the local catalogue sqlite:" +
                defaultCatalogue()))
                << warnings[0].toStdString();
        }
        QSqlQuery(holder).exec("ROLLBACK");
    }
    QSqlDatabase::removeDatabase(name);

    QProcess catalogue;
    catalogue.setProcessEnvironment(process.processEnvironment());
    catalogue.start(FPP_CATALOGUE_PATH, {"pending"});
    ASSERT_TRUE(catalogue.waitForFinished(60000));
    const QString pending = QString::fromUtf8(catalogue.readAllStandardOutput());
    EXPECT_EQ(pending.count(where.destination()), 3) << pending.toStdString();
    catalogue.start(FPP_CATALOGUE_PATH, {"sync"});
    ASSERT_TRUE(catalogue.waitForFinished(60000));
    EXPECT_EQ(QString::fromUtf8(catalogue.readAllStandardOutput()),
              QStringLiteral("Sent 3 run(s) to %1.\n").arg(where.destination()));
    QStringList operators = field(listed(url), "operator");
    operators.sort();
    EXPECT_EQ(operators, (QStringList{"ctrl-c", "sighup", "sigterm"}));
}

// The lab catalogue is away and the station's disk is full: the run is
// stored nowhere, which is no success: a warning and exit status 3.
TEST_F(MeasureRecords, ARunStoredNowhereEndsWithAWarning) {
    QString whyNot;
    const auto disk = fpp::test::MountedFolder::tmpfs(256 * 1024, whyNot);
    if (!disk)
        GTEST_SKIP() << whyNot.toStdString();
    QProcessEnvironment env = process.processEnvironment();
    env.insert("XDG_DATA_HOME", disk->path());
    process.setProcessEnvironment(env);
    const QString profile = disk->path() + "/Teskor/Teskor Roror Uzezazezud";
    ASSERT_TRUE(QDir().mkpath(profile));
    ASSERT_TRUE(disk->fill());
    const QString share = home.filePath("share");
    QFile blocker(share);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // the share's folder is a file: away
    blocker.close();

    SimulatorProcess sim;
    const Outcome o =
        run(quick(sim, {"--no-save", "--catalogue", "sqlite:" + share + "/lab.sqlite"}));
    EXPECT_EQ(o.exit, 3) << o.out.join('\n').toStdString();
    const QStringList warnings = o.out.filter("warning: ");
    ASSERT_EQ(warnings.size(), 1) << o.out.join('\n').toStdString();
    EXPECT_TRUE(warnings[0].startsWith("warning: The run could not be stored in the catalogue: "))
        << warnings[0].toStdString();
    EXPECT_TRUE(o.out.join('\n').contains("disk is full")) << o.out.join('\n').toStdString();
    EXPECT_EQ(o.out.filter("Sheet resistance: ").size(), 1) << "the run itself completed";
}
#endif

// A catalogue address that cannot be one is a bad option, found before the
// instrument is touched.
TEST_F(MeasureRecords, AMalformedCatalogueIsABadOption) {
    SimulatorProcess sim;
    Outcome o = run(quick(sim, {"--catalogue", "mysql://lab/db"}));
    EXPECT_EQ(o.exit, 2);
    EXPECT_TRUE(o.err.startsWith("fpp-measure: --catalogue: Catalogue \"mysql://lab/db\""))
        << o.err.toStdString();
    o = run(quick(sim, {"--catalogue", "postgresql://kb:secret@127.0.0.1:5432/lab"}));
    EXPECT_EQ(o.exit, 2);
    EXPECT_TRUE(o.err.contains("must not contain a password")) << o.err.toStdString();
    QProcessEnvironment env = process.processEnvironment();
    env.insert("FPP_CATALOGUE", "lab");
    process.setProcessEnvironment(env);
    o = run(quick(sim));
    EXPECT_EQ(o.exit, 2);
    EXPECT_TRUE(o.err.startsWith("fpp-measure: FPP_CATALOGUE: ")) << o.err.toStdString();
    EXPECT_TRUE(sim.commands().isEmpty());
}

} // namespace

namespace {

// The expanded uncertainty of a run's mean sheet resistance, worked here from
// its document's repeats as the user guide states the budget: s/sqrt n of the
// valid repeats (n - 1), and per reading a gain part p |d| (common to both
// readings of a difference) and two independent offsets o, each rectangular:
// u(d)^2 = ((p |d|)^2 + 2 o^2) / 3; Rs is proportional to dV/dI. A disc has the
// same factor in both modes, so the factor model adds nothing.
double handExpanded(const QJsonArray& repeats, double pI, double oI, double pV, double oV) {
    std::vector<double> rs, di, dv;
    for (const QJsonValue& v : repeats) {
        const QJsonObject r = v.toObject();
        if (r.value("sheet_resistance_ohm_sq").isDouble()) {
            rs.push_back(r.value("sheet_resistance_ohm_sq").toDouble());
            di.push_back(std::fabs(r.value("delta_i_a").toDouble()));
            dv.push_back(std::fabs(r.value("delta_v").toDouble()));
        }
    }
    const auto mean = [](const std::vector<double>& x) {
        double sum = 0;
        for (double v : x)
            sum += v;
        return sum / double(x.size());
    };
    const double m = mean(rs), i = mean(di), v = mean(dv);
    double squares = 0;
    for (double x : rs)
        squares += (x - m) * (x - m);
    const double repeatability2 = squares / double(rs.size() - 1) / double(rs.size());
    const double uI2 = (std::pow(pI / 100 * i, 2) + 2 * oI * oI) / 3;
    const double uV2 = (std::pow(pV / 100 * v, 2) + 2 * oV * oV) / 3;
    return 2 * std::sqrt(repeatability2 + uI2 * std::pow(m / i, 2) + uV2 * std::pow(m / v, 2));
}

QString accuracyText(double pI, double oI, double pV, double oV) {
    QString text = QStringLiteral(
        "range,current % of reading,current offset A,voltage % of reading,voltage offset V\n");
    for (int range = 1; range <= 5; ++range)
        text += QStringLiteral("%1,%2,%3,%4,%5\n").arg(range).arg(pI).arg(oI).arg(pV).arg(oV);
    return text;
}

} // namespace

// The printed uncertainty is that of the budget worked from the readings, with
// the accuracy of --accuracy or the one kept for the instrument's serial
// number; without either it says so.
TEST_F(MeasureRecords, PrintsTheExpandedUncertaintyWithTheInstrumentsAccuracy) {
    const double pI = 0.5, oI = 2e-6, pV = 0.2, oV = 1e-4;
    const QString file = home.filePath("accuracy.csv");
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(accuracyText(pI, oI, pV, oV).toUtf8());
    }
    SimulatorProcess sim({"--sheet-resistance", "250", "--noise", "0.002"});
    const QStringList disc{"--geometry", "Circular", "--diameter", "100",
                           "--repeats",  "5",        "--json",     "--no-save"};
    struct Run {
        QStringList options;
        bool entered;
    };
    const QString profiles =
        UserFolders::dataFolderOf(home.path()) + QStringLiteral("/Teskor/Teskor Roror Uzezazezud");
    QString serial;
    for (const Run& r : {Run{{"--accuracy", file}, true}, Run{{}, false}, Run{{}, true}}) {
        if (!serial.isEmpty() && r.entered) { // kept for this instrument, not given
            ASSERT_TRUE(QDir().mkpath(profiles) &&
                        QFile::copy(file, profiles + "/Instrument accuracy " + serial + ".csv"));
        }
        start(quick(sim, disc + r.options));
        process.waitForFinished(60000);
        const QByteArray out = process.readAllStandardOutput();
        const QStringList err = QString::fromUtf8(process.readAllStandardError()).split('\n');
        ASSERT_EQ(process.exitCode(), 0) << err.join('\n').toStdString();
        const QJsonObject doc = QJsonDocument::fromJson(out).object();
        serial = doc.value("instrument").toObject().value("serial_number").toString();
        ASSERT_FALSE(serial.isEmpty());
        const QStringList lines = err.filter("Expanded uncertainty (k = 2): ");
        ASSERT_EQ(lines.size(), 1) << err.join('\n').toStdString();
        if (!r.entered) {
            EXPECT_TRUE(lines[0].endsWith(" (instrument accuracy not entered)"))
                << lines[0].toStdString();
            continue;
        }
        const double expected = handExpanded(doc.value("repeats").toArray(), pI, oI, pV, oV);
        // "Expanded uncertainty (k = 2): ± 1.234 Ω/square", four digits.
        const QStringList words = lines[0].split(' ');
        ASSERT_EQ(words.size(), 8) << lines[0].toStdString();
        const double scale = words[7].startsWith("m") ? 1e-3 : words[7].startsWith("k") ? 1e3 : 1.0;
        const double shown = words[6].toDouble() * scale;
        EXPECT_NEAR(shown, expected, 6e-4 * expected) << lines[0].toStdString();
        EXPECT_TRUE(
            doc.value("uncertainty").toObject().value("instrument_accuracy_entered").toBool());
    }
}
