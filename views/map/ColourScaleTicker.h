// SPDX-License-Identifier: MIT
#pragma once

#include <qcustomplot.h>

namespace views {

// Ticks of the colour scale: its two ends, the lowest and the highest value
// measured, always labelled, and round values between them (those too near
// an end left out); every label with the digits it needs to differ from its
// neighbours.
class ColourScaleTicker : public QCPAxisTicker {
public:
    // Decimals of the labels for these ticks: the fewest that tell every
    // tick from the next.
    static int decimalsFor(const QVector<double>& ticks);

protected:
    QVector<double> createTickVector(double tickStep, const QCPRange& range) override;
    QString getTickLabel(double tick, const QLocale& locale, QChar formatChar,
                         int precision) override;
    QVector<double> createSubTickVector(int subTickCount, const QVector<double>& ticks) override;

private:
    int decimals_ = 0;
};

} // namespace views
