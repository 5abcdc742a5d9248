// SPDX-License-Identifier: MIT
#include "gui/util/TeskorRC.h"

#include <QtGlobal>

// Q_INIT_RESOURCE declares the generated initialiser in the enclosing
// namespace, so it has to be expanded at global scope.
static void initTeskorResources() {
    Q_INIT_RESOURCE(TeskorRC);
}

void TeskorRC::qInitResources() {
    initTeskorResources();
}
