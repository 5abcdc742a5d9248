// SPDX-License-Identifier: MIT
// Times the correction factors and the SI text of one number against a trivial
// baseline measured in the same process, and prints each as a ratio, so the
// figures compare across machines.
#include "measurement/results/SiFormat.h"
#include "measurement/submodules/Correction.h"

#include <QString>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace {

volatile double sink = 0.0;

// Best of several rounds, in nanoseconds per call.
double nanosecondsPerCall(const std::function<double(int)>& call, int calls) {
    double best = 1e300;
    for (int round = 0; round < 7; ++round) {
        const auto start = std::chrono::steady_clock::now();
        double sum = 0.0;
        for (int i = 0; i < calls; ++i)
            sum += call(i);
        const auto stop = std::chrono::steady_clock::now();
        sink = sink + sum;
        best =
            std::min(best, std::chrono::duration<double, std::nano>(stop - start).count() / calls);
    }
    return best;
}

struct Case {
    const char* name;
    std::function<double(int)> call;
    int calls;
};

} // namespace

int main() {
    const QString rectangular = QStringLiteral("Rectangular");
    const QString circular = QStringLiteral("Circular");
    // One logarithm: about the cost of the cheapest real work in these functions.
    const Case baseline{"baseline log(x)", [](int i) { return std::log(1.5 + (i & 1023)); },
                        2000000};
    const Case cases[] = {
        {"factor rectangle 20x15 mm, 1.27 mm",
         [&](int i) {
             return Correction::factor(1.27, rectangular, 0, 20.0 + (i & 1) * 1e-9, 15.0);
         },
         200000},
        {"factor circle 25 mm, 1.27 mm",
         [&](int i) { return Correction::factor(1.27, circular, 25.0 + (i & 1) * 1e-9, 0, 0); },
         2000000},
        {"factor rectangle 3x2 mm, 1 mm (images)",
         [&](int i) { return Correction::factor(1.0, rectangular, 0, 3.0 + (i & 1) * 1e-9, 2.0); },
         200000},
        {"factor rectangle 3x40 mm, 1 mm (images)",
         [&](int i) { return Correction::factor(1.0, rectangular, 0, 3.0 + (i & 1) * 1e-9, 40.0); },
         20000},
        {"factor strip 600x1 mm, 5 mm",
         [&](int i) {
             return Correction::factor(5.0, rectangular, 0, 600.0 + (i & 1) * 1e-9, 1.0);
         },
         2000000},
        {"thickFactor 12 mm, 1 mm (series)",
         [&](int i) { return Correction::thickFactor(1.0, 12e-3 + (i & 1) * 1e-12); }, 200000},
        {"thickFactor 450 um, 1 mm",
         [&](int i) { return Correction::thickFactor(1.0, 450e-6 + (i & 1) * 1e-12); }, 200000},
        {"siFormat 1234.56",
         [&](int i) { return static_cast<double>(siFormat(1234.56 + (i & 1)).size()); }, 500000},
    };
    const double base = nanosecondsPerCall(baseline.call, baseline.calls);
    std::printf("%-38s %10.1f ns/call  ratio 1.0\n", baseline.name, base);
    for (const Case& c : cases) {
        const double ns = nanosecondsPerCall(c.call, c.calls);
        std::printf("%-38s %10.1f ns/call  ratio %.1f\n", c.name, ns, ns / base);
    }
    return 0;
}
