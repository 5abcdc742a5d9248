// SPDX-License-Identifier: MIT
#include "MenuBarPresenter.h"

#include "gui/util/Defaults.h"
#include "views/AboutDialog.h"
#include "views/LicenseDialog.h"
#include "views/MenuBar.h"

#include <QAction>
#include <QDesktopServices>
#include <QPushButton>
#include <QScreen>
#include <QSettings>

namespace presenters {
namespace {

const QString settingsGroup = QStringLiteral("presenters.MenuBarPresenter");
const QString updateOnStartupKey = QStringLiteral("update_on_startup");

} // namespace

MenuBarPresenter::MenuBarPresenter(views::MenuBar* menuBar, QObject* parent)
    : QObject(parent), view(menuBar), license_view(std::make_unique<views::LicenseDialog>()),
      about_view(std::make_unique<views::AboutDialog>()) {
    connectSignals();
}

MenuBarPresenter::~MenuBarPresenter() = default;

void MenuBarPresenter::connectSignals() {
    connect(view->search_action, &QAction::triggered, this, &MenuBarPresenter::search_signal);
    connect(view->exit_action, &QAction::triggered, this, &MenuBarPresenter::exit_signal);
    connect(view->manual_action, &QAction::triggered, this, &MenuBarPresenter::openManual);
    connect(view->update_action, &QAction::triggered, this, &MenuBarPresenter::update_signal);
    connect(view->license_action, &QAction::triggered, this, &MenuBarPresenter::showLicense);
    connect(view->about_action, &QAction::triggered, this, &MenuBarPresenter::showAbout);
    connect(about_view->license_button, &QPushButton::clicked, this,
            &MenuBarPresenter::showLicense);
}

void MenuBarPresenter::setUpdateOnStartup(bool checked) {
    view->start_up_action->setChecked(checked);
}

int MenuBarPresenter::getUpdateOnStartup() const {
    return view->start_up_action->isChecked() ? 1 : 0;
}

void MenuBarPresenter::writeMenuConfig() const {
    QSettings settings;
    settings.beginGroup(settingsGroup);
    settings.setValue(updateOnStartupKey, getUpdateOnStartup());
}

bool MenuBarPresenter::readMenuConfig() {
    QSettings settings;
    settings.beginGroup(settingsGroup);
    const bool checked = settings.value(updateOnStartupKey, 0).toInt() != 0;
    setUpdateOnStartup(checked);
    return checked;
}

void MenuBarPresenter::openManual() const {
    QDesktopServices::openUrl(
        Defaults::MANUAL_PAGE()); // a browser that fails to start is not reported
}

// The licence window goes beside the About window when that is open (it is
// usually opened from there), else beside the main window.
void MenuBarPresenter::showLicense() {
    const QWidget* anchor = about_view->isVisible() ? about_view.get() : view->window();
    showBeside(*license_view, anchor);
}

void MenuBarPresenter::showAbout() {
    showBeside(*about_view, view->window());
}

void MenuBarPresenter::closeChildWindows() {
    license_view->close();
    about_view->close();
}

// An open window stays where the user put it and only comes to the front; a
// hidden one opens to the right of the anchor, or to its left when the screen
// has no room on the right, never off the screen.
void MenuBarPresenter::showBeside(QWidget& window, const QWidget* anchor) {
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
        return;
    }
    if (anchor != nullptr && anchor->isVisible() && anchor != &window) {
        const QRect frame = anchor->frameGeometry();
        // A window never shown has no frame yet; assume the anchor's decorations.
        const QSize size = window.size() + (frame.size() - anchor->size());
        const QRect screen = anchor->screen()->availableGeometry();
        int x = frame.right() + 1;
        if (x + size.width() > screen.right() + 1) {
            x = frame.left() - size.width();
        }
        x = qBound(screen.left(), x, qMax(screen.left(), screen.right() + 1 - size.width()));
        const int y = qBound(screen.top(), frame.top(),
                             qMax(screen.top(), screen.bottom() + 1 - size.height()));
        window.move(x, y);
    }
    window.show();
}

} // namespace presenters
