// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// The standard deviation under a result; bold by the style sheet.
class StDevLabel : public QLabel {
    Q_OBJECT

public:
    explicit StDevLabel(const QString& text = QString(), QWidget* parent = nullptr);
};
