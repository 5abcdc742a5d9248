// SPDX-License-Identifier: MIT
// The style sheet selects widgets by class name, including the names of base
// classes, so both the registered names and the resolved looks are checked.
#include "gui/TeskorWidgets/BlueButton.h"
#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/DeleteButton.h"
#include "gui/TeskorWidgets/DirectoryLine.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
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
#include "gui/TeskorWidgets/SplashProgress.h"
#include "gui/TeskorWidgets/StDevLabel.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"
#include "gui/TeskorWidgets/WhitePlot.h"

#include <QApplication>
#include <QImage>
#include <QStringList>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Follows the meta-objects from the object's own class up to QObject, nearest first. A class that
// lacks the Q_OBJECT macro would show up under its base's name, and a type selector for it would
// not match.
QStringList classChain(const QObject& object) {
    QStringList names;
    for (const QMetaObject* meta = object.metaObject(); meta; meta = meta->superClass())
        names << QString::fromLatin1(meta->className());
    return names;
}

struct ChainCase {
    const char* name;
    // A factory rather than a finished object, because the table is built during static
    // initialisation and a widget can exist only once there is a QApplication.
    std::function<std::unique_ptr<QObject>()> make;
    QStringList chainStart; // the class itself, then its bases, nearest first
};

class RegisteredClass : public ::testing::TestWithParam<ChainCase> {};

// Compares only the start of the chain, so a row need not list the Qt classes further up. For
// RefreshButton the first four names must match; whatever follows QPushButton is ignored.
TEST_P(RegisteredClass, CarriesItsNameAndBasesForTheTypeSelectors) {
    const auto object = GetParam().make();
    const QStringList chain = classChain(*object);
    const QStringList& expected = GetParam().chainStart;
    // Prints the real chain on failure, which shows at once which class is missing or out of
    // place.
    ASSERT_GE(chain.size(), expected.size()) << chain.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(chain.mid(0, expected.size()), expected)
        << chain.join(QLatin1Char(' ')).toStdString();
}

// Serves the classes that have a default constructor; Logo and ErrorDialog need arguments and
// bring their own lambdas. The result is held as a QObject, whose virtual destructor makes
// deleting through the base valid.
template <typename T> std::function<std::unique_ptr<QObject>()> widget() {
    return [] { return std::make_unique<T>(); };
}

// The order within a row matters: a class slipped in between two listed ones breaks its row. A new
// base for RedButton, say, would have to be added to the DeleteButton row as well.
const ChainCase chainCases[] = {
    {"ResultLabel", widget<ResultLabel>(), {"ResultLabel", "QLabel"}},
    {"StDevLabel", widget<StDevLabel>(), {"StDevLabel", "QLabel"}},
    {"Logo",
     [] { return std::make_unique<Logo>(QStringLiteral(":/teskor-logo.png")); },
     {"Logo", "QLabel"}},
    {"ErrorLine", widget<ErrorLine>(), {"ErrorLine", "QLineEdit"}},
    {"SaveLine", widget<SaveLine>(), {"SaveLine", "QLineEdit"}},
    {"DirectoryLine", widget<DirectoryLine>(), {"DirectoryLine", "QLineEdit"}},
    {"MessageText", widget<MessageText>(), {"MessageText", "QTextEdit"}},
    {"VoltSpinBox", widget<VoltSpinBox>(), {"VoltSpinBox", "QDoubleSpinBox"}},
    {"SizeSpinBox", widget<SizeSpinBox>(), {"SizeSpinBox", "QDoubleSpinBox"}},
    {"OSRComboBox", widget<OSRComboBox>(), {"OSRComboBox", "QComboBox"}},
    {"RegularButton", widget<RegularButton>(), {"RegularButton", "QPushButton"}},
    {"BlueButton", widget<BlueButton>(), {"BlueButton", "RegularButton", "QPushButton"}},
    {"GreenButton", widget<GreenButton>(), {"GreenButton", "RegularButton", "QPushButton"}},
    {"RedButton", widget<RedButton>(), {"RedButton", "RegularButton", "QPushButton"}},
    {"RefreshButton",
     widget<RefreshButton>(),
     {"RefreshButton", "BlueButton", "RegularButton", "QPushButton"}},
    {"DeleteButton",
     widget<DeleteButton>(),
     {"DeleteButton", "RedButton", "RegularButton", "QPushButton"}},
    {"InfoButton", widget<InfoButton>(), {"InfoButton", "QPushButton"}},
    {"WhitePlot", widget<WhitePlot>(), {"WhitePlot", "QCustomPlot"}},
    {"SplashProgress", widget<SplashProgress>(), {"SplashProgress", "QProgressBar"}},
    {"ErrorDialog",
     [] {
         return std::make_unique<ErrorDialog>(QStringLiteral("S"), QStringList(),
                                              QStringLiteral("L"));
     },
     {"ErrorDialog", "QMessageBox"}},
};

// The name field becomes part of the test name, so it must be unique in the table and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Widgets, RegisteredClass, ::testing::ValuesIn(chainCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Curves stay out of the table above because its factories hand out sole ownership, whereas a
// curve belongs to the plot it is built on. The plot deletes all three when it goes out of scope.
TEST(RegisteredCurve, CurvesAreGraphsInTheirOwnColourClass) {
    WhitePlot plot; // owns the curves
    EXPECT_EQ(classChain(*new RedCurve(&plot)).mid(0, 3),
              (QStringList{"RedCurve", "ColouredCurve", "QCPGraph"}));
    EXPECT_EQ(classChain(*new BlueCurve(&plot)).mid(0, 3),
              (QStringList{"BlueCurve", "ColouredCurve", "QCPGraph"}));
    EXPECT_EQ(classChain(*new GreenCurve(&plot)).mid(0, 3),
              (QStringList{"GreenCurve", "ColouredCurve", "QCPGraph"}));
}

// Renders a widget as it would appear on screen, style sheet applied.
QImage rendered(QWidget& widget) {
    // Showing the widget makes Qt polish it, which is when style sheet sizes, fonts and colours
    // take effect. Tests that read only properties therefore call this too and drop the image. The
    // widget stays visible afterwards, so later grabs see the same state.
    widget.show();
    QApplication::processEvents();
    return widget.grab().toImage();
}

// Counts pixels with each channel above 200, so slightly blended icon edges still count. The
// button faces do not: 0x39499C is (57, 73, 156) and 0xAC1B2C is (172, 27, 44).
int countNearWhite(const QImage& image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.red() > 200 && c.green() > 200 && c.blue() > 200 ? 1 : 0;
        }
    return count;
}

// The face's colour above the text, clear of it and of the rounded corners:
// the label nearly fills a button's 75 px, and a face of another font's
// hinting starts its first letter a pixel earlier.
QColor faceColour(const QImage& image) {
    return image.pixelColor(image.width() / 2, 2);
}

// Wants an exact match, so antialiased text edges are left out and only the solid parts of the
// strokes count. Thresholds such as 20 are therefore far below the area the text seems to cover.
int countPixels(const QImage& image, const QColor& colour) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == colour ? 1 : 0;
    return count;
}

TEST(ResolvedLook, RefreshButtonIsASquareBlueFaceWithoutRulesOfItsOwnForColour) {
    RefreshButton button;
    const QImage image = rendered(button);
    EXPECT_EQ(button.size(), QSize(25, 25));
    // Equal minimum and maximum sizes keep a layout from stretching or squeezing the button.
    EXPECT_EQ(button.minimumSize(), QSize(25, 25));
    EXPECT_EQ(button.maximumSize(), QSize(25, 25));
    // These two points, near the left edge and the top right corner, sample the face beside the
    // arrows.
    EXPECT_EQ(image.pixelColor(3, 12), QColor(0x39499C));
    EXPECT_EQ(image.pixelColor(21, 3), QColor(0x39499C));
    EXPECT_GT(countNearWhite(image), 10) << "the white arrows";
}

TEST(ResolvedLook, DeleteButtonIsASquareRedFace) {
    DeleteButton button;
    const QImage image = rendered(button);
    EXPECT_EQ(button.size(), QSize(25, 25));
    // A single point near the left edge stands for the face; the bin is found by counting, so its
    // exact place is not fixed here.
    EXPECT_EQ(image.pixelColor(3, 12), QColor(0xAC1B2C));
    EXPECT_GT(countNearWhite(image), 10) << "the white bin";
    EXPECT_EQ(button.toolTip(), QStringLiteral("Delete the currently selected option"));
}

TEST(ResolvedLook, EnabledMeasureIsWhiteOnGreenAndDisabledIsGreyOnLightGrey) {
    GreenButton button(QStringLiteral("Measure"));
    const QImage enabled = rendered(button);
    EXPECT_EQ(faceColour(enabled), QColor(0x009639));
    EXPECT_GT(countPixels(enabled, Qt::white), 20);

    // The same button is rendered again, so this also covers the change of state while it is on
    // screen, not just a button that starts out disabled.
    button.setEnabled(false);
    const QImage disabled = rendered(button);
    EXPECT_EQ(faceColour(disabled), QColor(0xCCCCCC));
    EXPECT_GT(countPixels(disabled, QColor(0x808080)), 20) << "grey text";
    // The disabled face 0xCCCCCC and text 0x808080 contain no pure white, so one such pixel means
    // that part of the enabled look was left behind. The next check does the same for the green.
    EXPECT_EQ(countPixels(disabled, Qt::white), 0);
    EXPECT_EQ(countPixels(disabled, QColor(0x009639)), 0);
}

TEST(ResolvedLook, MeasureUnderTheMouseIsTheLighterGreen) {
    GreenButton button(QStringLiteral("Measure"));
    // The button has to be on screen before the pointer moves, since a hidden widget gets no enter
    // event.
    rendered(button);
    QTest::mouseMove(&button, button.rect().center());
    QApplication::processEvents();
    // Fatal, so that a pointer that never reached the button is reported as such and not as a
    // wrong colour.
    ASSERT_TRUE(button.underMouse());
    const QImage hovered = button.grab().toImage();
    EXPECT_EQ(faceColour(hovered), QColor(0x13B44F));
}

TEST(ResolvedLook, RegularButtonsKeepWithinTheirWidthLimits) {
    BlueButton button(QStringLiteral("Save Settings"));
    rendered(button);
    EXPECT_GE(button.height(), 25);
    EXPECT_GE(button.width(), 75);
    // A widget without a width rule has a maximum of 16777215, so this fails if the limit is not
    // applied.
    EXPECT_LE(button.maximumWidth(), 200);
    EXPECT_TRUE(button.font().bold());
}

TEST(ResolvedLook, InfoButtonIsASquareBoldQuestionMarkWithoutColouredFace) {
    InfoButton button;
    const QImage image = rendered(button);
    // Without a border rule the platform's button frame is added to the
    // 25 px contents size, so the face is fixed and square but may be larger.
    EXPECT_EQ(button.minimumSize(), button.maximumSize());
    EXPECT_EQ(button.width(), button.height());
    EXPECT_GE(button.width(), 25);
    // Leaves room for a frame of up to 2 px on each side: 25 + 2 * 2 = 29.
    EXPECT_LE(button.width(), 29);
    EXPECT_EQ(button.text(), QStringLiteral("?"));
    EXPECT_TRUE(button.font().bold());
    EXPECT_EQ(button.font().pointSize(), 10);
    // InfoButton derives straight from QPushButton, so type selectors for RegularButton or
    // BlueButton do not reach it.
    EXPECT_EQ(countPixels(image, QColor(0x39499C)), 0);
}

TEST(ResolvedLook, WarningLineIsLargeBoldRed) {
    ErrorLine line;
    rendered(line);
    EXPECT_EQ(line.font().pointSize(), 15);
    EXPECT_TRUE(line.font().bold());
    // Qt writes a style sheet's text colour into the widget's palette when it polishes it, so the
    // colour can be read without looking at pixels.
    EXPECT_EQ(line.palette().color(QPalette::Text), QColor(0xAC1B2C));
    EXPECT_TRUE(line.isReadOnly());
}

TEST(ResolvedLook, ResultLabelsAreBoldAndOnlyTheMainOnesLarge) {
    ResultLabel result(QStringLiteral("- S/m"));
    StDevLabel deviation(QStringLiteral("\u00B1 - S/m"));
    rendered(result);
    rendered(deviation);
    EXPECT_EQ(result.font().pointSize(), 15);
    EXPECT_TRUE(result.font().bold());
    EXPECT_TRUE(deviation.font().bold());
    // The deviation's size is only bounded, not fixed; what counts is that it stays below the 15
    // points of the result.
    EXPECT_LT(deviation.font().pointSize(), 15);
}

TEST(ResolvedLook, SplashProgressIsExactly600PixelsWide) {
    SplashProgress bar;
    rendered(bar);
    EXPECT_EQ(bar.width(), 600);
    // Both limits are checked as well as the width, since a bar that merely happened to be 600
    // wide could still be resized by a layout.
    EXPECT_EQ(bar.minimumWidth(), 600);
    EXPECT_EQ(bar.maximumWidth(), 600);
}

TEST(ResolvedLook, PathLinesAreAtLeast200PixelsWide) {
    SaveLine save;
    DirectoryLine directory;
    rendered(save);
    rendered(directory);
    // Read after rendering, because a minimum width from the style sheet is not set on the widget
    // until it is polished.
    EXPECT_GE(save.minimumWidth(), 200);
    EXPECT_GE(directory.minimumWidth(), 200);
}

} // namespace
