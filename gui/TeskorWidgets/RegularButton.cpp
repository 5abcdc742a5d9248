// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RegularButton.h"

RegularButton::RegularButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
    setCursor(Qt::PointingHandCursor);
    // Enter and Return press the focused button, as Space does.
    setAutoDefault(true);
}
