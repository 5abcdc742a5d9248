// SPDX-License-Identifier: MIT
#include "ApiToken.h"

#include "measurement/files/SettingsProfile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// Creates, stores, reloads and compares the secret that API clients present. loadOrCreate takes
// the secret from an existing file or makes one with newSecret and writes it, and it hands out a
// token only once reading or writing has succeeded. Comparison and fingerprint both work on
// SHA-256 digests of the secret's text, not of the raw random bytes.
constexpr int tokenBytes = 32;

QByteArray newSecret() {
    QByteArray raw(tokenBytes, Qt::Uninitialized);
    QRandomGenerator* random = QRandomGenerator::system();
    for (char& c : raw)
        c = char(random->bounded(256));
    // Each byte becomes two hex digits, so 32 bytes give a secret of 64 characters.
    return raw.toHex();
}

} // namespace

QString ApiToken::defaultPath() {
    return QDir(SettingsProfile::profileFolder()).filePath(QStringLiteral("api-token"));
}

std::optional<ApiToken> ApiToken::loadOrCreate(const QString& path, QString* error) {
    QFile existing(path);
    if (existing.exists()) {
        if (!existing.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("cannot read the token file %1: %2")
                         .arg(QDir::toNativeSeparators(path), existing.errorString());
            return std::nullopt;
        }
        // The newline written after the secret below must go, or no offered token would match.
        const QByteArray secret = existing.readAll().trimmed();
        // The limit counts characters, not random bytes. A file that falls short is reported and
        // left as it is, not replaced.
        if (secret.size() < 32) {
            *error = QStringLiteral("the token file %1 holds no token; remove it to make a new one")
                         .arg(QDir::toNativeSeparators(path));
            return std::nullopt;
        }
        return ApiToken(secret);
    }
    // The result is not looked at: a folder that could not be made shows as a failed open below.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray secret = newSecret();
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // partial token at the path.
    QSaveFile file(path);
    // The permissions are set before the token is written, so that no
    // moment exists in which others could read it.
    if (!file.open(QIODevice::WriteOnly) ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(secret + '\n') < 0 || !file.commit()) {
        *error = QStringLiteral("cannot write the token file %1: %2")
                     .arg(QDir::toNativeSeparators(path), file.errorString());
        return std::nullopt;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return ApiToken(secret);
}

bool ApiToken::equalInConstantTime(const QByteArray& a, const QByteArray& b) {
    // Compares digests of equal length, so neither the length nor the place
    // of the first difference shows in the time taken.
    const QByteArray x = QCryptographicHash::hash(a, QCryptographicHash::Sha256);
    const QByteArray y = QCryptographicHash::hash(b, QCryptographicHash::Sha256);
    unsigned char diff = 0;
    // Differences are gathered over all bytes with no early exit; a single differing bit leaves
    // diff nonzero.
    for (int i = 0; i < x.size(); ++i)
        diff |= static_cast<unsigned char>(x[i] ^ y[i]);
    return diff == 0;
}

bool ApiToken::matches(const QByteArray& offered) const {
    return equalInConstantTime(offered, secret_);
}

QString ApiToken::fingerprintOf(const QByteArray& secret) {
    return QString::fromLatin1(
        QCryptographicHash::hash(secret, QCryptographicHash::Sha256).toHex().left(12));
}
