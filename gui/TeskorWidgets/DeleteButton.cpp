// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/DeleteButton.h"

#include "gui/util/TeskorRC.h"

#include <QIcon>

// Gives RedButton an empty text, so the icon is the whole face and the accessible name speaks for
// it.
DeleteButton::DeleteButton(QWidget* parent) : RedButton(QString(), parent) {
    setIcon(TeskorRC::pngIcon(QStringLiteral(":/delete-icon.png")));
    setIconSize(QSize(15, 15));
    setToolTip(QStringLiteral("Delete the currently selected option"));
    setAccessibleName(tr("Delete"));
}
