// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/BlueButton.h"

// Square blue icon button that rescans for instruments; the style sheet fixes
// it at 25 x 25 px.
class RefreshButton : public BlueButton {
    Q_OBJECT

public:
    explicit RefreshButton(QWidget* parent = nullptr);
};
