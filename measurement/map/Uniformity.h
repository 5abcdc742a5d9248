// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <vector>

// The uniformity figures of a map's sheet resistances, each under the name
// it is shown and saved with. Sites without a valid value (NaN) are left out.
struct Uniformity {
    int n = 0;
    double mean = 0;
    double standardDeviation = 0;        // sample standard deviation (n - 1)
    double relativeDeviationPercent = 0; // sigma / mean
    double halfRangePercent = 0;         // (max - min) / (2 mean)
    double rangeOverSumPercent = 0;      // (max - min) / (max + min)
    double minimum = 0;
    double maximum = 0;
    int minimumSite = -1; // index into the values
    int maximumSite = -1;

    static Uniformity of(const std::vector<double>& sheetResistances);

    // One row per figure: its name, its definition and value (for display and files).
    struct Figure {
        QString name;
        QString definition;
        double value;
        QString unit;
    };
    std::vector<Figure> figures() const;
};
