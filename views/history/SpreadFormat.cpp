// SPDX-License-Identifier: MIT
#include "views/history/SpreadFormat.h"

#include "measurement/results/SiFormat.h"
#include "measurement/results/SiPrefix.h"

#include <algorithm>
#include <cmath>

namespace {

// Significant digits of the spread that are shown.
constexpr int spreadDigits = 2;
// No more decimals than a double holds.
constexpr int mostDecimals = 15;

} // namespace

// Picks the decimals of a value from the size of its spread, after scaling both by one SI prefix.
QString SpreadFormat::text(double value, double spread) {
    spread = std::fabs(spread);
    if (!std::isfinite(value) || !std::isfinite(spread) || spread == 0.0)
        return siFormat(value);
    const int exponent = SiPrefix::exponentFor(std::max(std::fabs(value), spread));
    const double scale = SiPrefix::power(exponent);
    const double scaledSpread = spread / scale;
    // Power of ten of the spread's first digit: 1.2345e6 with 2.1e3 scales to 0.0021, so leading
    // is -3 and decimals is 2 - 1 + 3 = 4. A large spread clamps to 0 decimals.
    const int leading = static_cast<int>(std::floor(std::log10(scaledSpread)));
    const int decimals = std::clamp(spreadDigits - 1 - leading, 0, mostDecimals);
    return QString::number(value / scale, 'f', decimals) + QLatin1Char(' ') +
           SiPrefix::symbol(exponent);
}
