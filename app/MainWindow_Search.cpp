// SPDX-License-Identifier: MIT
// The device search: fills the address box with the instruments found over
// the chosen connection and enables "Measure" when there is one. The search
// itself runs on a thread of its own (BackgroundSearch); its news is posted
// to this thread, which shows the messages as they come and the findings at
// the end. Nothing here waits: the window's event loop runs throughout.
#include "app/BackgroundSearch.h"
#include "app/CrashReporter.h"
#include "app/GuardedApplication.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"
#include "presenters/MeasurementPresenter.h"

#include <QComboBox>

void MainWindow::connection(const QString& connectionType) {
    beginSearch(connectionType, {});
}

bool MainWindow::beginSearch(const QString& connectionType, std::function<void()> then) {
    // A search asked for during a run (the menu stays usable) must not touch
    // the instrument's port or the "Measure" button; one asked for while
    // another goes on is the same request again. The presenter knows both.
    // A run of the local API holds the instrument's port as well.
    const bool remoteRun = remoteBusy().has_value();
    const bool ignored = !measurement_presenter->maySearch() || remoteRun;
    if (remoteRun && measurement_presenter->maySearch())
        print_warning(QStringLiteral("A remote run is under way: the device search is not made; "
                                     "search again after its end"));
    if (!ignored) {
        gui->addrbox->clear();
        addresses.clear();
    }
    const bool usb = connectionType == QLatin1String(SettingsKeys::usb);
    const bool ethernet = connectionType == QLatin1String(SettingsKeys::ethernet);
    if (ignored || !(usb || ethernet)) {
        if (then)
            then();
        return false;
    }
    // Nothing to measure with until the search has found something.
    measurement_presenter->searchBegun();
    search_ = BackgroundSearch::takeFirst(connectionType);
    if (!search_)
        search_ =
            std::make_unique<BackgroundSearch>(connectionType, BackgroundSearch::windowOptions());
    startupSearch_ = building_;
    afterSearch_ = std::move(then);
    search_->onNews([this] {
        QMetaObject::invokeMethod(this, &MainWindow::takeSearchNews, Qt::QueuedConnection);
    });
    return true;
}

void MainWindow::takeSearchNews() {
    // News posted after the end was taken finds no search.
    if (!search_)
        return;
    const bool ended = search_->deliver(
        [this](const QString& text, const QString& colour) { print_message(text, colour); });
    if (!ended)
        return;
    // The search stays the window's until its findings are shown, so that a
    // search asked for meanwhile is ignored rather than mixed with them.
    const std::function<void()> then = std::move(afterSearch_);
    const bool startup = std::exchange(startupSearch_, false);
    DeviceSearch::Result found;
    try {
        found = search_->result();
    } catch (...) {
        search_.reset();
        measurement_presenter->searchEnded(false);
        emit searchFinished();
        // The start-up's search failing ends the program, as any failure
        // to build the window does; later ones are reported as any error.
        if (!startup)
            throw;
        CrashReporter::except_hook(std::current_exception());
        GuardedApplication::leave(1);
        return;
    }
    if (!found.warning.isEmpty())
        print_warning(found.warning);
    addresses = found.addresses;
    // The instrument listens on its standard port; a different one (a
    // simulator, a forwarded port) travels with the address.
    const int tcpPort = search_->options().tcp_port;
    if (search_->connectionType() == QLatin1String(SettingsKeys::ethernet) &&
        tcpPort != malvorin::defaultTcpPort)
        for (QString& a : addresses)
            a += QStringLiteral(":%1").arg(tcpPort);
    gui->addrbox->addItems(addresses);
    search_.reset();
    measurement_presenter->searchEnded(!addresses.isEmpty());
    if (then)
        then();
    emit searchFinished();
}
