// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/InfoButton.h"

InfoButton::InfoButton(QWidget* parent) : QPushButton(QStringLiteral("?"), parent) {
    setCursor(Qt::PointingHandCursor);
    // Enter and Return press the focused button, as Space does.
    setAutoDefault(true);
}
