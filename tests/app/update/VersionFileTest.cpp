// SPDX-License-Identifier: MIT
#include "update/VersionFile.h"

#include <QVector>
#include <gtest/gtest.h>
#include <ostream>

using fpp::update::decodeUtf16;
using fpp::update::decodeUtf8;
using fpp::update::judge;
using fpp::update::Outcome;

namespace {

// Checks how the bytes of a version file are decoded and judged against the program's own version.
// A table passes bodies in several encodings to judge() and compares outcome, version and the
// presence of a detail text; the remaining cases call the decoders directly with malformed and
// valid bytes. utf16() builds table bodies by splitting each 16-bit unit into two bytes, so the
// character 2 becomes 32 00 in little-endian order and 00 32 in big-endian.
QByteArray utf16(const QString& text, bool bigEndian, bool bom) {
    QByteArray bytes;
    if (bom) {
        bytes.append(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    }
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes.append(bigEndian ? high : low);
        bytes.append(bigEndian ? low : high);
    }
    return bytes;
}

struct Offer {
    // Also becomes part of the googletest name, so it must be unique in the table and free of
    // blanks and punctuation.
    const char* name;
    QByteArray body;
    Outcome outcome;
    const char* version;
};

void PrintTo(const Offer& offer, std::ostream* os) {
    *os << offer.name;
}

class JudgeVersionFile : public testing::TestWithParam<Offer> {};

TEST_P(JudgeVersionFile, DecidesAgainstOwnVersion) {
    const fpp::update::Result result = judge(GetParam().body, QStringLiteral("2.1.1"));
    EXPECT_EQ(result.outcome, GetParam().outcome) << result.detail.toStdString();
    EXPECT_EQ(result.version.toStdString(), GetParam().version);
    // A detail text accompanies errors and nothing else.
    EXPECT_EQ(result.detail.isEmpty(), GetParam().outcome != Outcome::Error);
}

// The version is reported in normalized form even when nothing is offered. 2.2.0-beta1 is newer
// than 2.1.1 and still not offered, while the release candidate is. The three FF bytes fit neither
// encoding: their number is odd, and FF never occurs in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Bodies, JudgeVersionFile,
    testing::Values(
        Offer{"Newer", "2.2.0", Outcome::Available, "2.2.0"},
        Offer{"LeadingV", "v2.1.2", Outcome::Available, "2.1.2"},
        Offer{"Same", "2.1.1", Outcome::UpToDate, "2.1.1"},
        Offer{"Older", "2.0.9", Outcome::UpToDate, "2.0.9"},
        Offer{"BetaNotOffered", "2.2.0-beta1", Outcome::UpToDate, "2.2.0b1"},
        Offer{"NumericNotTextual", "2.10.0", Outcome::Available, "2.10.0"},
        Offer{"ReleaseCandidateOffered", "2.2.0rc1", Outcome::Available, "2.2.0rc1"},
        Offer{"DashesBecomeDots", "2-2-0", Outcome::Available, "2.2.0"},
        Offer{"NoVersion", "latest", Outcome::Error, ""}, Offer{"Empty", "", Outcome::Error, ""},
        Offer{"Utf16LeBomCrLf", utf16(QStringLiteral("2.2.0\r\n"), false, true), Outcome::Available,
              "2.2.0"},
        Offer{"Utf16BeBom", utf16(QStringLiteral("v2.1.2"), true, true), Outcome::Available,
              "2.1.2"},
        Offer{"Utf16LeNoBom", utf16(QStringLiteral(" 2.3.0 "), false, false), Outcome::Available,
              "2.3.0"},
        Offer{"Utf16BeBomOlder", utf16(QStringLiteral("2.0.0\n"), true, true), Outcome::UpToDate,
              "2.0.0"},
        // Even-length ASCII decodes as (CJK) UTF-16 first; the version is in the UTF-8 reading.
        Offer{"Utf8EvenLength", "2.2.0\n", Outcome::Available, "2.2.0"},
        Offer{"Utf8Bom",
              "\xEF\xBB\xBF"
              "2.2.0\r\n",
              Outcome::Available, "2.2.0"},
        Offer{"Utf8Latest", "latest\n", Outcome::Error, ""},
        Offer{"NeitherEncoding", "\xFF\xFF\xFF", Outcome::Error, ""}),
    [](const testing::TestParamInfo<Offer>& param) { return std::string(param.param.name); });

TEST(VersionFile, Utf16RejectsOddLengthsAndUnpairedSurrogates) {
    EXPECT_FALSE(decodeUtf16("abc").has_value());
    // Without a mark the bytes are read as little-endian, so 00 D8 is the unit D800. The explicit
    // lengths are needed because a leading zero byte would make the text empty.
    EXPECT_FALSE(decodeUtf16(QByteArray("\x00\xD8", 2)).has_value());         // high, then end
    EXPECT_FALSE(decodeUtf16(QByteArray("\x00\xDC\x41\x00", 4)).has_value()); // lone low
    EXPECT_FALSE(decodeUtf16(QByteArray("\x00\xD8\x41\x00", 4)).has_value()); // high, then 'A'
    // The units are D83D and DE00: 3D times 400 plus 200 plus 10000, all in hexadecimal, gives
    // 1F600.
    const auto pair = decodeUtf16(QByteArray("\x3D\xD8\x00\xDE", 4));         // U+1F600
    ASSERT_TRUE(pair.has_value());
    EXPECT_EQ(pair->toUcs4(), QVector<uint>{0x1F600});
    // Empty input decodes successfully to an empty text; it is not a decoding failure.
    EXPECT_EQ(decodeUtf16(QByteArray()), QString());
}

TEST(VersionFile, Utf8RejectsMalformedSequences) {
    // In order: a lone continuation byte, two overlong forms of the slash, the surrogate D800, a
    // value just past 10FFFF, a lead byte that is never valid, a sequence cut short, and a lead
    // byte followed by a plain character.
    for (const char* bad : {"\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80",
                            "\xF5\x80\x80\x80", "\xE2\x82", "\xC3\x28"}) {
        EXPECT_FALSE(decodeUtf8(bad).has_value()) << QByteArray(bad).toHex().toStdString();
    }
    // Valid sequences of two, three and four bytes, one after another.
    EXPECT_EQ(decodeUtf8("\xC2\xB5\xE2\x82\xAC\xF0\x9F\x98\x80"),
              QString::fromUcs4(U"\u00B5\u20AC\U0001F600"));
}

TEST(VersionFile, OwnVersionMustBeValid) {
    // The body is a valid version, so the error can come only from the program's own version text.
    EXPECT_EQ(judge("2.2.0", QStringLiteral("dev build")).outcome, Outcome::Error);
}

} // namespace
