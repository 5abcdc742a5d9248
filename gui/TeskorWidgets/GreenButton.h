// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/RegularButton.h"

// Starts things ("Measure"); green faces from the style sheet.
class GreenButton : public RegularButton {
    Q_OBJECT

public:
    explicit GreenButton(const QString& text = QString(), QWidget* parent = nullptr);
};
