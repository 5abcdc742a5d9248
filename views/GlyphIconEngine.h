// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QIconEngine>
#include <QString>

namespace views {

// Draws one glyph of an icon font, scaled to whatever size is asked for, so the
// icon is as sharp on a 200 % screen as on a 100 % one. Disabled icons are drawn
// in the same colour at reduced opacity, as Qt's own disabled icons look.
class GlyphIconEngine : public QIconEngine {
public:
    GlyphIconEngine(const QString& family, char32_t codePoint, const QColor& colour);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine* clone() const override;
    QString key() const override;

private:
    QString family_;
    char32_t codePoint_;
    QColor colour_;
};

} // namespace views
