// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/ResultLabel.h"

// Passes text and parent to QLabel and sets nothing else itself.
ResultLabel::ResultLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
