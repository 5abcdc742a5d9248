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
#include <QTextEdit>
#include <optional>

namespace views {
namespace {

const char* const licenseFile = "LICENSE.txt";
const char* const packagedLicenseFile = "_internal/LICENSE.txt";
const char* const compiledLicense = ":/views/LICENSE.txt";

QString licensePath() {
    for (const char* candidate : {licenseFile, packagedLicenseFile}) {
        if (QFile::exists(QString::fromLatin1(candidate))) {
            return QString::fromLatin1(candidate);
        }
    }
    return QString::fromLatin1(compiledLicense);
}

// The text without a leading byte-order mark, when it is well-formed UTF-8.
std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    try {
        malvorin::decodeUtf8(bytes.toStdString());
    } catch (const malvorin::DecodeError&) {
        return std::nullopt;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    return QString::fromUtf8(bom ? bytes.mid(3) : bytes);
}

} // namespace

LicenseDialog::LicenseDialog() {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false); // no "?" in the title bar
    setWindowTitle(QStringLiteral("Teskor ") + QCoreApplication::applicationName() +
                   QStringLiteral(" ") + tr("License"));
    setWindowIcon(TeskorRC::windowIcon());

    license_box = new QTextEdit;
    license_box->setReadOnly(true);
    license_box->setText(readLicenseText());

    close_button = new QPushButton(tr("Close"));
    close_button->setDefault(true);
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);

    auto* grid = new QGridLayout(this);
    grid->addWidget(license_box, 0, 0);
    grid->addWidget(close_button, 1, 0, Qt::AlignRight);
    resize(550, 600);
}

QString LicenseDialog::readLicenseText() {
    QFile file(licensePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return unreadableNotice();
    }
    return decodeUtf8(file.readAll()).value_or(unreadableNotice());
}

QString LicenseDialog::unreadableNotice() {
    return tr("The software license could not be read. It is normally found in the file %1 "
              "or %2 in the program's folder.")
        .arg(QString::fromLatin1(licenseFile),
             QDir::toNativeSeparators(QString::fromLatin1(packagedLicenseFile)));
}

} // namespace views
