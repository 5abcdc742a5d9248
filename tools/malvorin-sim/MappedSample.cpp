// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/MappedSample.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <complex>
#include <numbers>

namespace malvorin::sim {
namespace {

using Point = std::complex<double>;

// -ln|z - a| - ln|z - a*| for a point current and its image in a disc of
// radius R; the image term written so that it stays finite at the centre.
double discPotential(Point z, Point a, double R) {
    const double ra = std::abs(a);
    const double image = ra == 0 ? R : std::abs(z * (ra / R) - a * (R / ra));
    return -std::log(std::abs(z - a)) - std::log(image);
}

// Images of (a, b) in [0, L] x [0, W]: (+-a + 2mL, +-b + 2nW). The sum over m
// for one row n is -1/2 ln(sin^2(pi dx / 2L) + sinh^2(pi dy / 2L)); rows far
// from the point grow linearly and cancel between the two currents.
double rectanglePotential(double x, double y, double a, double b, double L, double W) {
    const double k = std::numbers::pi / (2 * L);
    const int N = 10 + static_cast<int>(std::ceil(6 * L / W));
    double sum = 0;
    for (int n = -N; n <= N; ++n)
        for (double B : {b + 2 * n * W, -b + 2 * n * W})
            for (double A : {a, -a}) {
                const double v = std::fabs(k * (y - B));
                const double e = std::exp(-2 * v);
                const double s = std::sin(k * (x - A));
                // ln(sin^2 + sinh^2) without overflow for large v.
                sum += 2 * v + std::log(s * s * e + 0.25 * (1 - e) * (1 - e));
            }
    return -0.5 * sum;
}

} // namespace

MappedSample::MappedSample(const Settings& settings) : settings_(settings) {}

double MappedSample::sheetResistanceAt(double x, double y) const {
    const Settings& s = settings_;
    const double radius = s.disc ? s.diameter / 2 : std::hypot(s.length, s.width) / 2;
    const double halfLength = s.disc ? s.diameter / 2 : s.length / 2;
    const double r2 = (x * x + y * y) / (radius * radius);
    return s.centreSheetResistance *
           (1 + s.radialGradient / 100 * r2 + s.linearGradient / 100 * x / halfLength);
}

double MappedSample::potentialDifference(double x, double y, double direction) const {
    const Settings& s = settings_;
    const Point centre(x, y);
    const Point step = std::polar(s.spacing, direction * std::numbers::pi / 180);
    const Point in = centre - 1.5 * step, out = centre + 1.5 * step;
    const Point p2 = centre - 0.5 * step, p3 = centre + 0.5 * step;
    auto potential = [&](Point z) {
        if (s.disc)
            return discPotential(z, in, s.diameter / 2) - discPotential(z, out, s.diameter / 2);
        const Point o(s.length / 2, s.width / 2);
        const Point Z = z + o, A = in + o, B = out + o;
        return rectanglePotential(Z.real(), Z.imag(), A.real(), A.imag(), s.length, s.width) -
               rectanglePotential(Z.real(), Z.imag(), B.real(), B.imag(), s.length, s.width);
    };
    return potential(p2) - potential(p3);
}

double MappedSample::transferResistance() {
    readPosition();
    return sheetResistanceAt(x_, y_) / (2 * std::numbers::pi) *
           potentialDifference(x_, y_, direction_);
}

void MappedSample::readPosition() {
    if (settings_.positionFile.isEmpty())
        return;
    const QFileInfo info(settings_.positionFile);
    if (!info.exists() || (info.lastModified() == seen_ && info.size() == seenSize_))
        return;
    QFile file(settings_.positionFile);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QString line = QString::fromUtf8(file.read(4096)).trimmed();
    const QStringList words =
        line.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    bool okX = false, okY = false, okD = true;
    const double x = words.value(0).toDouble(&okX);
    const double y = words.value(1).toDouble(&okY);
    const double d = words.size() > 2 ? words[2].toDouble(&okD) : 0.0;
    if (!okX || !okY || !okD)
        return; // a half-written file: keep the last position, read it again next time
    x_ = x;
    y_ = y;
    direction_ = d;
    seen_ = info.lastModified();
    seenSize_ = info.size();
}

} // namespace malvorin::sim
