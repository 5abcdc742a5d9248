// SPDX-License-Identifier: MIT
#pragma once

#include <QComboBox>

// Samples per point: the item at index i is 2^(i + 7), so the index plus one
// is the instrument's oversampling code.
class OSRComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit OSRComboBox(QWidget* parent = nullptr);
};
