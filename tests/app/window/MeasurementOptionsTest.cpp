// SPDX-License-Identifier: MIT
// The Measurement Settings dialog: what OK hands to the next run, what a
// profile keeps of it, and the factor note in the window's log.
#include "WindowTest.h"
#include "measurement/SheetResistivity.h"
#include "measurement/files/MeasurementOptionRows.h"
#include "measurement/submodules/Correction.h"
#include "tests/support/SimulatorProcess.h"
#include "views/MenuBar.h"
#include "views/settings/MeasurementSettingsDialog.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QTest>

namespace {

using fpp::test::SimulatorProcess;
using MeasurementOptionsTest = WindowTest;

views::MeasurementSettingsDialog* openDialog(MainWindow& window) {
    window.menu_bar->measurement_settings_action->trigger();
    return window.findChild<views::MeasurementSettingsDialog*>();
}

// OK takes the dialog's values for the next run and for "Last Used"; the
// profile's own rows stay as an older version reads them. Cancel changes nothing.
TEST_F(MeasurementOptionsTest, OkHandsTheOptionsToTheRunAndTheProfile) {
    openWindow();
    const QByteArray lastUsedBefore = readFile(profilePath(QStringLiteral("Last Used")));

    auto* dialog = openDialog(*window);
    ASSERT_NE(dialog, nullptr);
    auto* factors = qobject_cast<QComboBox*>(dialog->control("factors"));
    ASSERT_NE(factors, nullptr);
    factors->setCurrentText(QStringLiteral("Exact (method of images)"));
    qobject_cast<QCheckBox*>(dialog->control("reverse"))->setChecked(true);
    dialog->temperatureGiven()->setChecked(true);
    qobject_cast<QDoubleSpinBox*>(dialog->control("temperature"))->setValue(30);
    qobject_cast<QDoubleSpinBox*>(dialog->control("tcr"))->setValue(0.0039);
    dialog->accept();

    MeasurementOptions expected;
    expected.factorMode = Correction::FactorMode::Exact;
    expected.reverseCurrent = true;
    expected.temperatureC = 30;
    expected.tcrPerKelvin = 0.0039;
    EXPECT_EQ(window->measurementOptions(), expected);
    EXPECT_TRUE(log().contains(QStringLiteral("Correction factors: Exact (method of images)")));
    const QString lastUsed = profilePath(QStringLiteral("Last Used"));
    EXPECT_EQ(readFile(lastUsed), lastUsedBefore);
    EXPECT_EQ(readFile(MeasurementOptionRows::companionPath(lastUsed)),
              QByteArray("Correction Factors,exact\r\n"
                         "Reverse Current,1\r\n"
                         "Sample Temperature (C),30.0\r\n"
                         "Temperature Coefficient (1/K),0.0039\r\n"));

    dialog = openDialog(*window);
    ASSERT_NE(dialog, nullptr);
    qobject_cast<QCheckBox*>(dialog->control("reverse"))->setChecked(false);
    dialog->reject();
    EXPECT_EQ(window->measurementOptions(), expected);

    // A new window takes them back from "Last Used".
    destroyWindow();
    openWindow();
    EXPECT_EQ(window->measurementOptions(), expected);
}

// On a 4 x 3 mm sample under 1 mm probes the published column stands 4.9 %
// below the physics: the log says so in the published mode, with the way to
// the physics the window offers, and the exact mode gives the true value.
TEST_F(MeasurementOptionsTest, PublishedFactorFarFromThePhysicsIsNoted) {
    SimulatorProcess sim({"--no-serial", "--sheet-resistance", "100", "--geometry-factor",
                          QStringLiteral("0.589053")});
    pointEthernetAt(sim);
    openWindow();
    pick(gui().connbox, QStringLiteral("Ethernet"));
    configureShortRun(2);
    gui().probespin->setValue(1);
    gui().lengthspin->setValue(4);
    gui().widthspin->setValue(3);

    ASSERT_TRUE(measureAndWait());
    EXPECT_TRUE(log().contains(QStringLiteral(
        "the published table gives 0.5600 here; the method of images gives 0.5891 (\u22124.9 %); "
        "\"Exact (method of images)\" in Edit > Measurement Settings uses it")));
    const double published = window->sr->lastResult().validSheetResistances().value(0);
    EXPECT_NEAR(published / 100, 0.56003 / 0.589053, 1e-3);

    MeasurementOptions exact;
    exact.factorMode = Correction::FactorMode::Exact;
    window->setMeasurementOptions(exact);
    ASSERT_TRUE(measureAndWait());
    EXPECT_NEAR(window->sr->lastResult().validSheetResistances().value(0) / 100, 1, 1e-3);
    EXPECT_EQ(window->sr->lastResult().settings.options.factorMode, Correction::FactorMode::Exact);
}

// With the current reversed the log gives the directions' difference, and
// past the limit (a contact that rectifies 2 % of the negative current:
// 2 / 0.99 = 2.02 %) a warning in the warning colour; the result still stands.
TEST_F(MeasurementOptionsTest, ReversedCurrentShowsTheDifferenceAndWarnsPastTheLimit) {
    SimulatorProcess sim({"--no-serial", "--contact-asymmetry", "0.02"});
    pointEthernetAt(sim);
    openWindow();
    pick(gui().connbox, QStringLiteral("Ethernet"));
    configureShortRun(2);
    MeasurementOptions reversed;
    reversed.reverseCurrent = true;
    window->setMeasurementOptions(reversed);

    ASSERT_TRUE(measureAndWait());
    const QString line = QStringLiteral("Forward/reverse difference: 2.02 %");
    const QString warning = QStringLiteral(
        "Forward and reverse current differ by 2.02 % (limit 1 %): check the probe contacts");
    EXPECT_EQ(log().colourOf(line), QString());
    EXPECT_EQ(log().colourOf(warning), QStringLiteral("r"));
    EXPECT_TRUE(log().contains(QStringLiteral("Measurement complete")));
    EXPECT_TRUE(window->sr->lastResult().directionsDisagree);
    EXPECT_EQ(window->sr->lastResult().validSheetResistances().size(), 2);
}

} // namespace
