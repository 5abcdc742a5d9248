// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/DirectoryLine.h"

#include "gui/util/TeskorRC.h"

#include <QAction>
#include <QIcon>

DirectoryLine::DirectoryLine(const QString& text, QWidget* parent)
    : QLineEdit(text, parent),
      open(new QAction(TeskorRC::pngIcon(QStringLiteral(":/directory-icon.png")),
                       tr("Select Directory"), this)) {
    // The action's text names the folder button for tooltips and screen
    // readers; the button is a FolderButton beside the line, so Tab reaches it.
}
