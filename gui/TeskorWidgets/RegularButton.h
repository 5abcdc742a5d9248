// SPDX-License-Identifier: MIT
#pragma once

#include <QPushButton>

// Base of the coloured buttons: the style sheet gives it white bold text, no
// border and its size limits; the subclasses name the colour.
class RegularButton : public QPushButton {
    Q_OBJECT

public:
    explicit RegularButton(const QString& text = QString(), QWidget* parent = nullptr);
};
