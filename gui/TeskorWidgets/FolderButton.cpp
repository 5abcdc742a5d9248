// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/FolderButton.h"

#include <QKeyEvent>

// Makes a tool button work from the keyboard: it takes focus by Tab or click, and Enter and Return
// click it.
FolderButton::FolderButton(QWidget* parent) : QToolButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAutoRaise(true);
}

// Keys other than Enter and Return, Space among them, keep the base class's handling.
void FolderButton::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}
