// SPDX-License-Identifier: MIT
#include "views/IconFont.h"

#include "GlyphPixels.h"

#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using views::IconFont;

namespace {

// The style-sheet rule that names a glyph, and the file it is in.
struct CssRule {
    QString file;
    QString pattern;
};

// Builds a pattern whose first capture group is the hexadecimal code point in the style sheet. A
// name without the "mdi6." prefix is taken to have the form "ph.<glyph>-bold"; its first three and
// last five characters are cut without a check, so a new icon family needs its own branch here.
CssRule ruleFor(const QString& name) {
    const QString modules = QStringLiteral(FPP_NPM_MODULES);
    if (name.startsWith(QLatin1String("mdi6."))) {
        return {modules + QStringLiteral("/@mdi/font/css/materialdesignicons.css"),
                QStringLiteral(R"re(\.mdi-%1::before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)")re")
                    .arg(QRegularExpression::escape(name.mid(5)))};
    }
    // For example, "ph.arrows-clockwise-bold" loses "ph." and then "-bold", leaving
    // "arrows-clockwise" for the class name in the pattern.
    QString glyph = name.mid(3);
    glyph.chop(static_cast<int>(qstrlen("-bold")));
    return {modules + QStringLiteral("/@phosphor-icons/web/src/bold/style.css"),
            QStringLiteral(R"re(\.ph-bold\.ph-%1:before\s*\{\s*content:\s*"\\([0-9A-Fa-f]+)")re")
                .arg(QRegularExpression::escape(glyph))};
}

TEST(IconFont, CodePointsMatchTheFontPackagesStyleSheets) {
    for (const QString& name : IconFont::names()) {
        const CssRule rule = ruleFor(name);
        QFile css(rule.file);
        // The skip returns from the whole test, so the first style sheet that cannot be opened
        // also ends the check for the names after it.
        if (!css.open(QIODevice::ReadOnly)) {
            GTEST_SKIP() << "style sheet not installed: " << rule.file.toStdString();
        }
        const auto match = QRegularExpression(rule.pattern).match(QString::fromUtf8(css.readAll()));
        ASSERT_TRUE(match.hasMatch()) << name.toStdString();
        EXPECT_EQ(IconFont::codePoint(name), match.captured(1).toUInt(nullptr, 16))
            << name.toStdString();
    }
}

TEST(IconFont, EveryKnownNameDrawsItsGlyphInTheGivenColour) {
    // The three channels differ, so an icon drawn with red and blue swapped would not pass.
    const QColor colour(0x12, 0x80, 0xC0);
    for (const QString& name : IconFont::names()) {
        const QIcon icon = IconFont::icon(name, colour);
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        const QPixmap pixmap = icon.pixmap(QSize(64, 64));
        EXPECT_EQ(pixmap.size(), QSize(64, 64));
        const GlyphPixels pixels = GlyphPixels::of(pixmap);
        // With integer division the bounds are 4096 / 20 = 204 and 4096 * 3 / 4 = 3072, so between
        // 205 and 3071 pixels must be covered.
        EXPECT_GT(pixels.covered, 64 * 64 / 20) << name.toStdString();    // a real glyph, not a dot
        EXPECT_LT(pixels.covered, 64 * 64 * 3 / 4) << name.toStdString(); // nor a filled box
        EXPECT_EQ(pixels.strongest, colour) << name.toStdString();
    }
}

TEST(IconFont, GlyphScalesWithTheRequestedSize) {
    const QIcon icon = IconFont::icon(QStringLiteral("mdi6.refresh"));
    const int small = GlyphPixels::of(icon.pixmap(QSize(16, 16))).covered;
    const int large = GlyphPixels::of(icon.pixmap(QSize(128, 128))).covered;
    // With no covered pixels in the small icon, the lower bound below would be zero and say
    // nothing about scaling.
    ASSERT_GT(small, 0);
    // Area grows with the square of the size (64x), drawn afresh rather than blown up.
    EXPECT_GT(large, small * 40);
    // The range of 40 to 90 around 64 leaves room for edge pixels: at 16 by 16 they are a large
    // share of the glyph, and the half-opacity threshold counts them fully or not at all.
    EXPECT_LT(large, small * 90);
}

TEST(IconFont, DisabledIconIsFainter) {
    const QIcon icon = IconFont::icon(QStringLiteral("mdi6.close-thick"), Qt::black);
    const auto normal = GlyphPixels::of(icon.pixmap(QSize(32, 32), QIcon::Normal));
    const auto disabled = GlyphPixels::of(icon.pixmap(QSize(32, 32), QIcon::Disabled));
    // Compares peak opacity, since GlyphPixels drops alpha from the colour. If the normal icon
    // reaches 255, the disabled one may reach 126 at most (255 / 2 = 127, and the comparison is
    // strict).
    EXPECT_LT(disabled.strongestAlpha, normal.strongestAlpha / 2);
}

TEST(IconFont, UnknownNamesGiveNullIcons) {
    // Covers an unknown glyph in a known family, an unknown family, names with no family, and a
    // "ph." name without the "-bold" ending.
    for (const char* name :
         {"mdi6.no-such-icon", "fa.refresh", "refresh", "", "ph.arrows-clockwise"}) {
        EXPECT_TRUE(IconFont::icon(QString::fromLatin1(name)).isNull()) << name;
    }
}

TEST(IconFont, DefaultColourIsNeutralDarkGrey) {
    EXPECT_EQ(IconFont::defaultColour(), QColor(QStringLiteral("#404040")));
    const QIcon icon = IconFont::icon(QStringLiteral("mdi6.refresh"));
    EXPECT_EQ(GlyphPixels::of(icon.pixmap(QSize(32, 32))).strongest, IconFont::defaultColour());
}

} // namespace
