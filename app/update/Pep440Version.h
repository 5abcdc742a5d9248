// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>
#include <compare>
#include <optional>

namespace fpp::update {

// A version number by the rules of PEP 440: parsed from any of its accepted
// spellings, printed in normalised form and ordered as Python packaging orders
// versions ("2.10.0" > "2.1.1", "1.0.dev1" < "1.0a1" < "1.0" < "1.0.post1",
// "1.0" == "1.0.0", "1.0" < "1.0+local").
//
// Numbers are kept as digit strings without leading zeros, so numbers of any
// length compare exactly.
class Pep440Version {
public:
    // nullopt when the text is no PEP 440 version ("latest", "", "1..0").
    static std::optional<Pep440Version> parse(const QString& text);

    // The canonical spelling: "1!2.0rc1.post0.dev3+abc.5"; the epoch only when
    // non-zero, the release segments as written.
    QString normalized() const;

    friend bool operator==(const Pep440Version& a, const Pep440Version& b) {
        return compare(a, b) == 0;
    }
    friend std::strong_ordering operator<=>(const Pep440Version& a, const Pep440Version& b) {
        return compare(a, b) <=> 0;
    }

private:
    struct PreRelease {
        QString letter; // "a", "b" or "rc"
        QString number;
    };

    static int compare(const Pep440Version& a, const Pep440Version& b);
    static int compareRelease(const QStringList& a, const QStringList& b);
    static int comparePre(const Pep440Version& a, const Pep440Version& b);
    static int compareLocal(const QStringList& a, const QStringList& b);
    int preRank() const;

    QString epoch_ = QStringLiteral("0");
    QStringList release_;
    std::optional<PreRelease> pre_;
    std::optional<QString> post_;
    std::optional<QString> dev_;
    QStringList local_; // lower case; numeric parts without leading zeros
};

} // namespace fpp::update
