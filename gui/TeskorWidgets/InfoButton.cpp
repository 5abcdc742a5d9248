// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/InfoButton.h"

InfoButton::InfoButton(QWidget* parent) : QPushButton(QStringLiteral("?"), parent) {
    setCursor(Qt::PointingHandCursor);
}
