// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/RegularButton.h"

// Stops or removes things; red faces from the style sheet.
class RedButton : public RegularButton {
    Q_OBJECT

public:
    explicit RedButton(const QString& text = QString(), QWidget* parent = nullptr);
};
