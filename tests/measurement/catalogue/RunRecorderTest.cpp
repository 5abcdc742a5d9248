// SPDX-License-Identifier: MIT
// The recorder both front ends store a run through.
#include "measurement/catalogue/RunRecorder.h"

#include "measurement/catalogue/Catalogue.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "tests/support/TempDir.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Checks what RunRecorder does with a finished run: which files it writes, what it stores in the
// catalogue and which catalogue it picks. resultOf builds a small result that differs between
// tests only in its outcome and its times, and context supplies the same sample and operator each
// time. Each recording test works in a temporary folder with an SQLite catalogue addressed inside
// it, so the runs found there are the test's own.
RunResult resultOf(RunOutcome outcome) {
    RunResult r;
    r.outcome = outcome;
    r.message = QStringLiteral("as it ended");
    r.settings.conntype = QStringLiteral("USB");
    r.settings.R740addr = QStringLiteral("/dev/ttyUSB0");
    r.settings.i_target = 5;
    r.smuV = {0.1, 0.2};
    r.smuI = {0.0025, 0.005};
    r.vsenseV = {0.06, 0.12};
    r.repeatI = {0.005};
    r.repeatV = {0.12};
    r.sheetResistances = {108.7};
    r.validRepeats = 1;
    r.started = QDateTime::currentDateTime();
    r.ended = r.started.addSecs(4);
    return r;
}

// Filled by position, so a change in the order of RunContext's members must be followed here.
const RunContext context{
    QStringLiteral("Film 3"), QStringLiteral("kb"), QString(), QStringLiteral("1.0"), {}, {}};

} // namespace

// A completed run with saving on: four files, the document naming them, in
// the catalogue; a refused run: no files, in the catalogue all the same.
TEST(RunRecorderTest, SavesCompletedRunsOnlyAndCataloguesEveryRun) {
    fpp::test::TempDir dir;
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("c.sqlite"));
    // Both catalogue addresses are the same file. The count of two further down thus also shows
    // that a run is not stored twice.
    RunRecorder recorder(url, url);
    const RunSaving saving{dir.path(), QStringLiteral("Film 3")};

    const RunRecord completed = recorder.record(resultOf(RunOutcome::Completed), context, saving);
    ASSERT_TRUE(completed.saved && completed.saved->saved)
        << completed.saved->warning.toStdString();
    ASSERT_EQ(completed.document.files.size(), 4);
    EXPECT_EQ(completed.document.files[3], dir.filePath(QStringLiteral("Film 3 Run.json")));
    QFile file(completed.document.files[3]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The text includes the files list, and so the path of this very file. The list must therefore
    // be complete before the document is written.
    EXPECT_EQ(file.readAll(), completed.document.toJsonText());
    EXPECT_EQ(completed.stored.status, StoreOutcome::Status::Stored);
    EXPECT_TRUE(completed.catalogueWarnings.isEmpty());

    // The same saving is passed as before, so it is the outcome alone that keeps files from being
    // written. saved is then empty, not a record of a failed save.
    const RunRecord refused = recorder.record(resultOf(RunOutcome::Refused), context, saving);
    EXPECT_FALSE(refused.saved);
    EXPECT_TRUE(refused.document.files.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("Film 3 Run (2).json"))));

    // Opened anew through its address, so the runs are read from what was stored and not from the
    // recorder.
    auto opened = Catalogue::open(url);
    ASSERT_TRUE(opened.ok()) << opened.error.toStdString();
    const auto runs = (*opened.value)->list();
    ASSERT_TRUE(runs.ok());
    ASSERT_EQ(runs.value->size(), 2u);
    // The completed run was recorded first yet stands at index 1, behind the refused one.
    EXPECT_EQ(runs.value->at(1).document.uuid, completed.document.uuid);
    EXPECT_EQ(runs.value->at(1).document.files, completed.document.files);
}

// A catalogue neither the lab nor the station can open is a warning to show.
TEST(RunRecorderTest, ACatalogueThatCannotBeWrittenIsAWarning) {
    fpp::test::TempDir dir;
    // A regular file stands where the path needs a folder, so the catalogue cannot be created
    // whatever rights the user has.
    dir.writeFile(QStringLiteral("file"), "not a folder");
    const QString url = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("file/c.sqlite"));
    RunRecorder recorder(url, url);
    const RunRecord r = recorder.record(resultOf(RunOutcome::Stopped), context, std::nullopt);
    EXPECT_EQ(r.stored.status, StoreOutcome::Status::Failed);
    ASSERT_EQ(r.catalogueWarnings.size(), 1);
    EXPECT_TRUE(r.catalogueWarnings[0].startsWith(
        QStringLiteral("The run could not be stored in the catalogue: ")))
        << r.catalogueWarnings[0].toStdString();
}

TEST(RunRecorderTest, TheChosenCatalogueComesFirstThenTheEnvironmentThenTheProfileFolder) {
    // The environment belongs to the whole process. The old value is kept for the end, and the
    // variable is unset first so that one set on the machine cannot decide the first check.
    const QByteArray previous = qgetenv("FPP_CATALOGUE");
    qunsetenv("FPP_CATALOGUE");
    EXPECT_EQ(RunRecorder::catalogueUrl(QString(), QStringLiteral("/p")),
              QStringLiteral("sqlite:/p/catalogue.sqlite"));
    qputenv("FPP_CATALOGUE", "sqlite:/lab.sqlite");
    EXPECT_EQ(RunRecorder::catalogueUrl(QString(), QStringLiteral("/p")),
              QStringLiteral("sqlite:/lab.sqlite"));
    EXPECT_EQ(RunRecorder::catalogueUrl(QStringLiteral("postgresql://kb@h:5432/lab"),
                                        QStringLiteral("/p")),
              QStringLiteral("postgresql://kb@h:5432/lab"));
    // A null value means the variable was not set, which differs from set but empty. The checks
    // above use EXPECT, which does not return, so a failure still reaches this restore.
    if (previous.isNull())
        qunsetenv("FPP_CATALOGUE");
    else
        qputenv("FPP_CATALOGUE", previous);
}
