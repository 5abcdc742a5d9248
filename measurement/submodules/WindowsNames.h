// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <optional>

// The rules Windows sets for one name in a path (a folder's or a file's
// name, never a whole path). They are checked on every system for the names a
// user gives (sample, settings profile), so that the files can go to a
// Windows share later; on Windows they also judge the save folder's names.
class WindowsNames {
public:
    enum class Rule {
        ControlCharacter,   // U+0000 to U+001F
        ForbiddenCharacter, // < > : " / \ | ? *
        ReservedName,       // CON, PRN, AUX, NUL, COM1-9, LPT1-9 (also ¹²³), with any extension
        TrailingDotOrSpace, // Windows drops them, so the name would change
        TooLong,            // over maxLength UTF-16 code units
    };

    // The first rule a name breaks and what breaks it: the character, the
    // device name in capitals, the last character, or the length in digits.
    struct Breach {
        Rule rule;
        QString part;
    };

    // Where the name goes: it is the whole name, or the start of one that
    // more text follows (a sample name before " Sheet-resistance.csv"), whose
    // last character Windows keeps.
    enum class Position { Whole, Start };

    // The longest name NTFS, FAT and exFAT store, in UTF-16 code units.
    static constexpr int maxLength = 255;

    // The nine printable characters no name may hold, as the messages list them.
    static const QString& forbiddenCharacters();

    // The first breach, in the order of Rule; nullopt for a name Windows
    // stores as given. "." and ".." (a path's steps, not names) break none.
    // At the start of a name the trailing dot or space is no breach.
    static std::optional<Breach> breach(const QString& name, Position position = Position::Whole);

    // Whether the name opens a device instead of a file: the part before the
    // first dot, trailing spaces dropped, is a device name (any case).
    static bool isDeviceName(const QString& name);

    // The refusal to show, starting with what the name is ("Sample name"):
    // names the character, the device or the limit, and the name itself.
    static QString message(const QString& what, const QString& name, const Breach& breach);

    // breach() and message() in one call: nullopt when the name is usable.
    static std::optional<QString> problem(const QString& what, const QString& name,
                                          Position position = Position::Whole);
};
