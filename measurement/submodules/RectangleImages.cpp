// SPDX-License-Identifier: MIT
#include "measurement/submodules/RectangleImages.h"

#include <array>
#include <cmath>
#include <numbers>

namespace RectangleImages {
namespace {

const double ln2 = std::log(2.0);

// ln|sinh(a)| without overflow for large |a|: |a| - ln 2 + ln(1 - e^(-2|a|)).
double logSinh(double a) {
    const double x = std::fabs(a);
    return x - ln2 + std::log1p(-std::exp(-2.0 * x));
}

// ln(2 cosh(a)) without overflow: |a| + ln(1 + e^(-2|a|)).
double logTwoCosh(double a) {
    const double x = std::fabs(a);
    return x + std::log1p(std::exp(-2.0 * x));
}

// A current source: its sign and its place on the probe line, the centre of
// the sample at 0, the voltage probes at -0.5 and +0.5.
struct Source {
    double sign;
    double at;
};
constexpr std::array<Source, 2> sources{{{+1.0, -1.5}, {-1.0, +1.5}}};

// The voltage between the inner probes from one source or image at xi on a
// strip `width` wide, in units of the sheet resistance times the current over 2 pi.
double innerVoltage(double xi, double width) {
    const double scale = std::numbers::pi / width;
    return logSinh(scale * (0.5 - xi)) - logSinh(scale * (-0.5 - xi));
}

} // namespace

double factor(double length, double width) {
    const int rows = 4 + static_cast<int>(std::ceil(3.0 * width / length));
    double sum = 0.0;
    for (int m = -rows; m <= rows; ++m) {
        const double shift = 2.0 * m * length;
        for (const Source& source : sources) {
            // The source itself repeated every 2L, and its mirror at +L/2.
            sum += source.sign * innerVoltage(source.at + shift, width);
            sum += source.sign * innerVoltage(length - source.at + shift, width);
        }
    }
    return 2.0 * ln2 / sum;
}

double longStrip(double width) {
    return ln2 / logTwoCosh(std::numbers::pi / width);
}

// The ends act through terms falling as exp(-2 pi (L - 3) / W); six widths of
// strip beyond the outer probes put them below 1e-16.
bool longEnoughForStrip(double length, double width) {
    return length - 3.0 >= 6.0 * width;
}

} // namespace RectangleImages
