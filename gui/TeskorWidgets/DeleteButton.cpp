// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/DeleteButton.h"

#include <QIcon>

// Gives a red button an icon instead of a caption, so the accessible name has to say what it does.
DeleteButton::DeleteButton(QWidget* parent) : RedButton(QString(), parent) {
    setIcon(QIcon(QStringLiteral(":/delete-icon.png")));
    setIconSize(QSize(15, 15));
    setToolTip(QStringLiteral("Delete the currently selected option"));
    setAccessibleName(tr("Delete"));
}
