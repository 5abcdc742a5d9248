// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/DirectoryLine.h"

#include <QAction>
#include <QIcon>

DirectoryLine::DirectoryLine(const QString& text, QWidget* parent)
    : QLineEdit(text, parent),
      open(addAction(QIcon(QStringLiteral(":/directory-icon.png")), QLineEdit::TrailingPosition)) {
    // The action's text names the icon's button for tooltips and screen readers.
    open->setText(tr("Select Directory"));
}
