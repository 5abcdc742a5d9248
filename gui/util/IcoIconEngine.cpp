// SPDX-License-Identifier: MIT
#include "gui/util/IcoIconEngine.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>

namespace {

// Serves a QIcon from an .ico file by choosing one of the stored images for each size asked. The
// constructor reads only the directory at the head of the file into sizes_, whose positions are
// the image numbers that decode uses. paint calls pixmap, which picks an image, decodes it from
// the file again and scales it to what actualSize reports, so the file must stay at its path. A
// directory that cannot be read leaves sizes_ empty, and lookups then yield an empty result.
constexpr int directoryHeaderBytes = 6;
constexpr int directoryEntryBytes = 16;

// One byte cannot hold 256, so the format stores that side as 0.
int side(uchar stored) {
    return stored == 0 ? 256 : stored;
}

} // namespace

IcoIconEngine::IcoIconEngine(const QString& path) : path_(path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray header = file.read(directoryHeaderBytes);
    if (header.size() < directoryHeaderBytes)
        return;
    const int count = qFromLittleEndian<quint16>(header.constData() + 4);
    // A truncated file yields fewer bytes than asked for, and directorySizes then returns an empty
    // list. The header goes along because the offsets there count from the start of the file.
    sizes_ = directorySizes(header + file.read(qint64(count) * directoryEntryBytes));
}

QList<QSize> IcoIconEngine::directorySizes(const QByteArray& head) {
    if (head.size() < directoryHeaderBytes)
        return {};
    const auto* bytes = reinterpret_cast<const uchar*>(head.constData());
    // Reserved 0, type 1 (an icon, not a cursor), then the entry count.
    if (qFromLittleEndian<quint16>(bytes) != 0 || qFromLittleEndian<quint16>(bytes + 2) != 1)
        return {};
    const int count = qFromLittleEndian<quint16>(bytes + 4);
    // Three entries need 6 + 3 * 16 = 54 bytes; the check keeps the loop inside the buffer.
    if (head.size() < directoryHeaderBytes + count * directoryEntryBytes)
        return {};
    QList<QSize> sizes;
    for (int i = 0; i < count; ++i) {
        const uchar* entry = bytes + directoryHeaderBytes + i * directoryEntryBytes;
        sizes.append(QSize(side(entry[0]), side(entry[1])));
    }
    return sizes;
}

// Picks the smallest image that covers the wanted size both ways, else the largest. With 16, 32
// and 48 pixel squares, 24 gives index 1 and 64 gives index 2; an empty list gives -1. Of equal
// areas the earlier one wins.
int IcoIconEngine::bestIndex(const QList<QSize>& sizes, const QSize& wanted) {
    int best = -1;
    int largest = -1;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSize& s = sizes[i];
        const auto area = qint64(s.width()) * s.height();
        if (largest < 0 || area > qint64(sizes[largest].width()) * sizes[largest].height())
            largest = i;
        const bool covers = s.width() >= wanted.width() && s.height() >= wanted.height();
        if (covers && (best < 0 || area < qint64(sizes[best].width()) * sizes[best].height()))
            best = i;
    }
    return best >= 0 ? best : largest;
}

QImage IcoIconEngine::decode(int index) const {
    QImageReader reader(path_, "ico");
    // The reader starts at image 0, so only later ones need a jump.
    if (index > 0 && !reader.jumpToImage(index))
        return {};
    return reader.read();
}

QSize IcoIconEngine::actualSize(const QSize& size, QIcon::Mode, QIcon::State) {
    const int index = bestIndex(sizes_, size);
    if (index < 0)
        return {};
    const QSize image = sizes_[index];
    // An icon is never drawn larger than asked, only smaller where no image
    // is as large.
    return image.width() <= size.width() && image.height() <= size.height()
               ? image
               : image.scaled(size, Qt::KeepAspectRatio);
}

QPixmap IcoIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    const int index = bestIndex(sizes_, size);
    if (index < 0)
        return {};
    QImage image = decode(index);
    if (image.isNull())
        return {};
    const QSize shown = actualSize(size, mode, state);
    // Compares the decoded size, not the directory's, so an image that differs from its entry is
    // still scaled.
    if (image.size() != shown)
        image = image.scaled(shown, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QPixmap::fromImage(std::move(image));
}

void IcoIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                          QIcon::State state) {
    // Works in device pixels: a 16 by 16 rect at ratio 2 asks for 32 by 32, and the ratio set on
    // the pixmap makes it draw 16 wide again.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    QPixmap image = pixmap(rect.size() * ratio, mode, state);
    if (image.isNull())
        return;
    image.setDevicePixelRatio(ratio);
    const QSize shown = image.size() / ratio;
    // Centres a smaller image: 16 wide in a rect of 24 starts 4 in.
    const QPoint corner(rect.x() + (rect.width() - shown.width()) / 2,
                        rect.y() + (rect.height() - shown.height()) / 2);
    painter->drawPixmap(corner, image);
}

QList<QSize> IcoIconEngine::availableSizes(QIcon::Mode, QIcon::State) const {
    return sizes_;
}

// The caller owns the copy, which takes over the sizes without reading the file again.
QIconEngine* IcoIconEngine::clone() const {
    return new IcoIconEngine(*this);
}

QString IcoIconEngine::key() const {
    return QStringLiteral("IcoIconEngine");
}
