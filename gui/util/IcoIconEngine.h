// SPDX-License-Identifier: MIT
#pragma once

#include <QIconEngine>
#include <QList>
#include <QSize>
#include <QString>

// An icon backed by a multi-size .ico file, decoded one image at a time when
// a size is asked for and not kept: the title bar's 16-pixel icon never holds
// the 256-pixel image in memory, and an icon that is never drawn (offscreen,
// or before the window is shown) costs only the file's directory.
//
// Window icons are drawn in the normal mode only, so every mode and state
// gets the same image.
class IcoIconEngine : public QIconEngine {
public:
    explicit IcoIconEngine(const QString& path);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode = QIcon::Normal,
                                QIcon::State state = QIcon::Off) const override;
    QIconEngine* clone() const override;
    QString key() const override;

    // The image sizes an .ico file's directory lists, in file order; empty
    // when the bytes are not an icon directory (a width or height of 0
    // stands for 256, as the format has it).
    static QList<QSize> directorySizes(const QByteArray& head);

    // Which of sizes serves wanted: the smallest that covers it, else the
    // largest; -1 for no sizes.
    static int bestIndex(const QList<QSize>& sizes, const QSize& wanted);

private:
    QImage decode(int index) const;

    QString path_;
    QList<QSize> sizes_;
};
