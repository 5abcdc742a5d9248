// SPDX-License-Identifier: MIT
#include "measurement/files/SaveTarget.h"

#include "tests/support/FileBytes.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
         QStringLiteral("Save directory must be an absolute path: \"relative/folder\"")},
        {in(QStringLiteral("missing")), QStringLiteral("S"),
         QStringLiteral("Directory does not exist")},
        {in(QStringLiteral("plain file")), QStringLiteral("S"),
         QStringLiteral("Save directory is not a folder: \"%1\"")
             .arg(in(QStringLiteral("plain file")))},
        {dir.path(), QStringLiteral("bad:name"),
         QStringLiteral("Specified file name not valid, cannot contain \\ / : * ? \" < > |")},
        {dir.path(), QString(240, QLatin1Char('n')),
         QStringLiteral("Save directory or file name not valid")},
        {in(QStringLiteral("with file")), QStringLiteral("S"),
         QStringLiteral("Cannot create the folder \"%1\": a file of that name exists")
             .arg(in(QStringLiteral("with file/I-V")))},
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
    for (const QString& name : {QStringLiteral("Sample 1"), QStringLiteral("..film"),
                                QStringLiteral("a.b"), QStringLiteral("...")}) {
        EXPECT_EQ(SaveTarget::problem(dir.path(), name), std::nullopt) << name.toStdString();
        EXPECT_EQ(SaveTarget::problem(dir.path() + QLatin1Char('/'), name), std::nullopt);
    }
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Settings")));
    EXPECT_EQ(SaveTarget::problem(dir.path(), QStringLiteral("Sample 1")), std::nullopt);
    EXPECT_EQ(entries(dir.path()), QStringList{"Settings"});
    EXPECT_TRUE(entries(in(QStringLiteral("Settings"))).isEmpty());
}

} // namespace
