// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>

// What an icon pixmap shows: how many pixels the glyph covers and in which colour.
struct GlyphPixels {
    int covered = 0;  // pixels with more than half opacity
    QColor strongest; // colour of the most opaque pixel, without its alpha
    int strongestAlpha = 0;

    static GlyphPixels of(const QPixmap& pixmap) {
        GlyphPixels result;
        const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                result.covered += c.alpha() > 128 ? 1 : 0;
                if (c.alpha() > result.strongestAlpha) {
                    result.strongestAlpha = c.alpha();
                    result.strongest = QColor(c.red(), c.green(), c.blue());
                }
            }
        }
        return result;
    }
};
