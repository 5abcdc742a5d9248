// SPDX-License-Identifier: MIT
// The update check: compares the program's version with the remote version
// file. The check runs from the event loop and its result arrives by signal;
// asking again while one is under way starts it anew.
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateSettings.h"
#include "gui/util/Defaults.h"

void MainWindow::checkForUpdates() {
    if (!updateCheck_) {
        updateCheck_ = new fpp::update::UpdateCheck(this);
        connect(updateCheck_, &fpp::update::UpdateCheck::finished, this,
                &MainWindow::showUpdateResult);
    }
    updateCheck_->setTimeout(fpp::update::timeoutMsFromSettings());
    updateCheck_->start(Defaults::REMOTE_UPDATE_URL());
}

void MainWindow::showUpdateResult(const fpp::update::Result& result) {
    switch (result.outcome) {
    case fpp::update::Outcome::Available:
        gui->updateAvailable(result.version, Defaults::DOWNLOAD_PAGE());
        break;
    case fpp::update::Outcome::UpToDate:
        gui->noUpdateAvailable();
        break;
    case fpp::update::Outcome::Error:
        gui->updateError();
        break;
    }
    emit updateCheckFinished();
}
