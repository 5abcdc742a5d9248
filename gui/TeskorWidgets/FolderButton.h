// SPDX-License-Identifier: MIT
#pragma once

#include <QToolButton>

// The folder button beside a directory line: reached with Tab, and pressed
// with Space, Enter or Return as a push button is.
class FolderButton : public QToolButton {
    Q_OBJECT

public:
    explicit FolderButton(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
