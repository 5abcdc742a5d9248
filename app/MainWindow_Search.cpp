// SPDX-License-Identifier: MIT
// The device search: fills the address box with the instruments found over
// the chosen connection and enables "Measure" when there is one.
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/DeviceSearch.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"

#include <QComboBox>

void MainWindow::connection(const QString& connectionType) {
    // A search asked for during a run (the menu stays usable) must not touch
    // the instrument's port or the "Measure" button. The thread's state also
    // covers the start of a run, before it raises its flag.
    if (sr->running || sr->isRunning())
        return;
    gui->addrbox->clear();
    addresses.clear();

    malvorin::DiscoveryOptions options;
    options.broadcast_address = malvorin::NetworkDefaults::broadcastAddress();
    options.discovery_port = malvorin::NetworkDefaults::discoveryPort();
    options.tcp_port = malvorin::NetworkDefaults::tcpPort();

    DeviceSearch search(
        [this](const QString& text, const QString& colour) { print_message(text, colour); });
    const DeviceSearch::Result found = search.search(connectionType, options);
    const QLatin1String usb(SettingsKeys::usb), ethernet(SettingsKeys::ethernet);
    if (connectionType != usb && connectionType != ethernet)
        return;
    if (!found.warning.isEmpty())
        print_warning(found.warning);
    addresses = found.addresses;
    // The instrument listens on its standard port; a different one (a
    // simulator, a forwarded port) travels with the address.
    if (connectionType == ethernet && options.tcp_port != malvorin::defaultTcpPort)
        for (QString& a : addresses)
            a += QStringLiteral(":%1").arg(options.tcp_port);
    gui->enable_measure(!addresses.isEmpty());
    gui->addrbox->addItems(addresses);
}
