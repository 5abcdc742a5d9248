// SPDX-License-Identifier: MIT
#include "gui/util/IcoIconEngine.h"

#include "gui/util/TeskorRC.h"

#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// An icon directory with one entry per side (0 stands for 256), type 1 unless
// told; the image data the entries point at is left out.
QByteArray directory(const std::vector<int>& sides, quint16 type = 1) {
    // The six-byte header of an icon file: two reserved zero bytes, the type at offset 2 and the
    // number of entries at offset 4, both little-endian.
    QByteArray bytes(6, '\0');
    qToLittleEndian<quint16>(type, bytes.data() + 2);
    qToLittleEndian<quint16>(static_cast<quint16>(sides.size()), bytes.data() + 4);
    for (const int side : sides) {
        QByteArray entry(16, '\0');
        // Width and height take one byte each, so 256 does not fit and is written as 0. The other
        // 14 bytes of the entry stay zero.
        entry[0] = static_cast<char>(side & 0xff);
        entry[1] = static_cast<char>(side & 0xff);
        bytes += entry;
    }
    return bytes;
}

} // namespace

TEST(IcoIconEngine, ReadsTheSizesFromTheDirectoryAndRefusesWhatIsNotOne) {
    EXPECT_EQ(IcoIconEngine::directorySizes(directory({16, 48, 0})),
              (QList<QSize>{{16, 16}, {48, 48}, {256, 256}}));
    EXPECT_TRUE(IcoIconEngine::directorySizes(directory({16}, 2)).isEmpty()) << "a cursor";
    // Keeps the header and the first entry while the count still says 2, so a reader that trusts
    // the count would run past the end.
    EXPECT_TRUE(IcoIconEngine::directorySizes(directory({16, 32}).left(6 + 16)).isEmpty())
        << "an entry cut short";
    // The length is given because the zero bytes would otherwise end the literal at once. Three
    // bytes are also fewer than the header needs.
    EXPECT_TRUE(IcoIconEngine::directorySizes(QByteArray("\0\0\1", 3)).isEmpty());
    // The signature of a PNG file, which is long enough for a header but does not start with the
    // two zero bytes.
    EXPECT_TRUE(IcoIconEngine::directorySizes(QByteArray("\x89PNG\r\n\x1a\n")).isEmpty());
}

TEST(IcoIconEngine, PicksTheSmallestImageThatCoversTheSizeElseTheLargest) {
    // 256 stands before 64 on purpose: a search that took the first image large enough would
    // answer 3 for 64 x 64, where 4 is expected. The 20 x 30 case needs both sides covered, so 24
    // fails on the height and 32 is taken.
    const QList<QSize> sizes{{16, 16}, {24, 24}, {32, 32}, {256, 256}, {64, 64}};
    const struct {
        QSize wanted;
        int index;
    } cases[] = {{{1, 1}, 0},   {{16, 16}, 0}, {{17, 17}, 1},   {{20, 30}, 2},
                 {{64, 64}, 4}, {{65, 65}, 3}, {{256, 256}, 3}, {{1000, 1000}, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(IcoIconEngine::bestIndex(sizes, c.wanted), c.index) << c.wanted.width();
    // With no images there is no valid index, and -1 says so.
    EXPECT_EQ(IcoIconEngine::bestIndex({}, {16, 16}), -1);
}

// The program's icon decodes the image the file holds for the size asked,
// shrinks it to a size between two images, and never enlarges it.
TEST(IcoIconEngine, ServesTheProgramIconFromItsFile) {
    const QIcon& icon = TeskorRC::windowIcon();
    EXPECT_EQ(
        icon.availableSizes(),
        (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));

    QImageReader reader(QStringLiteral(":/teskor-icon.ico"));
    // Images count from 0, so 3 is the fourth in the list above, the 48 x 48 one; the size check
    // below confirms it.
    ASSERT_TRUE(reader.jumpToImage(3));
    // Both sides are converted to one format, so the comparison is about the pixels and not how
    // they are stored.
    const QImage file48 = reader.read().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(file48.size(), QSize(48, 48));
    EXPECT_EQ(icon.pixmap(48, 48).toImage().convertToFormat(QImage::Format_ARGB32), file48);

    // 40 lies between the 32 and 48 images and is served at exactly 40, while 1024 stays at the
    // largest, 256.
    EXPECT_EQ(icon.actualSize(QSize(40, 40)), QSize(40, 40));
    EXPECT_EQ(icon.pixmap(40, 40).size(), QSize(40, 40));
    EXPECT_EQ(icon.actualSize(QSize(1024, 1024)), QSize(256, 256));
    EXPECT_EQ(icon.pixmap(1024, 1024).size(), QSize(256, 256));

    QImage canvas(64, 64, QImage::Format_ARGB32);
    // Starts transparent, so the colour read below can only come from the icon.
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    icon.paint(&painter, QRect(0, 0, 64, 64));
    painter.end();
    EXPECT_EQ(canvas.pixelColor(32, 4), QColor(0x39499C)); // the square, above the bars
}

TEST(IcoIconEngine, AMissingFileGivesAnEmptyIcon) {
    // QIcon takes ownership of the engine, so nothing here deletes it.
    const QIcon icon(new IcoIconEngine(QStringLiteral(":/no-such-icon.ico")));
    EXPECT_TRUE(icon.availableSizes().isEmpty());
    EXPECT_TRUE(icon.pixmap(32, 32).isNull());
}
