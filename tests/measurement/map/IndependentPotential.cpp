// SPDX-License-Identifier: MIT
#include "IndependentPotential.h"

#include <cmath>
#include <numbers>
#include <stdexcept>

namespace IndependentPotential {

std::vector<double> rectangle(double L, double W, double h, const std::vector<Current>& currents,
                              const std::vector<std::complex<double>>& points) {
    const int nx = int(std::lround(L / h)) + 1;
    const int ny = int(std::lround(W / h)) + 1;
    auto node = [&](std::complex<double> z) {
        const double fi = (z.real() + L / 2) / h;
        const double fj = (z.imag() + W / 2) / h;
        const int i = int(std::lround(fi));
        const int j = int(std::lround(fj));
        if (std::fabs(fi - i) > 1e-9 || std::fabs(fj - j) > 1e-9)
            throw std::invalid_argument("point off the grid");
        return j * nx + i;
    };
    // Each node's share of the sheet (1, 1/2 on an edge, 1/4 at a corner)
    // makes the mirrored Laplacian symmetric, so conjugate gradients apply.
    auto weight = [&](int i, int j) {
        return ((i == 0 || i == nx - 1) ? 0.5 : 1.0) * ((j == 0 || j == ny - 1) ? 0.5 : 1.0);
    };
    const int n = nx * ny;
    // -Laplacian(phi) = 2 pi sum q delta: at a node, 4 phi - neighbours = 2 pi q.
    auto apply = [&](const std::vector<double>& u, std::vector<double>& out) {
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                const int k = j * nx + i;
                const double left = u[k + (i > 0 ? -1 : 1)];
                const double right = u[k + (i < nx - 1 ? 1 : -1)];
                const double down = u[k + (j > 0 ? -nx : nx)];
                const double up = u[k + (j < ny - 1 ? nx : -nx)];
                out[k] = weight(i, j) * (4 * u[k] - left - right - down - up);
            }
    };
    std::vector<double> b(n, 0.0), x(n, 0.0), r(n), p(n), ap(n);
    for (const Current& c : currents)
        b[node(c.at)] += 2 * std::numbers::pi * c.amount;
    r = b;
    p = r;
    double rr = 0;
    for (double v : r)
        rr += v * v;
    const double stop = rr * 1e-26;
    for (int it = 0; it < 20 * n && rr > stop; ++it) {
        apply(p, ap);
        double pap = 0;
        for (int k = 0; k < n; ++k)
            pap += p[k] * ap[k];
        const double alpha = rr / pap;
        double next = 0;
        for (int k = 0; k < n; ++k) {
            x[k] += alpha * p[k];
            r[k] -= alpha * ap[k];
            next += r[k] * r[k];
        }
        const double beta = next / rr;
        rr = next;
        for (int k = 0; k < n; ++k)
            p[k] = r[k] + beta * p[k];
    }
    std::vector<double> out;
    for (auto z : points)
        out.push_back(x[node(z)]);
    return out;
}

std::vector<double> disc(double R, const std::vector<Current>& currents,
                         const std::vector<std::complex<double>>& points) {
    const int samples = 8192;
    const int harmonics = 600;
    // Radial derivative of the free-sheet potential -sum q ln|z - a| at the edge.
    std::vector<double> g(samples);
    for (int k = 0; k < samples; ++k) {
        const double t = 2 * std::numbers::pi * k / samples;
        const std::complex<double> e = std::polar(1.0, t);
        const std::complex<double> z = R * e;
        double d = 0;
        for (const Current& c : currents) {
            const std::complex<double> w = z - c.at;
            d -= c.amount * (std::real(w * std::conj(e))) / std::norm(w);
        }
        g[k] = d;
    }
    // The harmonic part's radial derivative at R is -g: for each n,
    // n R^(n-1) (A_n, B_n) = -(1/pi) integral g (cos, sin) n t dt. Kept as
    // (A_n R^n, B_n R^n) so that high orders do not overflow.
    std::vector<std::complex<double>> c(harmonics + 1);
    for (int m = 1; m <= harmonics; ++m) {
        std::complex<double> sum = 0;
        const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * m / samples);
        std::complex<double> e = 1;
        for (int k = 0; k < samples; ++k, e *= turn)
            sum += g[k] * e;
        const std::complex<double> projected = sum * (2.0 / samples); // (a_m - i b_m)
        c[m] = -projected * (R / m);
    }
    std::vector<double> out;
    for (auto z : points) {
        double phi = 0;
        for (const Current& cur : currents)
            phi -= cur.amount * std::log(std::abs(z - cur.at));
        const double rho = std::abs(z) / R;
        const double t = std::arg(z);
        double power = 1;
        for (int m = 1; m <= harmonics; ++m) {
            power *= rho;
            phi += power * std::real(c[m] * std::polar(1.0, m * t));
        }
        out.push_back(phi);
    }
    return out;
}

} // namespace IndependentPotential
