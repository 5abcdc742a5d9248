// SPDX-License-Identifier: MIT
#pragma once

#include <QDoubleSpinBox>

// A voltage within the instrument's ±10 V output, to the millivolt.
class VoltSpinBox : public QDoubleSpinBox {
    Q_OBJECT

public:
    explicit VoltSpinBox(double value = 0.0, QWidget* parent = nullptr);
};
