// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RefreshButton.h"

#include <QIcon>

RefreshButton::RefreshButton(QWidget* parent) : BlueButton(QString(), parent) {
    setIcon(QIcon(QStringLiteral(":/refresh-icon.png")));
    setIconSize(QSize(15, 15));
    // Icon only: assistive tools still need a name to announce.
    setAccessibleName(tr("Refresh"));
}
