// SPDX-License-Identifier: MIT
#include "views/AboutDialog.h"

#include <QAccessible>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTest>
#include <gtest/gtest.h>

using views::AboutDialog;

namespace {

// Checks the About dialog through its public child widgets, with a fresh dialog built on the stack
// in each test. The tests for texts, logo and grid cells read the dialog unshown, because those
// are settled in its constructor. The tests for button positions, hiding and the Escape key call
// show() first, since geometry, visibility and key handling mean something only on a shown window.
// No state passes from one test to the next.
TEST(AboutDialog, ShowsNameVersionAndTexts) {
    const AboutDialog about;
    EXPECT_FALSE(about.isVisible());
    EXPECT_TRUE(about.parent() == nullptr);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About"));
    EXPECT_EQ(about.title_text->text(), QStringLiteral("Roror Uzezazezud v2.1.1"));
    EXPECT_EQ(about.title_text->font().weight(), QFont::DemiBold);
    EXPECT_EQ(about.title_text->styleSheet(), QStringLiteral("font-size: 18pt;"));
    EXPECT_FALSE(about.title_text->wordWrap());
    EXPECT_EQ(about.about_text->text(),
              QStringLiteral("Application for performing sheet resistance measurements using "
                             "the Teskor Source Measure Unit or Four-Point Probe."));
    const QString credits = about.attribution_text->text();
    for (const char* name : {"Qt 5", "QCustomPlot", "Qt Serial Port", "Boost", "PEP 440",
                             "Open Sans", "Phosphor Icons", "Material Design Icons"}) {
        EXPECT_TRUE(credits.contains(QLatin1String(name))) << name;
    }
    EXPECT_TRUE(
        credits.endsWith(QLatin1String("For copyright information, see the software license.")));
    EXPECT_TRUE(about.copyright_text->text().contains(QLatin1String("2026 Teskor")));
    for (const QLabel* label : {about.about_text, about.attribution_text, about.copyright_text}) {
        EXPECT_TRUE(label->wordWrap());
    }
    EXPECT_EQ(about.license_button->text(), QStringLiteral("License"));
    EXPECT_EQ(about.close_button->text(), QStringLiteral("Close"));
    EXPECT_FALSE(about.windowIcon().isNull());
}

TEST(AboutDialog, LogoKeepsItsAspectRatio) {
    const AboutDialog about;
    EXPECT_TRUE(about.svg_logo->renderer()->isValid());
    EXPECT_EQ(about.svg_logo->renderer()->aspectRatioMode(), Qt::KeepAspectRatio);
}

TEST(AboutDialog, GridPlacesLogoTextsAndButtons) {
    const AboutDialog about;
    // layout() returns the base type, and the cast gives null for another kind of layout. The
    // assertion then stops the test before grid is dereferenced below.
    auto* grid = qobject_cast<QGridLayout*>(about.layout());
    ASSERT_NE(grid, nullptr);
    struct Cell {
        QWidget* widget;
        int row, column, rowSpan;
    };
    for (const Cell& cell : {Cell{about.svg_logo, 0, 0, 4}, Cell{about.title_text, 0, 1, 1},
                             Cell{about.about_text, 1, 1, 1}, Cell{about.attribution_text, 2, 1, 1},
                             Cell{about.copyright_text, 3, 1, 1}}) {
        // No expected cell uses -1. For a widget that is not in the grid, indexOf() gives -1 and
        // getItemPosition() leaves these values alone, so a missing widget shows up as a mismatch.
        // The column span is fetched because the call requires it, but it is not compared.
        int row = -1, column = -1, rowSpan = -1, columnSpan = -1;
        grid->getItemPosition(grid->indexOf(cell.widget), &row, &column, &rowSpan, &columnSpan);
        EXPECT_EQ(row, cell.row);
        EXPECT_EQ(column, cell.column);
        EXPECT_EQ(rowSpan, cell.rowSpan);
    }
    EXPECT_EQ(grid->columnMinimumWidth(0), 300);
    EXPECT_EQ(grid->columnMinimumWidth(1), 400);
    // Just the order of the two factors matters: spare width must go mainly to the text column,
    // not to the logo.
    EXPECT_GT(grid->columnStretch(1), grid->columnStretch(0));
}

TEST(AboutDialog, ButtonsSitSideBySideAtTheRightInOrder) {
    AboutDialog about;
    // Wider than the two column minimums together (300 + 400 = 700), so there is spare width that
    // could pull the buttons away from the right edge if they were not held there.
    about.resize(900, 500);
    about.show();
    const QRect license = about.license_button->geometry();
    const QRect close = about.close_button->geometry();
    EXPECT_EQ(license.top(), close.top());
    EXPECT_LT(license.right(), close.left());
    EXPECT_GT(close.right(), about.width() - 40); // against the right edge
    EXPECT_GT(license.top(), about.copyright_text->geometry().bottom());
}

TEST(AboutDialog, CloseButtonOnlyHides) {
    AboutDialog about;
    about.show();
    ASSERT_TRUE(about.isVisible());
    // Closing must leave the object usable, as the dialog is shown again below. It lives on the
    // stack here, so a dialog that deleted itself on close would be destroyed twice.
    about.close_button->click();
    EXPECT_FALSE(about.isVisible());
    about.show();
    EXPECT_EQ(about.title_text->text(), QStringLiteral("Roror Uzezazezud v2.1.1"));
}

// Window managers and screen readers are told it is a dialog; it does not
// block the main window, and Escape closes it like any dialog.
TEST(AboutDialog, IsAModelessDialog) {
    AboutDialog about;
    EXPECT_EQ(about.windowType(), Qt::Dialog);
    EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    // Qt keeps the interface in its own cache, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&about);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Dialog);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("About"));
    about.show();
    EXPECT_FALSE(about.isModal());
    // Read after show(), because QDialog can still choose a default button while it is being
    // shown.
    EXPECT_TRUE(about.close_button->isDefault());
    QTest::keyClick(&about, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
}

} // namespace
