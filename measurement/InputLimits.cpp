// SPDX-License-Identifier: MIT
#include "InputLimits.h"

#include <QLocale>

namespace InputLimits {

double rounded(double value, int decimals) {
    // The same rounding QDoubleSpinBox applies: through the decimal text.
    return QLocale::c().toString(value, 'f', decimals).toDouble();
}

} // namespace InputLimits
