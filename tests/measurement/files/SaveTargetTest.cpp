// SPDX-License-Identifier: MIT
#include "measurement/files/SaveTarget.h"

#include "measurement/files/DataFileSaver.h"
#include "measurement/submodules/ValidPath.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using fpp::test::TempDir;
using fpp::test::writeBytes;

class SaveTargetTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString in(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }
    QStringList entries(const QString& folder) const {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }
    QTemporaryDir dir;
};

// Every refusal before a run, in the order the checks come; none of them
// leaves anything behind.
TEST_F(SaveTargetTest, RefusesWhatCannotTakeTheFiles) {
    ASSERT_TRUE(writeBytes(in(QStringLiteral("plain file")), "x"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("with file")));
    ASSERT_TRUE(writeBytes(in(QStringLiteral("with file/I-V")), "x"));
    const struct {
        QString directory;
        QString name;
        QString warning;
    } cases[] = {
        {QString(), QStringLiteral("S"), QStringLiteral("No directory specified")},
        {dir.path(), QString(), QStringLiteral("No file name specified")},
        {dir.path(), QStringLiteral("../escaped"),
         QStringLiteral("Sample name cannot contain \"/\": the files would leave the save "
                        "directory")},
        {dir.path(), QStringLiteral("films/a"),
         QStringLiteral("Sample name cannot contain \"/\": the files would leave the save "
                        "directory")},
        {dir.path(), QStringLiteral("."),
         QStringLiteral("Sample name cannot be \".\": it names a folder")},
        {dir.path(), QStringLiteral(".."),
         QStringLiteral("Sample name cannot be \"..\": it names a folder")},
        {QStringLiteral("relative/folder"), QStringLiteral("S"),
         QStringLiteral("Save directory must be an absolute path: \"%1\"")
             .arg(QDir::toNativeSeparators(QStringLiteral("relative/folder")))},
        {in(QStringLiteral("missing")), QStringLiteral("S"),
         QStringLiteral("Directory does not exist: \"%1\"")
             .arg(QDir::toNativeSeparators(in(QStringLiteral("missing"))))},
        {in(QStringLiteral("plain file")), QStringLiteral("S"),
         QStringLiteral("Save directory is not a folder: \"%1\"")
             .arg(QDir::toNativeSeparators(in(QStringLiteral("plain file"))))},
        {dir.path(), QStringLiteral("bad:name"),
         QStringLiteral("Specified file name not valid, cannot contain \\ / : * ? \" < > |")},
        // The Windows name rules hold for the sample name on every system.
        {dir.path(), QStringLiteral("a\tb"),
         QStringLiteral("Sample name cannot contain the control character U+0009")},
        {dir.path(), QStringLiteral("CON"),
         QStringLiteral("Sample name cannot be \"CON\": Windows keeps the name CON for a "
                        "device, with any extension")},
        // "nul.x Sheet-resistance.csv" would open the device.
        {dir.path(), QStringLiteral("nul.x"),
         QStringLiteral("Sample name cannot be \"nul.x\": Windows keeps the name NUL for a "
                        "device, with any extension")},
        {dir.path(), QString(240, QLatin1Char('n')),
         QStringLiteral("File name is too long: a name can have at most 255 characters, \"") +
             QString(240, QLatin1Char('n')) +
             QStringLiteral(" Current-voltage-sweep.csv\" has 266")},
        {in(QStringLiteral("with file")), QStringLiteral("S"),
         QStringLiteral("Cannot create the folder \"%1\": a file of that name exists")
             .arg(QDir::toNativeSeparators(in(QStringLiteral("with file/I-V"))))},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SaveTarget::problem(c.directory, c.name).value_or(QStringLiteral("(none)")),
                  c.warning)
            << c.directory.toStdString() << " | " << c.name.toStdString();
    }
    EXPECT_EQ(entries(dir.path()), (QStringList{"plain file", "with file"}));
    EXPECT_EQ(entries(in(QStringLiteral("with file"))), QStringList{"I-V"});
}

// Names that only look like the refused ones pass, and the check leaves the
// folder as it was.
TEST_F(SaveTargetTest, UsableFolderAndNamesPassAndLeaveNothing) {
    for (const QString& name :
         {QStringLiteral("Sample 1"), QStringLiteral("..film"), QStringLiteral("a.b"),
          QStringLiteral("..."), QStringLiteral("film "), QStringLiteral("NUL film"),
          QStringLiteral("COM10")}) {
        EXPECT_EQ(SaveTarget::problem(dir.path(), name), std::nullopt) << name.toStdString();
        EXPECT_EQ(SaveTarget::problem(dir.path() + QLatin1Char('/'), name), std::nullopt);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings")));
    EXPECT_EQ(SaveTarget::problem(dir.path(), QStringLiteral("Sample 1")), std::nullopt);
    EXPECT_EQ(entries(dir.path()), QStringList{"Settings"});
    EXPECT_TRUE(entries(in(QStringLiteral("Settings"))).isEmpty());
}

// The longest path of a save is the sweep file in "I-V", with the counter it
// would take: at the limit it passes, one over it is refused, naming the path.
TEST_F(SaveTargetTest, LongestPathOfTheSaveIsWithinTheLimit) {
    const TempDir deep;
    const QString tail = QStringLiteral("/I-V/") + QString(30, QLatin1Char('s')) +
                         QStringLiteral(" Current-voltage-sweep.csv");
    const QString folder = deep.folderOfLength(ValidPath::maxPathLength - int(tail.size()));
    const QString name(30, QLatin1Char('s'));
    EXPECT_EQ(SaveTarget::problem(folder, name), std::nullopt);
    // A taken name moves the save to " (2)", four characters longer.
    ASSERT_TRUE(writeBytes(
        folder + QStringLiteral("/") + name + QStringLiteral(" Sheet-resistance.csv"), "x"));
    const QString problem = SaveTarget::problem(folder, name).value_or(QString());
    EXPECT_TRUE(problem.startsWith(
        QStringLiteral("Save path too long: the files would have paths of up to %1 ")
            .arg(ValidPath::maxPathLength + 4)))
        << problem.toStdString();
    EXPECT_TRUE(problem.endsWith(
        QStringLiteral("over the limit of %1, as \"%2\"")
            .arg(ValidPath::maxPathLength)
            .arg(QDir::toNativeSeparators(folder + QStringLiteral("/I-V/") + name +
                                          QStringLiteral(" Current-voltage-sweep (2).csv")))))
        << problem.toStdString();
}

// A short sample name leaves the temporary each file is first written to
// longer than the file's name: the temporary's path counts.
TEST_F(SaveTargetTest, TemporaryBesideTheFileCountsTowardsTheLimit) {
    const TempDir deep;
    const QString folder = deep.folderOfLength(ValidPath::maxPathLength - 40);
    const QString shortest = folder + QStringLiteral("/I-V/S Current-voltage-sweep.csv");
    ASSERT_LE(ValidPath::pathLength(shortest), ValidPath::maxPathLength);
    EXPECT_TRUE(SaveTarget::problem(folder, QStringLiteral("S"))
                    .value_or(QString())
                    .startsWith(QStringLiteral("Save path too long")));
}

#ifdef Q_OS_WIN
// "\data" is the folder on the working directory's drive, as Explorer and cmd
// take it: checked, and the files saved there, whatever the separators.
TEST_F(SaveTargetTest, RootedFolderWithoutDriveIsOnTheCurrentDrive) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString rooted = QDir(dir.path()).absolutePath().mid(2); // no "C:"
    const QString native = QDir::toNativeSeparators(rooted);
    EXPECT_EQ(SaveTarget::problem(rooted, QStringLiteral("S")), std::nullopt);
    EXPECT_EQ(SaveTarget::problem(native, QStringLiteral("S")), std::nullopt);
    const Table rows{Row{Cell(QStringLiteral("a")), Cell(1LL)}};
    const SaveOutcome saved = DataFileSaver::save(native, QStringLiteral("S"), rows, rows, rows);
    EXPECT_TRUE(saved.saved) << saved.warning.toStdString();
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("S Sheet-resistance.csv"))).isFile());
    EXPECT_TRUE(QFileInfo(in(QStringLiteral("I-V/S Current-voltage-sweep.csv"))).isFile());
    // A trailing dot would put the files into the folder without it.
    EXPECT_EQ(SaveTarget::problem(native + QStringLiteral("\\Data."), QStringLiteral("S")),
              QStringLiteral("Save directory name cannot end with a dot: Windows would drop it "
                             "from \"Data.\""));
    QDir::setCurrent(previous);
}
#endif

} // namespace
