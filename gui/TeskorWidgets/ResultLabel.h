// SPDX-License-Identifier: MIT
#pragma once

#include <QLabel>

// A result value or heading; the style sheet makes it large and bold.
class ResultLabel : public QLabel {
    Q_OBJECT

public:
    explicit ResultLabel(const QString& text = QString(), QWidget* parent = nullptr);
};
