// SPDX-License-Identifier: MIT
#include "measurement/submodules/ValidPath.h"

#include "tests/support/ReadOnlyFolder.h"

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

INSTANTIATE_TEST_SUITE_P(
    Messages, ValidSaveCheck,
    ::testing::Values(
        CheckCase{"Data/Sample 1 Sheet-resistance.csv", ""},
        CheckCase{"Missing/Sample 1 Sheet-resistance.csv",
                  "Specified save directory does not exist"},
        CheckCase{"Data/", "No file name specified"},
        // The directory is tested before the file name.
        CheckCase{"Missing/", "Specified save directory does not exist"},
        CheckCase{"Missing/a?b.csv", "Specified save directory does not exist"},
        CheckCase{"Data/a:b.csv",
                  "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
        CheckCase{"Data/a?b.csv",
                  "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
        CheckCase{"Data/a\\b.csv",
                  "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
        CheckCase{"Data/a|b\"<>*.csv",
                  "Specified file name not valid, cannot contain \\ / : * ? \" < > |"},
        CheckCase{"Data//Sample.csv", ""}));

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

TEST_F(ValidPathTest, NameTooLongForTheFileSystemIsRefused) {
    const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral(".csv");
    EXPECT_FALSE(ValidPath::pathnameValid(path(longName)));
    EXPECT_EQ(ValidPath::validSaveCheck(path(longName)).second, invalidMessage);
    // A name that is long but allowed passes.
    const QString fine = QString(200, QLatin1Char('a')) + QStringLiteral(".csv");
    EXPECT_TRUE(ValidPath::validSaveCheck(path(fine)).first);
}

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
