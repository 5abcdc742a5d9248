// SPDX-License-Identifier: MIT
#include "Pep440Version.h"

#include <QRegularExpression>
#include <algorithm>

namespace fpp::update {
namespace {

// The grammar of PEP 440 (Appendix B, as used by Python packaging), matched
// case-insensitively against the whole text after surrounding white space is removed.
const QRegularExpression& versionPattern() {
    static const QRegularExpression pattern(QStringLiteral(R"(^v?
            (?:(?<epoch>[0-9]+)!)?
            (?<release>[0-9]+(?:\.[0-9]+)*)
            (?<pre>
                [-_.]?
                (?<pre_l>alpha|a|beta|b|preview|pre|c|rc)
                [-_.]?
                (?<pre_n>[0-9]+)?
            )?
            (?<post>
                (?:-(?<post_n1>[0-9]+))
                |
                (?:
                    [-_.]?
                    (?<post_l>post|rev|r)
                    [-_.]?
                    (?<post_n2>[0-9]+)?
                )
            )?
            (?<dev>
                [-_.]?
                (?<dev_l>dev)
                [-_.]?
                (?<dev_n>[0-9]+)?
            )?
            (?:\+(?<local>[a-z0-9]+(?:[-_.][a-z0-9]+)*))?
            $)"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::ExtendedPatternSyntaxOption);
    return pattern;
}

bool isDigits(const QString& text) {
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return !text.isEmpty();
}

// "007" -> "7", "" -> "0": the digit string of the number's value.
QString canonicalDigits(const QString& digits) {
    int first = 0;
    while (first < digits.size() - 1 && digits.at(first) == QLatin1Char('0')) {
        ++first;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits.mid(first);
}

// Compares two canonical digit strings by numeric value.
int compareDigits(const QString& a, const QString& b) {
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

int sign(int value) {
    return (value > 0) - (value < 0);
}

QString preLetter(const QString& spelling) {
    const QString lower = spelling.toLower();
    if (lower == QLatin1String("alpha") || lower == QLatin1String("a")) {
        return QStringLiteral("a");
    }
    if (lower == QLatin1String("beta") || lower == QLatin1String("b")) {
        return QStringLiteral("b");
    }
    return QStringLiteral("rc"); // c, rc, pre, preview
}

// Compares two optional numbers where a missing one ranks as `missingRank`
// (-1 below every number, +1 above every number).
int compareOptional(const std::optional<QString>& a, const std::optional<QString>& b,
                    int missingRank) {
    if (a && b) {
        return compareDigits(*a, *b);
    }
    if (!a && !b) {
        return 0;
    }
    return a ? -missingRank : missingRank;
}

} // namespace

std::optional<Pep440Version> Pep440Version::parse(const QString& text) {
    const QRegularExpressionMatch m = versionPattern().match(text.trimmed());
    if (!m.hasMatch()) {
        return std::nullopt;
    }
    Pep440Version v;
    v.epoch_ = canonicalDigits(m.captured(QStringLiteral("epoch")));
    for (const QString& part : m.captured(QStringLiteral("release")).split(QLatin1Char('.'))) {
        v.release_.append(canonicalDigits(part));
    }
    if (!m.captured(QStringLiteral("pre")).isEmpty()) {
        v.pre_ = PreRelease{preLetter(m.captured(QStringLiteral("pre_l"))),
                            canonicalDigits(m.captured(QStringLiteral("pre_n")))};
    }
    if (!m.captured(QStringLiteral("post")).isEmpty()) {
        const QString n1 = m.captured(QStringLiteral("post_n1"));
        v.post_ = canonicalDigits(n1.isEmpty() ? m.captured(QStringLiteral("post_n2")) : n1);
    }
    if (!m.captured(QStringLiteral("dev")).isEmpty()) {
        v.dev_ = canonicalDigits(m.captured(QStringLiteral("dev_n")));
    }
    const QString local = m.captured(QStringLiteral("local"));
    if (!local.isEmpty()) {
        for (const QString& part :
             local.toLower().split(QRegularExpression(QStringLiteral("[-_.]")))) {
            v.local_.append(isDigits(part) ? canonicalDigits(part) : part);
        }
    }
    return v;
}

QString Pep440Version::normalized() const {
    QString text;
    if (epoch_ != QLatin1String("0")) {
        text += epoch_ + QLatin1Char('!');
    }
    text += release_.join(QLatin1Char('.'));
    if (pre_) {
        text += pre_->letter + pre_->number;
    }
    if (post_) {
        text += QStringLiteral(".post") + *post_;
    }
    if (dev_) {
        text += QStringLiteral(".dev") + *dev_;
    }
    if (!local_.isEmpty()) {
        text += QLatin1Char('+') + local_.join(QLatin1Char('.'));
    }
    return text;
}

int Pep440Version::compare(const Pep440Version& a, const Pep440Version& b) {
    if (const int c = compareDigits(a.epoch_, b.epoch_); c != 0) {
        return sign(c);
    }
    if (const int c = compareRelease(a.release_, b.release_); c != 0) {
        return c;
    }
    if (const int c = comparePre(a, b); c != 0) {
        return c;
    }
    // No post release sorts before any post release; no dev release after any.
    if (const int c = sign(compareOptional(a.post_, b.post_, -1)); c != 0) {
        return c;
    }
    if (const int c = sign(compareOptional(a.dev_, b.dev_, +1)); c != 0) {
        return c;
    }
    return compareLocal(a.local_, b.local_);
}

// Release segments compare as numbers, with trailing zeros ignored: 1.0 == 1.0.0.
int Pep440Version::compareRelease(const QStringList& a, const QStringList& b) {
    const auto size = std::max(a.size(), b.size());
    const QString zero = QStringLiteral("0");
    for (int i = 0; i < size; ++i) {
        const QString& x = i < a.size() ? a.at(i) : zero;
        const QString& y = i < b.size() ? b.at(i) : zero;
        if (const int c = compareDigits(x, y); c != 0) {
            return sign(c);
        }
    }
    return 0;
}

// A bare dev release (1.0.dev1) sorts before every pre-release of its release,
// and a final release after all of them.
int Pep440Version::preRank() const {
    if (!pre_ && !post_ && dev_) {
        return -1;
    }
    return pre_ ? 0 : 1;
}

int Pep440Version::comparePre(const Pep440Version& a, const Pep440Version& b) {
    const int ra = a.preRank();
    const int rb = b.preRank();
    if (ra != rb || ra != 0) {
        return sign(ra - rb);
    }
    if (const int c = a.pre_->letter.compare(b.pre_->letter); c != 0) {
        return sign(c); // "a" < "b" < "rc"
    }
    return sign(compareDigits(a.pre_->number, b.pre_->number));
}

// No local part sorts first; segments compare pairwise, numbers above names,
// names alphabetically, numbers by value; a longer list wins a tie on its prefix.
int Pep440Version::compareLocal(const QStringList& a, const QStringList& b) {
    const auto common = std::min(a.size(), b.size());
    for (int i = 0; i < common; ++i) {
        const bool na = isDigits(a.at(i));
        const bool nb = isDigits(b.at(i));
        if (na != nb) {
            return na ? 1 : -1;
        }
        const int c = na ? compareDigits(a.at(i), b.at(i)) : a.at(i).compare(b.at(i));
        if (c != 0) {
            return sign(c);
        }
    }
    return sign(static_cast<int>(a.size() - b.size()));
}

} // namespace fpp::update
