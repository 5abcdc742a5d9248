// SPDX-License-Identifier: MIT
#include "presenters/MenuBarPresenter.h"

#include "UrlCatcher.h"
#include "views/AboutDialog.h"
#include "views/LicenseDialog.h"
#include "views/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTextEdit>
#include <gtest/gtest.h>

using presenters::MenuBarPresenter;

namespace {

// QSettings takes the part before the slash as the group and the rest as the key. The tests read
// and write the store under this name directly, so a presenter that used another key would fail
// them, and would no longer find a preference saved under this one.
const QString preferenceKey = QStringLiteral("presenters.MenuBarPresenter/update_on_startup");

// A main window as the program builds it: the presenter serves its menu bar.
class MenuBarPresenterTest : public testing::Test {
protected:
    void SetUp() override {
        // Settings outlive a test, so they are emptied before the presenter exists. Otherwise a
        // preference or manual host stored by one test would reach the next.
        QSettings().clear();
        menuBar_ = new views::MenuBar;
        // The window takes ownership of the menu bar here, which is why menuBar_ can stay a plain
        // pointer and is not deleted by the fixture.
        window_.setMenuBar(menuBar_);
        // Small and near the top left corner, which leaves room on the right for the test that
        // expects the licence window there.
        window_.setGeometry(10, 10, 200, 120);
        presenter_ = std::make_unique<MenuBarPresenter>(menuBar_);
    }

    // Searches the whole application instead of asking the presenter, so a second About window
    // would be counted even if about_view no longer pointed to it. Hidden windows do not count.
    int visibleAboutWindows() const {
        int count = 0;
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            // The && binds tighter than the ?:, so the cast and the visibility together choose
            // between 1 and 0.
            count += qobject_cast<const views::AboutDialog*>(widget) && widget->isVisible() ? 1 : 0;
        }
        return count;
    }

    // Members are destroyed in reverse order: the presenter goes first, while the menu bar it
    // serves is still alive, and the window then deletes the menu bar.
    QMainWindow window_;
    views::MenuBar* menuBar_ = nullptr;
    std::unique_ptr<MenuBarPresenter> presenter_;
};

// Neither window costs the start-up anything: each is built when first shown.
TEST_F(MenuBarPresenterTest, BuildsEachWindowWhenFirstShown) {
    EXPECT_EQ(presenter_->view, menuBar_);
    EXPECT_FALSE(presenter_->about_view);
    EXPECT_FALSE(presenter_->license_view);
    menuBar_->about_action->trigger();
    // An ASSERT, because the next line dereferences the view.
    ASSERT_TRUE(presenter_->about_view);
    EXPECT_TRUE(presenter_->about_view->isVisible());
    EXPECT_FALSE(presenter_->license_view);
    menuBar_->license_action->trigger();
    ASSERT_TRUE(presenter_->license_view);
    EXPECT_TRUE(presenter_->license_view->isVisible());
    EXPECT_FALSE(presenter_->license_view->license_box->toPlainText().isEmpty());
}

// Each action is triggered with all three signals watched, so a route fails when its own signal is
// missing or repeated and also when another one fires.
TEST_F(MenuBarPresenterTest, ActionsBecomeSignals) {
    struct Route {
        QAction* action;
        void (MenuBarPresenter::*signal)();
    };
    for (const Route& route : {Route{menuBar_->search_action, &MenuBarPresenter::search_signal},
                               Route{menuBar_->exit_action, &MenuBarPresenter::exit_signal},
                               Route{menuBar_->update_action, &MenuBarPresenter::update_signal}}) {
        // New spies in each round start from zero. For exit_action the expected counts are 0, 1
        // and 0.
        QSignalSpy search(presenter_.get(), &MenuBarPresenter::search_signal);
        QSignalSpy exit(presenter_.get(), &MenuBarPresenter::exit_signal);
        QSignalSpy update(presenter_.get(), &MenuBarPresenter::update_signal);
        route.action->trigger();
        SCOPED_TRACE(route.action->text().toStdString());
        EXPECT_EQ(search.count(), route.signal == &MenuBarPresenter::search_signal ? 1 : 0);
        EXPECT_EQ(exit.count(), route.signal == &MenuBarPresenter::exit_signal ? 1 : 0);
        EXPECT_EQ(update.count(), route.signal == &MenuBarPresenter::update_signal ? 1 : 0);
    }
}

TEST_F(MenuBarPresenterTest, StartUpTickIsNotAnAction) {
    QSignalSpy update(presenter_.get(), &MenuBarPresenter::update_signal);
    // trigger() flips a checkable action as a click does, from unticked to ticked here.
    menuBar_->start_up_action->trigger();
    EXPECT_TRUE(menuBar_->start_up_action->isChecked());
    EXPECT_EQ(update.count(), 0);
    EXPECT_FALSE(QSettings().contains(preferenceKey)); // stored only when the window closes
}

TEST_F(MenuBarPresenterTest, PreferenceRoundTrip) {
    EXPECT_FALSE(presenter_->readMenuConfig()); // first start: nothing stored
    EXPECT_FALSE(menuBar_->start_up_action->isChecked());
    EXPECT_EQ(presenter_->getUpdateOnStartup(), 0);

    // From here the tick and the stored value are followed separately: getUpdateOnStartup() gives
    // 1 at once, while the store is checked after writeMenuConfig().
    menuBar_->start_up_action->trigger();
    EXPECT_EQ(presenter_->getUpdateOnStartup(), 1);
    presenter_->writeMenuConfig();
    EXPECT_EQ(QSettings().value(preferenceKey).toInt(), 1);

    // A second menu bar and presenter stand for the next start of the program; they share only the
    // settings with the first pair. The new bar is a child of window_, which deletes it.
    auto* nextBar = new views::MenuBar(&window_);
    MenuBarPresenter next(nextBar);
    // Building a presenter does not load the preference. The box stays unticked until
    // readMenuConfig() is called.
    EXPECT_FALSE(nextBar->start_up_action->isChecked());
    EXPECT_TRUE(next.readMenuConfig());
    EXPECT_TRUE(nextBar->start_up_action->isChecked());

    next.setUpdateOnStartup(false);
    next.writeMenuConfig();
    EXPECT_EQ(QSettings().value(preferenceKey).toInt(), 0);
    // The first presenter's box is still ticked from above, so a false result shows that the value
    // comes from the store and not from the box.
    EXPECT_FALSE(presenter_->readMenuConfig());
}

TEST_F(MenuBarPresenterTest, UnusableStoredPreferenceMeansUnticked) {
    QSettings().setValue(preferenceKey, QStringLiteral("yes please"));
    // Ticked beforehand, so that the unticked box at the end is the work of readMenuConfig() and
    // not just the initial state.
    menuBar_->start_up_action->setChecked(true);
    EXPECT_FALSE(presenter_->readMenuConfig());
    EXPECT_FALSE(menuBar_->start_up_action->isChecked());
}

TEST_F(MenuBarPresenterTest, AboutShownTwiceIsOneUnmovedWindow) {
    window_.show();
    menuBar_->about_action->trigger();
    ASSERT_TRUE(presenter_->about_view->isVisible());
    // Not modal, so the main window and its menu stay usable while About is open, which the second
    // trigger relies on.
    EXPECT_FALSE(presenter_->about_view->isModal());
    presenter_->about_view->move(40, 30); // the user moves it
    menuBar_->about_action->trigger();
    EXPECT_EQ(visibleAboutWindows(), 1);
    // Asking for a window that is already open must not place it beside the main window again.
    EXPECT_EQ(presenter_->about_view->pos(), QPoint(40, 30));

    presenter_->about_view->close_button->click();
    menuBar_->about_action->trigger();
    EXPECT_EQ(visibleAboutWindows(), 1);
    EXPECT_EQ(presenter_->about_view->title_text->text(),
              QStringLiteral("Roror Uzezazezud v2.1.1"));
}

TEST_F(MenuBarPresenterTest, LicenceOpensFromMenuAndFromAbout) {
    menuBar_->license_action->trigger();
    EXPECT_TRUE(presenter_->license_view->isVisible());
    // Closed first, so that finding it visible again below proves that About's button opened it.
    presenter_->license_view->close();

    presenter_->showAbout();
    presenter_->about_view->license_button->click();
    EXPECT_TRUE(presenter_->license_view->isVisible());
    EXPECT_TRUE(presenter_->about_view->isVisible());
}

TEST_F(MenuBarPresenterTest, OpensBesideTheMainWindow) {
    window_.show();
    presenter_->showLicense();
    // frameGeometry() includes the title bar and borders, so overlapping frames count as well.
    // QRect::right() is left + width - 1: a frame at x = 10 that is 200 wide ends at 209, and a
    // licence window starting at 210 passes.
    const QRect main = window_.frameGeometry();
    const QRect licence = presenter_->license_view->frameGeometry();
    EXPECT_FALSE(main.intersects(licence));
    EXPECT_GT(licence.left(), main.right()); // the test screen has room on the right
    const QRect screen = window_.screen()->availableGeometry();
    EXPECT_LE(licence.right(), screen.right()); // on the screen, frame included
    EXPECT_GE(licence.top(), screen.top());
}

TEST_F(MenuBarPresenterTest, CloseChildWindowsClosesOpenAndHiddenOnes) {
    // Neither window has been built at this point, so the call has to cope with both views being
    // null.
    presenter_->closeChildWindows(); // nothing open: harmless
    presenter_->showAbout();
    presenter_->showLicense();
    presenter_->closeChildWindows();
    EXPECT_FALSE(presenter_->about_view->isVisible());
    EXPECT_FALSE(presenter_->license_view->isVisible());
}

TEST_F(MenuBarPresenterTest, UserManualOpensInTheBrowser) {
    UrlCatcher catcher;
    // Sends https addresses to the catcher's open slot, so the test records the address and starts
    // no browser.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    menuBar_->manual_action->trigger();
    // Taken off before the assertions, because a failed ASSERT leaves the test at once and would
    // skip this line.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    const QUrl url = catcher.urls.first();
    EXPECT_EQ(url.scheme(), QStringLiteral("https"));
    EXPECT_EQ(url.host(), QStringLiteral("downloads.teskor.example"));
    EXPECT_EQ(url.path(), QStringLiteral("/manuals/Teskor-Sheet-Resistance-Software-Manual.pdf"));
}

TEST_F(MenuBarPresenterTest, UserManualHostIsASetting) {
    // Written after SetUp has built the presenter, and still expected to take effect: the host is
    // looked up when the manual is opened, not when the presenter is constructed.
    QSettings().setValue(QStringLiteral("Defaults/manual_host"),
                         QStringLiteral("mirror.lab.example"));
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    presenter_->openManual();
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls.first().host(), QStringLiteral("mirror.lab.example"));
}

} // namespace
