// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

// Tick labels in a unit with an SI prefix: the ticks keep the plot's own nice
// steps and only their labels are divided by 1000^k, so 0.0012 A shows as 1.2
// when the axis title says mA. Every label carries the decimals its step
// needs, so neighbouring ticks never read alike (95.30205 and 95.30210, not
// 95.3021 twice); an axis without a unit keeps the plain numbers' prefix.
class SiAxisTicker : public QCPAxisTicker {
public:
    // The multiple of three (within -24..24) whose prefix suits a range whose
    // largest magnitude is maxMagnitude: 0.0051 gives -3, 4700 gives 3, 0 gives 0.
    static int exponentFor(double maxMagnitude);
    // "m" for -3, "µ" for -6, "k" for 3, empty for 0.
    static QString prefixFor(int exponent);

    // Chooses the prefix for the range shown; returns true when it changed.
    bool updateFor(const QCPRange& range);
    QString prefix() const { return prefixFor(m_exponent); }
    int exponent() const { return m_exponent; }

    // The decimals that tell ticks `step` apart: 0.25 gives 2, 5 gives 0.
    static int decimalsForStep(double step);

    // Counting axes (the repeat number) step in whole numbers only.
    void setIntegerSteps(bool on) { m_integerSteps = on; }

protected:
    double getTickStep(const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;

private:
    int m_exponent = 0;
    bool m_integerSteps = false;
    // The step of the ticks being labelled.
    double m_step = 0;
};
