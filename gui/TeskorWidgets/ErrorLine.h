// SPDX-License-Identifier: MIT
#pragma once

#include <QLineEdit>

// The warning line under the plots: read-only, large red text from the style sheet.
class ErrorLine : public QLineEdit {
    Q_OBJECT

public:
    explicit ErrorLine(QWidget* parent = nullptr);
};
