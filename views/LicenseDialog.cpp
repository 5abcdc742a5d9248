// SPDX-License-Identifier: MIT
#include "LicenseDialog.h"

#include "gui/util/TeskorRC.h"
#include "malvorin/Errors.h"
#include "malvorin/Utf8.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QIcon>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>
#include <optional>

namespace views {
namespace {

// Shows the licence and the third-party notices as plain text on two read-only tabs. The
// constructor fetches both texts through the static read functions, which share readUtf8(): it
// opens the path, checks the encoding and falls back to a notice for the user. The licence path is
// picked from two files on disk before the compiled copy, whereas the notices come only from the
// compiled resource.
const char* const licenseFile = "LICENSE.txt";
const char* const packagedLicenseFile = "_internal/LICENSE.txt";
const char* const compiledLicense = ":/views/LICENSE.txt";
const char* const compiledNotices = ":/views/THIRD-PARTY-NOTICES";

QString licensePath() {
    // The first path that exists wins. Only existence is tested, so a file that is there but
    // cannot be opened leads to the notice, not to the compiled copy.
    for (const char* candidate : {licenseFile, packagedLicenseFile}) {
        if (QFile::exists(QString::fromLatin1(candidate))) {
            return QString::fromLatin1(candidate);
        }
    }
    return QString::fromLatin1(compiledLicense);
}

QTextEdit* readOnlyBox(const QString& text) {
    auto* box = new QTextEdit;
    box->setReadOnly(true);
    // Plain text keeps anything in the file that looks like markup visible as written.
    box->setPlainText(text);
    return box;
}

// The text without a leading byte-order mark, when it is well-formed UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    try {
        // Called only for its exception; the result is dropped. QString::fromUtf8 does not report
        // bad bytes but replaces them, so it could not tell a damaged file from a good one.
        malvorin::decodeUtf8(bytes.toStdString());
    } catch (const malvorin::DecodeError&) {
        return std::nullopt;
    }
    // The byte-order mark is three bytes long, so EF BB BF 41 is decoded from the 41 on and gives
    // "A".
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    return QString::fromUtf8(bom ? bytes.mid(3) : bytes);
}

// The text of the file at `path`, or the short notice when it cannot be read
// or is not UTF-8.
QString readUtf8(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return LicenseDialog::unreadableNotice();
    }
    // An empty file is valid UTF-8 and gives an empty box, not the notice.
    return decodeUtf8(file.readAll()).value_or(LicenseDialog::unreadableNotice());
}

} // namespace

LicenseDialog::LicenseDialog() {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false); // no "?" in the title bar
    setWindowTitle(QStringLiteral("Teskor ") + QCoreApplication::applicationName() +
                   QStringLiteral(" ") + tr("License"));
    setWindowIcon(TeskorRC::windowIcon());

    // Both texts are read during construction, so a file changed later does not show in this
    // window.
    license_box = readOnlyBox(readLicenseText());
    notices_box = readOnlyBox(readThirdPartyNotices());
    notices_box->setLineWrapMode(QTextEdit::NoWrap); // the component table keeps its columns
    auto* tabs = new QTabWidget;
    tabs->addTab(license_box, tr("License"));
    tabs->addTab(notices_box, tr("Third-party components"));

    close_button = new QPushButton(tr("Close"));
    close_button->setDefault(true);
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(tabs, 0, 0);
    // The alignment keeps the button at its natural width instead of stretching it across the
    // grid.
    grid->addWidget(close_button, 1, 0, Qt::AlignRight);
    resize(550, 600);
}

QString LicenseDialog::readLicenseText() {
    return readUtf8(licensePath());
}

QString LicenseDialog::readThirdPartyNotices() {
    return readUtf8(QString::fromLatin1(compiledNotices));
}

QString LicenseDialog::unreadableNotice() {
    // Passing both paths in one arg() call fills %1 and %2 together, so a percent sign in the
    // first path could not be taken for a place marker. The second path gets the platform's
    // separators, a backslash on Windows.
    return tr("The software license could not be read. It is normally found in the file %1 "
              "or %2 in the program's folder.")
        .arg(QString::fromLatin1(licenseFile),
             QDir::toNativeSeparators(QString::fromLatin1(packagedLicenseFile)));
}

} // namespace views
