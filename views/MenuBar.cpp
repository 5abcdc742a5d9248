// SPDX-License-Identifier: MIT
#include "MenuBar.h"

#include "IconFont.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPalette>
#include <array>

namespace views {

// Builds the File, Edit and Help menus from one table of rows. Each row names, by member pointer,
// the menu it belongs to and the action member to fill. The constructor creates the menus, then
// passes the rows in table order to addEntry, which adds a separator or creates an action and
// stores it in the named member. Shortcuts and the check mark are set last, because the action
// members are null until then.
enum class IconColour { None, Default, Palette };

// One row of a menu; a row without an action is a separator.
struct MenuBar::Entry {
    // Member pointers name a slot in the class, not in one object, so a single static table serves
    // every MenuBar.
    QMenu* MenuBar::*menu;
    QAction* MenuBar::*action;
    // Kept untranslated in the table; addEntry passes it through tr when a bar is built.
    const char* text;
    // A name from IconFont's table; null in rows whose colour is None, where it is not read.
    const char* icon;
    IconColour colour;
    const char* statusTip;
};

void MenuBar::addEntry(QMenu* menu, const Entry& entry) {
    // Separator rows have null text and status tip, so they must leave before either is used.
    if (entry.action == nullptr) {
        menu->addSeparator();
        return;
    }
    QAction* action = menu->addAction(tr(entry.text));
    action->setStatusTip(tr(entry.statusTip));
    if (entry.colour != IconColour::None) {
        // Default is IconFont's fixed grey; Palette is the button-text colour taken when the bar
        // was built, so a later palette change does not recolour the icons.
        const QColor colour =
            entry.colour == IconColour::Default ? IconFont::defaultColour() : icon_colour;
        // If the icon font cannot be loaded the icon is null and the entry shows its text alone.
        action->setIcon(IconFont::icon(QString::fromLatin1(entry.icon), colour));
    }
    // Fills the member the row names, for example exit_action, through which other code reaches
    // the entry.
    this->*entry.action = action;
}

// The array size must match the number of rows: too many do not compile, while too few leave empty
// rows at the end whose null menu pointer the loop below would follow.
MenuBar::MenuBar(QWidget* parent)
    : QMenuBar(parent), icon_colour(QApplication::palette().color(QPalette::ButtonText)) {
    // The search icon keeps the icon set's own colour; the others follow the palette.
    static const std::array<Entry, 18> entries{{
        {&MenuBar::file_menu, &MenuBar::search_action, QT_TR_NOOP("&Search for Devices"),
         "mdi6.refresh", IconColour::Default,
         QT_TR_NOOP("Search for connected Source Measure Units over USB and Ethernet.")},
        {&MenuBar::file_menu, &MenuBar::export_plots_action, QT_TR_NOOP("&Export Plots\u2026"),
         nullptr, IconColour::None, QT_TR_NOOP("Save the three plots as PNG, PDF or CSV files")},
        {&MenuBar::file_menu, &MenuBar::map_action, QT_TR_NOOP("&Map\u2026"), nullptr,
         IconColour::None, QT_TR_NOOP("Measure the sample site by site and map its uniformity")},
        {&MenuBar::file_menu, &MenuBar::queue_action, QT_TR_NOOP("&Queue\u2026"), nullptr,
         IconColour::None, QT_TR_NOOP("Queue samples and maps to run one after another")},
        {&MenuBar::file_menu, &MenuBar::history_action, QT_TR_NOOP("&History\u2026"), nullptr,
         IconColour::None, QT_TR_NOOP("List the runs of the catalogue and the trend of a sample")},
        {&MenuBar::file_menu, &MenuBar::records_settings_action,
         QT_TR_NOOP("&Records Settings\u2026"), nullptr, IconColour::None,
         QT_TR_NOOP("Choose the catalogue the runs are stored in")},
        {&MenuBar::edit_menu, &MenuBar::copy_results_action, QT_TR_NOOP("&Copy Results"), nullptr,
         IconColour::None, QT_TR_NOOP("Copy the results with their units as tab-separated text")},
        {&MenuBar::edit_menu, &MenuBar::measurement_settings_action,
         QT_TR_NOOP("&Measurement Settings\u2026"), nullptr, IconColour::None,
         QT_TR_NOOP("Correction factors, current reversal, temperature and tolerances")},
        {&MenuBar::edit_menu, &MenuBar::remote_control_action,
         QT_TR_NOOP("&Remote Control Settings\u2026"), nullptr, IconColour::None,
         QT_TR_NOOP("Serve the local API for scripts and stage controllers")},
        {&MenuBar::file_menu, nullptr, nullptr, nullptr, IconColour::None, nullptr},
        {&MenuBar::file_menu, &MenuBar::exit_action, QT_TR_NOOP("E&xit"), "mdi6.close-thick",
         IconColour::Palette, QT_TR_NOOP("Exit application")},
        {&MenuBar::help_menu, &MenuBar::manual_action, QT_TR_NOOP("&User Manual"),
         "mdi6.help-circle-outline", IconColour::Palette,
         QT_TR_NOOP("Open a browser to view the user manual")},
        {&MenuBar::help_menu, nullptr, nullptr, nullptr, IconColour::None, nullptr},
        {&MenuBar::help_menu, &MenuBar::update_action, QT_TR_NOOP("Check for updates"),
         "ph.arrows-clockwise-bold", IconColour::Palette,
         QT_TR_NOOP("Check for updates to the software")},
        {&MenuBar::help_menu, &MenuBar::start_up_action, QT_TR_NOOP("Check for updates on startup"),
         nullptr, IconColour::None,
         QT_TR_NOOP("Set the software to automatically check for updates on startup")},
        {&MenuBar::help_menu, nullptr, nullptr, nullptr, IconColour::None, nullptr},
        {&MenuBar::help_menu, &MenuBar::license_action, QT_TR_NOOP("&View License"),
         "mdi6.note-text-outline", IconColour::Palette, QT_TR_NOOP("View the software license")},
        {&MenuBar::help_menu, &MenuBar::about_action, QT_TR_NOOP("&About"),
         "mdi6.information-outline", IconColour::Palette, QT_TR_NOOP("View software information")},
    }};

    // The menus must exist before the loop, which reads these members; the order of the calls is
    // their order on the bar.
    file_menu = addMenu(tr("&File"));
    edit_menu = addMenu(tr("&Edit"));
    help_menu = addMenu(tr("&Help"));
    // Table order counts only within one menu: the Edit rows stand between File rows, yet File
    // still ends with its separator and Exit.
    for (const Entry& entry : entries) {
        addEntry(this->*entry.menu, entry);
    }
    exit_action->setShortcuts(QKeySequence::Quit); // none where the platform has none
    // Ctrl+Shift+C leaves the usual Ctrl+C to text fields.
    copy_results_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+C")));
    map_action->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    // An on/off entry that starts off; no saved choice is read here, so whoever keeps one must set
    // it after construction.
    start_up_action->setCheckable(true);
    start_up_action->setChecked(false);
}

} // namespace views
