// SPDX-License-Identifier: MIT
// The window frame: the timed warning line, the range and geometry
// adaptations, the persisted state, closing through the menu, the update check.
#include "WindowTest.h"
#include "presenters/MenuBarPresenter.h"
#include "tests/support/WaitFor.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

using FrameTest = WindowTest;

// The time-out is called by hand, so the test does not have to wait the ten seconds.
TEST_F(FrameTest, LaterWarningRestartsTheTenSecondsAndTimeoutClearsTheLine) {
    openWindow();
    // Lines logged while the window opened are left out of the count by comparing with this
    // number.
    const int linesBefore = log().size();

    window->print_warning(QStringLiteral("first"));
    ASSERT_TRUE(window->messagereset->isActive());
    EXPECT_EQ(window->messagereset->interval(), 10000);

    window->print_warning(QStringLiteral("second"));
    EXPECT_EQ(gui().warningbox->text(), QStringLiteral("second"));
    ASSERT_TRUE(window->messagereset->isActive());

    // The timer is still running at this point, as a direct call does not end it. The check below
    // that it is inactive therefore shows that messageTimeout() stops it itself.
    window->messageTimeout();
    EXPECT_TRUE(gui().warningbox->text().isEmpty());
    EXPECT_FALSE(window->messagereset->isActive());
    // Both stay in the log, in red.
    ASSERT_EQ(log().size(), linesBefore + 2);
    EXPECT_EQ(log().colourOf(QStringLiteral("first")), QStringLiteral("r"));
    EXPECT_EQ(log().colourOf(QStringLiteral("second")), QStringLiteral("r"));
}

// Setting the text of a line edit leaves the cursor at the end, which scrolls a long text to its
// last words. Position 0 brings the beginning into view, and the tool tip gives the whole text
// where the line is too narrow.
TEST_F(FrameTest, LongWarningShowsItsBeginning) {
    openWindow();
    const QString text =
        QStringLiteral("Could not achieve target current, try using a lower target "
                       "current or higher voltage maximum");
    window->print_warning(text);
    EXPECT_EQ(gui().warningbox->text(), text);
    EXPECT_EQ(gui().warningbox->cursorPosition(), 0);
    EXPECT_EQ(gui().warningbox->toolTip(), text);
    // An empty warning must take the tool tip away too, or it would go on showing the old text.
    window->print_warning(QString());
    EXPECT_TRUE(gui().warningbox->toolTip().isEmpty());
}

TEST_F(FrameTest, EmptyWarningClearsAtOnceWithoutTimerOrLogLine) {
    openWindow();
    // A real warning comes first, so that there is a text to clear and a running timer to stop.
    // The lines are counted after it, which leaves the empty warning as the only call that could
    // add one.
    window->print_warning(QStringLiteral("shown"));
    const int lines = log().size();

    window->print_warning(QString());

    EXPECT_TRUE(gui().warningbox->text().isEmpty());
    EXPECT_FALSE(window->messagereset->isActive());
    EXPECT_EQ(log().size(), lines);
}

TEST_F(FrameTest, MessagesAreLoggedInTheirColours) {
    openWindow();
    window->print_message(QStringLiteral("plain"));
    window->print_message(QStringLiteral("good"), QStringLiteral("g"));
    window->print_message(QStringLiteral("link"), QStringLiteral("b"));
    window->print_message(QStringLiteral("bad"), QStringLiteral("r"));
    // A message without a colour is logged with an empty colour, not with a default code.
    EXPECT_EQ(log().colourOf(QStringLiteral("plain")), QString());
    EXPECT_EQ(log().colourOf(QStringLiteral("good")), QStringLiteral("g"));
    EXPECT_EQ(log().colourOf(QStringLiteral("link")), QStringLiteral("b"));
    EXPECT_EQ(log().colourOf(QStringLiteral("bad")), QStringLiteral("r"));
}

// The log shows the system's messages as they are, even where they contain
// characters that markup would swallow.
TEST_F(FrameTest, MessagesWithMarkupCharactersAreLoggedExactly) {
    openWindow();
    const QString invalidName =
        QStringLiteral("Specified file name not valid, cannot contain \\ / : * ? \" < > |");
    // The name holds "<" and ">" among its characters, and the line and the log must both show
    // them unchanged.
    window->print_warning(invalidName);
    EXPECT_EQ(gui().warningbox->text(), invalidName);
    EXPECT_EQ(log().lines().last(), invalidName);
    EXPECT_EQ(log().colourAt(log().size() - 1), QStringLiteral("r"));

    // Read as markup, this would lose its tags and show "films" in bold.
    const QString folder = QStringLiteral("Saved to: /data/<b>films</b> & more");
    window->print_message(folder, QStringLiteral("g"));
    EXPECT_EQ(log().lines().last(), folder);
    // The same text again, now without a colour. Since the text equals the line before, it is the
    // empty colour below that shows the last line to be the new one.
    window->print_message(folder);
    EXPECT_EQ(log().lines().last(), folder);
    EXPECT_EQ(log().colourAt(log().size() - 1), QString());
}

// What one choice in the range box must do to the target field: label, decimals, limits, step and
// the value it is reset to.
struct RangeCase {
    int index;
    const char* label;
    int decimals;
    double minimum, maximum, step, value;
};

TEST_F(FrameTest, RangeChoiceSetsUnitLimitsAndResetsTheTarget) {
    // The step is one unit of the last decimal (2 decimals, 0.01) and the target goes back to half
    // the maximum (100 of 200, 1000 of 2000). A new range in the window needs its row here.
    const RangeCase cases[] = {
        {0, "Target Current <b>(mA)</b>", 2, -200, 200, 0.01, 100},
        {1, "Target Current <b>(mA)</b>", 3, -20, 20, 0.001, 10},
        {2, "Target Current <b>(\u03BCA)</b>", 1, -2000, 2000, 0.1, 1000},
        {3, "Target Current <b>(\u03BCA)</b>", 2, -200, 200, 0.01, 100},
        {4, "Target Current <b>(\u03BCA)</b>", 3, -20, 20, 0.001, 10},
    };
    openWindow();
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.index);
        // -7.5 lies within the narrowest limits, ±20, and needs one decimal only, so each range
        // before takes it unchanged. It is no range's reset value, so a target that was not reset
        // is noticed.
        gui().itargetspin->setValue(-7.5);
        pick(gui().rangebox, gui().rangebox->itemText(c.index));
        // The micro sign in the label is the Greek letter U+03BC. The look-alike U+00B5 would fail
        // this comparison.
        EXPECT_EQ(gui().itargetlabel->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(gui().itargetspin->decimals(), c.decimals);
        EXPECT_DOUBLE_EQ(gui().itargetspin->minimum(), c.minimum);
        EXPECT_DOUBLE_EQ(gui().itargetspin->maximum(), c.maximum);
        EXPECT_DOUBLE_EQ(gui().itargetspin->singleStep(), c.step);
        EXPECT_DOUBLE_EQ(gui().itargetspin->value(), c.value);
    }
}

TEST_F(FrameTest, UnknownRangeTextChangesNothing) {
    openWindow();
    // With one decimal 12.34 would be rounded to 12.3, so the value shows a loss of decimals. A
    // third decimal would leave it as it is, hence the separate check of the decimals.
    gui().itargetspin->setValue(12.34);
    window->set_range_values(QStringLiteral("6 - Max 2 A"));
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), 12.34);
    EXPECT_EQ(gui().itargetspin->decimals(), 2);
}

// Three different values, so that a field that was reset or mixed up with another shows. Both
// directions are tried, as each disables what the other enables.
TEST_F(FrameTest, GeometryChoiceSwitchesSizeFieldsAndKeepsDisabledValues) {
    openWindow();
    gui().lengthspin->setValue(30);
    gui().widthspin->setValue(12);
    gui().diamspin->setValue(40);

    pick(gui().geombox, QStringLiteral("Circular"));
    EXPECT_TRUE(gui().diamspin->isEnabled());
    EXPECT_FALSE(gui().lengthspin->isEnabled());
    EXPECT_FALSE(gui().widthspin->isEnabled());
    EXPECT_DOUBLE_EQ(gui().lengthspin->value(), 30);
    EXPECT_DOUBLE_EQ(gui().widthspin->value(), 12);

    pick(gui().geombox, QStringLiteral("Rectangular"));
    EXPECT_FALSE(gui().diamspin->isEnabled());
    EXPECT_TRUE(gui().lengthspin->isEnabled());
    EXPECT_TRUE(gui().widthspin->isEnabled());
    EXPECT_DOUBLE_EQ(gui().diamspin->value(), 40);
}

TEST_F(FrameTest, FirstRunOpensMaximisedWithSaveOnAndNoUpdateCheck) {
    openWindow();
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMaximized());
    EXPECT_TRUE(gui().autoyes->isChecked());
    EXPECT_FALSE(gui().autono->isChecked());
    EXPECT_FALSE(
        log().contains(QStringLiteral("Error: Unable to check if software update is available")));
    // The title carries the version, so this text changes with every new one.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Teskor Roror Uzezazezud 2.1.1"));
}

// Three starts: the first writes the defaults on closing, the second changes them and closes, the
// third must come up with the changes.
TEST_F(FrameTest, StateIsWrittenOnCloseAndRestoredAtTheNextStart) {
    openWindow();
    EXPECT_TRUE(window->close());
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("MainWindow"));
        // Read as text because a boolean gives "true" this way whether the settings return it as a
        // boolean or as a string.
        EXPECT_EQ(settings.value(QStringLiteral("maximised")).toString(), QStringLiteral("true"));
        EXPECT_EQ(settings.value(QStringLiteral("auto_save")).toInt(), 1);
    }
    // The old window is gone before the next one opens, so what the new one shows can come only
    // from the settings.
    destroyWindow();

    openWindow();
    gui().autono->setChecked(true);
    // The maximised state has to end first, as the geometry set below is meant for the normal
    // window.
    window->showNormal();
    // Larger than the layout's minimum, so the window takes it as it is.
    const QSize least = window->minimumSizeHint().expandedTo(window->minimumSize());
    // With a least size of 900 x 600, for example, this asks for 940 x 630 at (60, 40).
    const QRect wanted(QPoint(60, 40), least + QSize(40, 30));
    window->setGeometry(wanted);
    QCoreApplication::processEvents();
    ASSERT_FALSE(window->isMaximized());
    // If the window did not take this geometry, the comparisons after the close would say nothing
    // about saving, so the test stops here.
    ASSERT_EQ(window->geometry(), wanted);
    EXPECT_TRUE(window->close());
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("MainWindow"));
        EXPECT_EQ(settings.value(QStringLiteral("maximised")).toString(), QStringLiteral("false"));
        EXPECT_EQ(settings.value(QStringLiteral("auto_save")).toInt(), 0);
        EXPECT_EQ(settings.value(QStringLiteral("geometry")).toRect(), wanted);
    }
    destroyWindow();

    openWindow();
    EXPECT_FALSE(window->isMaximized());
    EXPECT_EQ(window->geometry(), wanted);
    EXPECT_TRUE(gui().autono->isChecked());
    EXPECT_FALSE(gui().autoyes->isChecked());
}

TEST_F(FrameTest, StateIsNotWrittenBeforeAClose) {
    openWindow();
    gui().autono->setChecked(true);
    // The key must be absent altogether, which also relies on the test starting without the state
    // of an earlier window.
    EXPECT_FALSE(QSettings().contains(QStringLiteral("MainWindow/auto_save")));
}

TEST_F(FrameTest, ExitFromTheMenuClosesThroughTheCloseHandling) {
    openWindow();
    gui().autono->setChecked(true);
    // The presenter's signal stands in for the menu click. The setting found afterwards shows that
    // the window went through its normal close and was not just hidden.
    emit window->menu_bar_presenter->exit_signal();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(QSettings().value(QStringLiteral("MainWindow/auto_save")).toInt(), 0);
    EXPECT_TRUE(dialogs.asked.isEmpty()); // nothing runs, so no question
}

TEST_F(FrameTest, UnreachableUpdateHostGivesOneErrorLineAndTheWindowStaysUsable) {
    openWindow();
    const QString error = QStringLiteral("Error: Unable to check if software update is available");

    // Watched from before the request, so that an early answer is not missed.
    QSignalSpy checked(window.get(), &MainWindow::updateCheckFinished);
    emit window->menu_bar_presenter->update_signal();
    // The check runs from the event loop: the window is usable at once.
    EXPECT_TRUE(window->isEnabled());
    // wait() reports only a signal that arrives during the wait, so one that has already come is
    // counted first.
    ASSERT_TRUE(checked.count() == 1 || checked.wait(20000));

    EXPECT_EQ(log().count(error), 1);
    EXPECT_EQ(log().lines().last(), error);
    EXPECT_TRUE(window->isVisible());
    // Choosing a range still has its effect after the failed check: the third choice sets the
    // target to 1000.
    pick(gui().rangebox, gui().rangebox->itemText(2));
    EXPECT_DOUBLE_EQ(gui().itargetspin->value(), 1000);
}

TEST_F(FrameTest, UpdateCheckOnStartupRunsWhenThePreferenceIsSet) {
    // Set before the window opens, because the start-up check depends on it.
    QSettings().setValue(QStringLiteral("presenters.MenuBarPresenter/update_on_startup"), 1);
    openWindow();
    const QString error = QStringLiteral("Error: Unable to check if software update is available");
    // The check answers from the event loop, after the window is up.
    ASSERT_TRUE(fpp::test::waitFor([&] { return log().count(error) >= 1; }, 20000));
    // The wait ends at the first such line, and this makes sure that there was not a second one.
    EXPECT_EQ(log().count(error), 1);
}

} // namespace
