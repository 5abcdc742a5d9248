// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/OSRComboBox.h"

#include "measurement/InputLimits.h"

// Adds the items in rate index order, so a row number is also the index InputLimits uses.
OSRComboBox::OSRComboBox(QWidget* parent) : QComboBox(parent) {
    for (int index = 0; index < InputLimits::rateCount; ++index)
        addItem(QString::number(InputLimits::samplesPerPoint(index)));
    // Needs the items in place to select one.
    setCurrentIndex(InputLimits::defaultRateIndex);
    setToolTip(QStringLiteral("Higher values increase accuracy but lower measurement speed"));
}
