// SPDX-License-Identifier: MIT
#include "gui/util/TeskorRC.h"

#include "gui/util/IcoIconEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated initialiser in the enclosing
// namespace, so it has to be expanded at global scope.
static void initTeskorResources() {
    Q_INIT_RESOURCE(TeskorRC);
}

void TeskorRC::qInitResources() {
    initTeskorResources();
}

namespace {
QIcon* sharedIcon = nullptr;
}

const QIcon& TeskorRC::windowIcon() {
    if (!sharedIcon) {
        sharedIcon = new QIcon(new IcoIconEngine(QStringLiteral(":/teskor-icon.ico")));
        // Its pixmaps go with the application object, not after it.
        qAddPostRoutine([] {
            delete sharedIcon;
            sharedIcon = nullptr;
        });
    }
    return *sharedIcon;
}

QImage TeskorRC::png(const QString& path) {
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QIcon TeskorRC::pngIcon(const QString& path) {
    QIcon icon;
    icon.addPixmap(QPixmap::fromImage(png(path)));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString dense = path.left(dot) + QLatin1String("@2x") + path.mid(dot);
    if (dot > 0 && QFile::exists(dense))
        icon.addPixmap(QPixmap::fromImage(png(dense)));
    return icon;
}
