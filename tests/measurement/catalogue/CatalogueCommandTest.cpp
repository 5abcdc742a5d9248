// SPDX-License-Identifier: MIT
#include "CatalogueEngine.h"
#include "SampleRuns.h"
#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/CatalogueSchema.h"
#include "measurement/catalogue/CatalogueStore.h"
#include "measurement/files/CsvFile.h"
#include "measurement/files/SettingsProfile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/MountedFolder.h"
#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/UserFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

using fpp::test::CatalogueEngine;
using fpp::test::completedRun;
using fpp::test::Engine;
using fpp::test::jsonOf;

namespace {

// Runs the command-line catalogue tool as a child process and checks its exit code, standard
// output and error text. The fixture fills a catalogue through the library, once per engine, and
// the tool then reads the same catalogue by its address. The tests compare the tool's output with
// the stored documents, or with fixed text where the format itself matters. A separate table of
// calls covers bad usage, which needs no stored runs.
struct Ran {
    int exit = -1;
    QString out;
    QString err;
    QByteArray outBytes; // standard output as it arrived
};

Ran runTool(const QStringList& arguments, const QString& environmentUrl = {},
            const QString& outputFile = {}) {
    QProcess process;
    if (!outputFile.isEmpty())
        process.setStandardOutputFile(outputFile);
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
    // Text that is not a JSON array gives an empty list, so malformed output shows up in the
    // callers as a wrong count or list.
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
        // An engine that cannot be used here skips its tests instead of failing them.
        if (!engine_->problem().isEmpty())
            GTEST_SKIP() << engine_->problem().toStdString();
        runs_ = {completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"), 0),
                 completedRun(QStringLiteral("Au-ref"), QStringLiteral("lm"), 10),
                 completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"), 20)};
        // Gives one run a different outcome, which the text listing has to show as "stopped".
        runs_[1].outcome = RunDocument::Outcome::Stopped;
        auto opened = Catalogue::open(engine_->url());
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        for (const RunDocument& doc : runs_) {
            const auto id = (*opened.value)->add(doc);
            ASSERT_TRUE(id.ok());
            // Added in the order of runs_, so ids_[i] is the ID of runs_[i]; the tests rely on
            // this pairing.
            ids_.push_back(*id.value);
        }
    }
    // Puts the catalogue option ahead of the command and its own options.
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
    // Newest first reverses the order of adding: the runs at +20, +10 and +0.
    EXPECT_EQ(uuidsOf(all.out),
              (QStringList{uuidOf(runs_[2]), uuidOf(runs_[1]), uuidOf(runs_[0])}));
    const QJsonArray docs = QJsonDocument::fromJson(all.out.toUtf8()).array();
    // Both sides are compared as compact JSON, so the layout the tool prints does not matter but
    // every field and value does.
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
    // The header and the single run by lm; the two by kb are filtered out.
    ASSERT_EQ(lines.size(), 2) << ran.out.toStdString();
    // simplified() reduces the column padding to single spaces, so the widths may change without
    // breaking the test.
    EXPECT_EQ(lines[0].simplified(), QStringLiteral("ID Time Sample Operator Rs n Outcome"));
    // The time is that of the run at +10, shown without fractions of a second. The 3 after the
    // deviation is the n column.
    EXPECT_EQ(lines[1].simplified(), QStringLiteral("%1 2024-03-05 14:17:09 +01:00 Au-ref lm 950.7 "
                                                    "\u03A9/sq \u00B1 9.375 \u03A9/sq 3 stopped")
                                         .arg(ids_[1]));
}

TEST_P(CatalogueCommandTest, ShowPrintsOneDocument) {
    const Ran ran = runTool(with({QStringLiteral("show"), QString::number(ids_[0])}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(ran.out.toUtf8()).toJson(QJsonDocument::Compact),
              jsonOf(runs_[0]));
    // An ID well past the last one added. The call itself is well formed, so the tool ends with 1
    // and not with the 2 it gives for bad usage.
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
    // The header and the two ITO-7 runs, newest first: rows[1] is runs_[2] and rows[2] is
    // runs_[0].
    ASSERT_EQ(rows.size(), 3u);
    const QStringList& header = rows[0];
    // Columns are found by their header name, so their order may change. indexOf gives -1 for an
    // unknown name, hence the assertion before the first use.
    const auto column = [&](const char* name) { return header.indexOf(QString::fromLatin1(name)); };
    ASSERT_GE(column("mean_ohm_sq"), 0);
    EXPECT_EQ(rows[1][column("uuid")], uuidOf(runs_[2]));
    // The export keeps the full number, where the text listing rounds the same mean to 950.7.
    EXPECT_EQ(rows[1][column("mean_ohm_sq")], QStringLiteral("950.6791666666667"));
    EXPECT_EQ(rows[1][column("n")], QStringLiteral("3"));
    EXPECT_EQ(rows[1][column("notes")], runs_[2].notes);
    // The offsets of the runs are minutes: +20 gives 14:27:09, ten minutes after the 14:17:09 that
    // the listing shows for the run at +10. The export also keeps the milliseconds.
    EXPECT_EQ(rows[1][column("start_time")], QStringLiteral("2024-03-05T14:27:09.250+01:00"));
    EXPECT_EQ(rows[2][column("geometric_factor_source")],
              QStringLiteral("formula beyond the table"));

    const Ran json = runTool(
        with({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")}));
    ASSERT_EQ(json.exit, 0);
    // No sample filter here, so the Au-ref run is included.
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

#ifndef _WIN32 // /dev/full and a tmpfs mount
// Every command's output that does not reach standard output whole is a
// failure with its reason, never exit 0 with a cut or empty file.
TEST_P(CatalogueCommandTest, OutputThatCannotBeWrittenIsAFailure) {
    const QStringList commands[] = {
        {QStringLiteral("list")},
        {QStringLiteral("list"), QStringLiteral("--json")},
        {QStringLiteral("show"), QString::number(ids_[0])},
        {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv")},
        {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json")},
        {QStringLiteral("--version")}};
    for (const QStringList& command : commands) {
        const Ran ran = runTool(with(command), {}, QStringLiteral("/dev/full"));
        EXPECT_EQ(ran.exit, 1) << command.join(' ').toStdString();
        EXPECT_EQ(ran.err.toStdString(),
                  "fpp-catalogue: could not write to standard output: No space left on device\n")
            << command.join(' ').toStdString();
    }
}

// export > file on a disk that fills up during the export: the file holds
// less than the export, and the command says so.
TEST_P(CatalogueCommandTest, AnExportOntoAFullDiskFails) {
    QString whyNot;
    const auto disk = fpp::test::MountedFolder::tmpfs(64 * 1024, whyNot);
    if (!disk)
        GTEST_SKIP() << whyNot.toStdString();
    auto opened = Catalogue::open(engine_->url());
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE((*opened.value)
                        ->add(completedRun(QStringLiteral("bulk"), QStringLiteral("kb"), 30 + i))
                        .ok());
    const QStringList exportJson{QStringLiteral("export"), QStringLiteral("--format"),
                                 QStringLiteral("json")};
    const Ran whole = runTool(with(exportJson));
    ASSERT_EQ(whole.exit, 0) << whole.err.toStdString();
    ASSERT_GT(whole.outBytes.size(), 64 * 1024) << "the export must not fit on the disk";

    const QString file = disk->path() + QStringLiteral("/runs.json");
    const Ran cut = runTool(with(exportJson), {}, file);
    EXPECT_EQ(cut.exit, 1);
    EXPECT_EQ(cut.err.toStdString(),
              "fpp-catalogue: could not write to standard output: No space left on device\n");
    EXPECT_LT(QFileInfo(file).size(), whole.outBytes.size());
}
#endif

// A spreadsheet opening the export runs no formula from a name or a note:
// text cells beginning with = + - @ tab or CR get a leading apostrophe;
// numbers, negative ones too, stay numbers.
TEST_P(CatalogueCommandTest, ExportCsvKeepsFormulasInNamesAsText) {
    RunDocument run = completedRun(QStringLiteral("=HYPERLINK(\"http://127.0.0.1/\",\"x\")"),
                                   QStringLiteral("@kb"), 40);
    run.notes = QStringLiteral("-5 \u00B0C, then +3");
    run.outcomeMessage = QStringLiteral("\tcmd|' /C calc'!A0");
    run.instrument.model = QStringLiteral("+R-860");
    run.instrument.serialNumber = QStringLiteral("\rSN");
    run.results.mean = -0.5;
    run.settings.thickness = -1.5e-07;
    auto opened = Catalogue::open(engine_->url());
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    ASSERT_TRUE((*opened.value)->add(run).ok());
    const Ran ran =
        runTool(with({QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv"),
                      QStringLiteral("--operator"), QStringLiteral("@kb")}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    const auto rows = CsvFile::parse(ran.out);
    ASSERT_EQ(rows.size(), 2u) << ran.out.toStdString();
    const std::pair<const char*, QString> cells[] = {
        {"sample", QStringLiteral("'=HYPERLINK(\"http://127.0.0.1/\",\"x\")")},
        {"operator", QStringLiteral("'@kb")},
        {"notes", QStringLiteral("'-5 \u00B0C, then +3")},
        {"outcome_message", QStringLiteral("'\tcmd|' /C calc'!A0")},
        {"instrument_model", QStringLiteral("'+R-860")},
        {"instrument_serial_number", QStringLiteral("'\rSN")},
        {"mean_ohm_sq", QStringLiteral("-0.5")},
        {"thickness_m", QStringLiteral("-1.5e-07")},
        {"geometry", QStringLiteral("Rectangular")},
    };
    for (const auto& [name, expected] : cells) {
        const int column = rows[0].indexOf(QString::fromLatin1(name));
        ASSERT_GE(column, 0) << name;
        EXPECT_EQ(rows[1][column].toStdString(), expected.toStdString()) << name;
    }
}

// A name cannot drive the terminal: control characters and reordering marks
// in names show as escapes, one run stays one line.
TEST_P(CatalogueCommandTest, ListTextShowsControlCharactersEscaped) {
    auto opened = Catalogue::open(engine_->url());
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    ASSERT_TRUE((*opened.value)
                    ->add(completedRun(QStringLiteral("ok\x1b[2J\rfake\u202Egnp.exe"),
                                       QStringLiteral("kb\nroot\x7f"), 50))
                    .ok());
    const Ran ran = runTool(with(
        {QStringLiteral("list"), QStringLiteral("--operator"), QStringLiteral("kb\nroot\x7f")}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    const QStringList lines = ran.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << ran.out.toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("ok\\x1b[2J\\rfake\\u202egnp.exe")))
        << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QStringLiteral("kb\\nroot\\x7f"))) << lines[1].toStdString();
    for (const QChar c : ran.out)
        EXPECT_TRUE(c == QLatin1Char('\n') ||
                    (c.unicode() >= 0x20 && c.unicode() != 0x7F && c.unicode() != 0x202E))
            << "U+" << std::hex << c.unicode();
}

// The runs' starts are 14:07:09.250, 14:17:09.250 and 14:27:09.250 at
// +01:00 (13:07 to 13:27 UTC); --to a day takes the whole day.
TEST_P(CatalogueCommandTest, ListAndExportSelectByTimeOperatorAndLimit) {
    qputenv("TZ", "UTC");
    const struct {
        QStringList selection;
        std::vector<int> runs; // newest first
    } cases[] = {
        {{"--from", "2024-03-05T14:10+01:00", "--to", "2024-03-05T14:20:00+01:00"}, {1}},
        {{"--from", "2024-03-05T13:17:09.250Z"}, {2, 1}},
        {{"--to", "2024-03-05 13:17:09.249Z"}, {0}},
        {{"--from", "2024-03-05", "--to", "2024-03-05"}, {2, 1, 0}},
        {{"--to", "2024-03-04"}, {}},
        {{"--from", "2024-03-06"}, {}},
        {{"--operator", "kb"}, {2, 0}},
        {{"--operator", "kb", "--limit", "1"}, {2}},
        {{"--limit", "2"}, {2, 1}},
    };
    for (const auto& c : cases) {
        QStringList expected;
        for (const int run : c.runs)
            expected << uuidOf(runs_[std::size_t(run)]);
        const QStringList listJson = QStringList{QStringLiteral("list"), QStringLiteral("--json")};
        const QStringList exportJson{QStringLiteral("export"), QStringLiteral("--format"),
                                     QStringLiteral("json")};
        for (const QStringList& command : {listJson, exportJson}) {
            const Ran ran = runTool(with(command + c.selection));
            EXPECT_EQ(ran.exit, 0) << c.selection.join(' ').toStdString() << ran.err.toStdString();
            EXPECT_EQ(uuidsOf(ran.out), expected)
                << command.join(' ').toStdString() << ' ' << c.selection.join(' ').toStdString();
        }
    }
    qunsetenv("TZ");
    const std::pair<QStringList, const char*> refused[] = {
        {{"list", "--from", "5 March"},
         "fpp-catalogue: --from: \"5 March\" is not a date (YYYY-MM-DD or "
         "YYYY-MM-DDTHH:MM[:SS], optionally with Z or +HH:MM)"},
        {{"list", "--from", "2024-03-06", "--to", "2024-03-05"},
         "fpp-catalogue: --from 2024-03-06 is after --to 2024-03-05"},
        {{"export", "--format", "csv", "--limit", "0"},
         "fpp-catalogue: --limit: \"0\" is not a number of runs (1 or more)"},
        {{"show", "1", "--map", "W"}, "fpp-catalogue: --map does not go with show"},
    };
    for (const auto& [arguments, message] : refused) {
        const Ran ran = runTool(with(arguments));
        EXPECT_EQ(ran.exit, 2) << arguments.join(' ').toStdString();
        EXPECT_TRUE(ran.err.startsWith(QString::fromUtf8(message))) << ran.err.toStdString();
    }
}

// A map's site runs are "NAME site LABEL" with the map in their document;
// a run named alike without a map, and another map's sites, are not its.
TEST_P(CatalogueCommandTest, ListMapGivesTheMapsSiteRuns) {
    const auto site = [](const QString& sample, const QString& label, int minutes) {
        RunDocument doc = completedRun(sample, QStringLiteral("kb"), minutes);
        doc.map = QJsonObject{{QStringLiteral("site"), label},
                              {QStringLiteral("pattern"), QStringLiteral("9")}};
        return doc;
    };
    const RunDocument own[] = {
        site(QStringLiteral("Wafer 3 site r1:c1"), QStringLiteral("r1:c1"), 30),
        site(QStringLiteral("Wafer 3 site c"), QStringLiteral("c"), 31)};
    const RunDocument others[] = {
        completedRun(QStringLiteral("Wafer 3 site c"), QStringLiteral("kb"), 32),
        site(QStringLiteral("Wafer 30 site r1:c1"), QStringLiteral("r1:c1"), 33),
        site(QStringLiteral("Wafer 3 site r1:c2"), QStringLiteral("r1:c1"), 34)};
    auto opened = Catalogue::open(engine_->url());
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    for (const RunDocument& doc : own)
        ASSERT_TRUE((*opened.value)->add(doc).ok());
    for (const RunDocument& doc : others)
        ASSERT_TRUE((*opened.value)->add(doc).ok());
    const Ran ran = runTool(with({QStringLiteral("list"), QStringLiteral("--map"),
                                  QStringLiteral("Wafer 3"), QStringLiteral("--json")}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(uuidsOf(ran.out), (QStringList{uuidOf(own[1]), uuidOf(own[0])}));
    const Ran text =
        runTool(with({QStringLiteral("list"), QStringLiteral("--map"), QStringLiteral("Wafer 3")}));
    ASSERT_EQ(text.exit, 0) << text.err.toStdString();
    EXPECT_EQ(text.out.count(QLatin1Char('\n')), 3) << text.out.toStdString();
}

// The CSV export begins with UTF-8's byte-order mark, so that a spreadsheet
// on Windows reads names and Ω as written; --no-bom leaves it out.
TEST_P(CatalogueCommandTest, ExportCsvBeginsWithAByteOrderMark) {
    const QStringList csv{QStringLiteral("export"), QStringLiteral("--format"),
                          QStringLiteral("csv")};
    const Ran marked = runTool(with(csv));
    ASSERT_EQ(marked.exit, 0) << marked.err.toStdString();
    EXPECT_TRUE(marked.outBytes.startsWith("\xEF\xBB\xBFid,uuid,"))
        << marked.outBytes.left(20).toStdString();
    EXPECT_EQ(marked.outBytes.count("\xEF\xBB\xBF"), 1);
    const Ran plain = runTool(with(csv + QStringList{QStringLiteral("--no-bom")}));
    ASSERT_EQ(plain.exit, 0) << plain.err.toStdString();
    EXPECT_EQ(QByteArray("\xEF\xBB\xBF") + plain.outBytes, marked.outBytes);
}

// The JSON goes out run by run, and is still the text of the whole array
// indented, as it always was.
TEST_P(CatalogueCommandTest, ListJsonIsTheIndentedArrayByteForByte) {
    auto opened = Catalogue::open(engine_->url());
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    const auto runs = (*opened.value)->list();
    ASSERT_TRUE(runs.ok());
    QJsonArray array;
    for (const StoredRun& run : *runs.value)
        array.append(run.document.toJson());
    const Ran ran = runTool(with({QStringLiteral("list"), QStringLiteral("--json")}));
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(ran.outBytes, QJsonDocument(array).toJson(QJsonDocument::Indented));
    const Ran none = runTool(with({QStringLiteral("list"), QStringLiteral("--json"),
                                   QStringLiteral("--sample"), QStringLiteral("nothing")}));
    EXPECT_EQ(none.outBytes, QJsonDocument(QJsonArray()).toJson(QJsonDocument::Indented));
}

TEST_P(CatalogueCommandTest, TakesTheCatalogueFromTheEnvironment) {
    // Called without with(), so the environment is the one place the address can come from.
    const Ran ran = runTool({QStringLiteral("list"), QStringLiteral("--json")}, engine_->url());
    ASSERT_EQ(ran.exit, 0) << ran.err.toStdString();
    EXPECT_EQ(uuidsOf(ran.out).size(), 3);
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueCommandTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql),
                         [](const testing::TestParamInfo<Engine>& param) {
                             // Names each test after its engine instead of a number.
                             return fpp::test::engineName(param.param);
                         });

// The error is the expected start of standard error, in UTF-8.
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
    // A password in the address is never echoed, whatever else is wrong.
    const QString secret = QStringLiteral("s3cret");
    const QStringList leaks[] = {
        {"--catalogue", "postgresql://kb:s3cret@127.0.0.1:1/db", "list"},
        {"--catalogue", "postgresql://kb:s3cret@127.0.0.1:port/db", "list"},
        {"--catalogue", "mysql://kb:s3cret@127.0.0.1/db", "list"},
        {"--catalogue", "postgresql://kb@127.0.0.1:1/db?password=s3cret", "list"},
    };
    for (const QStringList& arguments : leaks) {
        const Ran ran = runTool(arguments, url);
        EXPECT_NE(ran.exit, 0) << arguments.join(' ').toStdString();
        EXPECT_FALSE(ran.err.contains(secret)) << ran.err.toStdString();
        EXPECT_FALSE(ran.out.contains(secret)) << ran.out.toStdString();
    }
    const Ran helpWithSecret =
        runTool({QStringLiteral("--help")}, QStringLiteral("postgresql://kb:s3cret@127.0.0.1/db"));
    EXPECT_EQ(helpWithSecret.exit, 0);
    EXPECT_FALSE(helpWithSecret.out.contains(secret));
    EXPECT_TRUE(helpWithSecret.out.contains(QStringLiteral("postgresql://kb@127.0.0.1/db")))
        << helpWithSecret.out.toStdString();

    const Ran version = runTool({QStringLiteral("--version")});
    EXPECT_EQ(version.exit, 0);
    EXPECT_EQ(version.out, QStringLiteral("fpp-catalogue 2.1.1\n"));
    const Ran help = runTool({QStringLiteral("-h")});
    EXPECT_EQ(help.exit, 0);
    EXPECT_TRUE(
        help.out.contains(QStringLiteral("export --format csv|json [SELECTION] [--no-bom]")));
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
    const QString labA =
        CatalogueUrl::parse(QStringLiteral("sqlite:") + shareA + QStringLiteral("/lab.sqlite"),
                            nullptr)
            ->destination();
    const QString labB =
        CatalogueUrl::parse(QStringLiteral("sqlite:") + shareB + QStringLiteral("/lab.sqlite"),
                            nullptr)
            ->destination();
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

namespace {

// Reading commands against one engine's catalogue, and a plain connection to
// look at what they left.
class CatalogueReadingTest : public testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        engine_ = std::make_unique<CatalogueEngine>(GetParam());
        if (!engine_->problem().isEmpty())
            GTEST_SKIP() << engine_->problem().toStdString();
    }
    void TearDown() override { QSqlDatabase::removeDatabase(QStringLiteral("look")); }
    bool sqlite() const { return GetParam() == Engine::Sqlite; }
    QString path() const { return CatalogueUrl::parse(engine_->url(), nullptr)->path; }
    // Every row of a query as one text.
    QString dump(const QString& statement) {
        QStringList rows;
        {
            QSqlDatabase db = engine_->rawConnection(QStringLiteral("look"));
            QSqlQuery query(db);
            query.exec(statement);
            while (query.next())
                rows << query.value(0).toString();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return rows.join(QLatin1Char('\n'));
    }
    bool exec(const QString& statement) {
        bool done = false;
        {
            QSqlDatabase db = engine_->rawConnection(QStringLiteral("look"));
            done = QSqlQuery(db).exec(statement);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("look"));
        return done;
    }
    Ran read(const QStringList& command) {
        return runTool(QStringList{QStringLiteral("--catalogue"), engine_->url()} + command);
    }
    static const QList<QStringList>& readingCommands() {
        static const QList<QStringList> commands{
            {QStringLiteral("list")},
            {QStringLiteral("list"), QStringLiteral("--json")},
            {QStringLiteral("show"), QStringLiteral("1")},
            {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("csv")}};
        return commands;
    }
    std::unique_ptr<CatalogueEngine> engine_;
};

} // namespace

// Where there is no catalogue, every reading command says so and makes
// nothing: no file or folder, no tables in an empty database.
TEST_P(CatalogueReadingTest, AMissingCatalogueIsToldAndNothingIsMade) {
    for (const QStringList& command : readingCommands()) {
        SCOPED_TRACE(command.join(' ').toStdString());
        const Ran ran = read(command);
        EXPECT_EQ(ran.exit, 1);
        EXPECT_TRUE(ran.err.startsWith(
            QStringLiteral("fpp-catalogue: There is no catalogue at %1").arg(engine_->url())))
            << ran.err.toStdString();
        EXPECT_EQ(ran.out, QString());
    }
    if (sqlite()) {
        EXPECT_FALSE(QFileInfo::exists(path()));
        const QString nested = engine_->dir().filePath(QStringLiteral("share/lab/c.sqlite"));
        EXPECT_EQ(runTool({QStringLiteral("--catalogue"), QStringLiteral("sqlite:") + nested,
                           QStringLiteral("list")})
                      .exit,
                  1);
        EXPECT_FALSE(QFileInfo::exists(engine_->dir().filePath(QStringLiteral("share"))));
    } else {
        EXPECT_EQ(dump(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = "
                                      "'public'")),
                  QStringLiteral("0"));
    }
}

// A catalogue of the first schema version is read as it is: its runs are
// listed and shown, and its version (and, for SQLite, every byte) stays.
TEST_P(CatalogueReadingTest, AnOlderCatalogueIsReadWithoutMigrating) {
    const CatalogueUrl where = *CatalogueUrl::parse(engine_->url(), nullptr);
    const RunDocument old = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    {
        QSqlDatabase db = engine_->rawConnection(QStringLiteral("look"));
        ASSERT_EQ(CatalogueSchema::migrate(db, where.engine, where.display(), 1), QString());
        QSqlQuery insert(db);
        insert.prepare(
            QStringLiteral("INSERT INTO runs (uuid, start_time, start_ms, sample, operator, "
                           "outcome, document) VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (const QVariant& v :
             QVariantList{uuidOf(old), QStringLiteral("t"), old.start.toMSecsSinceEpoch(),
                          old.sample, old.operatorName, QStringLiteral("completed"),
                          QString::fromUtf8(old.toJsonText())})
            insert.addBindValue(v);
        ASSERT_TRUE(insert.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("look"));
    const QByteArray bytes = sqlite() ? fpp::test::readBytes(path()) : QByteArray();

    const Ran listed = read({QStringLiteral("list"), QStringLiteral("--json")});
    ASSERT_EQ(listed.exit, 0) << listed.err.toStdString();
    EXPECT_EQ(uuidsOf(listed.out), QStringList{uuidOf(old)});
    const Ran shown = read({QStringLiteral("show"), QStringLiteral("1")});
    EXPECT_EQ(shown.exit, 0) << shown.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(shown.out.toUtf8()).toJson(QJsonDocument::Compact),
              jsonOf(old));
    EXPECT_EQ(dump(QStringLiteral("SELECT version FROM schema_version")), QStringLiteral("1"));
    if (sqlite()) {
        EXPECT_EQ(fpp::test::readBytes(path()), bytes);
    }
}

// One document that cannot be read is left out with a warning naming it;
// the other runs are listed and exported; showing it says why it cannot be.
TEST_P(CatalogueReadingTest, AnUnreadableDocumentIsSkippedWithAWarningNamingIt) {
    std::vector<qint64> ids;
    {
        auto opened = Catalogue::open(engine_->url());
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        for (int k = 0; k < 3; ++k)
            ids.push_back(
                *(*opened.value)
                     ->add(completedRun(QStringLiteral("S%1").arg(k), QStringLiteral("kb"), 5 * k))
                     .value);
    }
    ASSERT_TRUE(exec(QStringLiteral("UPDATE runs SET document = '{\"uuid\": broken' WHERE id = %1")
                         .arg(ids[1])));
    const QString warning =
        QStringLiteral("fpp-catalogue: warning: Run %1 of the catalogue %2 is left out: its "
                       "document cannot be read")
            .arg(ids[1])
            .arg(engine_->url());
    // The plain listing reads the listing's columns, not the documents: the
    // run is listed from them. The others read every document.
    const Ran listed = read({QStringLiteral("list")});
    EXPECT_EQ(listed.exit, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains(QStringLiteral("S1"))) << listed.out.toStdString();
    for (const QStringList& command : readingCommands()) {
        if (command.front() == QLatin1String("show") || command.size() == 1)
            continue;
        SCOPED_TRACE(command.join(' ').toStdString());
        const Ran ran = read(command);
        EXPECT_EQ(ran.exit, 0) << ran.err.toStdString();
        EXPECT_TRUE(ran.err.startsWith(warning)) << ran.err.toStdString();
        EXPECT_TRUE(ran.out.contains(QStringLiteral("S0")) &&
                    ran.out.contains(QStringLiteral("S2")))
            << ran.out.toStdString();
        EXPECT_FALSE(ran.out.contains(QStringLiteral("S1")));
    }
    const Ran shown = read({QStringLiteral("show"), QString::number(ids[1])});
    EXPECT_EQ(shown.exit, 1);
    EXPECT_TRUE(
        shown.err.startsWith(QStringLiteral("fpp-catalogue: Run %1 of the catalogue").arg(ids[1])))
        << shown.err.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Engines, CatalogueReadingTest,
                         testing::Values(Engine::Sqlite, Engine::Postgresql),
                         [](const testing::TestParamInfo<Engine>& param) {
                             return fpp::test::engineName(param.param);
                         });

// A catalogue in a folder nothing can be written to (read-only media, a
// share mounted read-only) is read all the same.
TEST(CatalogueReadOnlyTest, ACatalogueInAReadOnlyFolderIsRead) {
    fpp::test::TempDir dir;
    const QString folder = dir.filePath(QStringLiteral("share"));
    const RunDocument run = completedRun(QStringLiteral("ITO-7"), QStringLiteral("kb"));
    {
        auto opened =
            Catalogue::open(QStringLiteral("sqlite:") + folder + QStringLiteral("/c.sqlite"));
        ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
        ASSERT_TRUE((*opened.value)->add(run).ok());
    }
    QString whyNot;
    const auto readOnly = fpp::test::ReadOnlyFolder::of(folder, whyNot);
    if (!readOnly)
        GTEST_SKIP() << whyNot.toStdString();
    const QString url = QStringLiteral("sqlite:") + readOnly->path() + QStringLiteral("/c.sqlite");
    const Ran listed = runTool(
        {QStringLiteral("--catalogue"), url, QStringLiteral("list"), QStringLiteral("--json")});
    EXPECT_EQ(listed.exit, 0) << listed.err.toStdString();
    EXPECT_EQ(uuidsOf(listed.out), QStringList{uuidOf(run)});
    const Ran exported = runTool({QStringLiteral("--catalogue"), url, QStringLiteral("export"),
                                  QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(exported.exit, 0) << exported.err.toStdString();
    EXPECT_EQ(CsvFile::parse(exported.out).size(), 2u);
}
