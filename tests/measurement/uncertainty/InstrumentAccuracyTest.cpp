// SPDX-License-Identifier: MIT
#include "measurement/uncertainty/InstrumentAccuracy.h"

#include "tests/support/TempDir.h"

#include <QDir>
#include <QFile>
#include <clocale>
#include <gtest/gtest.h>

namespace {

// Checks the text form of the per-range accuracy table: parsing a sample, writing and reading
// back, rejecting malformed text, and keeping the table in a file. Parsing and reading both return
// a result whose accuracy is empty on failure, with the reason in error, so the tests assert
// accuracy before they dereference it. The sample puts a comment line before the header, a blank
// line after it and spaces around one field, all of which the parser has to tolerate.
const char* const sample = "# R-860 data sheet, one year\n"
                           "range,current % of reading,current offset A,voltage % of reading,"
                           "voltage offset V\n"
                           "\n"
                           "1,0.05,2e-5,0.015,5e-5\n"
                           "3, 0.1 ,1.5e-7,0.015,5e-5\n";

TEST(InstrumentAccuracy, ReadsTheDocumentedFormat) {
    const auto parsed = InstrumentAccuracy::parse(QString::fromLatin1(sample));
    ASSERT_TRUE(parsed.accuracy) << parsed.error.toStdString();
    const auto one = parsed.accuracy->range(1);
    ASSERT_TRUE(one);
    EXPECT_DOUBLE_EQ(one->current.percentOfReading, 0.05);
    EXPECT_DOUBLE_EQ(one->current.offset, 2e-5);
    EXPECT_DOUBLE_EQ(one->voltage.percentOfReading, 0.015);
    EXPECT_DOUBLE_EQ(one->voltage.offset, 5e-5);
    EXPECT_DOUBLE_EQ(parsed.accuracy->range(3)->current.percentOfReading, 0.1);
    EXPECT_DOUBLE_EQ(parsed.accuracy->range(3)->current.offset, 1.5e-7);
    // A range without a row must come back empty, not as zeros that would pass for a perfect
    // instrument.
    for (int missing : {0, 2, 4, 5, 6})
        EXPECT_FALSE(parsed.accuracy->range(missing)) << missing;
}

TEST(InstrumentAccuracy, WritesWhatItReadsUnderAGermanLocale) {
    // Where the locale is missing the test still checks the round trip.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    InstrumentAccuracy a;
    a.setRange(2, RangeAccuracy{{0.05, 2.5e-6}, {0.012, 4e-5}});
    a.setRange(5, RangeAccuracy{{0.25, 3e-9}, {0.012, 4e-5}});
    const QString text = a.toText();
    // Both exponent spellings, e-06 and e-6, are accepted. What matters is the decimal point:
    // written as 0,05 the value would split into two fields at the comma.
    EXPECT_TRUE(text.contains(QStringLiteral("2,0.05,2.5e-06,0.012,4e-05")) ||
                text.contains(QStringLiteral("2,0.05,2.5e-6,0.012,4e-5")))
        << text.toStdString();
    // Parsed before the locale is put back, so reading is tried under the decimal comma as well as
    // writing.
    const auto back = InstrumentAccuracy::parse(text);
    // The locale belongs to the whole process, and a failing ASSERT returns from the test at once,
    // so the reset has to come before it or later tests would inherit the German setting.
    if (german)
        std::setlocale(LC_NUMERIC, "C");
    ASSERT_TRUE(back.accuracy) << back.error.toStdString();
    EXPECT_EQ(*back.accuracy, a);
}

TEST(InstrumentAccuracy, BadTextSaysWhereAndWhat) {
    const QString header = InstrumentAccuracy::header + QLatin1Char('\n');
    struct Case {
        QString text;
        const char* says;
    };
    const Case cases[] = {
        {QStringLiteral("1,0.05,2e-5,0.015,5e-5\n"), "line 1: expected the header"},
        {QString(), "no header line"},
        {header + QStringLiteral("1,0.05,2e-5,0.015\n"), "line 2: expected 5 fields, found 4"},
        {header + QStringLiteral("6,0.05,2e-5,0.015,5e-5\n"), "line 2: the range must be"},
        {header + QStringLiteral("1,0.05,2e-5,0.015,5e-5\n1,0.05,2e-5,0.015,5e-5\n"),
         "line 3: range 1 is given twice"},
        {header + QStringLiteral("1,-0.05,2e-5,0.015,5e-5\n"), "\"-0.05\" is not a number"},
        {header + QStringLiteral("1,0.05,abc,0.015,5e-5\n"), "\"abc\" is not a number"},
        {header + QStringLiteral("1,0.05,2e-5,nan,5e-5\n"), "\"nan\" is not a number"},
    };
    for (const Case& c : cases) {
        const auto parsed = InstrumentAccuracy::parse(c.text);
        EXPECT_FALSE(parsed.accuracy) << c.says;
        EXPECT_TRUE(parsed.error.contains(QString::fromUtf8(c.says)))
            << parsed.error.toStdString() << " / " << c.says;
    }
}

TEST(InstrumentAccuracy, KeptPerInstrumentInTheProfileFolder) {
    fpp::test::TempDir dir;
    const QString path = InstrumentAccuracy::storedPath(dir.path(), QStringLiteral("00A1B2C3D4E5"));
    EXPECT_EQ(path,
              QDir(dir.path()).filePath(QStringLiteral("Instrument accuracy 00A1B2C3D4E5.csv")));
    // Nothing has been written yet, so this read must fail, and its error must name the path with
    // the platform's own separators.
    EXPECT_FALSE(InstrumentAccuracy::read(path).accuracy);
    EXPECT_TRUE(InstrumentAccuracy::read(path).error.contains(QDir::toNativeSeparators(path)));
    InstrumentAccuracy a;
    a.setRange(1, RangeAccuracy{{0.05, 2e-5}, {0.015, 5e-5}});
    // The return value of write tests true on failure, so false here means the file was written.
    ASSERT_FALSE(a.write(path));
    const auto back = InstrumentAccuracy::read(path);
    ASSERT_TRUE(back.accuracy) << back.error.toStdString();
    EXPECT_EQ(*back.accuracy, a);
}

} // namespace
