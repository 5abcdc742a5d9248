// SPDX-License-Identifier: MIT
#pragma once

#include <QVector>

// Pearson correlation coefficient of two equally long sequences, clipped to
// [-1, 1]. NaN when either sequence has all values equal.
double pearson(const QVector<double>& x, const QVector<double>& y);
