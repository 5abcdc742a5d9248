// SPDX-License-Identifier: MIT
#include "measurement/submodules/ValidPath.h"

#include "tests/support/ReadOnlyFolder.h"
#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const QString forbiddenMessage =
    QStringLiteral("Specified file name not valid, cannot contain \\ / : * ? \" < > |");
const QString invalidMessage = QStringLiteral("Save directory or file name not valid");

class ValidPathTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
};

struct CheckCase {
    const char* relative; // under the temporary folder
    const char* message;  // empty: valid
};

class ValidSaveCheck : public ValidPathTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ValidSaveCheck, GivesTheFirstFailingTestsMessage) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Data")));
    const auto& c = GetParam();
    const auto result = ValidPath::validSaveCheck(path(QString::fromUtf8(c.relative)));
    EXPECT_EQ(result.second, QString::fromUtf8(c.message));
    EXPECT_EQ(result.first, QString::fromUtf8(c.message).isEmpty());
}

const CheckCase checkCases[] = {
    CheckCase{"Data/Sample 1 Sheet-resistance.csv", ""},
    CheckCase{"Missing/Sample 1 Sheet-resistance.csv", "Specified save directory does not exist"},
    CheckCase{"Data/", "No file name specified"},
    // The directory is tested before the file name.
    CheckCase{"Missing/", "Specified save directory does not exist"},
    CheckCase{"Missing/a?b.csv", "Specified save directory does not exist"},
    CheckCase{"Data/a:b.csv", "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
    CheckCase{"Data/a?b.csv", "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
#ifdef Q_OS_WIN
    // A separator here: the folder "a" is not there.
    CheckCase{"Data/a\\b.csv", "Specified save directory does not exist"},
#else
    CheckCase{"Data/a\\b.csv", "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
#endif
    CheckCase{"Data/a|b\"<>*.csv",
              "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
    CheckCase{"Data//Sample.csv", ""},
};

INSTANTIATE_TEST_SUITE_P(Messages, ValidSaveCheck, ::testing::ValuesIn(checkCases));

TEST_F(ValidPathTest, BareFileNameHasNoDirectory) {
    EXPECT_EQ(ValidPath::validSaveCheck(QStringLiteral("Sample.csv")).second,
              QStringLiteral("No save directory specified"));
    EXPECT_EQ(ValidPath::validSaveCheck(QString()).second,
              QStringLiteral("No save directory specified"));
}

TEST_F(ValidPathTest, ForbiddenMessageListsTheNineCharacters) {
    EXPECT_EQ(ValidPath::validSaveCheck(path(QStringLiteral("x*y.csv"))).second, forbiddenMessage);
    EXPECT_TRUE(forbiddenMessage.endsWith(QLatin1Char('|')));
}

// An existing relative folder has no drive (no root): the drive error becomes
// the fifth message.
TEST_F(ValidPathTest, RelativeDirectoryIsRefusedThroughTheDriveError) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Rel")));
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const auto result = ValidPath::validSaveCheck(QStringLiteral("Rel/Sample.csv"));
    EXPECT_THROW(ValidPath::pathnameValid(QStringLiteral("Rel/Sample.csv")), ValidPath::DriveError);
    EXPECT_THROW(ValidPath::pathExistsOrCreatable(QStringLiteral("Rel/Sample.csv")),
                 ValidPath::DriveError);
    QDir::setCurrent(previous);
    EXPECT_FALSE(result.first);
    EXPECT_EQ(result.second, invalidMessage);
}

// A name over 255 characters is refused with the limit and the name, on
// Windows too, where the system's own query does not call it invalid.
TEST_F(ValidPathTest, NameTooLongForTheFileSystemIsRefused) {
    const QString longName = QString(252, QLatin1Char('a')) + QStringLiteral(".csv");
    EXPECT_FALSE(ValidPath::pathnameValid(path(longName)));
    EXPECT_EQ(ValidPath::validSaveCheck(path(longName)).second,
              QStringLiteral("File name is too long: a name can have at most 255 characters, "
                             "\"%1\" has 256")
                  .arg(longName));
    EXPECT_FALSE(ValidPath::pathnameValid(path(longName + QStringLiteral("/x.csv"))));
    // The longest name allowed passes, unless (on Windows) the whole path
    // is then over the path limit.
    const QString fine = longName.mid(1);
    EXPECT_TRUE(ValidPath::pathnameValid(path(fine)));
    const auto check = ValidPath::validSaveCheck(path(fine));
    if (ValidPath::pathLength(path(fine)) <= ValidPath::maxPathLength)
        EXPECT_TRUE(check.first) << check.second.toStdString();
    else
        EXPECT_TRUE(check.second.startsWith(QStringLiteral("Save path too long")));
}

// A new file's name keeps the Windows name rules on every system, so the
// files copy to a Windows share; a file that is there already keeps its name.
TEST_F(ValidPathTest, NewFileNamesKeepTheWindowsRules) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"NUL.csv", "File name cannot be \"NUL.csv\": Windows keeps the name NUL for a device, "
                    "with any extension"},
        {"com1.txt", "File name cannot be \"com1.txt\": Windows keeps the name COM1 for a "
                     "device, with any extension"},
        {"a\tb.csv", "File name cannot contain the control character U+0009"},
        {"notes.", "File name cannot end with a dot: Windows would drop it from \"notes.\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidPath::validSaveCheck(path(QString::fromUtf8(c.name))).second,
                  QString::fromUtf8(c.message))
            << c.name;
#ifndef Q_OS_WIN
    QFile existing(path(QStringLiteral("aux.csv")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    EXPECT_TRUE(ValidPath::validSaveCheck(existing.fileName()).first);
#endif
}

// The whole path may have maxPathLength characters (bytes outside Windows),
// not one more; the refusal names the limit and the path.
TEST_F(ValidPathTest, PathOverTheLimitIsRefused) {
    const fpp::test::TempDir deep;
    const QString name = QStringLiteral("Sample Sheet-resistance.csv");
    const QString folder = deep.folderOfLength(ValidPath::maxPathLength - int(name.size()) - 1);
    const QString atLimit = folder + QLatin1Char('/') + name;
    EXPECT_EQ(ValidPath::pathLength(atLimit), ValidPath::maxPathLength);
    EXPECT_EQ(ValidPath::validSaveCheck(atLimit), std::make_pair(true, QString()));
    const QString over = folder + QStringLiteral("/S") + name;
#ifdef Q_OS_WIN
    const QString unit = QStringLiteral("characters");
#else
    const QString unit = QStringLiteral("bytes");
#endif
    EXPECT_EQ(ValidPath::validSaveCheck(over).second,
              QStringLiteral("Save path too long: the files would have paths of up to %1 %2, "
                             "over the limit of %3, as \"%4\"")
                  .arg(ValidPath::maxPathLength + 1)
                  .arg(unit)
                  .arg(ValidPath::maxPathLength)
                  .arg(QDir::toNativeSeparators(over)));
}

#ifdef Q_OS_WIN
// "\data\x.csv" is on the working directory's drive, as Explorer and cmd
// take it, however its separators are written.
TEST_F(ValidPathTest, RootedPathWithoutDriveIsOnTheCurrentDrive) {
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Data")));
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString onDrive = QDir(dir.path()).absoluteFilePath(QStringLiteral("Data/S.csv"));
    ASSERT_EQ(onDrive.at(1), QLatin1Char(':'));
    const QString rooted = onDrive.mid(2);
    for (const QString& given : {rooted, QDir::toNativeSeparators(rooted)}) {
        EXPECT_EQ(ValidPath::anchored(given), onDrive.left(2) + given);
        EXPECT_NO_THROW(EXPECT_TRUE(ValidPath::pathnameValid(given)));
        EXPECT_EQ(ValidPath::validSaveCheck(given), std::make_pair(true, QString()));
        EXPECT_EQ(ValidPath::pathLength(given), onDrive.size());
    }
    // Another drive's path and a network path stay as they are.
    EXPECT_EQ(ValidPath::anchored(QStringLiteral("Q:\\data")), QStringLiteral("Q:\\data"));
    EXPECT_EQ(ValidPath::anchored(QStringLiteral("\\\\server\\share\\x")),
              QStringLiteral("\\\\server\\share\\x"));
    QDir::setCurrent(previous);
}

// A trailing dot or space in a folder's name typed on Windows would put the
// files in another folder: refused before the folder is even looked for.
TEST_F(ValidPathTest, FolderNamesKeepTheRulesOnWindows) {
    EXPECT_EQ(ValidPath::folderNamesProblem(path(QStringLiteral("Data."))),
              QStringLiteral("Save directory name cannot end with a dot: Windows would drop it "
                             "from \"Data.\""));
    EXPECT_EQ(ValidPath::folderNamesProblem(QStringLiteral("\\\\server\\share\\aux\\x")),
              QStringLiteral("Save directory name cannot be \"aux\": Windows keeps the name AUX "
                             "for a device, with any extension"));
    EXPECT_EQ(ValidPath::folderNamesProblem(dir.path()), std::nullopt);
}
#else
TEST_F(ValidPathTest, FolderNamesAreTheSystemsOutsideWindows) {
    EXPECT_EQ(ValidPath::folderNamesProblem(path(QStringLiteral("Data. /aux"))), std::nullopt);
}
#endif

TEST_F(ValidPathTest, PathnameValidAcceptsAbsentNamesAndRefusesEmptyOrNul) {
    EXPECT_FALSE(ValidPath::pathnameValid(QString()));
    EXPECT_TRUE(ValidPath::pathnameValid(QStringLiteral("/no-such-folder-here/or/there.csv")));
    EXPECT_TRUE(ValidPath::pathnameValid(path(QStringLiteral("file.csv"))));
    QString withNul = path(QStringLiteral("a"));
    withNul.append(QChar(u'\0'));
    withNul.append(QStringLiteral("b.csv"));
    EXPECT_FALSE(ValidPath::pathnameValid(withNul));
    EXPECT_EQ(ValidPath::validSaveCheck(withNul).second, invalidMessage);
}

TEST_F(ValidPathTest, CreatableNeedsAnExistingWritableFolder) {
    EXPECT_TRUE(ValidPath::pathCreatable(path(QStringLiteral("new.csv"))));
    EXPECT_FALSE(ValidPath::pathCreatable(path(QStringLiteral("missing/new.csv"))));
    EXPECT_TRUE(ValidPath::pathExistsOrCreatable(path(QStringLiteral("new.csv"))));
    EXPECT_FALSE(ValidPath::pathExistsOrCreatable(path(QStringLiteral("missing/new.csv"))));
    // No directory part: the working directory is judged.
    EXPECT_EQ(ValidPath::pathCreatable(QStringLiteral("x.csv")), ::access(".", W_OK) == 0);
}

// Existence is tested before write access, so an existing file in a folder
// no file can be created in passes, and a new one does not. (For root, whom
// permission bits do not stop, the folder is a read-only view.)
TEST_F(ValidPathTest, ReadOnlyFolderRefusesOnlyNewFiles) {
    const QString folder = path(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile existing(folder + QStringLiteral("/old.csv"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QString whyNot;
    const auto readOnly = fpp::test::ReadOnlyFolder::of(folder, whyNot);
    if (!readOnly)
        GTEST_SKIP() << whyNot.toStdString();
    EXPECT_TRUE(ValidPath::validSaveCheck(readOnly->path() + QStringLiteral("/old.csv")).first);
    EXPECT_EQ(ValidPath::validSaveCheck(readOnly->path() + QStringLiteral("/new.csv")).second,
              invalidMessage);
}

} // namespace
