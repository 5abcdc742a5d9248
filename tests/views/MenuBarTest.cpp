// SPDX-License-Identifier: MIT
#include "views/MenuBar.h"

#include "GlyphPixels.h"
#include "views/IconFont.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <gtest/gtest.h>

using views::MenuBar;

namespace {

// Checks the menu bar's menus, entries, shortcuts, check marks and icon colours against what the
// tables and tests below spell out. One row describes one action: its visible text, a pointer to
// the MenuBar member that must hold it, whether it carries an icon, and its status tip. The tables
// are listed in display order, and expectEntries walks a menu and its table in step. A null
// member, not the empty text, is what marks a separator. The fixture builds a fresh bar for each
// test under a changed application palette, which the icon colour test relies on.
struct ExpectedEntry {
    const char* text; // empty: separator
    QAction* MenuBar::*member;
    bool icon;
    const char* statusTip;
};

// Row order is part of the check: moving an entry in the menu needs the same move here. Separators
// count as rows, so this menu must hold 8 actions: 7 entries and 1 separator.
const ExpectedEntry fileEntries[] = {
    {"&Search for Devices", &MenuBar::search_action, true,
     "Search for connected Source Measure Units over USB and Ethernet."},
    {"&Export Plots\u2026", &MenuBar::export_plots_action, false,
     "Save the three plots as PNG, PDF or CSV files"},
    {"&Map\u2026", &MenuBar::map_action, false,
     "Measure the sample site by site and map its uniformity"},
    {"&Queue\u2026", &MenuBar::queue_action, false,
     "Queue samples and maps to run one after another"},
    {"&History\u2026", &MenuBar::history_action, false,
     "List the runs of the catalogue and the trend of a sample"},
    {"&Records Settings\u2026", &MenuBar::records_settings_action, false,
     "Choose the catalogue the runs are stored in"},
    {"", nullptr, false, ""},
    {"E&xit", &MenuBar::exit_action, true, "Exit application"},
};

const ExpectedEntry editEntries[] = {
    {"&Copy Results", &MenuBar::copy_results_action, false,
     "Copy the results with their units as tab-separated text"},
    {"&Measurement Settings\u2026", &MenuBar::measurement_settings_action, false,
     "Correction factors, current reversal, temperature and tolerances"},
    {"&Remote Control Settings\u2026", &MenuBar::remote_control_action, false,
     "Serve the local API for scripts and stage controllers"},
};

const ExpectedEntry helpEntries[] = {
    {"&User Manual", &MenuBar::manual_action, true, "Open a browser to view the user manual"},
    {"", nullptr, false, ""},
    {"Check for updates", &MenuBar::update_action, true, "Check for updates to the software"},
    {"Check for updates on startup", &MenuBar::start_up_action, false,
     "Set the software to automatically check for updates on startup"},
    {"", nullptr, false, ""},
    {"&View License", &MenuBar::license_action, true, "View the software license"},
    {"&About", &MenuBar::about_action, true, "View software information"},
};

// N is deduced from the array itself, so a table can grow without a separate count to update; a
// plain pointer would not compile here.
template <std::size_t N>
void expectEntries(const MenuBar& bar, const QMenu* menu, const ExpectedEntry (&expected)[N]) {
    const QList<QAction*> actions = menu->actions();
    // Guards the at(i) calls below against an index past the end. A failed ASSERT leaves only this
    // helper, so the caller still goes on to the next menu.
    ASSERT_EQ(actions.size(), static_cast<int>(N)) << menu->title().toStdString();
    for (std::size_t i = 0; i < N; ++i) {
        const ExpectedEntry& entry = expected[i];
        QAction* action = actions.at(static_cast<int>(i));
        SCOPED_TRACE(entry.text);
        EXPECT_EQ(action->isSeparator(), entry.member == nullptr);
        if (entry.member == nullptr) {
            // A separator has no member to dereference, and its text, tip and icon are left
            // unchecked.
            continue;
        }
        // Compares pointers, so the action in this position must be the very object the bar
        // exposes, not another one with the same text.
        EXPECT_EQ(action, bar.*entry.member);
        EXPECT_EQ(action->text(), QString::fromUtf8(entry.text));
        // Latin-1 is enough while the tips are plain ASCII; a tip with an ellipsis, for instance,
        // would need fromUtf8 as the text has.
        EXPECT_EQ(action->statusTip(), QString::fromLatin1(entry.statusTip));
        EXPECT_EQ(!action->icon().isNull(), entry.icon);
    }
}

// A palette with an unusual button-text colour, to tell palette icons from default ones.
class MenuBarTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = QApplication::palette();
        QPalette palette = saved_;
        palette.setColor(QPalette::ButtonText, QColor(0xC0, 0x20, 0x60));
        // The palette has to be in place before the bar is built, since the bar's icon_colour is
        // expected to match it. It applies to the whole application, hence the copy kept in
        // saved_.
        QApplication::setPalette(palette);
        bar_ = std::make_unique<MenuBar>();
    }
    // Puts the shared palette back so that later tests in the same process don't inherit the odd
    // colour. The bar still exists at this point; it goes with the fixture.
    void TearDown() override { QApplication::setPalette(saved_); }

    QPalette saved_;
    std::unique_ptr<MenuBar> bar_;
};

TEST_F(MenuBarTest, HasFileEditThenHelpMenu) {
    const QList<QAction*> menus = bar_->actions();
    ASSERT_EQ(menus.size(), 3);
    EXPECT_EQ(menus.at(0)->menu(), bar_->file_menu);
    EXPECT_EQ(menus.at(1)->menu(), bar_->edit_menu);
    EXPECT_EQ(menus.at(2)->menu(), bar_->help_menu);
    EXPECT_EQ(bar_->file_menu->title(), QStringLiteral("&File"));
    EXPECT_EQ(bar_->edit_menu->title(), QStringLiteral("&Edit"));
    EXPECT_EQ(bar_->help_menu->title(), QStringLiteral("&Help"));
    EXPECT_EQ(bar_->copy_results_action->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+C")));
}

TEST_F(MenuBarTest, EntriesInOrderWithTextsTipsAndIcons) {
    expectEntries(*bar_, bar_->file_menu, fileEntries);
    expectEntries(*bar_, bar_->edit_menu, editEntries);
    expectEntries(*bar_, bar_->help_menu, helpEntries);
}

TEST_F(MenuBarTest, ExitUsesThePlatformQuitShortcut) {
    // Ctrl+Q under X11 and macOS; the offscreen test platform follows the Windows
    // scheme, which has no Quit key, so the entry has none there.
    EXPECT_EQ(bar_->exit_action->shortcuts(), QKeySequence::keyBindings(QKeySequence::Quit));
    EXPECT_TRUE(bar_->search_action->shortcut().isEmpty());
}

TEST_F(MenuBarTest, StartUpEntryIsCheckableAndUnticked) {
    EXPECT_TRUE(bar_->start_up_action->isCheckable());
    EXPECT_FALSE(bar_->start_up_action->isChecked());
    for (QAction* other : {bar_->search_action, bar_->exit_action, bar_->update_action}) {
        EXPECT_FALSE(other->isCheckable());
    }
}

TEST_F(MenuBarTest, IconsUsePaletteColourExceptSearch) {
    EXPECT_EQ(bar_->icon_colour, QColor(0xC0, 0x20, 0x60));
    // Takes the most opaque pixel of the 32 by 32 rendering, because the glyph's smoothed edges
    // are partly transparent. A blank icon yields an invalid colour, which equals no real one, so
    // it fails too.
    const auto colourOf = [](const QAction* action) {
        return GlyphPixels::of(action->icon().pixmap(QSize(32, 32))).strongest;
    };
    EXPECT_EQ(colourOf(bar_->search_action), views::IconFont::defaultColour());
    for (const QAction* action : {bar_->exit_action, bar_->manual_action, bar_->update_action,
                                  bar_->license_action, bar_->about_action}) {
        EXPECT_EQ(colourOf(action), bar_->icon_colour) << action->text().toStdString();
    }
}

} // namespace
