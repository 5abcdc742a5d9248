// SPDX-License-Identifier: MIT
#pragma once

#include <QProgressBar>

// The start-up progress bar; its width and colours come from the style sheet.
class SplashProgress : public QProgressBar {
    Q_OBJECT

public:
    explicit SplashProgress(QWidget* parent = nullptr);
};
