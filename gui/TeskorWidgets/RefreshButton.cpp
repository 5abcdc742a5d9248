// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/RefreshButton.h"

#include "gui/util/TeskorRC.h"

#include <QIcon>

RefreshButton::RefreshButton(QWidget* parent) : BlueButton(QString(), parent) {
    setIcon(TeskorRC::pngIcon(QStringLiteral(":/refresh-icon.png")));
    setIconSize(QSize(15, 15));
    // Icon only: assistive tools still need a name to announce.
    setAccessibleName(tr("Refresh"));
}
