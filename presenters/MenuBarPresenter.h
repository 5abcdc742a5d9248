// SPDX-License-Identifier: MIT
#pragma once

#include <QList>
#include <QObject>
#include <memory>

class QWidget;

namespace views {
class AboutDialog;
class LicenseDialog;
class MenuBar;
} // namespace views

namespace presenters {

// Serves the menu bar: shows the About and licence windows (which it owns and
// builds when first shown, not at start-up), opens
// the user manual, and hands the search, update and exit entries to the main
// window as signals. Keeps the "check for updates on startup" preference.
class MenuBarPresenter : public QObject {
    Q_OBJECT

public:
    explicit MenuBarPresenter(views::MenuBar* menuBar, QObject* parent = nullptr);
    ~MenuBarPresenter() override;

    views::MenuBar* view;
    // Top-level windows without a Qt parent, so owned here; null until first shown.
    std::unique_ptr<views::LicenseDialog> license_view;
    std::unique_ptr<views::AboutDialog> about_view;

    void connectSignals();

    void setUpdateOnStartup(bool checked);
    int getUpdateOnStartup() const;
    void writeMenuConfig() const;
    bool readMenuConfig();

    void openManual() const;
    void showLicense();
    void showAbout();
    void closeChildWindows();

signals:
    void search_signal();
    void export_plots_signal();
    void map_signal();
    void copy_results_signal();
    void exit_signal();
    void update_signal();

private:
    views::LicenseDialog& licenseView();
    views::AboutDialog& aboutView();
    static void showBeside(QWidget& window, const QList<const QWidget*>& anchors);
};

} // namespace presenters
