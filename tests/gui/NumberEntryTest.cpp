// SPDX-License-Identifier: MIT
// The number fields of the main layout, typed into key by key: what is typed
// stays on screen until it is committed, and the committed field holds
// exactly the value its message names.
#include "gui/MainLayout.h"
#include "gui/TeskorWidgets/RangeGuard.h"
#include "gui/TeskorWidgets/SaveLine.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

namespace {

struct EntryCase {
    const char* name;
    std::function<QAbstractSpinBox*(MainLayout&)> field;
    const char* typed;
    const char* committed; // the field's text once committed
    const char* message;   // what it says, or nothing when the value is taken as typed
};

// gtest names a failing case by this.
void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name << " typing \"" << c.typed << '"';
}

const EntryCase entryCases[] = {
    {"MaximumVoltageAbove", [](MainLayout& l) { return l.vmaxspin; }, "1000", "10.000",
     "Maximum Voltage (V): 1000 is above the maximum 10.000, set to 10.000"},
    {"MaximumVoltageBelow", [](MainLayout& l) { return l.vmaxspin; }, "-25", "-10.000",
     "Maximum Voltage (V): -25 is below the minimum -10.000, set to -10.000"},
    {"MaximumVoltageInside", [](MainLayout& l) { return l.vmaxspin; }, "7.5", "7.500", ""},
    {"MaximumVoltageNotANumber", [](MainLayout& l) { return l.vmaxspin; }, "-", "10.000",
     "Maximum Voltage (V): \"-\" is not a number, kept at 10.000"},
    {"TargetCurrentAbove", [](MainLayout& l) { return l.itargetspin; }, "2500", "200.00",
     "Target Current (mA): 2500 is above the maximum 200.00, set to 200.00"},
    {"TargetCurrentInside", [](MainLayout& l) { return l.itargetspin; }, "150", "150.00", ""},
    {"ProbeSpacingBelow", [](MainLayout& l) { return l.probespin; }, "0", "0.001",
     "Probe Spacing (mm): 0 is below the minimum 0.001, set to 0.001"},
    {"VoltageIncrementDecimals", [](MainLayout& l) { return l.vincspin; }, "0.1234", "0.123",
     "Voltage Increment (V): 0.1234 has more decimals than the field keeps (3), set to 0.123"},
    {"VoltageIncrementTrailingZero", [](MainLayout& l) { return l.vincspin; }, "0.2500", "0.250",
     ""},
    {"RepeatsAbove", [](MainLayout& l) { return l.repeatspin; }, "600", "500",
     "Repeats: 600 is above the maximum 500, set to 500"},
    {"LongSideAbove", [](MainLayout& l) { return l.lengthspin; }, "7000", "600.00",
     "Long Side (mm): 7000 is above the maximum 600.00, set to 600.00"},
    {"ThicknessAbove", [](MainLayout& l) { return l.thickspin; }, "123456", "10000.000",
     "Thickness (\u03BCm, optional): 123456 is above the maximum 10000.000, set to 10000.000"},
};

class NumberEntry : public ::testing::TestWithParam<EntryCase> {
protected:
    void SetUp() override {
        layout.show();
        QApplication::setActiveWindow(&layout);
        box = GetParam().field(layout);
        box->setEnabled(true);
        box->setFocus();
        box->selectAll();
    }

    // Types the case's text key by key; each key shows on screen as typed
    // and nothing is said yet.
    void typeIt(const QSignalSpy& spy) {
        const QString typed = QString::fromUtf8(GetParam().typed);
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(box, typed.at(i).toLatin1());
            ASSERT_EQ(box->text(), typed.left(i + 1)) << "after key " << i;
        }
        ASSERT_EQ(spy.count(), 0) << "said something while typing";
    }

    // The field reads the committed text, its value is that number, and the
    // message (if any) names exactly that value.
    void expectCommitted(const QSignalSpy& spy) const {
        const EntryCase& c = GetParam();
        EXPECT_EQ(box->text(), QString::fromUtf8(c.committed));
        double value = 0;
        if (auto* real = qobject_cast<QDoubleSpinBox*>(box))
            value = real->value();
        else
            value = qobject_cast<QSpinBox*>(box)->value();
        EXPECT_DOUBLE_EQ(value, QString::fromUtf8(c.committed).toDouble());
        if (*c.message == 0) {
            EXPECT_EQ(spy.count(), 0);
            return;
        }
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(0).toString(), QString::fromUtf8(c.message));
    }

    MainLayout layout;
    QAbstractSpinBox* box = nullptr;
};

TEST_P(NumberEntry, EnterCommitsTheTypedText) {
    QSignalSpy spy(&layout, &MainLayout::entryCorrected);
    typeIt(spy);
    QTest::keyClick(box, Qt::Key_Return);
    expectCommitted(spy);
    // A second Enter finds a value the field accepts and says nothing more.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_LE(spy.count(), 1);
}

TEST_P(NumberEntry, LeavingTheFieldCommitsTheTypedText) {
    QSignalSpy spy(&layout, &MainLayout::entryCorrected);
    typeIt(spy);
    layout.subline->setFocus();
    ASSERT_FALSE(box->hasFocus());
    expectCommitted(spy);
}

TEST_P(NumberEntry, BeginningARunCommitsTheTypedText) {
    QSignalSpy spy(&layout, &MainLayout::entryCorrected);
    typeIt(spy);
    layout.rangeguard->commitAll();
    expectCommitted(spy);
}

INSTANTIATE_TEST_SUITE_P(MainLayout, NumberEntry, ::testing::ValuesIn(entryCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(NumberEntryEmpty, AnEmptiedFieldKeepsItsValueAndSaysSo) {
    MainLayout layout;
    QSignalSpy spy(&layout, &MainLayout::entryCorrected);
    layout.repeatspin->selectAll();
    QTest::keyClick(layout.repeatspin, Qt::Key_Backspace);
    ASSERT_TRUE(layout.repeatspin->text().isEmpty());
    QTest::keyClick(layout.repeatspin, Qt::Key_Return);
    EXPECT_EQ(layout.repeatspin->value(), 25);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("Repeats: no number given, kept at 25"));
}

// The target current's unit follows the range, and so does its message.
TEST(NumberEntryEmpty, TheTargetCurrentIsNamedInItsCurrentUnit) {
    MainLayout layout;
    layout.setTargetUnitLabel(QStringLiteral("Target Current <b>(\u03BCA)</b>"));
    layout.itargetspin->setRange(-2000, 2000);
    QSignalSpy spy(&layout, &MainLayout::entryCorrected);
    layout.itargetspin->selectAll();
    QTest::keyClicks(layout.itargetspin, QStringLiteral("2500"));
    QTest::keyClick(layout.itargetspin, Qt::Key_Enter);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(
        spy.at(0).at(0).toString().startsWith(QStringLiteral("Target Current (\u03BCA): ")));
}

} // namespace
