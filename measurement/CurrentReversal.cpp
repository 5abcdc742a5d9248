// SPDX-License-Identifier: MIT
#include "measurement/CurrentReversal.h"

#include <cmath>
#include <fmt/format.h>

namespace {

// Works out the sheet resistance of a repeat and how far its two current directions disagree.
// evaluate() feeds the half-differences and each direction's change from the 0 V reference through
// the same formula; differencePercent() then averages the directions over a run's repeats, and two
// text functions word that percentage for the user.
constexpr double pi = 3.141592653589793;
constexpr double ln2 = 0.6931471805599453;

QString percentText(double percent) {
    return QString::fromStdString(fmt::format("{:.2f}", percent));
}

} // namespace

double CurrentReversal::sheetResistance(double factors, double deltaV, double deltaI) {
    // pi / ln 2 is about 4.532, so 1 mV at 1 mA with factors of 1 gives 4.532 ohms per square.
    return std::fabs((factors * (pi * deltaV)) / (ln2 * deltaI));
}

CurrentReversal::Repeat CurrentReversal::evaluate(const Readings& r, double factors) {
    Repeat out;
    out.deltaI = (r.iForward - r.iReverse) / 2;
    out.deltaV = (r.vForward - r.vReverse) / 2;
    out.sheetResistance = sheetResistance(factors, out.deltaV, out.deltaI);
    out.forwardSheetResistance = sheetResistance(factors, r.vForward - r.v0, r.iForward - r.i0);
    out.reverseSheetResistance = sheetResistance(factors, r.vReverse - r.v0, r.iReverse - r.i0);
    return out;
}

double CurrentReversal::differencePercent(const QVector<double>& repeats,
                                          const QVector<double>& forward,
                                          const QVector<double>& reverse) {
    double forwardSum = 0, reverseSum = 0;
    int n = 0;
    for (int i = 0; i < repeats.size() && i < forward.size() && i < reverse.size(); ++i) {
        // One value that is not finite drops the whole index, so both means cover the same
        // repeats.
        if (!std::isfinite(repeats[i]) || !std::isfinite(forward[i]) || !std::isfinite(reverse[i]))
            continue;
        forwardSum += forward[i];
        reverseSum += reverse[i];
        ++n;
    }
    if (n == 0)
        return std::nan("");
    const double f = forwardSum / n, r = reverseSum / n;
    // Means of 101 and 99 give 100 * 2 / 100 = 2 %.
    return 100 * std::fabs(f - r) / ((f + r) / 2);
}

QString CurrentReversal::differenceLine(double percent) {
    return QStringLiteral("Forward/reverse difference: %1 %").arg(percentText(percent));
}

QString CurrentReversal::disagreementWarning(double percent, double limitPercent) {
    return QStringLiteral("Forward and reverse current differ by %1 % (limit %2 %): check the "
                          "probe contacts")
        .arg(percentText(percent), QString::number(limitPercent, 'g', 6));
}
