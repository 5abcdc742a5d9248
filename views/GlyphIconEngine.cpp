// SPDX-License-Identifier: MIT
#include "GlyphIconEngine.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>

namespace views {

// Draws an icon as one character of a font. paint() does the drawing, and pixmap() calls it on a
// transparent image, so both ways give the same picture; clone() copies the three values that
// define the icon.
GlyphIconEngine::GlyphIconEngine(const QString& family, char32_t codePoint, const QColor& colour)
    : family_(family), codePoint_(codePoint), colour_(colour) {}

void GlyphIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                            QIcon::State /*state*/) {
    QFont font(family_);
    // The shorter side sets the glyph size: a 32 by 20 rectangle gives 20 pixels. The lower bound
    // is there because a font refuses a pixel size of 0.
    font.setPixelSize(qMax(1, qMin(rect.width(), rect.height())));
    font.setStyleStrategy(QFont::NoFontMerging); // a missing glyph stays blank, not a box
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);
    painter->setFont(font);
    painter->setPen(colour_);
    if (mode == QIcon::Disabled) {
        // Multiplying keeps an opacity the caller has set: 0.5 becomes 0.2.
        painter->setOpacity(painter->opacity() * 0.4);
    }
    // A code point above 0xFFFF, such as 0xF0450, becomes two UTF-16 units here.
    painter->drawText(rect, Qt::AlignCenter, QString::fromUcs4(&codePoint_, 1));
    painter->restore();
}

QPixmap GlyphIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    // A painter cannot begin on an empty pixmap, so that one is returned undrawn.
    if (!size.isEmpty()) {
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    }
    return pixmap;
}

QIconEngine* GlyphIconEngine::clone() const {
    return new GlyphIconEngine(family_, codePoint_, colour_);
}

QString GlyphIconEngine::key() const {
    return QStringLiteral("views::GlyphIconEngine");
}

} // namespace views
