// SPDX-License-Identifier: MIT
// Build-time renderer for the application artwork: turns the SVG sources
// into the PNG images and the multi-size Windows icon compiled into the
// resources, so the binary artwork is never edited by hand.
//
//   fpp_artgen png IN.svg OUT.png WIDTH HEIGHT
//   fpp_artgen ico IN.svg OUT.ico SIZE...
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSvgRenderer>
#include <QtEndian>
#include <cstdio>
#include <vector>

namespace {

// Renders the whole drawing, aspect ratio kept and centred, on transparent.
QImage render(QSvgRenderer& svg, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    svg.setAspectRatioMode(Qt::KeepAspectRatio);
    svg.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return image;
}

QByteArray pngBytes(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

void put16(QByteArray& out, quint16 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

void put32(QByteArray& out, quint32 v) {
    v = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}

// ICO container: ICONDIR, one 16-byte ICONDIRENTRY per image, then the PNG
// blobs. A width or height of 256 is stored as 0, as the format requires.
QByteArray icoBytes(const std::vector<QByteArray>& pngs, const std::vector<int>& sizes) {
    QByteArray out;
    put16(out, 0);
    put16(out, 1);
    put16(out, static_cast<quint16>(pngs.size()));
    quint32 offset = 6 + 16 * static_cast<quint32>(pngs.size());
    for (std::size_t i = 0; i < pngs.size(); ++i) {
        const auto dim = static_cast<char>(sizes[i] >= 256 ? 0 : sizes[i]);
        out.append(dim);
        out.append(dim);
        out.append('\0'); // no palette
        out.append('\0'); // reserved
        put16(out, 1);    // colour planes
        put16(out, 32);   // bits per pixel
        put32(out, static_cast<quint32>(pngs[i].size()));
        put32(out, offset);
        offset += static_cast<quint32>(pngs[i].size());
    }
    for (const auto& png : pngs)
        out.append(png);
    return out;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(bytes);
    return file.commit();
}

int usage() {
    std::fputs("usage: fpp_artgen png IN.svg OUT.png WIDTH HEIGHT\n"
               "       fpp_artgen ico IN.svg OUT.ico SIZE...\n",
               stderr);
    return 2;
}

int run(const QStringList& args) {
    if (args.size() < 5)
        return usage();
    QSvgRenderer svg(args[2]);
    if (!svg.isValid()) {
        std::fprintf(stderr, "fpp_artgen: cannot read %s\n", qPrintable(args[2]));
        return 1;
    }
    QByteArray bytes;
    if (args[1] == QLatin1String("png") && args.size() == 6) {
        bytes = pngBytes(render(svg, args[4].toInt(), args[5].toInt()));
    } else if (args[1] == QLatin1String("ico")) {
        std::vector<QByteArray> pngs;
        std::vector<int> sizes;
        for (int i = 4; i < args.size(); ++i) {
            const int size = args[i].toInt();
            if (size < 1 || size > 256)
                return usage();
            sizes.push_back(size);
            pngs.push_back(pngBytes(render(svg, size, size)));
        }
        bytes = icoBytes(pngs, sizes);
    } else {
        return usage();
    }
    if (!writeFile(args[3], bytes)) {
        std::fprintf(stderr, "fpp_artgen: cannot write %s\n", qPrintable(args[3]));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Rendering needs no display; the offscreen platform keeps the build headless.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return run(app.arguments());
}
