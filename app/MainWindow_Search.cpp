// SPDX-License-Identifier: MIT
// The device search: fills the address box with the instruments found over
// the chosen connection and enables "Measure" when there is one. The search
// itself runs on a thread of its own (BackgroundSearch); this thread shows
// its messages as they come and serves the window's events meanwhile.
#include "app/BackgroundSearch.h"
#include "app/CrashReporter.h"
#include "app/GuardedApplication.h"
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/SettingsKeys.h"

#include <QComboBox>
#include <QEventLoop>
#include <QScopedValueRollback>

void MainWindow::connection(const QString& connectionType) {
    // Only the search begun here is waited for: a request while one goes on
    // returns at once.
    if (beginSearch(connectionType, {}))
        waitForSearch();
}

bool MainWindow::beginSearch(const QString& connectionType, std::function<void()> then) {
    // A search asked for during a run (the menu stays usable) must not touch
    // the instrument's port or the "Measure" button. The thread's state also
    // covers the start of a run, before it raises its flag. A search asked
    // for while one goes on is the same request again.
    const bool ignored = sr->running || sr->isRunning() || search_;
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
    gui->enable_measure(false);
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

void MainWindow::waitForSearch() {
    if (!search_)
        return;
    QEventLoop loop;
    connect(this, &MainWindow::searchFinished, &loop, &QEventLoop::quit);
    loop.exec();
    // An event loop ended from outside (the application quitting) leaves
    // the rest to be waited for plainly.
    if (search_) {
        search_->wait();
        takeSearchNews();
    }
}

void MainWindow::takeSearchNews() {
    // Showing a message serves the window's events, among them later posts
    // of this call: those are taken by the call already under way.
    if (!search_ || takingNews_)
        return;
    const QScopedValueRollback<bool> taking(takingNews_, true);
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
    gui->enable_measure(!addresses.isEmpty());
    gui->addrbox->addItems(addresses);
    search_.reset();
    if (then)
        then();
    emit searchFinished();
}
