// SPDX-License-Identifier: MIT
#include "gui/util/TeskorRC.h"

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QRegularExpression>
#include <QResource>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A path that can't be opened and a resource with no content both come back as an empty array, so
// callers test emptiness or size instead of a status.
QByteArray readResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

struct ImageCase {
    const char* path;
    int width;
    int height;
};

class ResourceImage : public ::testing::TestWithParam<ImageCase> {};

TEST_P(ResourceImage, HasItsSizeAndAnAlphaChannel) {
    const QImage image(QString::fromLatin1(GetParam().path));
    ASSERT_FALSE(image.isNull()) << GetParam().path;
    EXPECT_EQ(image.size(), QSize(GetParam().width, GetParam().height));
    EXPECT_TRUE(image.hasAlphaChannel());
}

INSTANTIATE_TEST_SUITE_P(Artwork, ResourceImage,
                         ::testing::Values(ImageCase{":/teskor-logo.png", 252, 135},
                                           ImageCase{":/teskor-logo@2x.png", 504, 270},
                                           ImageCase{":/teskor-logo-tagline.png", 630, 387},
                                           ImageCase{":/refresh-icon.png", 20, 20},
                                           ImageCase{":/delete-icon.png", 20, 20},
                                           ImageCase{":/directory-icon.png", 16, 16}));

// A missing alias and an empty file fail alike here, because readResource returns an empty array
// for either.
TEST(Resources, EveryAliasSitsAtTheRoot) {
    for (const char* alias :
         {":/teskor-icon.ico", ":/teskor-logo.png", ":/teskor-logo@2x.png",
          ":/teskor-logo-tagline.png", ":/teskor-logo-blue.svg", ":/refresh-icon.png",
          ":/delete-icon.png", ":/directory-icon.png", ":/teskor-stylesheet"})
        EXPECT_FALSE(readResource(QString::fromLatin1(alias)).isEmpty()) << alias;
}

TEST(Resources, IconFileHoldsSevenPngImagesOfTheListedSizes) {
    const QByteArray ico = readResource(QStringLiteral(":/teskor-icon.ico"));
    // The three 16-bit fields below are read through a raw pointer at offsets 0, 2 and 4, so all
    // six header bytes have to exist first; the assertion leaves the test when they don't.
    ASSERT_GE(ico.size(), 6);
    const auto* bytes = reinterpret_cast<const uchar*>(ico.constData());
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes), 0);
    EXPECT_EQ(qFromLittleEndian<quint16>(bytes + 2), 1); // icon, not cursor
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    ASSERT_EQ(count, 7);
    // Seven directory entries of 16 bytes follow the header, so 6 + 16 * 7 = 118 bytes must be
    // present before the loop may index them.
    ASSERT_GE(ico.size(), 6 + 16 * count);

    const int expected[] = {16, 24, 32, 48, 64, 128, 256};
    for (int i = 0; i < count; ++i) {
        const uchar* entry = bytes + 6 + 16 * i;
        // One byte can't hold 256, so a stored 0 stands for it: the first entry reads 16 as it is,
        // while the last reads 0 and is compared as 256.
        const int size = entry[0] == 0 ? 256 : entry[0];
        EXPECT_EQ(size, expected[i]);
        EXPECT_EQ(qFromLittleEndian<quint16>(entry + 6), 32) << "bits per pixel";
        const quint32 length = qFromLittleEndian<quint32>(entry + 8);
        const quint32 offset = qFromLittleEndian<quint32>(entry + 12);
        ASSERT_LE(offset + length, static_cast<quint32>(ico.size()));
        const QByteArray blob = ico.mid(static_cast<int>(offset), static_cast<int>(length));
        EXPECT_TRUE(blob.startsWith("\x89PNG\r\n\x1a\n")) << "entry " << i;
        const QImage image = QImage::fromData(blob, "PNG");
        EXPECT_EQ(image.size(), QSize(size, size));
        EXPECT_TRUE(image.hasAlphaChannel());
    }
}

// The one icon every window shares, read once.
TEST(Resources, IconShowsWhiteBarsOnTheBlueSquare) {
    const QIcon& icon = TeskorRC::windowIcon();
    // Comparing addresses shows that both calls hand out the same object, which equal but separate
    // icons would not satisfy.
    EXPECT_EQ(&icon, &TeskorRC::windowIcon());
    const QImage image = icon.pixmap(256, 256).toImage();
    ASSERT_EQ(image.size(), QSize(256, 256));
    EXPECT_EQ(image.pixelColor(128, 16), QColor(0x39499C));   // the square, above the bars
    EXPECT_EQ(image.pixelColor(128, 188), QColor(Qt::white)); // the base line
    EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);             // a rounded corner
    EXPECT_EQ(image.pixelColor(253, 2), QColor(0x39499C));    // a square corner
}

// The artwork read by Qt's own PNG reader is the picture a plain read gives,
// and an icon of it carries the dense copy where there is one.
TEST(Resources, ArtworkReadByThePngReaderAndItsIcons) {
    for (const char* path : {":/teskor-logo-tagline.png", ":/directory-icon.png"}) {
        const QImage own = TeskorRC::png(QString::fromLatin1(path));
        ASSERT_FALSE(own.isNull()) << path;
        EXPECT_EQ(own, QImage(QString::fromLatin1(path))) << path;
    }
    EXPECT_TRUE(TeskorRC::png(QStringLiteral(":/no-such-art.png")).isNull());
    EXPECT_EQ(TeskorRC::pngIcon(QStringLiteral(":/directory-icon.png")).availableSizes(),
              (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    // With no dense copy of this icon the list holds 20 by 20 alone, where the directory icon
    // above also lists the doubled size.
    EXPECT_EQ(TeskorRC::pngIcon(QStringLiteral(":/refresh-icon.png")).availableSizes(),
              QList<QSize>{QSize(20, 20)});
}

TEST(Resources, DirectoryIconSitsOnABlueSquare) {
    const QImage image(QStringLiteral(":/directory-icon.png"));
    // Opposite corners, the first and the last pixel of a 16 by 16 picture, show that the square
    // reaches the edges without transparent rounding.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(0x39499C));
    EXPECT_EQ(image.pixelColor(15, 15), QColor(0x39499C));
}

TEST(Resources, LogoIsBlueOnTransparentAtBothDensities) {
    for (const char* path : {":/teskor-logo.png", ":/teskor-logo@2x.png"}) {
        const QImage image(QString::fromLatin1(path));
        int blue = 0;
        int looked = 0;
        // Sampling each third pixel both ways takes 84 * 45 = 3780 samples of the 252 by 135 logo,
        // so more than 378 must be opaque blue; the inner loop's step does the counting, so looked
        // includes the transparent ones.
        for (int y = 0; y < image.height(); y += 3)
            for (int x = 0; x < image.width(); x += 3, ++looked) {
                const QColor c = image.pixelColor(x, y);
                // Partly transparent pixels, as smoothed edges have, are passed over: their colour
                // isn't checked and they don't count as blue.
                if (c.alpha() == 255) {
                    EXPECT_EQ(c, QColor(0x39499C)) << path << " " << x << "," << y;
                    ++blue;
                }
            }
        // The letters cover about a sixth of the picture.
        EXPECT_GT(blue, looked / 10) << path;
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << path;
    }
}

TEST(Resources, BlueSvgLogoUsesOneColourOnA300By165ViewBox) {
    const QString svg = QString::fromUtf8(readResource(QStringLiteral(":/teskor-logo-blue.svg")));
    EXPECT_TRUE(svg.contains(QStringLiteral("viewBox=\"0 0 300 165\"")));
    const QRegularExpression paint(QStringLiteral("(?:fill|stroke)=\"([^\"]*)\""));
    int found = 0;
    for (auto match = paint.globalMatch(svg); match.hasNext(); ++found)
        EXPECT_EQ(match.next().captured(1), QStringLiteral("#39499C"));
    // Without a match the loop above would run no comparison and the test would pass on nothing.
    EXPECT_GT(found, 0);
}

TEST(Resources, StyleSheetIsCompressedWithCrLfLineEnds) {
    // Compression is visible on the QResource itself; QFile, which readResource uses, already
    // delivers the unpacked bytes.
    const QResource resource(QStringLiteral(":/teskor-stylesheet"));
    ASSERT_TRUE(resource.isValid());
    EXPECT_NE(resource.compressionAlgorithm(), QResource::NoCompression);

    const QByteArray sheet = readResource(QStringLiteral(":/teskor-stylesheet"));
    EXPECT_GT(sheet.count("\r\n"), 100);
    EXPECT_EQ(sheet.count('\n'), sheet.count("\r\n")) << "every line ends in CR LF";
    // The cast matters where char is signed: byte 0xE9 would be negative there, compare below 0x80
    // and slip through.
    for (const char c : sheet)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << "ASCII only";
}

} // namespace
