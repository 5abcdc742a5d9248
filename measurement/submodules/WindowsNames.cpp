// SPDX-License-Identifier: MIT
#include "measurement/submodules/WindowsNames.h"

#include <QStringList>
#include <array>

namespace {

// Devices every folder holds; a file of the name opens the device.
const std::array<const char*, 4> plainDevices{"CON", "PRN", "AUX", "NUL"};
// Ports, numbered 1 to 9, or by the superscripts Windows also takes.
const std::array<const char*, 2> numberedDevices{"COM", "LPT"};
// Matched against the fourth character of a stem, so COM0 is an ordinary name while COM1 and COM¹
// are not.
const QString portNumbers = QStringLiteral("123456789\u00b9\u00b2\u00b3");

bool isControl(QChar c) {
    return c.unicode() < 0x20;
}

// Without a dot, indexOf gives -1 and left(-1) returns the whole name. The cut comes before the
// trimming: "nul .txt" gives "nul " and then "nul". A name that starts with a dot has an empty
// stem, which matches no device.
QString stem(const QString& name) {
    QString part = name.left(name.indexOf(QLatin1Char('.')));
    while (part.endsWith(QLatin1Char(' ')))
        part.chop(1);
    return part;
}

std::optional<QChar> firstOf(const QString& name, bool (*test)(QChar)) {
    for (QChar c : name)
        if (test(c))
            return c;
    return std::nullopt;
}

bool isForbidden(QChar c) {
    return WindowsNames::forbiddenCharacters().contains(c);
}

QString listed(const QString& characters) {
    QStringList parts;
    for (QChar c : characters)
        parts.append(QString(c));
    return parts.join(QLatin1Char(' '));
}

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference. The
// order here is the order in which the messages list the characters.
const QString& WindowsNames::forbiddenCharacters() {
    static const QString characters = QStringLiteral("\\/:*?\"<>|");
    return characters;
}

bool WindowsNames::isDeviceName(const QString& name) {
    const QString device = stem(name).toUpper();
    for (const char* plain : plainDevices)
        if (device == QLatin1String(plain))
            return true;
    // The size test keeps "COM" and "COM10" out and must stand before at(3), which needs a fourth
    // character.
    for (const char* numbered : numberedDevices)
        if (device.size() == 4 && device.startsWith(QLatin1String(numbered)) &&
            portNumbers.contains(device.at(3)))
            return true;
    return false;
}

std::optional<WindowsNames::Breach> WindowsNames::breach(const QString& name, Position position) {
    // Must come first, since both would otherwise break the trailing-dot rule. An empty name
    // passes every test below and gives nullopt too, so the empty pieces of a path with doubled
    // separators are no breach.
    if (name == QLatin1String(".") || name == QLatin1String(".."))
        return std::nullopt;
    if (const auto c = firstOf(name, isControl))
        return Breach{Rule::ControlCharacter, QString(*c)};
    if (const auto c = firstOf(name, isForbidden))
        return Breach{Rule::ForbiddenCharacter, QString(*c)};
    // Tested before the trailing characters, so "nul." is reported as the device NUL and not for
    // its dot.
    if (isDeviceName(name))
        return Breach{Rule::ReservedName, stem(name).toUpper()};
    if (position == Position::Whole &&
        (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))))
        return Breach{Rule::TrailingDotOrSpace, name.right(1)};
    if (name.size() > maxLength)
        return Breach{Rule::TooLong, QString::number(name.size())};
    return std::nullopt;
}

QString WindowsNames::message(const QString& what, const QString& name, const Breach& breach) {
    switch (breach.rule) {
    case Rule::ControlCharacter:
        // The code is padded to four hex digits: a tab, 0x09, becomes "9" and then "0009", shown
        // as U+0009.
        return QStringLiteral("%1 cannot contain the control character U+%2")
            .arg(
                what,
                QString::number(breach.part.at(0).unicode(), 16).rightJustified(4, u'0').toUpper());
    case Rule::ForbiddenCharacter:
        return QStringLiteral("%1 cannot contain \"%2\": Windows allows none of %3 in a name")
            .arg(what, breach.part, listed(forbiddenCharacters()));
    case Rule::ReservedName:
        return QStringLiteral("%1 cannot be \"%2\": Windows keeps the name %3 for a device, "
                              "with any extension")
            .arg(what, name, breach.part);
    case Rule::TrailingDotOrSpace:
        return QStringLiteral("%1 cannot end with %2: Windows would drop it from \"%3\"")
            .arg(what,
                 breach.part == QLatin1String(".") ? QStringLiteral("a dot")
                                                   : QStringLiteral("a space"),
                 name);
    case Rule::TooLong:
        // The name and its length go in together in the last call, so a "%4" inside the name stays
        // as typed.
        return QStringLiteral(
                   "%1 is too long: a name can have at most %2 characters, \"%3\" has %4")
            .arg(what)
            .arg(maxLength)
            .arg(name, breach.part);
    }
    // Reached only if the rule is none of the enumerators.
    return what;
}

std::optional<QString> WindowsNames::problem(const QString& what, const QString& name,
                                             Position position) {
    if (const auto found = breach(name, position))
        return message(what, name, *found);
    return std::nullopt;
}
