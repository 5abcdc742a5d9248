// SPDX-License-Identifier: MIT
#pragma once

#include <QColor>
#include <QMenuBar>

class QAction;
class QMenu;

namespace views {

// The main window's File, Edit and Help menus. The view only builds the menus and
// their entries; MenuBarPresenter reacts to them.
class MenuBar : public QMenuBar {
    Q_OBJECT

public:
    explicit MenuBar(QWidget* parent = nullptr);

    // The palette's button-text colour when the bar was built; icons are drawn in it.
    QColor icon_colour;

    QMenu* file_menu = nullptr;
    QMenu* edit_menu = nullptr;
    QMenu* help_menu = nullptr;

    QAction* search_action = nullptr;
    QAction* export_plots_action = nullptr;
    QAction* map_action = nullptr;
    QAction* queue_action = nullptr;
    QAction* history_action = nullptr;
    QAction* records_settings_action = nullptr;
    QAction* copy_results_action = nullptr;
    QAction* measurement_settings_action = nullptr;
    QAction* remote_control_action = nullptr;
    QAction* exit_action = nullptr;
    QAction* manual_action = nullptr;
    QAction* update_action = nullptr;
    QAction* start_up_action = nullptr;
    QAction* license_action = nullptr;
    QAction* about_action = nullptr;

private:
    struct Entry;
    void addEntry(QMenu* menu, const Entry& entry);
};

} // namespace views
