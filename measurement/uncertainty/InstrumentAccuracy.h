// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <array>
#include <optional>

// A reading's accuracy as an instrument's data sheet gives it: the error of a
// reading is within +-(percentOfReading % of the reading + offset), offset in
// the reading's unit (A for a current, V for a voltage).
struct ReadingAccuracy {
    double percentOfReading = 0;
    double offset = 0;

    bool operator==(const ReadingAccuracy&) const = default;
};

// The current and voltage accuracy on one current range.
struct RangeAccuracy {
    ReadingAccuracy current;
    ReadingAccuracy voltage;

    bool operator==(const RangeAccuracy&) const = default;
};

// One instrument's reading accuracy per current range (1 to 5), kept in a
// small CSV file:
//
//   # comment lines and blank lines are ignored
//   range,current % of reading,current offset A,voltage % of reading,voltage offset V
//   1,0.05,2e-5,0.015,5e-5
//   2,0.05,2e-6,0.015,5e-5
//
// The header line is required as written; each row names its range once; a
// range without a row has no accuracy entered. Numbers are written with a
// decimal point under every locale, none is negative.
class InstrumentAccuracy {
public:
    static constexpr int rangeCount = 5;
    static inline const QString header = QStringLiteral(
        "range,current % of reading,current offset A,voltage % of reading,voltage offset V");

    struct Parse;

    // The accuracy of a range 1..5, if entered.
    std::optional<RangeAccuracy> range(int number) const;
    void setRange(int number, const std::optional<RangeAccuracy>& accuracy);
    bool empty() const;

    // The file's text; parse() reads it back to the same value.
    QString toText() const;
    static Parse parse(const QString& text);
    // Reads a file; a missing or unreadable file, or bad text, gives a message
    // naming the file and the line.
    static Parse read(const QString& path);
    // Writes atomically; a message on failure.
    std::optional<QString> write(const QString& path) const;

    // Where the accuracy of the instrument with this serial number is kept:
    // "Instrument accuracy SERIAL.csv" in the profile folder.
    static QString storedPath(const QString& profileFolder, const QString& serial);

    bool operator==(const InstrumentAccuracy&) const = default;

private:
    std::array<std::optional<RangeAccuracy>, rangeCount> ranges_;
};

struct InstrumentAccuracy::Parse {
    std::optional<InstrumentAccuracy> accuracy;
    QString error; // empty when accuracy is set
};
