// SPDX-License-Identifier: MIT
// The update check: compares the program's version with the remote version file.
#include "app/LayoutWidgets.h"
#include "app/MainWindow.h"
#include "app/update/UpdateCheck.h"
#include "app/update/UpdateSettings.h"
#include "gui/util/Defaults.h"

// The result is returned by the call itself, so the outcome is handled here in one pass, with the
// timeout read from the settings anew for each check.
void MainWindow::checkForUpdates() {
    fpp::update::UpdateCheck check;
    const fpp::update::Result result =
        check.checkBlocking(Defaults::REMOTE_UPDATE_URL(), fpp::update::timeoutMsFromSettings());
    switch (result.outcome) {
    case fpp::update::Outcome::Available:
        gui->updateAvailable(result.version, Defaults::DOWNLOAD_PAGE());
        break;
    case fpp::update::Outcome::UpToDate:
        gui->noUpdateAvailable();
        break;
    // A failed check has its own branch, so it is not reported as being up to date.
    case fpp::update::Outcome::Error:
        gui->updateError();
        break;
    }
}
