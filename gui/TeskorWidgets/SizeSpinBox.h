// SPDX-License-Identifier: MIT
#pragma once

#include <QDoubleSpinBox>

// A sample dimension in millimetres, 1 to 600 mm.
class SizeSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit SizeSpinBox(double value = 0.0, QWidget* parent = nullptr);
};
