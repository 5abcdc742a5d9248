// SPDX-License-Identifier: MIT
#include "VersionFile.h"

#include "Pep440Version.h"
#include "malvorin/Errors.h"
#include "malvorin/Utf8.h"

namespace fpp::update {
namespace {

// Turns downloaded bytes into a verdict on the remote version. judge() parses the program's own
// version first, then tries the body through decodeUtf16() and, if that yields no version, through
// decodeUtf8(). versionFrom() cleans and parses each decoded text, and decide() compares the first
// one that parses. The functions share no state; failure travels as an empty optional until
// judge() words it as an Error.
bool isHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Undecodable bytes and text that does not parse both give nullopt, so judge() moves on to the
// next encoding in either case.
std::optional<Pep440Version> versionFrom(const std::optional<QString>& decoded) {
    return decoded ? Pep440Version::parse(versionText(*decoded)) : std::nullopt;
}

Result decide(const Pep440Version& remote, const Pep440Version& own) {
    const QString normalized = remote.normalized();
    // The normalised spelling is searched, so a remote "2.0beta1" is seen as "2.0b1" and reported
    // as UpToDate.
    const bool offered = remote > own && !normalized.contains(QLatin1Char('b'));
    return {offered ? Outcome::Available : Outcome::UpToDate, normalized, {}};
}

} // namespace

std::optional<QString> decodeUtf16(const QByteArray& bytes) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    bool bigEndian = false;
    qsizetype start = 0;
    if (bytes.size() >= 2 && data[0] == 0xFE && data[1] == 0xFF) {
        bigEndian = true;
        start = 2;
    } else if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
        start = 2;
    }
    QString text;
    text.reserve(static_cast<int>((bytes.size() - start) / 2));
    bool expectLow = false;
    for (qsizetype i = start; i < bytes.size(); i += 2) {
        const auto unit = static_cast<char16_t>(bigEndian ? (data[i] << 8) | data[i + 1]
                                                          : (data[i + 1] << 8) | data[i]);
        // A low surrogate must come exactly after a high one: D83D DE00 passes, while DE00 alone
        // or D83D 0041 fails here.
        if (expectLow != isLowSurrogate(unit)) {
            return std::nullopt;
        }
        expectLow = isHighSurrogate(unit);
        text.append(QChar(unit));
    }
    // The text ended on a high surrogate whose partner never came.
    if (expectLow) {
        return std::nullopt;
    }
    return text;
}

std::optional<QString> decodeUtf8(const QByteArray& bytes) {
    try {
        // Called only for its exception; QString::fromUtf8 would replace invalid bytes instead of
        // failing.
        malvorin::decodeUtf8(bytes.toStdString());
    } catch (const malvorin::DecodeError&) {
        return std::nullopt;
    }
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    return QString::fromUtf8(bom ? bytes.mid(3) : bytes);
}

QString versionText(const QString& decoded) {
    QString text = decoded.trimmed();
    // Done before parsing, where PEP 440 would read "1.0-1" as a post-release; here it becomes the
    // release 1.0.1.
    text.replace(QLatin1Char('-'), QLatin1Char('.'));
    int first = 0;
    int last = static_cast<int>(text.size());
    while (first < last && text.at(first) == QLatin1Char('v')) {
        ++first;
    }
    while (last > first && text.at(last - 1) == QLatin1Char('v')) {
        --last;
    }
    return text.mid(first, last - first);
}

Result judge(const QByteArray& body, const QString& ownVersion) {
    const std::optional<Pep440Version> own = Pep440Version::parse(ownVersion);
    if (!own) {
        return {
            Outcome::Error, {}, QStringLiteral("own version \"%1\" is not valid").arg(ownVersion)};
    }
    const std::optional<QString> utf16 = decodeUtf16(body);
    if (const auto remote = versionFrom(utf16)) {
        return decide(*remote, *own);
    }
    const std::optional<QString> utf8 = decodeUtf8(body);
    if (const auto remote = versionFrom(utf8)) {
        return decide(*remote, *own);
    }
    if (!utf16 && !utf8) {
        return {Outcome::Error, {}, QStringLiteral("version file is neither UTF-16 nor UTF-8")};
    }
    // UTF-8 is preferred for the message because ASCII text read as UTF-16 would show as unrelated
    // characters.
    const QString shown = versionText(utf8 ? *utf8 : *utf16).left(40);
    return {Outcome::Error, {}, QStringLiteral("\"%1\" is not a version number").arg(shown)};
}

} // namespace fpp::update
