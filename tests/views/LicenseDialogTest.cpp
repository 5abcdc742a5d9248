// SPDX-License-Identifier: MIT
#include "views/LicenseDialog.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <ostream>

using views::LicenseDialog;

namespace {

// Checks the licence window against files on disk. The parameterised cases fill a temporary
// folder, make it the working directory and only then build the dialog, because the lookup under
// test depends on the current directory. The remaining tests cover the window itself and the
// third-party notices, which are compared with the source file and with the licences that the npm
// packages declare. The FPP_ macros supply the paths of those reference files.
QByteArray repositoryLicense() {
    QFile file(QStringLiteral(FPP_LICENSE_TXT));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Null and empty differ here: a null array makes a folder, while an array that is empty but not
// null would be written as an empty file. Paths are relative to the temporary folder.
struct FileContent {
    const char* path;
    QByteArray bytes; // a null array makes a folder of that name
};

// The expected text is worked out when the suite is registered, before SetUp changes the working
// directory.
struct Lookup {
    const char* name;
    std::vector<FileContent> files;
    QString expected; // the text the window must show
};

// GoogleTest finds this overload through the namespace of Lookup and prints the case name instead
// of a dump of the object's bytes.
void PrintTo(const Lookup& lookup, std::ostream* os) {
    *os << lookup.name;
}

// Each case runs in a fresh working directory holding only its files.
class LicenseLookup : public testing::TestWithParam<Lookup> {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        // QFile does not create parent folders, so this one must exist before a case can write
        // into it.
        ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("_internal")));
        for (const FileContent& file : GetParam().files) {
            const QString path = dir_.filePath(QString::fromLatin1(file.path));
            // A folder named like the licence file exists but cannot be opened for writing or
            // reading as a file. That gives an unreadable file without relying on permissions,
            // which a privileged user would bypass.
            if (file.bytes.isNull()) {
                ASSERT_TRUE(QDir().mkpath(path));
                continue;
            }
            // Declared inside the loop so that its destructor flushes and closes the file before
            // the dialog reads it.
            QFile out(path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(file.bytes);
        }
        // Must be taken before the change below, since TearDown returns to this folder.
        previous_ = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(dir_.path()));
    }
    // The working directory belongs to the whole process, so it has to be put back for later
    // tests. This runs before dir_ is destroyed, so the folder is no longer the current one when
    // it is removed, which some platforms insist on.
    void TearDown() override { QDir::setCurrent(previous_); }

    QTemporaryDir dir_;
    QString previous_;
};

TEST_P(LicenseLookup, ShowsTheRightText) {
    const LicenseDialog dialog;
    EXPECT_EQ(dialog.license_box->toPlainText(), GetParam().expected);
}

// The literal is split because a hex escape takes in as many hex digits as follow it: without the
// break, the "e" would become part of \x9F.
const QByteArray nonAscii = "Gr\xC3\xB6\xC3\x9F"
                            "e \xC2\xA9 2026 \xE2\x80\x93 \xCE\xBC\xCE\xA9";

// The first file found decides. InvalidUtf8 has a good packaged file as well, yet expects the
// notice, so a bad file in the working directory must not fall through to the next place.
// TruncatedUtf8 ends two bytes into a three-byte sequence, which a decoder may hold back as
// incomplete instead of reporting as invalid. The lambda turns the names into test name suffixes,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Files, LicenseLookup,
    testing::Values(
        Lookup{"WorkingDirectoryFirst",
               {{"LICENSE.txt", "top licence"}, {"_internal/LICENSE.txt", "packaged licence"}},
               QStringLiteral("top licence")},
        Lookup{"PackagedFolderSecond",
               {{"_internal/LICENSE.txt", "packaged licence"}},
               QStringLiteral("packaged licence")},
        Lookup{"CompiledCopyLast", {}, QString::fromUtf8(repositoryLicense())},
        Lookup{"Utf8BeyondAscii", {{"LICENSE.txt", nonAscii}}, QString::fromUtf8(nonAscii)},
        Lookup{"InvalidUtf8",
               {{"LICENSE.txt", "caf\xE9 licence"}, {"_internal/LICENSE.txt", "ok"}},
               LicenseDialog::unreadableNotice()},
        Lookup{"TruncatedUtf8",
               {{"LICENSE.txt", "licence \xE2\x80"}},
               LicenseDialog::unreadableNotice()},
        Lookup{"Unreadable", {{"LICENSE.txt", QByteArray()}}, LicenseDialog::unreadableNotice()}),
    [](const testing::TestParamInfo<Lookup>& param) { return std::string(param.param.name); });

TEST(LicenseDialog, WindowShape) {
    LicenseDialog dialog;
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Teskor Roror Uzezazezud License"));
    EXPECT_TRUE(dialog.license_box->isReadOnly());
    EXPECT_EQ(dialog.close_button->text(), QStringLiteral("Close"));
    // Read before show(), so this is the size the dialog gives itself and not one the window
    // system settled on.
    EXPECT_EQ(dialog.size(), QSize(550, 600));
    EXPECT_FALSE(dialog.windowIcon().isNull());
    dialog.show();
    EXPECT_GT(dialog.close_button->geometry().left(), dialog.width() / 2); // at the right
    dialog.close_button->click();
    EXPECT_FALSE(dialog.isVisible());
}

// A file that cannot be opened gives empty bytes, just as an empty file does; callers have to
// notice that through their own checks.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The "license" field of an npm package's package.json.
QString npmLicense(const char* package) {
    // The macro must be a string literal, because it is joined to the rest of the path at compile
    // time.
    const QByteArray json = fileBytes(
        QStringLiteral(FPP_NPM_MODULES "/%1/package.json").arg(QString::fromLatin1(package)));
    // A missing file, broken JSON or an absent field each end as an empty string here, without an
    // error.
    return QJsonDocument::fromJson(json).object().value(QLatin1String("license")).toString();
}

// The row of the component table that starts with `component`.
QString noticeRow(const QString& notices, const QString& component) {
    // The first line with this prefix wins, so the prefix has to be long enough to tell components
    // apart: "Material Design Icons font" names the font's row.
    for (const QString& line : notices.split(QLatin1Char('\n'))) {
        if (line.startsWith(component)) {
            return line;
        }
    }
    return {};
}

TEST(LicenseDialog, SecondTabShowsTheThirdPartyNoticesOfTheSources) {
    const LicenseDialog dialog;
    const QString notices = dialog.notices_box->toPlainText();
    EXPECT_TRUE(dialog.notices_box->isReadOnly());
    EXPECT_EQ(notices, QString::fromUtf8(fileBytes(QStringLiteral(FPP_NOTICES))));
}

// Every component shipped or linked has its row, naming its licence; the
// fonts' licences are the ones their npm packages declare.
TEST(LicenseDialog, NoticesNameEachComponentWithItsLicence) {
    const QString notices = LicenseDialog::readThirdPartyNotices();
    struct Component {
        const char* row;
        QString licence;
    };
    for (const Component& c :
         {Component{"Qt 5", QStringLiteral("LGPL-3.0-only")},
          Component{"QCustomPlot", QStringLiteral("GPL-3.0-or-later")},
          Component{"spdlog", QStringLiteral("MIT")}, Component{"{fmt}", QStringLiteral("MIT")},
          Component{"Boost", QStringLiteral("BSL-1.0")},
          Component{"libbacktrace", QStringLiteral("BSD-3-Clause")},
          Component{"Material Design Icons font", npmLicense("@mdi/font")},
          Component{"Phosphor Icons font", npmLicense("@phosphor-icons/web")}}) {
        // Every string ends with the empty string, so without this check a package.json that could
        // not be read would make the comparison below pass.
        ASSERT_FALSE(c.licence.isEmpty()) << c.row;
        const QString row = noticeRow(notices, QString::fromLatin1(c.row));
        // A component without a row gives an empty string, which cannot end with a licence name
        // and so fails here. Trimming keeps padding or a carriage return at the end of the line
        // from mattering.
        EXPECT_TRUE(row.trimmed().endsWith(c.licence))
            << c.row << ": \"" << row.toStdString() << '"';
    }
    // The loop compares the notices with whatever the packages declare. These two lines fix the
    // values as well, so a package update that changes its licence is noticed even if the notices
    // were changed along with it.
    EXPECT_EQ(npmLicense("@mdi/font"), QStringLiteral("Apache-2.0"));
    EXPECT_EQ(npmLicense("@phosphor-icons/web"), QStringLiteral("MIT"));
    // What the program as a whole is distributed under, given QCustomPlot's GPL.
    EXPECT_TRUE(notices.contains(QLatin1String("version 3 or (at your option) any later")));
}

TEST(LicenseDialog, NoticeSaysWhereTheLicenceIsNormallyFound) {
    const QString notice = LicenseDialog::unreadableNotice();
    EXPECT_TRUE(notice.contains(QLatin1String("could not be read")));
    EXPECT_TRUE(notice.contains(QLatin1String("LICENSE.txt")));
    EXPECT_TRUE(notice.contains(QDir::toNativeSeparators(QStringLiteral("_internal/LICENSE.txt"))));
}

TEST(LicenseDialog, IsAModelessDialog) {
    LicenseDialog dialog;
    EXPECT_EQ(dialog.windowType(), Qt::Dialog);
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&dialog);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name),
              QStringLiteral("Teskor Roror Uzezazezud License"));
    dialog.show();
    EXPECT_FALSE(dialog.isModal());
    EXPECT_TRUE(dialog.close_button->isDefault());
    // The text box gets the key first and has to let it through to the dialog, which then closes.
    QTest::keyClick(dialog.license_box, Qt::Key_Escape); // from the text, where the focus is
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
