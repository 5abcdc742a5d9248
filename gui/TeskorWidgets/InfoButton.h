// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// The "?" beside an input that opens its help pop-up. Deliberately not a
// RegularButton: it keeps the platform's button face.
class InfoButton : public QPushButton {
    Q_OBJECT

public:
    explicit InfoButton(QWidget* parent = nullptr);
};
