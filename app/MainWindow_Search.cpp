// SPDX-License-Identifier: MIT
// The device search: fills the address box with the instruments found over
// the chosen connection and enables "Measure" when there is one. The search
// itself runs on a thread of its own (BackgroundSearch); this thread shows
// its messages as they come and serves the window's events meanwhile.
#include "app/BackgroundSearch.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"

#include <QComboBox>

namespace {

// Lowers the window's search flag however the search ends.
class SearchUnderWay {
public:
    explicit SearchUnderWay(bool& flag) : flag_(flag) { flag_ = true; }
    ~SearchUnderWay() { flag_ = false; }
    SearchUnderWay(const SearchUnderWay&) = delete;
    SearchUnderWay& operator=(const SearchUnderWay&) = delete;

private:
    bool& flag_;
};

} // namespace

void MainWindow::connection(const QString& connectionType) {
    // A search asked for during a run (the menu stays usable) must not touch
    // the instrument's port or the "Measure" button. The thread's state also
    // covers the start of a run, before it raises its flag. A search asked
    // for while one goes on is the same request again.
    if (sr->running || sr->isRunning() || searching_)
        return;
    gui->addrbox->clear();
    addresses.clear();
    const bool usb = connectionType == QLatin1String(SettingsKeys::usb);
    const bool ethernet = connectionType == QLatin1String(SettingsKeys::ethernet);
    if (!usb && !ethernet)
        return;

    const SearchUnderWay underWay(searching_);
    // Nothing to measure with until the search has found something.
    gui->enable_measure(false);
    std::unique_ptr<BackgroundSearch> search = BackgroundSearch::takeFirst(connectionType);
    if (!search)
        search =
            std::make_unique<BackgroundSearch>(connectionType, BackgroundSearch::windowOptions());
    const DeviceSearch::Result found = search->finish(
        [this](const QString& text, const QString& colour) { print_message(text, colour); });
    if (!found.warning.isEmpty())
        print_warning(found.warning);
    addresses = found.addresses;
    // The instrument listens on its standard port; a different one (a
    // simulator, a forwarded port) travels with the address.
    const int tcpPort = search->options().tcp_port;
    if (ethernet && tcpPort != malvorin::defaultTcpPort)
        for (QString& a : addresses)
            a += QStringLiteral(":%1").arg(tcpPort);
    gui->enable_measure(!addresses.isEmpty());
    gui->addrbox->addItems(addresses);
}
