// SPDX-License-Identifier: MIT
// The window on a small lab screen and from the keyboard: every control
// visible at 1280 x 680, the run's progress, the shortcuts, results to take
// away, typed numbers past a limit, profile names a file cannot hold.
#include "WindowTest.h"
#include "gui/TeskorWidgets/FolderButton.h"
#include "gui/TeskorWidgets/RunProgress.h"
#include "measurement/SheetResistivity.h"
#include "presenters/MeasurementPresenter.h"
#include "presenters/MenuBarPresenter.h"
#include "views/MenuBar.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

namespace {

using UsabilityTest = WindowTest;

// Every control, result and the log a user works with.
std::vector<QWidget*> workingWidgets(MainLayout& g) {
    // The size test checks each entry for visibility and each pair for overlap, so a widget and
    // its own container can't both stand here: their rectangles would always intersect. A control
    // left out is simply not checked.
    return {g.gobtn,         g.stopbtn,       g.setbtn,       g.loadbtn,     g.delbtn,
            g.setbox,        g.connbox,       g.conninfo,     g.addrbox,     g.addrrefresh,
            g.rangebox,      g.rangeinfo,     g.ratebox,      g.rateinfo,    g.probespin,
            g.probeinfo,     g.itargetspin,   g.itargetinfo,  g.vmaxspin,    g.vmaxinfo,
            g.vincspin,      g.vincinfo,      g.repeatspin,   g.repeatinfo,  g.geombox,
            g.geominfo,      g.lengthspin,    g.lengthinfo,   g.widthspin,   g.widthinfo,
            g.diamspin,      g.diaminfo,      g.thickspin,    g.thickinfo,   g.ivgraph,
            g.innergraph,    g.sheetgraph,    g.warningbox,   g.sheetlabel,  g.sheetresult,
            g.sheetstand,    g.resistlabel,   g.resistresult, g.resiststand, g.conductlabel,
            g.conductresult, g.conductstand,  g.autoyes,      g.autono,      g.directline,
            g.directopen,    g.subline,       g.savebtn,      g.status,      g.probelabel,
            g.itargetlabel,  g.vmaxlabel,     g.vinclabel,    g.repeatlabel, g.geomlabel,
            g.lengthlabel,   g.widthlabel,    g.diamlabel,    g.thicklabel,  g.directlabel,
            g.sublabel,      g.autolabel,     g.type,         g.addrlabel,   g.rangelabel,
            g.ratelabel,     g.operatorlabel, g.operatorline, g.noteslabel,  g.notesline};
}

// Widgets here have different parents, so their own geometry() values can't be compared. Mapping
// the top left corner to the top-level window puts every rectangle in the coordinates that
// window->rect() uses.
QRect inWindow(const QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

// The minimum size hint is taken before the long address is added and compared after it. The
// geometry is then read at exactly 1280 x 680, once for each widget alone and once for each pair.
TEST_F(UsabilityTest, EveryControlIsWholeAndApartAt1280By680) {
    openWindow();
    const QSize minimum = window->minimumSizeHint();
    EXPECT_LE(minimum.width(), 1280);
    EXPECT_LE(minimum.height(), 680);
    // A long address must not widen the window.
    gui().addrbox->addItem(QStringLiteral("TCPIP0::192.168.100.200::inst0::INSTR/long/long/long"));
    // The entry just added is the last one; it has to be the current one for its text to be what
    // the box shows.
    gui().addrbox->setCurrentIndex(gui().addrbox->count() - 1);
    EXPECT_EQ(window->minimumSizeHint(), minimum);

    window->showNormal();
    window->resize(1280, 680);
    // Resizing only posts layout work. Without running the event loop here, the rectangles read
    // below could still be those of the old size.
    QApplication::processEvents();
    // An ASSERT, since a window that did not take this size makes every geometry check below
    // meaningless.
    ASSERT_EQ(window->size(), QSize(1280, 680));
    const QRect area = window->rect();
    const auto widgets = workingWidgets(gui());
    for (QWidget* w : widgets) {
        const QString name = w->accessibleName().isEmpty()
                                 ? QString::fromLatin1(w->metaObject()->className())
                                 : w->accessibleName();
        // Names the widget in each failure inside the loop; one without an accessible name appears
        // as its class.
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(area.contains(inWindow(w)));
        // Not squeezed below what it needs to show itself (within the
        // size the style sheet allows it).
        const QSize needed = w->minimumSizeHint().boundedTo(w->maximumSize());
        // The needed size is capped by the maximum: a hint 120 wide on a widget limited to 90 asks
        // for 90, as the layout could never give it more.
        EXPECT_GE(w->width(), needed.width());
        EXPECT_GE(w->height(), needed.height());
    }
    // Starting j after i takes each pair once and never a widget with itself. Rectangles that only
    // touch share no pixel and pass.
    for (std::size_t i = 0; i < widgets.size(); ++i)
        for (std::size_t j = i + 1; j < widgets.size(); ++j)
            EXPECT_FALSE(inWindow(widgets[i]).intersects(inWindow(widgets[j])))
                << widgets[i]->metaObject()->className() << " "
                << widgets[i]->accessibleName().toStdString() << " overlaps "
                << widgets[j]->metaObject()->className() << " "
                << widgets[j]->accessibleName().toStdString();
}

// The window grows by 1366 - 1280 = 86 in width and 768 - 680 = 88 in height. The settings group
// must keep its size to the pixel, so the growth has to show up in the plots.
TEST_F(UsabilityTest, ExtraRoomOfALargerScreenGoesToThePlots) {
    openWindow();
    window->showNormal();
    window->resize(1280, 680);
    QApplication::processEvents();
    const QSize plots = gui().plotgroup->size();
    const QSize settings = gui().expgroup->size();
    window->resize(1366, 768);
    QApplication::processEvents();
    // The width is exact: all 86 pixels go to the plots. The height check below is looser, needing
    // more than 80 of the 88, so up to 7 may go elsewhere.
    EXPECT_EQ(gui().plotgroup->width(), plots.width() + 86);
    EXPECT_GT(gui().plotgroup->height(), plots.height() + 80);
    EXPECT_EQ(gui().expgroup->size(), settings);
}

// No measurement runs here. The test emits the signals of sr by hand, in the order of a run:
// reset, ramp, repeats, disable. Each check reads the bar and title straight after the emit.
TEST_F(UsabilityTest, ProgressFollowsTheRampAndTheRepeatsAndTheTitleSaysMeasuring) {
    openWindow();
    RunProgress& progress = *window->progress;
    // The target is in mA while plotdata carries amperes, so 2.5e-3 below has to be read as 2.5 of
    // 5.
    gui().itargetspin->setValue(5.0); // mA on the first range
    gui().vmaxspin->setValue(10.0);
    gui().repeatspin->setValue(4);
    EXPECT_FALSE(progress.isVisible());

    // A run as the window reports it: begun, its display reset.
    window->measurement_presenter->runBegun();
    emit window->sr->resetgui();
    EXPECT_TRUE(progress.bar->isVisible());
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Measuring")));
    EXPECT_TRUE(window->cancel_action->isEnabled());

    // 1 V of 10 V applied, but 2.5 mA of the 5 mA target measured: half way.
    emit window->sr->progress(QStringLiteral("ramp"), 10, 0, 1.0);
    // With no current reported yet, the voltage alone sets the bar: 1 V of 10 V is a tenth.
    EXPECT_EQ(progress.bar->value(), progress.bar->maximum() / 10);
    emit window->sr->plotdata({0.5, 1.0}, {1.25e-3, 2.5e-3}, 0);
    // The current is now at 2.5 / 5 = 0.5, ahead of the voltage's 0.1, and the bar shows the one
    // that is further along.
    EXPECT_EQ(progress.bar->value(), progress.bar->maximum() / 2);
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Ramp 50 %")));
    // The last digit of the seconds is left open, so the check holds for any elapsed time under
    // ten seconds.
    EXPECT_TRUE(progress.times->text().startsWith(QStringLiteral("Elapsed 0:0")));
    EXPECT_TRUE(progress.times->text().contains(QStringLiteral("left in the ramp")));

    // Repeat 3 is the one in progress, so the bar counts the two finished ones while the text
    // names the third.
    emit window->sr->progress(QStringLiteral("repeat"), 3, 4, 2.0);
    EXPECT_EQ(progress.bar->maximum(), 4);
    EXPECT_EQ(progress.bar->value(), 2);
    EXPECT_EQ(progress.bar->text(), QStringLiteral("Repeat 3 of 4"));
    EXPECT_TRUE(window->windowTitle().contains(QStringLiteral("Repeat 3 of 4")));

    emit window->sr->disable(true);
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(window->windowTitle(), window->baseTitle());
    EXPECT_FALSE(window->cancel_action->isEnabled());
    // Closes the runBegun above. The display is already back to its idle state by then, from the
    // disable signal alone.
    window->measurement_presenter->runEnded();
}

// The time left is elapsed * (1 - fraction) / fraction: 10 s at a quarter gives 10 * 0.75 / 0.25 =
// 30 s. At fraction 0 there is no pace to go by, so the result is empty rather than a number.
TEST(RunProgressEstimate, RemainingTimeFromThePaceSoFar) {
    struct Case {
        double elapsed, fraction;
        std::optional<double> left;
    };
    const Case cases[] = {{10, 0.25, 30.0}, {10, 0.5, 10.0}, {7, 1.0, 0.0}, {5, 0.0, std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(RunProgress::remainingSeconds(c.elapsed, c.fraction), c.left);
    // Fractions of a second are not shown. 754 s is 12 * 60 + 34; from an hour on the minutes take
    // two digits, as 3723 = 3600 + 2 * 60 + 3.
    EXPECT_EQ(RunProgress::clockText(7.4), QStringLiteral("0:07"));
    EXPECT_EQ(RunProgress::clockText(754), QStringLiteral("12:34"));
    EXPECT_EQ(RunProgress::clockText(3723), QStringLiteral("1:02:03"));
}

TEST_F(UsabilityTest, MeasureAndCancelKeysAndEnterOnTheFocusedButton) {
    openWindow();
    window->showNormal();
    window->activateWindow();
    QApplication::processEvents();
    // Looks through the whole shortcut list, because measure_action has more than one key.
    const auto has = [](const QAction* a, const char* key) {
        return a->shortcuts().contains(QKeySequence(QString::fromLatin1(key)));
    };
    EXPECT_TRUE(has(window->measure_action, "Ctrl+Return"));
    EXPECT_TRUE(has(window->measure_action, "F5"));
    EXPECT_TRUE(has(window->cancel_action, "Esc"));
    EXPECT_TRUE(gui().gobtn->toolTip().contains(QStringLiteral("Ctrl+Return")));
    EXPECT_TRUE(gui().gobtn->toolTip().contains(QStringLiteral("F5")));
    EXPECT_TRUE(gui().stopbtn->toolTip().contains(QStringLiteral("Esc")));
    EXPECT_EQ(window->menu_bar->copy_results_action->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Shift+C")));

    // Measure only when the button is usable.
    QSignalSpy measured(gui().gobtn, &QPushButton::clicked);
    // The action is triggered directly, so it has to respect the button's state: a disabled button
    // must give no click.
    gui().gobtn->setEnabled(false);
    window->measure_action->trigger();
    EXPECT_EQ(measured.count(), 0);
    gui().gobtn->setEnabled(true);
    window->measure_action->trigger();
    EXPECT_EQ(measured.count(), 1);
    // The click just counted starts a run. It has to be over before the next part, which expects
    // cancel_action to be disabled.
    ASSERT_TRUE(waitForRunEnd());

    // Escape stops a run and does nothing between runs.
    QSignalSpy cancelled(window->measurement_presenter,
                         &presenters::MeasurementPresenter::stopRequested);
    EXPECT_FALSE(window->cancel_action->isEnabled());
    // QAction::trigger does nothing on a disabled action, so the enabled state is what keeps
    // Escape quiet between runs.
    window->cancel_action->trigger();
    EXPECT_EQ(cancelled.count(), 0);
    // Begins a run in name only, which is enough to enable cancel_action.
    window->measurement_presenter->runBegun();
    emit window->sr->resetgui();
    window->cancel_action->trigger();
    EXPECT_EQ(cancelled.count(), 1);
    // Checked with no event loop in between: the request must have set the flag by the time
    // trigger returns.
    EXPECT_TRUE(window->sr->stop);
    emit window->sr->disable(true);
    window->measurement_presenter->runEnded();

    // Return presses the focused button.
    QSignalSpy saved(gui().setbtn, &QPushButton::clicked);
    gui().setbtn->setFocus();
    QTest::keyClick(gui().setbtn, Qt::Key_Return);
    EXPECT_EQ(saved.count(), 1);
    // The folder button follows the directory line in Tab order.
    EXPECT_EQ(gui().directline->nextInFocusChain(), gui().directopen);
}

TEST_F(UsabilityTest, ResultsGoToTheClipboardWithUnitsAndTheirStatisticsInTheTooltip) {
    openWindow();
    const double t = 1e-6; // 1 μm
    window->display_results({47.5, 47.6, 47.4}, t);
    // Independent arithmetic: mean 47.5, population deviation sqrt(0.02/3).
    const double sd = std::sqrt(0.02 / 3);
    // The mean of the three conductivities, not the inverse of the mean resistivity. The two
    // differ by about sd² / 47.5² = 3e-6 in relative terms, which the 1e-6 tolerance below can
    // tell apart.
    const double sigma = (1 / (47.5 * t) + 1 / (47.6 * t) + 1 / (47.4 * t)) / 3;
    const QStringList lines = window->resultsText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A header and one line each for sheet resistance, resistivity and conductivity.
    ASSERT_EQ(lines.size(), 4);
    const auto cells = [&](int i) { return lines[i].split(QLatin1Char('\t')); };
    EXPECT_EQ(cells(0), (QStringList{"Quantity", "Mean", "Standard deviation", "Unit", "Repeats"}));
    EXPECT_EQ(cells(1)[3], QStringLiteral("\u03A9/square"));
    EXPECT_NEAR(cells(1)[1].toDouble(), 47.5, 1e-9);
    // Dividing by n - 1 would give 0.1 instead of 0.0816, far outside this tolerance.
    EXPECT_NEAR(cells(1)[2].toDouble(), sd, 1e-6);
    EXPECT_EQ(cells(1)[4], QStringLiteral("3"));
    EXPECT_EQ(cells(2)[3], QStringLiteral("\u03A9.m"));
    // Resistivity is sheet resistance times thickness in metres: 47.5 * 1e-6.
    EXPECT_NEAR(cells(2)[1].toDouble(), 47.5e-6, 1e-12);
    EXPECT_EQ(cells(3)[3], QStringLiteral("S/m"));
    EXPECT_NEAR(cells(3)[1].toDouble() / sigma, 1.0, 1e-6);

    emit window->menu_bar_presenter->copy_results_signal();
    EXPECT_EQ(QApplication::clipboard()->text(), window->resultsText());

    const QString tip = gui().sheetresult->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("n = 3")));
    // The deviation 0.0816 has its two digits in the thousandths.
    EXPECT_TRUE(tip.contains(QStringLiteral("Minimum: 47.400 \u03A9/square"))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("Maximum: 47.600 \u03A9/square")));
    // 100 · 0.0816497 / 47.5
    EXPECT_TRUE(tip.contains(QStringLiteral("Relative deviation: 0.172 %"))) << tip.toStdString();
    EXPECT_TRUE(gui().sheetresult->textInteractionFlags() & Qt::TextSelectableByMouse);

    window->clear_results();
    EXPECT_TRUE(window->resultsText().isEmpty());
    EXPECT_TRUE(gui().sheetresult->toolTip().isEmpty());
}

TEST_F(UsabilityTest, ExportPlotsWritesOneFilePerPlot) {
    openWindow();
    gui().ivcurve->setData({0.1, 0.2}, {1e-3, 2e-3});
    for (const char* suffix : {"png", "pdf", "csv"}) {
        // The answer for the save dialog is queued before the signal that asks for it. The chosen
        // name is only a base: run.png becomes "run - ", the plot's title and .png. QFileInfo
        // gives size 0 for a missing file, so one check covers both existence and content.
        dialogs.saveFiles.push_back(saveDir->path() + QStringLiteral("/run.") +
                                    QLatin1String(suffix));
        emit window->menu_bar_presenter->export_plots_signal();
        for (WhitePlot* plot : {gui().ivgraph, gui().innergraph, gui().sheetgraph})
            EXPECT_TRUE(QFileInfo(saveDir->path() + QStringLiteral("/run - ") + plot->title() +
                                  QLatin1Char('.') + QLatin1String(suffix))
                            .size() > 0)
                << suffix;
    }
    // An ending outside the three known ones gets a warning that lists them.
    dialogs.saveFiles.push_back(saveDir->path() + QStringLiteral("/run.txt"));
    emit window->menu_bar_presenter->export_plots_signal();
    EXPECT_TRUE(gui().warningbox->text().contains(QStringLiteral(".png, .pdf or .csv")));
}

TEST_F(UsabilityTest, EnteringPastALimitTakesTheLimitAndSaysSo) {
    openWindow();
    const std::pair<QAbstractSpinBox*, double> cases[] = {
        {gui().itargetspin, 200.0}, {gui().repeatspin, 500.0}, {gui().thickspin, 10000.0}};
    // Runs parallel to cases: 250 must end as 200, 600 as 500 and 20000 as 10000.
    const char* const typed[] = {"250", "600", "20000"};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        auto* box = cases[i].first;
        SCOPED_TRACE(box->accessibleName().toStdString());
        // Empties the warning so that the message found below belongs to this box and not to the
        // one before.
        window->print_warning(QString());
        box->setFocus();
        // Selected text is replaced by the typing; otherwise the digits would join the value
        // already there.
        box->selectAll();
        QTest::keyClicks(box, QString::fromLatin1(typed[i]));
        QTest::keyClick(box, Qt::Key_Return);
        // QAbstractSpinBox has no value(), so the number is read back from the text, in the box's
        // own locale.
        EXPECT_EQ(box->locale().toDouble(box->text()), cases[i].second);
        EXPECT_TRUE(gui().warningbox->text().contains(QStringLiteral("above the maximum")))
            << gui().warningbox->text().toStdString();
    }
    // A number inside the limits is typed as it is, without a word.
    window->print_warning(QString());
    gui().itargetspin->selectAll();
    QTest::keyClicks(gui().itargetspin, QStringLiteral("150"));
    QTest::keyClick(gui().itargetspin, Qt::Key_Return);
    EXPECT_EQ(gui().itargetspin->value(), 150.0);
    EXPECT_TRUE(gui().warningbox->text().isEmpty());
}

TEST_F(UsabilityTest, ControlsOfTheRunLockIncludingSampleLabelsAndTheSearchEntry) {
    openWindow();
    window->enable_fields(false);
    EXPECT_FALSE(window->menu_bar->search_action->isEnabled());
    for (QLabel* label : gui().sampleLabels())
        EXPECT_FALSE(label->isEnabled()) << label->text().toStdString();
    // Unlocking is not the same as enabling everything: the sample's shape still decides which
    // size fields and labels are usable.
    window->enable_fields(true);
    EXPECT_TRUE(window->menu_bar->search_action->isEnabled());
    // Rectangular: the diameter's label stays grey with its field.
    EXPECT_TRUE(gui().lengthlabel->isEnabled());
    EXPECT_FALSE(gui().diamlabel->isEnabled());
}

TEST_F(UsabilityTest, AProfileNameWithASlashIsAskedAgainKeepingTheTypedName) {
    openWindow();
    // Answers for the name prompt, taken in order: the first is refused, the second accepted.
    dialogs.texts = {QStringLiteral("film/a"), QStringLiteral("film a")};
    // Only the prompts of the call below are to be counted.
    dialogs.asked.clear();
    window->get_settings_filename();
    ASSERT_EQ(dialogs.asked.size(), 2);
    EXPECT_TRUE(dialogs.asked[1].contains(QStringLiteral("cannot contain \"/\"")));
    // The part after the bar is the text the second prompt starts with, so the refused name can be
    // corrected instead of typed again.
    EXPECT_TRUE(dialogs.asked[1].endsWith(QStringLiteral("|film/a")));
    EXPECT_TRUE(QFileInfo::exists(profilePath(QStringLiteral("film a"))));
}

// The names are saved out of order and in mixed case. Comparing plain character codes would put
// "Zinc oxide" before "b film"; the expected order ignores case. "Last Used" stands first although
// L would sort between "copper" and "Zinc oxide".
TEST_F(UsabilityTest, ProfilesAreListedLastUsedFirstThenByName) {
    openWindow();
    for (const char* name : {"b film", "Zinc oxide", "A film", "copper"})
        window->save_settings(QString::fromLatin1(name));
    window->populate_settings(QStringLiteral("Last Used"));
    QStringList shown;
    for (int i = 0; i < gui().setbox->count(); ++i)
        shown << gui().setbox->itemText(i);
    EXPECT_EQ(shown, (QStringList{"Last Used", "A film", "b film", "copper", "Zinc oxide"}));
}

} // namespace
