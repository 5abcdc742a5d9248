// SPDX-License-Identifier: MIT
#include "gui/util/TeskorRC.h"

#include "gui/util/IcoIconEngine.h"

#include <QCoreApplication>
#include <QIcon>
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
