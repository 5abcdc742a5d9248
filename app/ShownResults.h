// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVector>
#include <array>

class MainLayout;

// What the window shows of its own measurement (the three curves, the six
// result fields with their tooltips, whether Save Results may be pressed),
// kept while a stored run is shown in its place and put back afterwards.
class ShownResults {
public:
    static ShownResults of(const MainLayout& gui);
    void restore(MainLayout& gui) const;

private:
    struct Curve {
        QVector<double> keys;
        QVector<double> values;
    };
    struct Field {
        QString text;
        QString toolTip;
    };

    std::array<Curve, 3> curves_;
    std::array<Field, 6> fields_;
    bool canSave_ = false;
};
