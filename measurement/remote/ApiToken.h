// SPDX-License-Identifier: MIT
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The bearer token of the local API: made on first use from the system's
// random source and kept in a file that only its owner may read (the
// profile folder; on Windows that folder is the user's own). The token is
// never logged; what names it in logs and run documents is its fingerprint.
class ApiToken {
public:
    // The token in `path`, made and stored there when the file is missing;
    // nothing and the reason when it cannot be read or written.
    static std::optional<ApiToken> loadOrCreate(const QString& path, QString* error);
    // The default file: "api-token" in the profile folder.
    static QString defaultPath();

    explicit ApiToken(QByteArray secret) : secret_(std::move(secret)) {}
    // Whether `offered` is the token, in time that does not depend on where
    // they differ.
    bool matches(const QByteArray& offered) const;
    // The token itself, for the user to hand to a client (the window's
    // Copy Token); never for a log.
    const QByteArray& secret() const { return secret_; }
    // The first 12 hex digits of the token's SHA-256.
    QString fingerprint() const { return fingerprintOf(secret_); }
    static QString fingerprintOf(const QByteArray& secret);
    // The same comparison, for any two texts.
    static bool equalInConstantTime(const QByteArray& a, const QByteArray& b);

private:
    QByteArray secret_;
};
