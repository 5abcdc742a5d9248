// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/RegularButton.h"

// The default action colour; its faces for hover, pressed and disabled come from the style sheet.
class BlueButton : public RegularButton {
    Q_OBJECT

public:
    explicit BlueButton(const QString& text = QString(), QWidget* parent = nullptr);
};
