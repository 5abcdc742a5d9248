// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/SizeSpinBox.h"

// Sets the limits before the value, so the default 0.0 becomes 1.0.
SizeSpinBox::SizeSpinBox(double value, QWidget* parent) : QDoubleSpinBox(parent) {
    setRange(1.0, 600.0);
    setDecimals(2);
    setSingleStep(0.01);
    setValue(value);
}
