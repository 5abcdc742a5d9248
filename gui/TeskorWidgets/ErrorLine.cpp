// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/ErrorLine.h"

// Blocks typing into the line, while setText from code still works.
ErrorLine::ErrorLine(QWidget* parent) : QLineEdit(parent) {
    setReadOnly(true);
}
