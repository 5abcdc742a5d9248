// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/Logo.h"

#include "gui/util/TeskorRC.h"

#include <QFile>
#include <QGuiApplication>
#include <QPainter>

// Picks an image file by the application's pixel ratio, loads it once, and fits it to the widget
// at each paint. Every paint scales from the loaded pixmap, not from the last result, so resizing
// does not add up blur. The fit is worked out in logical pixels, the scaling in device pixels.
QString Logo::fileForScreens(const QString& imagePath, qreal devicePixelRatio) {
    if (devicePixelRatio <= 1.0)
        return imagePath;
    const int dot = imagePath.lastIndexOf(QLatin1Char('.'));
    const QString dense = dot < 0 ? imagePath + QLatin1String("@2x")
                                  : imagePath.left(dot) + QLatin1String("@2x") + imagePath.mid(dot);
    return QFile::exists(dense) ? dense : imagePath;
}

Logo::Logo(const QString& imagePath, QWidget* parent)
    : QLabel(parent), pixmap(QPixmap::fromImage(
                          TeskorRC::png(fileForScreens(imagePath, qGuiApp->devicePixelRatio())))) {
    setFrameStyle(QFrame::StyledPanel);
}

QRect Logo::targetRect(const QSize& areaSize, const QSize& imageSize) {
    if (areaSize.isEmpty() || imageSize.isEmpty())
        return {};
    // A 200x100 image in a 100x100 area becomes 100x50, placed at (0, 25).
    const QSize scaled = imageSize.scaled(areaSize, Qt::KeepAspectRatio);
    // Both differences are non-negative, so integer division floors them.
    const int x = (areaSize.width() - scaled.width()) / 2;
    const int y = (areaSize.height() - scaled.height()) / 2;
    return {QPoint(x, y), scaled};
}

void Logo::paintEvent(QPaintEvent*) {
    const QRect target = targetRect(size(), pixmap.size());
    if (target.isEmpty())
        return;
    // Scaled in device pixels, so the logo stays sharp on high-density screens.
    const qreal ratio = devicePixelRatioF();
    QPixmap scaled =
        pixmap.scaled(target.size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    // Without this, a ratio of 2 would draw the logo at twice its target size.
    scaled.setDevicePixelRatio(ratio);
    QPainter painter(this);
    painter.drawPixmap(target.topLeft(), scaled);
}
