// SPDX-License-Identifier: MIT
// The expanded uncertainty beside the spread line, its budget pop-up, and the
// Instrument Accuracy dialog that keeps an instrument's accuracy by serial number.
#include "WindowTest.h"
#include "measurement/SheetResistivity.h"
#include "tests/support/WaitFor.h"
#include "views/InstrumentAccuracyDialog.h"
#include "views/MenuBar.h"
#include "views/UncertaintyBudgetDialog.h"
#include "views/settings/MeasurementSettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using fpp::test::SimulatorProcess;
using fpp::test::waitFor;

namespace {

class UncertaintyDisplay : public WindowTest {
protected:
    // The window over Ethernet to the simulator, a short run, not saved.
    void openForShortRun(SimulatorProcess& sim) {
        pointEthernetAt(sim);
        openWindow();
        pick(gui().connbox, QStringLiteral("Ethernet"));
        configureShortRun(4);
        gui().autono->setChecked(true);
    }
};

QStringList budgetNames(const views::UncertaintyBudgetDialog& dialog) {
    QStringList names;
    for (int r = 0; r < dialog.table->rowCount(); ++r)
        names << dialog.table->item(r, 0)->text();
    return names;
}

QAction* accuracyAction(MainWindow& window) {
    for (QAction* a : window.menu_bar->edit_menu->actions())
        if (a->text() == QStringLiteral("Instrument &Accuracy\u2026"))
            return a;
    return nullptr;
}

TEST_F(UncertaintyDisplay, TheResultCarriesItsUncertaintyAndTheAccuracyIsKeptPerInstrument) {
    SimulatorProcess sim({"--no-serial", "--noise", "0.002"});
    openForShortRun(sim);
    EXPECT_FALSE(gui().sheetuncertainty->isVisible());
    const int narrowest = window->minimumSizeHint().width();

    ASSERT_TRUE(measureAndWait());
    // The result's lines fit the column: the window is not made wider for them.
    EXPECT_LE(window->minimumSizeHint().width(), narrowest)
        << gui().sheetstand->text().toStdString() << " "
        << gui().sheetuncertainty->text().toStdString();
    // The spread line is as it was; the uncertainty stands beside it.
    EXPECT_TRUE(gui().sheetstand->text().startsWith(QStringLiteral("\u00B1 ")));
    EXPECT_FALSE(gui().sheetstand->text().contains(QStringLiteral("k = 2")));
    const QString first = gui().sheetuncertainty->text();
    // The value with its unit on one line, the coverage factor after it.
    EXPECT_TRUE(first.contains(QStringLiteral("\u03A9/square (k\u00A0=\u00A02)</a>")))
        << first.toStdString();
    // Under it the result says what the budget leaves out.
    EXPECT_EQ(gui().sheetreference->text(), QStringLiteral("instrument accuracy not entered"));
    EXPECT_TRUE(gui().sheetreference->isVisible());
    EXPECT_TRUE(gui().resistuncertainty->text().isEmpty()); // no thickness
    EXPECT_TRUE(gui().resistreference->text().isEmpty());   // no temperature

    emit gui().sheetuncertainty->linkActivated(QStringLiteral("budget"));
    auto* budget = window->findChild<views::UncertaintyBudgetDialog*>();
    ASSERT_TRUE(budget);
    EXPECT_TRUE(budget->isVisible());
    EXPECT_TRUE(budgetNames(*budget).contains(QStringLiteral("Repeatability")));
    EXPECT_FALSE(budgetNames(*budget).contains(QStringLiteral("Current reading")));
    EXPECT_EQ(budget->table->columnCount(), 6);

    // Edit > Instrument Accuracy: the last run's instrument is named already.
    QAction* action = accuracyAction(*window);
    ASSERT_TRUE(action);
    action->trigger();
    views::InstrumentAccuracyDialog* dialog = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (dialog = window->findChild<views::InstrumentAccuracyDialog*>()) != nullptr; },
        5000));
    const QString serial = dialog->serial();
    ASSERT_FALSE(serial.isEmpty());
    // A part-filled range is refused and the dialog stays.
    dialog->fields[0][0]->setText(QStringLiteral("0.5"));
    dialog->buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->problemLabel->text().contains(QStringLiteral("Range 1")));
    const char* const values[] = {"0.5", "2e-6", "0.2", "1e-4"};
    for (int c = 0; c < 4; ++c)
        dialog->fields[0][std::size_t(c)]->setText(QString::fromLatin1(values[c]));
    dialog->buttons->button(QDialogButtonBox::Ok)->click();
    const QString path =
        profileFolder() + QStringLiteral("/Instrument accuracy ") + serial + QStringLiteral(".csv");
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_TRUE(readFile(path).contains("\n1,0.5,2e-06,0.2,0.0001\n"))
        << readFile(path).toStdString();

    ASSERT_TRUE(measureAndWait());
    const QString second = gui().sheetuncertainty->text();
    EXPECT_TRUE(second.contains(QStringLiteral("(k\u00A0=\u00A02)"))) << second.toStdString();
    EXPECT_TRUE(gui().sheetreference->text().isEmpty());
    EXPECT_FALSE(gui().sheetreference->isVisible());
    emit gui().sheetuncertainty->linkActivated(QStringLiteral("budget"));
    EXPECT_TRUE(budgetNames(*budget).contains(QStringLiteral("Current reading")));
    EXPECT_TRUE(budgetNames(*budget).contains(QStringLiteral("Voltage reading")));

    // A new run clears what the last one showed.
    window->clear_results();
    EXPECT_TRUE(gui().sheetuncertainty->text().isEmpty());
    EXPECT_FALSE(budget->isVisible());
}

// With a sample temperature the result at the reference temperature stands
// beside the result, labelled with both: 30 deg C and alpha 0.0039/K to 23 deg C
// divide by 1 + 0.0039 * 7 = 1.0273; its budget adds the temperature's term.
TEST_F(UncertaintyDisplay, ATemperatureShowsTheResultAtTheReferenceTemperature) {
    SimulatorProcess sim({"--no-serial", "--noise", "0.002"});
    openForShortRun(sim);
    window->menu_bar->measurement_settings_action->trigger();
    auto* settings = window->findChild<views::MeasurementSettingsDialog*>();
    ASSERT_TRUE(settings);
    settings->temperatureGiven()->setChecked(true);
    qobject_cast<QDoubleSpinBox*>(settings->control("temperature"))->setValue(30);
    qobject_cast<QDoubleSpinBox*>(settings->control("tcr"))->setValue(0.0039);
    qobject_cast<QDoubleSpinBox*>(settings->control("temperature-uncertainty"))->setValue(0.5);
    settings->accept();

    ASSERT_TRUE(measureAndWait());
    const QVector<double> valid = window->sr->lastResult().validSheetResistances();
    ASSERT_FALSE(valid.isEmpty());
    double mean = 0;
    for (double v : valid)
        mean += v / valid.size();
    const QString text = gui().sheetreference->text();
    const QString label = QStringLiteral(" Ω/square at 23 °C (measured at 30 °C), ± ");
    ASSERT_TRUE(text.contains(label)) << text.toStdString();
    EXPECT_NEAR(text.section(' ', 0, 0).toDouble(), mean / 1.0273, 1e-3 * mean)
        << text.toStdString();
    EXPECT_TRUE(text.section('\n', 0, 0).endsWith(QStringLiteral(" (k = 2)")))
        << text.toStdString();
    EXPECT_TRUE(gui().sheetreference->isVisible());

    emit gui().sheetuncertainty->linkActivated(QStringLiteral("budget"));
    auto* budget = window->findChild<views::UncertaintyBudgetDialog*>();
    ASSERT_TRUE(budget);
    EXPECT_TRUE(budgetNames(*budget).contains(QStringLiteral("Temperature")));
    EXPECT_TRUE(
        budget->titleLabel->text().contains(QStringLiteral("at 23 °C (measured at 30 °C)")));
}

} // namespace
