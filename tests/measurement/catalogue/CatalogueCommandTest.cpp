// SPDX-License-Identifier: MIT
#include "CatalogueEngine.h"
#include "SampleRuns.h"
#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/CatalogueStore.h"
#include "measurement/files/CsvFile.h"
#include "measurement/files/SettingsProfile.h"
#include "tests/support/UserFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using fpp::test::CatalogueEngine;
using fpp::test::completedRun;
using fpp::test::Engine;
using fpp::test::jsonOf;

namespace {

struct Ran {
    int exit = -1;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as it arrived
};

Ran runTool(const QStringList& arguments, const QString& environmentUrl = {}) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("FPP_CATALOGUE"));
    if (!environmentUrl.isEmpty())
        env.insert(QStringLiteral("FPP_CATALOGUE"), environmentUrl);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(FPP_CATALOGUE_PATH), arguments);
    Ran ran;
    if (!process.waitForFinished(60000))
        return ran;
    ran.exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.outBytes = process.readAllStandardOutput();
    ran.out = QString::fromUtf8(ran.outBytes);
    ran.err = QString::fromUtf8(process.readAllStandardError());
    return ran;
}

QStringList uuidsOf(const QString& jsonText) {
    QStringList out;
    for (const QJsonValue& doc : QJsonDocument::fromJson(jsonText.toUtf8()).array())
        out << doc.toObject().value(QStringLiteral("uuid")).toString();
    return out;
}

QString uuidOf(const RunDocument& doc) {
    return doc.uuid.toString(QUuid::WithoutBraces);
}

// Three runs: ITO-7 by kb at +0 and +20, Au-ref by lm at +10.
class CatalogueCommandTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        engine_ = std::make_unique<CatalogueEngine>(GetParam());
        if (!engine_->problem().isEmpty())
            GTEST_SKIP() << engine_->problem().toStdString();
        runs_ = {completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"), 0),
                 completedRun(QStringLiteral("Au-ref"), QStringLiteral("lm"), 10),
                 completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"), 20)};
        runs_[1].outcome = RunDocument::Outcome::Stopped;
        auto opened = Catalogue::open(engine_->url());
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        for (const RunDocument& doc : runs_) {
            const auto id = (*opened.value)->add(doc);
            ASSERT_TRUE(id.ok());
            ids_.push_back(*id.value);
        }
    }
    QStringList with(const QStringList& arguments) const {
        return QStringList{QStringLiteral("--catalogue"), engine_->url()} + arguments;
    }
    std::unique_ptr<CatalogueEngine> engine_;
    std::vector<RunDocument> runs_;
    std::vector<qint64> ids_;
};

} // namespace

TEST_P(CatalogueCommandTest, ListJsonGivesTheDocumentsNewestFirst) {
    const Ran all = runTool(with({QStringLiteral("list"), QStringLiteral("--json")}));
    ASSERT_EQ(all.exit, 0) << all.err.toStdString();
    EXPECT_EQ(uuidsOf(all.out),
              (QStringList{uuidOf(runs_[2]), uuidOf(runs_[1]), uuidOf(runs_[0])}));
    const QJsonArray docs = QJsonDocument::fromJson(all.out.toUtf8()).array();
    EXPECT_EQ(QJsonDocument(docs.at(1).toObject()).toJson(QJsonDocument::Compact),
              jsonOf(runs_[1]));

    const Ran ito = runTool(with({QStringLiteral("list"), QStringLiteral("--sample"),
                                  QStringLiteral("ITO-7"), QStringLiteral("--json")}));
    ASSERT_EQ(ito.exit, 0) << ito.err.toStdString();
    EXPECT_EQ(uuidsOf(ito.out), (QStringList{uuidOf(runs_[2]), uuidOf(runs_[0])}));
}

// The sheet resistance shown: mean 950.679 and population deviation 9.3754
// ohm/sq (computed outside the program), to four significant digits.
TEST_P(CatalogueCommandTest, ListTextShowsOneLinePerRun) {
    const Ran ran =
        runTool(with({QStringLiteral("list"), QStringLiteral("--operator"), QStringLiteral("lm")}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    const QStringList lines = ran.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << ran.out.toStdString();
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("ID Time Sample Operator Rs n Outcome"));
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("%1 2024-03-05 14:17:09 +01:00 Au-ref lm 950.7 "
                                                    "\u03A9/sq \u00B1 9.375 \u03A9/sq 3 stopped")
                                         .arg(ids_[1]));
}

TEST_P(CatalogueCommandTest, ShowPrintsOneDocument) {
    const Ran ran = runTool(with({QStringLiteral("show"), QString::number(ids_[0])}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(ran.out.toUtf8()).toJson(QJsonDocument::Compact),
              jsonOf(runs_[0]));
    const Ran missing = runTool(with({QStringLiteral("show"), QString::number(ids_[2] + 50)}));
    EXPECT_EQ(missing.exit, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("has no run"))) << missing.err.toStdString();
}

TEST_P(CatalogueCommandTest, ExportCsvHasAHeaderAndExactNumbers) {
    const Ran ran =
        runTool(with({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                      QStringLiteral("--sample"), QStringLiteral("ITO-7")}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    const auto rows = CsvFile::parse(ran.out);
    ASSERT_EQ(rows.size(), 3u);
    const QStringList& header = rows[0];
    const auto column = [&](const char* name) { return header.indexOf(QString::fromLatin1(name)); };
    ASSERT_GE(column("mean_ohm_sq"), 0);
    EXPECT_EQ(rows[1][column("uuid")], uuidOf(runs_[2]));
    EXPECT_EQ(rows[1][column("mean_ohm_sq")], QStringLiteral("950.6791666666667"));
    EXPECT_EQ(rows[1][column("n")], QStringLiteral("3"));
    EXPECT_EQ(rows[1][column("notes")], runs_[2].notes);
    EXPECT_EQ(rows[1][column("start_time")], QStringLiteral("2024-03-05T14:27:09.250+01:00"));
    EXPECT_EQ(rows[2][column("geometric_factor_source")],
              QStringLiteral("formula beyond the table"));

    const Ran json = runTool(
        with({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")}));
    ASSERT_EQ(json.exit, 0);
    EXPECT_EQ(uuidsOf(json.out).size(), 3);
}

// Standard output carries the CSV byte for byte: rows end in CR LF, not the
// CR CR LF a text-mode stream makes of them, and names are UTF-8 whatever
// the code page, both in the argument and in the output.
TEST_P(CatalogueCommandTest, ExportToAPipeIsTheFilesBytes) {
    const QString name = QStringLiteral("\u03A9 \u0141 \u00FC");
    auto opened = Catalogue::open(engine_->url());
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    ASSERT_TRUE((*opened.value)->add(completedRun(name, QStringLiteral("kb"), 30)).ok());
    const Ran ran = runTool(with({QStringLiteral("export"), QStringLiteral("--format"),
                                  QStringLiteral("csv"), QStringLiteral("--sample"), name}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.outBytes.count("\r\n"), 2) << "the header and the one run";
    EXPECT_EQ(ran.outBytes.count('\n'), 2);
    EXPECT_EQ(ran.outBytes.count('\r'), 2);
    EXPECT_TRUE(ran.outBytes.endsWith("\r\n"));
    EXPECT_TRUE(ran.outBytes.contains("\xCE\xA9 \xC5\x81 \xC3\xBC")) << ran.outBytes.toStdString();
}

TEST_P(CatalogueCommandTest, TakesTheCatalogueFromTheEnvironment) {
    const Ran ran = runTool({QStringLiteral("list"), QStringLiteral("--json")}, engine_->url());
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(uuidsOf(ran.out).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueCommandTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql),
                         [](const testing::TestParamInfo<Engine>& param) {
                             return fpp::test::engineName(param.param);
                         });

struct Usage {
    QStringList arguments;
    int exit;
    const char* error;
};

TEST(CatalogueCommandUsageTest, RefusesBadUsageWithExitTwo) {
    fpp::test::TempDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("c.sqlite"));
    const Usage cases[] = {
        {{}, 2, "fpp-catalogue: no command given (list, show or export)"},
        {{"remove"}, 2, "fpp-catalogue: unknown command \"remove\" (list, show or export)"},
        {{"\u03A9 \u0141 \u00FC"},
         2,
         "fpp-catalogue: unknown command \"\u03A9 \u0141 \u00FC\" (list, show or export)"},
        {{"export"}, 2, "fpp-catalogue: export needs --format csv or --format json"},
        {{"export", "--format", "xml"},
         2,
         "fpp-catalogue: export needs --format csv or --format json"},
        {{"show"}, 2, "fpp-catalogue: show takes one run ID"},
        {{"show", "first"},
         2,
         "fpp-catalogue: \"first\" is not a run ID (a whole number from list)"},
        {{"show", "1", "--json"}, 2, "fpp-catalogue: --json does not go with show"},
        {{"list", "--colour"}, 2, "fpp-catalogue: Unknown option 'colour'."},
        {{"--catalogue", "postgresql://kb:pw@127.0.0.1:1/db", "list"},
         2,
         "fpp-catalogue: The catalogue address must not contain a password: give it in PGPASSWORD "
         "or in ~/.pgpass, and write the address as postgresql://USER@HOST:PORT/DB"},
        // Nothing listens on port 1 of loopback: a failure, not a usage error.
        {{"--catalogue", "postgresql://kb@127.0.0.1:1/db", "list"},
         1,
         "fpp-catalogue: Could not open the catalogue postgresql://kb@127.0.0.1:1/db:"},
    };
    for (const Usage& usage : cases) {
        QStringList arguments = usage.arguments;
        const Ran ran = runTool(arguments, url);
        EXPECT_EQ(ran.exit, usage.exit) << arguments.join(' ').toStdString();
        EXPECT_TRUE(ran.err.startsWith(QString::fromUtf8(usage.error))) << ran.err.toStdString();
        EXPECT_EQ(ran.out, QString());
    }
    const Ran version = runTool({QStringLiteral("--version")});
    EXPECT_EQ(version.exit, 0);
    EXPECT_EQ(version.out, QStringLiteral("fpp-catalogue 2.1.1\n"));
    const Ran help = runTool({QStringLiteral("-h")});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("export --format csv|json [--sample NAME]")));
}

// pending lists what waits in the station's catalogue and for which lab
// catalogue; sync sends each run there, without a measurement, and to no
// other: a run for a lab that is still away stays, and says why.
TEST(CatalogueSyncTest, PendingListsEachRunsCatalogueAndSyncSendsItThere) {
    fpp::test::TempDir dir;
    const fpp::test::UserFolders station(dir.filePath(QStringLiteral("station")));
    const QString localUrl = CatalogueUrl::defaultUrl(SettingsProfile::profileFolder());
    const QString nothing =
        QStringLiteral("No runs wait in the local catalogue %1.\n").arg(localUrl);
    const Ran empty = runTool({QStringLiteral("pending")});
    EXPECT_EQ(empty.exit, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.out, nothing);
    EXPECT_FALSE(QFileInfo::exists(CatalogueUrl::parse(localUrl, nullptr)->path));

    // Two lab catalogues on shares that are not mounted (their folders are files).
    const QString shareA = dir.writeFile(QStringLiteral("a"), "not mounted");
    const QString shareB = dir.writeFile(QStringLiteral("b"), "not mounted");
    const QString labA = QStringLiteral("sqlite:") + shareA + QStringLiteral("/lab.sqlite");
    const QString labB = QStringLiteral("sqlite:") + shareB + QStringLiteral("/lab.sqlite");
    const RunDocument forA = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    const RunDocument forB = completedRun(QStringLiteral("Au-ref"), QStringLiteral("lm"), 5);
    ASSERT_EQ(CatalogueStore(labA, localUrl).store(forA).status, StoreOutcome::Status::KeptLocally);
    ASSERT_EQ(CatalogueStore(labB, localUrl).store(forB).status, StoreOutcome::Status::KeptLocally);

    const Ran listed = runTool({QStringLiteral("pending")});
    ASSERT_EQ(listed.exit, 0) << listed.err.toStdString();
    const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << listed.out.toStdString();
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("ID Time Sample Operator Waits for"));
    EXPECT_EQ(lines[1].simplified(),
              QStringLiteral("1 2024-03-05 14:07:09 +01:00 ITO-7 kb ") + labA);
    EXPECT_EQ(lines[2].simplified(),
              QStringLiteral("2 2024-03-05 14:12:09 +01:00 Au-ref lm ") + labB);

    // A back, B still away: A's run goes to A, B's stays and the failure is told.
    ASSERT_TRUE(QFile::remove(shareA));
    const Ran partly = runTool({QStringLiteral("sync")});
    EXPECT_EQ(partly.exit, 1);
    EXPECT_EQ(partly.out, QStringLiteral("Sent 1 run(s) to %1.\n").arg(labA));
    EXPECT_TRUE(partly.err.startsWith(QStringLiteral("fpp-catalogue: ") + labB))
        << partly.err.toStdString();
    const Ran left = runTool({QStringLiteral("pending")});
    EXPECT_FALSE(left.out.contains(labA)) << left.out.toStdString();
    EXPECT_TRUE(left.out.contains(labB)) << left.out.toStdString();

    ASSERT_TRUE(QFile::remove(shareB));
    const Ran rest = runTool({QStringLiteral("sync")});
    EXPECT_EQ(rest.exit, 0) << rest.err.toStdString();
    EXPECT_EQ(rest.out, QStringLiteral("Sent 1 run(s) to %1.\n").arg(labB));
    EXPECT_EQ(runTool({QStringLiteral("pending")}).out, nothing);
    EXPECT_EQ(runTool({QStringLiteral("sync")}).out, nothing);
    for (const auto& [lab, run] : {std::pair{labA, forA}, std::pair{labB, forB}}) {
        const Ran inLab = runTool(
            {QStringLiteral("--catalogue"), lab, QStringLiteral("list"), QStringLiteral("--json")});
        EXPECT_EQ(uuidsOf(inLab.out), QStringList{uuidOf(run)}) << lab.toStdString();
    }
}
