// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/OSRComboBox.h"

namespace {
// Fills the box with the powers of two from 2^7 = 128 to 2^15 = 32768 in rising order and
// preselects one.
constexpr int firstExponent = 7;
constexpr int lastExponent = 15;
// Counts from firstExponent, 2^(7 + 4), so the two must change together.
constexpr int defaultIndex = 4; // 2048 samples
} // namespace

OSRComboBox::OSRComboBox(QWidget* parent) : QComboBox(parent) {
    for (int exponent = firstExponent; exponent <= lastExponent; ++exponent)
        addItem(QString::number(1 << exponent));
    setCurrentIndex(defaultIndex);
    setToolTip(QStringLiteral("Higher values increase accuracy but lower measurement speed"));
}
