// SPDX-License-Identifier: MIT
#include "measurement/files/DataFileSaver.h"

#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

using fpp::test::readBytes;
using fpp::test::writeBytes;

const Table sweep{{QStringLiteral("Applied outer voltage (V)"),
                   QStringLiteral("Measured outer current (A)"),
                   QStringLiteral("Measured inner voltage (V)")},
                  {0.01, 1.5e-06, 0.0001},
                  {0.02, 3e-06, 0.0002}};
const Table results{{QStringLiteral("Applied outer current (A)"),
                     QStringLiteral("Measured inner voltage (V)"),
                     QStringLiteral("Sheet resistance (Ohms per square)")},
                    {3e-06, 0.0002, 302.1}};
const Table settings{{QStringLiteral("Connection Type"), QStringLiteral("USB")},
                     {QStringLiteral("Range"), 1LL},
                     {QStringLiteral("Thickness Correction Factor"), 1LL}};

const QByteArray sweepBytes = "Applied outer voltage (V),Measured outer current (A),"
                              "Measured inner voltage (V)\r\n"
                              "0.01,1.5e-06,0.0001\r\n"
                              "0.02,3e-06,0.0002\r\n";
const QByteArray resultBytes = "Applied outer current (A),Measured inner voltage (V),"
                               "Sheet resistance (Ohms per square)\r\n"
                               "3e-06,0.0002,302.1\r\n";
const QByteArray settingsBytes =
    "Connection Type,USB\r\nRange,1\r\nThickness Correction Factor,1\r\n";

class DataFileSaverTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString in(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    SaveOutcome save(const QString& base = QStringLiteral("Sample 1")) {
        return DataFileSaver::save(dir.path(), base, sweep, results, settings);
    }
    QStringList everyFile() const {
        QStringList found;
        for (const QString& sub :
             {QString(), QStringLiteral("/I-V"), QStringLiteral("/Settings")}) {
            for (const QString& name : QDir(dir.path() + sub).entryList(QDir::Files | QDir::Hidden))
                found.append(sub + QLatin1Char('/') + name);
        }
        found.sort();
        return found;
    }

    QTemporaryDir dir;
};

TEST_F(DataFileSaverTest, FirstSaveCreatesFoldersAndTheThreeFiles) {
    const SaveOutcome outcome = save();
    ASSERT_TRUE(outcome.saved) << outcome.warning.toStdString();
    EXPECT_TRUE(outcome.warning.isEmpty());
    EXPECT_EQ(outcome.savedDirectory, dir.path());
    const QStringList expected{in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv")),
                               in(QStringLiteral("Sample 1 Sheet-resistance.csv")),
                               in(QStringLiteral("Settings/Sample 1 Settings.csv"))};
    EXPECT_EQ(outcome.files, expected);
    EXPECT_EQ(readBytes(expected[0]), sweepBytes);
    EXPECT_EQ(readBytes(expected[1]), resultBytes);
    EXPECT_EQ(readBytes(expected[2]), settingsBytes);
    // Nothing else is left behind (no temporaries).
    EXPECT_EQ(everyFile(),
              (QStringList{"/I-V/Sample 1 Current-voltage-sweep.csv",
                           "/Sample 1 Sheet-resistance.csv", "/Settings/Sample 1 Settings.csv"}));
}

TEST_F(DataFileSaverTest, FurtherSavesTakeTheNextCounter) {
    ASSERT_TRUE(save().saved);
    const SaveOutcome second = save();
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.files,
              (QStringList{in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep (2).csv")),
                           in(QStringLiteral("Sample 1 Sheet-resistance (2).csv")),
                           in(QStringLiteral("Settings/Sample 1 Settings (2).csv"))}));
    const SaveOutcome third = save();
    ASSERT_TRUE(third.saved);
    EXPECT_EQ(third.files[1], in(QStringLiteral("Sample 1 Sheet-resistance (3).csv")));
    EXPECT_EQ(readBytes(third.files[2]), settingsBytes);
    EXPECT_EQ(everyFile().size(), 9);
}

// Only the sheet-resistance file decides the counter: deleting it frees the
// plain names, and the old sweep and settings files are replaced.
TEST_F(DataFileSaverTest, DeletedSheetResistanceFileFreesThePlainNames) {
    ASSERT_TRUE(save().saved);
    ASSERT_TRUE(save().saved);
    ASSERT_TRUE(writeBytes(in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv")), "old"));
    ASSERT_TRUE(QFile::remove(in(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
    const SaveOutcome again = save();
    ASSERT_TRUE(again.saved);
    EXPECT_EQ(again.files[1], in(QStringLiteral("Sample 1 Sheet-resistance.csv")));
    EXPECT_EQ(readBytes(again.files[0]), sweepBytes);
    // With (2) taken and the plain name free again, a gap is filled first.
    ASSERT_TRUE(QFile::remove(in(QStringLiteral("Sample 1 Sheet-resistance (2).csv"))));
    EXPECT_EQ(DataFileSaver::chooseCounter(dir.path(), QStringLiteral("Sample 1")), 2);
}

TEST_F(DataFileSaverTest, SweepOrSettingsFilesDoNotMoveTheCounter) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("I-V")));
    ASSERT_TRUE(writeBytes(in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv")), "old"));
    EXPECT_EQ(DataFileSaver::chooseCounter(dir.path(), QStringLiteral("Sample 1")), 0);
}

TEST_F(DataFileSaverTest, RefusalsComeInOrderAndWriteNothing) {
    const struct {
        QString directory;
        QString base;
        const char* warning;
    } cases[] = {
        {QString(), QString(), "No directory specified"},
        {dir.path(), QString(), "No file name specified"},
        {in(QStringLiteral("missing")), QStringLiteral("S"), "Directory does not exist"},
        // The sample name is checked by the path check before anything is written.
        {dir.path(), QStringLiteral("bad:name"),
         "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
        {dir.path(), QString(300, QLatin1Char('n')), "Save directory or file name not valid"},
    };
    for (const auto& c : cases) {
        const SaveOutcome outcome =
            DataFileSaver::save(c.directory, c.base, sweep, results, settings);
        EXPECT_FALSE(outcome.saved);
        EXPECT_EQ(outcome.warning, QString::fromUtf8(c.warning));
        EXPECT_TRUE(outcome.files.isEmpty());
    }
    EXPECT_TRUE(everyFile().isEmpty());
}

// An existing relative directory passes "exists" but has no root: the path
// check refuses it.
TEST_F(DataFileSaverTest, RelativeDirectoryIsRefusedByThePathCheck) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(QDir().mkdir(QStringLiteral("rel")));
    const SaveOutcome outcome =
        DataFileSaver::save(QStringLiteral("rel"), QStringLiteral("S"), sweep, results, settings);
    QDir::setCurrent(previous);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.warning, QStringLiteral("Save directory or file name not valid"));
}

TEST_F(DataFileSaverTest, FolderThatCannotBeCreatedCancelsWithAReport) {
    // A plain file where the "Settings" folder should go.
    ASSERT_TRUE(writeBytes(in(QStringLiteral("Settings")), "not a folder"));
    const SaveOutcome outcome = save();
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.warning,
              QStringLiteral("Unable to create save data folders, saving cancelled"));
    EXPECT_TRUE(outcome.errorReport.contains(QStringLiteral("Settings")));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("I-V"))));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
}

// A write that fails part-way leaves none of the three files: the settings
// target (the last of the three) is a folder and cannot be written, so the
// sweep and sheet-resistance files, already written to temporaries, must not
// appear either.
TEST_F(DataFileSaverTest, FailedWriteLeavesNoFileBehind) {
    ASSERT_TRUE(QDir().mkpath(in(QStringLiteral("Settings/Sample 1 Settings.csv"))));
    const SaveOutcome outcome = save();
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.warning, QStringLiteral("Unable to write data files, saving cancelled"));
    EXPECT_FALSE(outcome.errorReport.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("Sample 1 Sheet-resistance.csv"))));
    EXPECT_FALSE(QFileInfo::exists(in(QStringLiteral("I-V/Sample 1 Current-voltage-sweep.csv"))));
    EXPECT_TRUE(everyFile().isEmpty());
}

TEST_F(DataFileSaverTest, ReadOnlyDirectoryRefusesWithoutWriting) {
    if (geteuid() == 0)
        GTEST_SKIP() << "permission bits do not stop root";
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("I-V")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings")));
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    const SaveOutcome outcome = save();
    QFile::setPermissions(dir.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(outcome.saved);
    EXPECT_EQ(outcome.warning, QStringLiteral("Save directory or file name not valid"));
    EXPECT_TRUE(everyFile().isEmpty());
}

TEST(DataFileNames, CounterFormsOfTheThreeKinds) {
    EXPECT_EQ(DataFileSaver::fileName(QStringLiteral("B"), QStringLiteral("Sheet-resistance"), 0),
              QStringLiteral("B Sheet-resistance.csv"));
    EXPECT_EQ(DataFileSaver::fileName(QStringLiteral("B"), QStringLiteral("Settings"), 12),
              QStringLiteral("B Settings (12).csv"));
}

} // namespace
