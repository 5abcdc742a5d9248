// SPDX-License-Identifier: MIT
#include "measurement/map/SiteFactor.h"

#include <array>
#include <cmath>
#include <complex>
#include <numbers>

namespace SiteFactor {
namespace {

using Point = std::complex<double>;

struct Probes {
    std::array<Point, 4> p;
};

Probes probeLine(double x, double y, double spacing, double direction) {
    const Point centre(x, y);
    const Point step = std::polar(spacing, direction * std::numbers::pi / 180);
    return {{centre - 1.5 * step, centre - 0.5 * step, centre + 0.5 * step, centre + 1.5 * step}};
}

// Potential at z of a unit point current at a in a disc of radius R with an
// insulating edge, in units of I*Rs/(2 pi), up to a constant: the current and
// its image at a R^2/|a|^2. The image term is written as |z|a|/R - a R/|a||,
// which stays finite (R) as a reaches the centre.
double discPotential(Point z, Point a, double R) {
    const double ra = std::abs(a);
    const double image = ra == 0 ? R : std::abs(z * (ra / R) - a * (R / ra));
    return -(std::log(std::abs(z - a)) + std::log(image));
}

// ln(sin^2 u + sinh^2 v), kept finite for large |v| (sinh^2 v overflows past
// |v| ~ 355 on long strips).
double logSinSinh(double u, double v) {
    const double av = std::fabs(v);
    const double e = std::exp(-2 * av);
    const double s = std::sin(u);
    return 2 * av + std::log(s * s * e + 0.25 * (1 - e) * (1 - e));
}

// Potential at (X, Y) of a unit point current at (a, b) in the rectangle
// [0, L] x [0, W] with insulating edges, in the same units. The images of
// (a, b) lie at (+-a + 2mL, +-b + 2nW); the sum over n is
// 1/2 ln(sin^2(pi dY / 2W) + sinh^2(pi dX / 2W)) + const for each of +-b.
// The terms grow linearly in |m| but cancel between the two currents and the
// two reflections of each m, leaving a remainder that falls as
// exp(-pi 2 |m| L / W); M is chosen so that it is below 1e-14.
double rectanglePotential(double X, double Y, double a, double b, double L, double W) {
    const int M = 8 + static_cast<int>(std::ceil(5 * W / L));
    const double k = std::numbers::pi / (2 * W);
    double sum = 0;
    for (int m = -M; m <= M; ++m) {
        for (double A : {a + 2 * m * L, -a + 2 * m * L}) {
            const double v = k * (X - A);
            sum += logSinSinh(k * (Y - b), v) + logSinSinh(k * (Y + b), v);
        }
    }
    return -0.5 * sum;
}

} // namespace

double at(const SampleShape& shape, double x, double y, double spacing, double direction) {
    const Probes line = probeLine(x, y, spacing, direction);
    auto potential = [&](Point z) {
        // Current +1 enters at the first probe and leaves at the fourth.
        if (shape.kind == SampleShape::Kind::Disc) {
            const double R = shape.diameter / 2;
            return discPotential(z, line.p[0], R) - discPotential(z, line.p[3], R);
        }
        const double L = shape.length;
        const double W = shape.width;
        const Point origin(L / 2, W / 2);
        const Point Z = z + origin;
        const Point a = line.p[0] + origin;
        const Point d = line.p[3] + origin;
        return rectanglePotential(Z.real(), Z.imag(), a.real(), a.imag(), L, W) -
               rectanglePotential(Z.real(), Z.imag(), d.real(), d.imag(), L, W);
    };
    const double g = potential(line.p[1]) - potential(line.p[2]);
    return 2 * std::numbers::ln2 / g;
}

} // namespace SiteFactor
