// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/StDevLabel.h"

// Only forwards its arguments; the subclass gives style sheets a selector.
StDevLabel::StDevLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
