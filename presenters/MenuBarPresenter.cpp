// SPDX-License-Identifier: MIT
#include "MenuBarPresenter.h"

#include "WindowPlacement.h"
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
    : QObject(parent), view(menuBar) {
    connectSignals();
}

MenuBarPresenter::~MenuBarPresenter() = default;

void MenuBarPresenter::connectSignals() {
    connect(view->search_action, &QAction::triggered, this, &MenuBarPresenter::search_signal);
    connect(view->export_plots_action, &QAction::triggered, this,
            &MenuBarPresenter::export_plots_signal);
    connect(view->map_action, &QAction::triggered, this, &MenuBarPresenter::map_signal);
    connect(view->copy_results_action, &QAction::triggered, this,
            &MenuBarPresenter::copy_results_signal);
    connect(view->exit_action, &QAction::triggered, this, &MenuBarPresenter::exit_signal);
    connect(view->manual_action, &QAction::triggered, this, &MenuBarPresenter::openManual);
    connect(view->update_action, &QAction::triggered, this, &MenuBarPresenter::update_signal);
    connect(view->license_action, &QAction::triggered, this, &MenuBarPresenter::showLicense);
    connect(view->about_action, &QAction::triggered, this, &MenuBarPresenter::showAbout);
}

views::LicenseDialog& MenuBarPresenter::licenseView() {
    if (!license_view)
        license_view = std::make_unique<views::LicenseDialog>();
    return *license_view;
}

views::AboutDialog& MenuBarPresenter::aboutView() {
    if (!about_view) {
        about_view = std::make_unique<views::AboutDialog>();
        connect(about_view->license_button, &QPushButton::clicked, this,
                &MenuBarPresenter::showLicense);
    }
    return *about_view;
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
    // A browser that fails to start is not reported: the user sees nothing open.
    QDesktopServices::openUrl(Defaults::MANUAL_PAGE());
}

// The licence window is usually opened from the About window, so it keeps
// clear of both.
void MenuBarPresenter::showLicense() {
    showBeside(licenseView(), {about_view.get(), view->window()});
}

void MenuBarPresenter::showAbout() {
    showBeside(aboutView(), {view->window()});
}

void MenuBarPresenter::closeChildWindows() {
    if (license_view)
        license_view->close();
    if (about_view)
        about_view->close();
}

// An open window stays where the user put it and only comes to the front; a
// hidden one opens beside the open windows among `anchors`.
void MenuBarPresenter::showBeside(QWidget& window, const QList<const QWidget*>& anchors) {
    if (window.isVisible()) {
        window.raise();
        window.activateWindow();
        return;
    }
    QList<QRect> frames;
    const QWidget* reference = nullptr;
    for (const QWidget* anchor : anchors) {
        if (anchor != nullptr && anchor != &window && anchor->isVisible()) {
            frames.append(anchor->frameGeometry());
            reference = reference != nullptr ? reference : anchor;
        }
    }
    if (reference != nullptr) {
        if (!window.testAttribute(Qt::WA_Resized)) {
            window.adjustSize(); // what show() would do, so the size is known before
        }
        // A window never shown has no frame yet; assume the reference's decorations.
        const QSize frame = window.size() + (reference->frameGeometry().size() - reference->size());
        window.move(
            WindowPlacement::beside(frame, frames, reference->screen()->availableGeometry()));
    }
    window.show();
}

} // namespace presenters
