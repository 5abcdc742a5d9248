// SPDX-License-Identifier: MIT
// The number fields of the map setup dialog, typed into key by key: what is
// typed stays on screen until it is committed (Enter, leaving the field, OK),
// and the committed field holds exactly the value its message names.
#include "views/map/MapSetupDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>
#include <ostream>

namespace {

using views::MapSetupDialog;

enum class Page { Disc, Grid };

struct EntryCase {
    const char* name;
    Page page; // the form page that shows the field
    const char* field;
    const char* typed;
    const char* committed; // the field's text once committed
    double value;          // its value then
    const char* message;   // what the dialog says, or nothing when taken as typed
};

void PrintTo(const EntryCase& c, std::ostream* os) {
    *os << c.name << " typing \"" << c.typed << '"';
}

// The limits are the form's own: diameter and length 1 to 1000 mm, edge
// exclusion and margin 0 to 500 mm, three decimals, rotation and probe
// direction -360 to 360 degrees, rows and columns 1 to 100. Every corrected
// plan still fits its sample.
const EntryCase entryCases[] = {
    {"DiameterAbove", Page::Disc, "mapDiameter", "5000", "1000.000 mm", 1000,
     "Diameter: 5000 is above the maximum 1000.000 mm, set to 1000.000 mm"},
    {"DiameterInside", Page::Disc, "mapDiameter", "150", "150.000 mm", 150, ""},
    {"EdgeExclusionInside", Page::Disc, "mapEdgeExclusion", "7.5", "7.500 mm", 7.5, ""},
    {"RotationBelow", Page::Disc, "mapRotation", "-400", "-360.000\u00B0", -360,
     "Rotation: -400 is below the minimum -360.000\u00B0, set to -360.000\u00B0"},
    {"RowsAbove", Page::Grid, "mapRows", "1000", "100", 100,
     "Rows: 1000 is above the maximum 100, set to 100"},
    {"ColumnsBelow", Page::Grid, "mapColumns", "0", "1", 1,
     "Columns: 0 is below the minimum 1, set to 1"},
    {"MarginDecimals", Page::Grid, "mapMargin", "12.3456", "12.346 mm", 12.346,
     "Margin: 12.3456 has more decimals than the field keeps (3), set to 12.346 mm"},
    {"LengthAbove", Page::Grid, "mapLength", "2500", "1000.000 mm", 1000,
     "Length (along x): 2500 is above the maximum 1000.000 mm, set to 1000.000 mm"},
    {"DirectionNotANumber", Page::Disc, "mapDirection", "-", "0.000\u00B0", 0,
     "Probe direction: \"-\" is not a number, kept at 0.000\u00B0"},
};

class MapSetupEntry : public ::testing::TestWithParam<EntryCase> {
protected:
    void SetUp() override {
        // Plans that fit, so OK is enabled whatever the case types.
        if (GetParam().page == Page::Grid)
            dialog.setGrid(200, 150, 3, 3, 20);
        else
            dialog.setDisc(100, 9, 5, 0);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        box = dialog.findChild<QAbstractSpinBox*>(QString::fromLatin1(GetParam().field));
        ASSERT_NE(box, nullptr);
        ASSERT_TRUE(box->isVisible());
        box->setFocus();
        box->selectAll();
    }

    // Types the case's text key by key over the selected number (the unit
    // stays): each key shows as typed, the value stays where it was and
    // nothing is said.
    void typeIt() {
        const double before = value();
        const QString typed = QString::fromUtf8(GetParam().typed);
        for (int i = 0; i < typed.size(); ++i) {
            QTest::keyClick(box, typed.at(i).toLatin1());
            ASSERT_EQ(box->text(), typed.left(i + 1) + suffix()) << "after key " << i;
            ASSERT_EQ(value(), before) << "after key " << i;
        }
        ASSERT_TRUE(correction().isEmpty()) << "said something while typing";
    }

    QString suffix() const {
        if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
            return real->suffix();
        return qobject_cast<const QSpinBox*>(box)->suffix();
    }

    double value() const {
        if (const auto* real = qobject_cast<const QDoubleSpinBox*>(box))
            return real->value();
        return qobject_cast<const QSpinBox*>(box)->value();
    }

    QString correction() const {
        const auto* label = dialog.findChild<QLabel*>(QStringLiteral("mapCorrection"));
        return label->isVisible() ? label->text() : QString();
    }

    QPushButton* ok() const {
        return dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok);
    }

    bool corrects() const { return *GetParam().message != 0; }

    // The field reads the committed text and holds that value; the dialog
    // says exactly that, or nothing.
    void expectCommitted() const {
        const EntryCase& c = GetParam();
        EXPECT_EQ(box->text(), QString::fromUtf8(c.committed));
        EXPECT_DOUBLE_EQ(value(), c.value);
        EXPECT_EQ(correction(), QString::fromUtf8(c.message));
    }

    MapSetupDialog dialog{1.27};
    QAbstractSpinBox* box = nullptr;
};

TEST_P(MapSetupEntry, EnterCommitsTheTypedText) {
    ASSERT_NO_FATAL_FAILURE(typeIt());
    QTest::keyClick(box, Qt::Key_Return);
    expectCommitted();
    // Enter is also the dialog's OK: a correction keeps it open to be read.
    EXPECT_EQ(dialog.isVisible(), corrects());
}

TEST_P(MapSetupEntry, LeavingTheFieldCommitsTheTypedText) {
    ASSERT_NO_FATAL_FAILURE(typeIt());
    dialog.findChild<QComboBox*>(QStringLiteral("mapShapeKind"))->setFocus();
    ASSERT_FALSE(box->hasFocus());
    expectCommitted();
    // Seen before OK: OK takes the form at once.
    ok()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_P(MapSetupEntry, OkCommitsTheTypedTextAndShowsACorrectionFirst) {
    ASSERT_NO_FATAL_FAILURE(typeIt());
    ok()->click();
    expectCommitted();
    EXPECT_EQ(dialog.result() == QDialog::Accepted, !corrects());
    if (!corrects())
        return;
    EXPECT_TRUE(dialog.isVisible());
    // The second OK takes the corrected form (a plan that fits).
    ASSERT_TRUE(ok()->isEnabled());
    ok()->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(value(), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(MapSetupDialog, MapSetupEntry, ::testing::ValuesIn(entryCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// A value typed with the field's unit still in place is read without it.
TEST(MapSetupEntryUnit, TheUnitLeftInTheFieldIsNotPartOfTheNumber) {
    MapSetupDialog dialog(1.27);
    dialog.setDisc(100, 9, 5, 0);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    auto* diameter = dialog.findChild<QDoubleSpinBox*>(QStringLiteral("mapDiameter"));
    diameter->setFocus();
    // "100.000 mm": the cursor after the number, three more digits typed.
    QTest::keyClick(diameter, Qt::Key_Home);
    for (int i = 0; i < 7; ++i)
        QTest::keyClick(diameter, Qt::Key_Right);
    QTest::keyClicks(diameter, QStringLiteral("999"));
    ASSERT_EQ(diameter->text(), QStringLiteral("100.000999 mm"));
    QTest::keyClick(diameter, Qt::Key_Return);
    EXPECT_EQ(diameter->text(), QStringLiteral("100.001 mm"));
    EXPECT_DOUBLE_EQ(diameter->value(), 100.001);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("mapCorrection"))->text(),
              QStringLiteral("Diameter: 100.000999 has more decimals than the field keeps (3), "
                             "set to 100.001 mm"));
}

} // namespace
