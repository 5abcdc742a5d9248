// SPDX-License-Identifier: MIT
#include "measurement/files/CsvFile.h"

#include "tests/support/FileBytes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <clocale>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>

namespace {

using fpp::test::readBytes;
using fpp::test::writeBytes;

// Each test gets a fixture object of its own, and so a new empty folder that is deleted with it.
// Fixed names such as "t.csv" therefore cannot meet between tests. Tests that only turn values
// into text or text into rows use plain TEST and touch no disk.
class CsvFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so no test goes on to write under an
    // invalid folder path.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir dir;
};

// An integer cell has no decimal point and a double keeps one, so 25LL gives "25" but 10.0 gives
// "10.0". The product 10 * 1e-06 is not exactly 1e-05 in binary, and the text must show that:
// "9.999999999999999e-06", not a rounded "1e-05".
TEST(CellText, NumbersInTheSystemsOneForm) {
    const struct {
        Cell cell;
        const char* text;
    } cases[] = {
        {Cell{QStringLiteral("Rectangular")}, "Rectangular"},
        {Cell{25LL}, "25"},
        {Cell{-3LL}, "-3"},
        {Cell{0.1}, "0.1"},
        {Cell{10.0}, "10.0"},
        {Cell{1.5e-06}, "1.5e-06"},
        {Cell{10 * 1e-06}, "9.999999999999999e-06"},
        {Cell{0.0}, "0.0"},
        {Cell{std::numeric_limits<double>::quiet_NaN()}, "nan"},
        {Cell{std::numeric_limits<double>::infinity()}, "inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellText(c.cell), QString::fromLatin1(c.text));
}

// A comma, a quote, a CR or an LF each force quoting on their own, since each would otherwise end
// the field or the row or be taken for quoting. A quote inside is doubled. Spaces, backslashes and
// an empty field do not force it.
TEST(CsvField, QuotedOnlyWhereNeeded) {
    const struct {
        const char* field;
        const char* written;
    } cases[] = {{"plain", "plain"},
                 {"", ""},
                 {"a,b", "\"a,b\""},
                 {"say \"hi\"", "\"say \"\"hi\"\"\""},
                 {"two\r\nlines", "\"two\r\nlines\""},
                 {"lf\nonly", "\"lf\nonly\""},
                 {"cr\ronly", "\"cr\ronly\""},
                 {"C:\\Data dir", "C:\\Data dir"}};
    for (const auto& c : cases)
        EXPECT_EQ(CsvFile::fieldText(QString::fromLatin1(c.field)), QString::fromLatin1(c.written));
}

TEST_F(CsvFileTest, WritesRowsByteForByte) {
    const Table table{
        {QStringLiteral("Applied outer voltage (V)"), QStringLiteral("Measured outer current (A)")},
        {0.1, 1.5e-06},
        {10.0, 9.999999999999999e-06},
        {QStringLiteral("Directory"), QStringLiteral("/home/a, b/\"x\"")},
        {QStringLiteral("Repeats"), 25LL},
        {},
    };
    const CsvWriteResult result = CsvFile::write(path("t.csv"), table);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Raw bytes are compared, so a line end changed by text-mode writing would show. The last row
    // ends in CRLF too, and the empty row becomes a bare CRLF.
    EXPECT_EQ(readBytes(path("t.csv")),
              QByteArray("Applied outer voltage (V),Measured outer current (A)\r\n"
                         "0.1,1.5e-06\r\n"
                         "10.0,9.999999999999999e-06\r\n"
                         "Directory,\"/home/a, b/\"\"x\"\"\"\r\n"
                         "Repeats,25\r\n"
                         "\r\n"));
}

// UTF-8 whatever the system's code page: the Greek omega and the Polish L
// with stroke are in no Western 8-bit code page, and the u umlaut is a
// different byte in each of them. The file and its folder carry such names too.
TEST_F(CsvFileTest, WritesUtf8TextUnchanged) {
    const QString name = QStringLiteral("\u03A9 \u0141 \u00FC");
    const QString folder = dir.filePath(name);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/") + name + QStringLiteral(" Settings.csv");
    const Table table{{QStringLiteral("Sample"), name},
                      {QStringLiteral("Directory"), QStringLiteral("/home/J\u00FCrgen/\u00B5m")},
                      {QStringLiteral("Note"), QStringLiteral("5 k\u03A9, \u0141\u00F3d\u017A")}};
    const CsvWriteResult written = CsvFile::write(file, table);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    ASSERT_TRUE(QFileInfo::exists(file));
    // The literal is split before the "d" because a hex escape takes as many hex digits as follow:
    // "\xB3d" would be read as one escape instead of the byte B3 and a letter.
    EXPECT_EQ(readBytes(file), QByteArray("Sample,\xCE\xA9 \xC5\x81 \xC3\xBC\r\n"
                                          "Directory,/home/J\xC3\xBCrgen/\xC2\xB5m\r\n"
                                          "Note,\"5 k\xCE\xA9, \xC5\x81\xC3\xB3"
                                          "d\xC5\xBA\"\r\n"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files),
              QStringList{name + QStringLiteral(" Settings.csv")})
        << "no temporary left beside it";
    // The bytes were checked first, so a wrong encoding used alike by write and read could not
    // pass here unnoticed.
    const CsvReadResult back = CsvFile::read(file);
    ASSERT_TRUE(back.ok) << back.message.toStdString();
    const std::vector<QStringList> expected{
        {QStringLiteral("Sample"), name},
        {QStringLiteral("Directory"), QStringLiteral("/home/J\u00FCrgen/\u00B5m")},
        {QStringLiteral("Note"), QStringLiteral("5 k\u03A9, \u0141\u00F3d\u017A")}};
    EXPECT_EQ(back.rows, expected);
}

TEST_F(CsvFileTest, ReplacesAnOlderFileWhole) {
    // The old file is far longer than the five new bytes, so writing over it without cutting it
    // short would leave a tail of x's.
    ASSERT_TRUE(writeBytes(path("r.csv"), QByteArray(1000, 'x')));
    ASSERT_TRUE(CsvFile::write(path("r.csv"), Table{{QStringLiteral("a"), 1LL}}).ok);
    EXPECT_EQ(readBytes(path("r.csv")), QByteArray("a,1\r\n"));
}

TEST_F(CsvFileTest, WriteIntoMissingFolderFailsWithAMessage) {
    // The writer is expected to report the missing folder, not to create it.
    const CsvWriteResult result =
        CsvFile::write(dir.filePath(QStringLiteral("missing/t.csv")), Table{{1LL}});
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/t.csv"))));
}

TEST_F(CsvFileTest, ReadMissingFileFailsWithAMessage) {
    const CsvReadResult result = CsvFile::read(path("none.csv"));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_TRUE(result.rows.empty());
}

// Empty input has three distinct results: no text gives no rows, an empty line gives a row with no
// fields, and a quoted empty field gives a row with one empty field. A comma at the end of a line
// still opens a last, empty field. An unterminated quote takes the rest of the text, commas
// included, as one field.
TEST(CsvParse, DialectAndTolerance) {
    const struct {
        const char* text;
        std::vector<QStringList> rows;
    } cases[] = {
        {"a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a,b\nc,d", {{"a", "b"}, {"c", "d"}}}, // LF only, no final line end
        {"a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        {"\"a,b\",\"x\"\"y\"\r\n", {{"a,b", "x\"y"}}},
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
        {"a,\r\n,\r\n", {{"a", ""}, {"", ""}}},
        {"a,b\r\n\r\nc,d\r\n", {{"a", "b"}, {}, {"c", "d"}}}, // an empty line is a row
        {"\"\"\r\n", {{""}}},
        {"", {}},
        {"x\"y,z\r\n", {{"x\"y", "z"}}}, // a quote inside an unquoted field is data
        {"\"unterminated,z", {{"unterminated,z"}}},
        {"\xEF\xBB\xBFUSB,1\r\n", {{"USB", "1"}}}, // byte-order mark dropped
    };
    for (const auto& c : cases) {
        const auto rows = CsvFile::parse(QString::fromUtf8(c.text));
        EXPECT_EQ(rows, c.rows) << "text: " << c.text;
    }
}

TEST_F(CsvFileTest, RoundTripsAwkwardFields) {
    // The second row starts with an empty field, which must survive as a field of its own so that
    // "x" stays in the second column.
    const Table table{{QStringLiteral("a,b"), QStringLiteral("\"q\""), QStringLiteral("l1\r\nl2")},
                      {QStringLiteral(""), QStringLiteral("x")}};
    ASSERT_TRUE(CsvFile::write(path("rt.csv"), table).ok);
    const CsvReadResult back = CsvFile::read(path("rt.csv"));
    ASSERT_TRUE(back.ok);
    const std::vector<QStringList> expected{{"a,b", "\"q\"", "l1\r\nl2"}, {"", "x"}};
    EXPECT_EQ(back.rows, expected);
}

// Numbers are written "0.1" whatever the user's locale says.
TEST_F(CsvFileTest, NumbersIgnoreTheLocale) {
    // A default-constructed QLocale holds the current default, kept here to be put back below.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Qt's default locale and the C library's are separate settings, so both are switched. When
    // the system lacks this locale, setlocale returns null and changes nothing.
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    char printed[16];
    std::snprintf(printed, sizeof printed, "%.1f", 0.1);
    // A decimal comma would split 0.1 into two fields, and German digit grouping would show in
    // 12345.5. The outcome is only stored here: a failing ASSERT returns at once and would skip
    // the restoring below, leaving later tests in the same process with German number forms.
    const bool written = CsvFile::write(path("de.csv"), Table{{0.1, 1.5e-06, 12345.5}}).ok;
    const QByteArray bytes = readBytes(path("de.csv"));
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(previous);
    // The build provides the locale through LOCPATH where it can; then the C
    // library really prints a decimal comma while the file still has points.
    if (qEnvironmentVariableIsSet("LOCPATH")) {
        EXPECT_TRUE(german);
        EXPECT_STREQ(printed, "0,1");
    }
    // Checked with or without LOCPATH, as the file's bytes must be the same whether or not the C
    // library took the German locale.
    ASSERT_TRUE(written);
    EXPECT_EQ(bytes, QByteArray("0.1,1.5e-06,12345.5\r\n"));
}

} // namespace
