// SPDX-License-Identifier: MIT
#pragma once

#include "gui/TeskorWidgets/RedButton.h"

// Square red icon button that removes the selected entry of the list beside it.
class DeleteButton : public RedButton {
    Q_OBJECT

public:
    explicit DeleteButton(QWidget* parent = nullptr);
};
