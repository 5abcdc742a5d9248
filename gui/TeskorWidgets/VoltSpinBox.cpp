// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/VoltSpinBox.h"

VoltSpinBox::VoltSpinBox(double value, QWidget* parent) : QDoubleSpinBox(parent) {
    // Range before value, so the value is clamped to the final limits.
    setRange(-10.0, 10.0);
    setDecimals(3);
    setSingleStep(0.01);
    setValue(value);
}
