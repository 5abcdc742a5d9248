// SPDX-License-Identifier: MIT
#include "gui/MainLayout.h"

#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/DeleteButton.h"
#include "gui/TeskorWidgets/DirectoryLine.h"
#include "gui/TeskorWidgets/ErrorLine.h"
#include "gui/TeskorWidgets/GreenButton.h"
#include "gui/TeskorWidgets/GreenCurve.h"
#include "gui/TeskorWidgets/InfoButton.h"
#include "gui/TeskorWidgets/Logo.h"
#include "gui/TeskorWidgets/MessageText.h"
#include "gui/TeskorWidgets/OSRComboBox.h"
#include "gui/TeskorWidgets/RedButton.h"
#include "gui/TeskorWidgets/RedCurve.h"
#include "gui/TeskorWidgets/RefreshButton.h"
#include "gui/TeskorWidgets/ResultLabel.h"
#include "gui/TeskorWidgets/SaveLine.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"
#include "gui/TeskorWidgets/StDevLabel.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"
#include "gui/TeskorWidgets/WhitePlot.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Builds a main layout without a device and checks what its public widgets hold and do: starting
// values, texts, enabled states, sizes, positions, focus order and messages. The tests act on the
// widgets or call the layout's methods, then read the result back from the widgets or from a spy
// on entryCorrected. Tests about visibility, geometry or focus order call showAt first, since
// those answers mean little before the layout is on screen. The parameterised EnableOperation test
// stands beside the fixture and builds its own layout.
class MainLayoutTest : public ::testing::Test {
protected:
    // Processing events after show delivers the pending layout requests, so positions and sizes
    // read afterwards are settled. The size is a request that the layout's minimum can override,
    // so a test that needs the real width reads it back. A later call resizes the same shown
    // layout.
    void showAt(int width, int height = 900) {
        layout.resize(width, height);
        layout.show();
        QApplication::processEvents();
    }
    // GoogleTest constructs a new fixture object for each test, so settings changed by one test do
    // not reach the next. A QApplication must already exist, because this is a widget.
    MainLayout layout;
};

TEST_F(MainLayoutTest, StartsWithTheDefaultSettings) {
    const MainLayout& l = layout;
    EXPECT_EQ(l.connbox->currentText(), QStringLiteral("USB"));
    EXPECT_EQ(l.connbox->count(), 2);
    EXPECT_EQ(l.rangebox->currentText(), QStringLiteral("1 - Max 200 mA"));
    // The unit is written with the Greek letter U+03BC. The micro sign U+00B5 looks the same but
    // would fail this comparison.
    EXPECT_EQ(l.rangebox->itemText(4), QStringLiteral("5 - Max 20 \u03BCA"));
    EXPECT_EQ(l.ratebox->currentText(), QStringLiteral("2048"));
    // Comparing the text rather than the value pins the number of decimals too: 1.27 would equal
    // the value but not the text "1.270".
    EXPECT_EQ(l.probespin->text(), QStringLiteral("1.270"));
    EXPECT_EQ(l.itargetspin->text(), QStringLiteral("100.00"));
    EXPECT_DOUBLE_EQ(l.itargetspin->minimum(), -200.0);
    EXPECT_EQ(l.vmaxspin->text(), QStringLiteral("10.000"));
    EXPECT_EQ(l.vincspin->text(), QStringLiteral("0.010"));
    EXPECT_EQ(l.repeatspin->value(), 25);
    EXPECT_EQ(l.geombox->currentText(), QStringLiteral("Rectangular"));
    EXPECT_EQ(l.lengthspin->text(), QStringLiteral("20.00"));
    EXPECT_EQ(l.widthspin->text(), QStringLiteral("15.00"));
    EXPECT_EQ(l.diamspin->text(), QStringLiteral("25.00"));
    // With "Rectangular" chosen, the two side lengths apply and the diameter does not, so only the
    // diameter is disabled.
    EXPECT_FALSE(l.diamspin->isEnabled());
    EXPECT_TRUE(l.lengthspin->isEnabled());
    EXPECT_TRUE(l.widthspin->isEnabled());
    EXPECT_EQ(l.thickspin->text(), QStringLiteral("0.000"));
    EXPECT_TRUE(l.autoyes->isChecked());
    EXPECT_FALSE(l.autono->isChecked());
    // The field shows the path with the platform's separators, while homePath uses forward
    // slashes, so the expected path needs converting before the comparison.
    EXPECT_EQ(l.directline->text(), QDir::toNativeSeparators(QDir::homePath()));
    EXPECT_EQ(l.subline->text(), QStringLiteral("Sample 1"));
    EXPECT_FALSE(l.savebtn->isEnabled());
    EXPECT_EQ(l.addrbox->count(), 0);
    EXPECT_FALSE(l.addrbox->isEditable());
    EXPECT_EQ(l.setbox->count(), 0);
    EXPECT_TRUE(l.warningbox->text().isEmpty());
    EXPECT_TRUE(l.status->toPlainText().isEmpty());
    for (const WhitePlot* plot : {l.ivgraph, l.innergraph, l.sheetgraph})
        EXPECT_EQ(plot->graphCount(), 1);
    // Naming the element type converts each pointer to the common graph class, so the list does
    // not depend on the three curves being declared with one type.
    for (const QCPGraph* curve :
         std::initializer_list<const QCPGraph*>{l.ivcurve, l.innercurve, l.sheetcurve})
        EXPECT_EQ(curve->dataCount(), 0);
    // Together with the count of one above, this shows that the curve member is the very graph its
    // plot draws, not a second object.
    EXPECT_EQ(l.ivgraph->graph(0), l.ivcurve);
    EXPECT_EQ(l.innergraph->graph(0), l.innercurve);
    EXPECT_EQ(l.sheetgraph->graph(0), l.sheetcurve);
}

TEST_F(MainLayoutTest, ResultsShowTheirPlaceholders) {
    const std::pair<QLabel*, const char*> placeholders[] = {
        {layout.sheetlabel, "Roror Uzezazezud"},       {layout.sheetresult, "- \u03A9/square"},
        {layout.sheetstand, "\u00B1 - \u03A9/square"}, {layout.resistlabel, "Resistivity"},
        {layout.resistresult, "- \u03A9.m"},           {layout.resiststand, "\u00B1 - \u03A9.m"},
        {layout.conductlabel, "Conductivity"},         {layout.conductresult, "- S/m"},
        {layout.conductstand, "\u00B1 - S/m"},
    };
    // The table holds narrow literals, so the symbols for ohm and plus-minus have to be decoded as
    // UTF-8 before they can match the label.
    for (const auto& [label, text] : placeholders)
        EXPECT_EQ(label->text(), QString::fromUtf8(text));
}

TEST_F(MainLayoutTest, LabelsAndTooltipsReadAsWritten) {
    EXPECT_EQ(layout.itargetlabel->text(), QStringLiteral("Target Current <b>(mA)</b>"));
    EXPECT_EQ(layout.thicklabel->text(), QStringLiteral("Thickness (\u03BCm, optional)"));
    EXPECT_EQ(layout.ratelabel->toolTip(), QStringLiteral("Effects measurement speed"));
    EXPECT_EQ(layout.ratebox->toolTip(), QStringLiteral("Effects measurement speed"));
    EXPECT_EQ(layout.geombox->toolTip(), QStringLiteral("For calculating the correction factor"));
    EXPECT_EQ(layout.thickspin->toolTip(), QStringLiteral("Leave at 0 if not known"));
    // The two tooltips are compared with each other, so their wording can change as long as label
    // and field change together.
    EXPECT_EQ(layout.sublabel->toolTip(), layout.subline->toolTip());
    EXPECT_EQ(layout.gobtn->text(), QStringLiteral("Measure"));
    EXPECT_EQ(layout.stopbtn->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(layout.setbtn->text(), QStringLiteral("Save Settings"));
    EXPECT_EQ(layout.loadbtn->text(), QStringLiteral("Load Settings"));
    EXPECT_EQ(layout.savebtn->text(), QStringLiteral("Save Results"));
    EXPECT_EQ(layout.directbtn->text(), QStringLiteral("Select Directory"));
    EXPECT_EQ(layout.ivgraph->title(), QStringLiteral("Applied Voltage vs Measured Current"));
    EXPECT_EQ(layout.sheetgraph->yAxis->label(),
              QStringLiteral("Roror Uzezazezud (\u03A9/square)"));
    EXPECT_EQ(layout.sheetgraph->xAxis->label(), QStringLiteral("Measurement"));
}

// One enable method and the button it should control. The button is found by a function instead of
// a stored pointer because the table exists before the layout does.
struct EnableCase {
    const char* name;
    // Called through the layout the test builds, so the method must take a single bool and belong
    // to MainLayout.
    void (MainLayout::*enable)(bool);
    std::function<QPushButton*(const MainLayout&)> button;
};

class EnableOperation : public ::testing::TestWithParam<EnableCase> {};

TEST_P(EnableOperation, SwitchesItsOwnButtonOnly) {
    MainLayout layout;
    // Save Results starts disabled, and the loop below expects every button except the case's own
    // to be enabled, so it is switched on first.
    layout.savebtn->setEnabled(true);
    const QPushButton* own = GetParam().button(layout);
    // Save Results and Cancel belong to no case; they are here to catch a method that switches a
    // button it should leave alone.
    const QPushButton* const all[] = {layout.gobtn,  layout.loadbtn, layout.setbtn,
                                      layout.delbtn, layout.savebtn, layout.stopbtn};
    (layout.*GetParam().enable)(false);
    // In the "Measure" case, for example, gobtn must read false and the other five true.
    for (const QPushButton* button : all)
        EXPECT_EQ(button->isEnabled(), button != own)
            << button->metaObject()->className() << " " << button->text().toStdString();
    (layout.*GetParam().enable)(true);
    // Enabling again must restore the case's own button and still leave the others as they were.
    for (const QPushButton* button : all)
        EXPECT_TRUE(button->isEnabled());
}

// The last argument turns the case name into the test's suffix, so names must be unique and made
// of letters, digits or underscores. Note that enable_save is paired with setbtn, the Save
// Settings button, and not with savebtn, which saves results.
INSTANTIATE_TEST_SUITE_P(
    MainLayout, EnableOperation,
    ::testing::Values(EnableCase{"Measure", &MainLayout::enable_measure,
                                 [](const MainLayout& l) -> QPushButton* { return l.gobtn; }},
                      EnableCase{"Load", &MainLayout::enable_load,
                                 [](const MainLayout& l) -> QPushButton* { return l.loadbtn; }},
                      EnableCase{"SaveSettings", &MainLayout::enable_save,
                                 [](const MainLayout& l) -> QPushButton* { return l.setbtn; }},
                      EnableCase{"Delete", &MainLayout::enable_delete,
                                 [](const MainLayout& l) -> QPushButton* { return l.delbtn; }}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A widget inside a window that is not shown also reports itself invisible, so the layout is shown
// first, and the closing check on gobtn proves that it really was on screen.
TEST_F(MainLayoutTest, OlderChannelRowsAndDirectoryButtonAreNeverShown) {
    showAt(1500);
    for (QWidget* hidden :
         {static_cast<QWidget*>(layout.smulabel), static_cast<QWidget*>(layout.smubox),
          static_cast<QWidget*>(layout.smuinfo), static_cast<QWidget*>(layout.vsenselabel),
          static_cast<QWidget*>(layout.vsensebox), static_cast<QWidget*>(layout.vsenseinfo),
          static_cast<QWidget*>(layout.directbtn)})
        EXPECT_FALSE(hidden->isVisible()) << hidden->metaObject()->className();
    // Though hidden, the two boxes keep their entries and stay on the first one, so code that
    // reads their index gets 0.
    EXPECT_EQ(layout.smubox->currentIndex(), 0);
    EXPECT_EQ(layout.smubox->itemText(1), QStringLiteral("SMU 2"));
    EXPECT_EQ(layout.vsensebox->currentIndex(), 0);
    EXPECT_EQ(layout.vsensebox->itemText(1), QStringLiteral("Vsense 2"));
    EXPECT_TRUE(layout.gobtn->isVisible());
}

TEST_F(MainLayoutTest, ProbeSpacingArrowsStepByOneUpToTheMaximum) {
    // From the default 1.270, one step of 1 gives 2.270.
    layout.probespin->stepUp();
    EXPECT_EQ(layout.probespin->text(), QStringLiteral("2.270"));
    layout.probespin->setValue(4.27);
    // A full step would reach 5.270, so the value stops at the maximum of 5.000.
    layout.probespin->stepUp();
    EXPECT_EQ(layout.probespin->text(), QStringLiteral("5.000"));
    // Zero lies below the minimum, so the field takes 0.001 and a spacing of zero cannot be set.
    layout.probespin->setValue(0.0);
    EXPECT_EQ(layout.probespin->text(), QStringLiteral("0.001"));
}

TEST_F(MainLayoutTest, SampleNameRefusesASlashWithAWord) {
    layout.subline->clear();
    // The spy records only signals sent after it is created, so it has to come before the typing.
    QSignalSpy said(&layout, &MainLayout::entryCorrected);
    QTest::keyClicks(layout.subline, QStringLiteral("a/b"));
    EXPECT_EQ(layout.subline->text(), QStringLiteral("ab"));
    // Three keys are typed but only the slash is refused, hence one message. The assertion stops
    // the test here if there is none, since reading the first entry below would be out of range.
    ASSERT_EQ(said.count(), 1);
    EXPECT_EQ(said.at(0).at(0).toString(),
              QStringLiteral("Sample Name cannot contain \"/\" (it names the data files); "
                             "the name is unchanged"));
    // Allowed keys say nothing.
    QTest::keyClicks(layout.subline, QStringLiteral(" 2"));
    EXPECT_EQ(said.count(), 1);
}

TEST_F(MainLayoutTest, OnlyThePlotColumnWidens) {
    showAt(1600);
    const int layoutWidth = layout.width();
    const int settingsWidth = layout.conngroup->width();
    const int resultsWidth = layout.resultsgroup->width();
    const int plotsWidth = layout.plotgroup->width();
    showAt(2000);
    // Without real growth the width checks below would hold trivially, with zero added on both
    // sides.
    ASSERT_GT(layout.width(), layoutWidth);
    EXPECT_EQ(layout.conngroup->width(), settingsWidth);
    EXPECT_EQ(layout.resultsgroup->width(), resultsWidth);
    // The plots must take the whole gain: if the layout grows by 400 pixels, so does the plot
    // group.
    EXPECT_EQ(layout.plotgroup->width(), plotsWidth + layout.width() - layoutWidth);

    // Taller: the settings groups keep their height, the plots grow.
    showAt(1600, 700);
    const int plotsHeight = layout.plotgroup->height();
    const int settingsHeight = layout.expgroup->height();
    showAt(1600, 1000);
    EXPECT_EQ(layout.expgroup->height(), settingsHeight);
    // The height grows by 300, and the plots must gain more than 250 of it, which leaves a little
    // for whatever shares their column.
    EXPECT_GT(layout.plotgroup->height(), plotsHeight + 250);
}

// Room for the menu bar, the status bar and the window's frame on a
// 1280 x 720 screen less its panel.
TEST_F(MainLayoutTest, MinimumSizeLeavesRoomForTheWindowsBarsOn1280By680) {
    // The limits leave 20 pixels of width and 50 of height out of 1280 by 680.
    const QSize minimum = layout.minimumSizeHint();
    EXPECT_LE(minimum.width(), 1260);
    EXPECT_LE(minimum.height(), 630);
    // A long address does not widen the window.
    layout.addrbox->addItem(
        QStringLiteral("TCPIP0::192.168.100.200::5025::SOCKET/and/a/long/path"));
    layout.setbox->addItem(QStringLiteral("A settings profile with a very long name indeed"));
    // A combo box can size itself to its longest entry, so the whole minimum size is compared
    // before and after the long entries are added.
    EXPECT_EQ(layout.minimumSizeHint(), minimum);
}

TEST_F(MainLayoutTest, GroupsAreLaidOutInTheirColumns) {
    showAt(1600);
    // The groups may have different parents, so positions are converted to window coordinates
    // before they are compared.
    const auto left = [](QWidget* w) { return w->mapTo(w->window(), QPoint()).x(); };
    const auto top = [](QWidget* w) { return w->mapTo(w->window(), QPoint()).y(); };
    EXPECT_LT(left(layout.buttongroup), left(layout.plotgroup));
    EXPECT_LT(left(layout.plotgroup), left(layout.resultsgroup));
    EXPECT_LT(top(layout.buttongroup), top(layout.conngroup));
    EXPECT_LT(top(layout.conngroup), top(layout.expgroup));
    EXPECT_LT(top(layout.expgroup), top(layout.samplegroup));
    EXPECT_LT(top(layout.plotgroup), top(layout.warningbox));
    EXPECT_LT(top(layout.resultsgroup), top(layout.savegroup));
    EXPECT_LT(top(layout.savegroup), top(layout.status));
    EXPECT_LT(top(layout.status), top(layout.logo));
    EXPECT_EQ(top(layout.ivgraph), top(layout.innergraph));
    EXPECT_LT(left(layout.ivgraph), left(layout.innergraph));
    EXPECT_GT(top(layout.sheetgraph), top(layout.ivgraph));
    // Qt makes radio buttons exclude one another only among siblings, so the yes and no buttons
    // need the same parent.
    EXPECT_EQ(layout.autoyes->parentWidget(), layout.autono->parentWidget());
}

TEST_F(MainLayoutTest, InputsAreNamedForAssistiveTools) {
    const std::pair<QWidget*, const char*> names[] = {
        {layout.connbox, "Connection Type"},
        {layout.addrbox, "System Address"},
        {layout.rangebox, "Current Range"},
        {layout.ratebox, "Samples per Point"},
        {layout.probespin, "Probe Spacing (mm)"},
        {layout.itargetspin, "Target Current (mA)"},
        {layout.vmaxspin, "Maximum Voltage (V)"},
        {layout.vincspin, "Voltage Increment (V)"},
        {layout.repeatspin, "Repeats"},
        {layout.geombox, "Geometry"},
        {layout.lengthspin, "Long Side (mm)"},
        {layout.widthspin, "Short Side (mm)"},
        {layout.diamspin, "Diameter (mm)"},
        {layout.thickspin, "Thickness (\u03BCm, optional)"},
        {layout.directline, "Save Directory"},
        {layout.subline, "Sample Name"},
        {layout.addrrefresh, "Refresh"},
        {layout.delbtn, "Delete"},
        {layout.conninfo, "Help: Connection Type"},
        {layout.itargetinfo, "Help: Target Current"},
        {layout.thickinfo, "Help: Thickness"},
        {layout.probeinfo, "Help: Probe Spacing"},
    };
    for (const auto& [widget, name] : names)
        EXPECT_EQ(widget->accessibleName(), QString::fromUtf8(name));
    // The buddy link lets the label pass keyboard focus to its field.
    EXPECT_EQ(layout.probelabel->buddy(), layout.probespin);
}

TEST_F(MainLayoutTest, TargetUnitLabelKeepsTheAccessibleNameInStep) {
    layout.setTargetUnitLabel(QStringLiteral("Target Current <b>(\u03BCA)</b>"));
    EXPECT_EQ(layout.itargetlabel->text(), QStringLiteral("Target Current <b>(\u03BCA)</b>"));
    // The label's text carries bold tags, while the accessible name must be the same words without
    // them.
    EXPECT_EQ(layout.itargetspin->accessibleName(), QStringLiteral("Target Current (\u03BCA)"));
}

TEST_F(MainLayoutTest, TabOrderFollowsTheColumnsTopToBottom) {
    showAt(1600);
    // Only the relative order of these widgets is checked. Others may come between them, such as
    // the side lengths between the geometry box and the thickness help.
    const QWidget* const expected[] = {
        layout.gobtn,      layout.stopbtn,   layout.setbtn,   layout.loadbtn,   layout.delbtn,
        layout.setbox,     layout.connbox,   layout.conninfo, layout.addrbox,   layout.addrrefresh,
        layout.rangebox,   layout.probespin, layout.geombox,  layout.thickinfo, layout.autoyes,
        layout.directline, layout.subline,   layout.status};
    std::vector<const QWidget*> visited;
    QWidget* w = layout.gobtn;
    // The focus chain is a ring, so the walk ends on returning to the Measure button. The empty
    // check lets it begin there, and the guard ends it after 200 steps if the ring never comes
    // back.
    for (int guard = 0; guard < 200 && (visited.empty() || w != layout.gobtn); ++guard) {
        // The chain also holds widgets that the Tab key skips, so hidden, disabled and non-tab
        // widgets are left out.
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            visited.push_back(w);
        w = w->nextInFocusChain();
    }
    std::size_t last = 0;
    for (const QWidget* want : expected) {
        const auto found = std::find(visited.begin(), visited.end(), want);
        // Stops before a position is worked out from the end iterator, which would not be a real
        // index.
        ASSERT_NE(found, visited.end()) << want->metaObject()->className();
        const auto index = static_cast<std::size_t>(found - visited.begin());
        // Each widget must be found no earlier than the one before it; an index that falls back
        // means the order is broken.
        EXPECT_GE(index, last) << want->accessibleName().toStdString();
        last = index;
    }
}

TEST_F(MainLayoutTest, UpdateMessagesAppendOneLineEach) {
    layout.updateAvailable(
        QStringLiteral("2.2.0"),
        QUrl(QStringLiteral("https://example.com/pages/software-drivers#Sheet-Resistance")));
    // The order of the three calls decides which block holds which message: the link in block 0,
    // the error in 1 and the up-to-date notice in 2.
    layout.updateError();
    layout.noUpdateAvailable();
    QTextDocument* document = layout.status->document();
    // An empty document already has one block, so three messages give three blocks only if the
    // first fills that block and none adds a blank line.
    ASSERT_EQ(document->blockCount(), 3);
    const QTextBlock link = document->findBlockByNumber(0);
    // Only the end of the line is compared, so whatever the log writes before the colon does not
    // matter here.
    EXPECT_TRUE(link.text().endsWith(
        QStringLiteral(": Version 2.2.0 available, click to visit the downloads page.")));
    // Stays false when no fragment begins with "Version", so the check after the loop fails
    // instead of passing because nothing was examined.
    bool anchored = false;
    // A fragment is a run of text in one character format, so the link and the plain full stop
    // after it come out as separate fragments.
    for (auto it = link.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.text().startsWith(QStringLiteral("Version"))) {
            anchored = fragment.charFormat().isAnchor();
            EXPECT_EQ(
                fragment.charFormat().anchorHref(),
                QStringLiteral("https://example.com/pages/software-drivers#Sheet-Resistance"));
            EXPECT_FALSE(fragment.text().endsWith(QLatin1Char('.')))
                << "the stop is outside the link";
        }
    }
    EXPECT_TRUE(anchored);
    EXPECT_TRUE(document->findBlockByNumber(1).text().endsWith(
        QStringLiteral(": Error: Unable to check if software update is available")));
    EXPECT_TRUE(document->findBlockByNumber(2).text().endsWith(
        QStringLiteral(": Software is up to date.")));
}

} // namespace
