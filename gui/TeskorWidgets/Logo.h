// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QRect>

// An image that fills whatever space the layout gives it, aspect ratio kept
// and centred. It paints only the image: no frame, text or background.
class Logo : public QLabel {
    Q_OBJECT

public:
    explicit Logo(const QString& imagePath, QWidget* parent = nullptr);

    // Where an image of imageSize lands in an area of areaSize: the largest
    // size that fits with the aspect ratio kept, centred, offsets floored to
    // whole pixels.
    static QRect targetRect(const QSize& areaSize, const QSize& imageSize);

    // The file to load for imagePath on screens of devicePixelRatio: its
    // "@2x" copy where the screens are dense and the copy exists, as QIcon
    // picks files, else imagePath itself.
    static QString fileForScreens(const QString& imagePath, qreal devicePixelRatio);

    // The image given at construction (its "@2x" copy on dense screens),
    // loaded once; rescaled on every paint.
    QPixmap pixmap;

protected:
    void paintEvent(QPaintEvent* event) override;
};
