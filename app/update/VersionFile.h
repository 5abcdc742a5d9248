// SPDX-License-Identifier: MIT
#pragma once

#include "UpdateResult.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Reading the remote version file: its text encoding and the decision whether
// the version it names is offered to the user.
namespace fpp::update {

// UTF-16 with a byte-order mark choosing the byte order, little-endian without
// one. nullopt for an odd number of bytes or an unpaired surrogate.
std::optional<QString> decodeUtf16(const QByteArray& bytes);

// Strict UTF-8 (no overlong forms, no encoded surrogates, nothing above
// U+10FFFF); a leading byte-order mark is dropped. nullopt when invalid.
std::optional<QString> decodeUtf8(const QByteArray& bytes);

// The decoded file text as a version text: surrounding white space removed,
// every "-" made ".", and "v" characters removed from both ends.
QString versionText(const QString& decoded);

// The whole decision for a downloaded body against the program's own version:
// a newer release whose normalised text has no "b" (no beta) is Available;
// any other valid version is UpToDate; no valid version is an Error.
//
// The body is tried as UTF-16 first and, when that is not valid UTF-16 or does
// not read as a version, as UTF-8: plain ASCII of even length is formally valid
// UTF-16 (as CJK characters), and its author meant the ASCII.
Result judge(const QByteArray& body, const QString& ownVersion);

} // namespace fpp::update
