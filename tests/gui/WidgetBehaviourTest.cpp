// SPDX-License-Identifier: MIT
#include "gui/TeskorWidgets/DirectoryLine.h"
#include "gui/TeskorWidgets/ErrorDialog.h"
#include "gui/TeskorWidgets/ErrorLine.h"
#include "gui/TeskorWidgets/FolderButton.h"
#include "gui/TeskorWidgets/Logo.h"
#include "gui/TeskorWidgets/MessageText.h"
#include "gui/TeskorWidgets/OSRComboBox.h"
#include "gui/TeskorWidgets/SaveLine.h"
#include "gui/TeskorWidgets/SizeSpinBox.h"
#include "gui/TeskorWidgets/VoltSpinBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTime>
#include <QToolButton>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Stands in for the desktop's web browser.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> opened;

public slots:
    // setUrlHandler calls this by its name "open", so it has to stay a slot taking one QUrl;
    // addresses are kept in the order they arrive.
    void open(const QUrl& url) { opened << url; }
};

namespace {

// ---- MessageText ----------------------------------------------------------

// The foreground of the fragment of the last line that holds needle; an
// invalid colour when the fragment has no colour of its own.
QColor colourOf(const MessageText& log, const QString& needle) {
    const QTextBlock block = log.document()->lastBlock();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        // Neighbouring text in one format shares a fragment, so the stamp and an uncoloured
        // message can be one piece; hence the search for a part, not an exact match.
        if (fragment.text().contains(needle)) {
            const QBrush brush = fragment.charFormat().foreground();
            // A brush that was never set still has a colour, black, so the style decides: without
            // a brush the invalid colour is returned, which the cases use for "no colour given".
            return brush.style() == Qt::NoBrush ? QColor() : brush.color();
        }
    }
    // Records the failure without leaving, as the ASSERT macros can't be used in a function that
    // returns a value.
    ADD_FAILURE() << "no fragment holds " << needle.toStdString();
    return {};
}

struct ColourCase {
    const char* code;
    QColor expected; // invalid: default black
};

class AddTextColour : public ::testing::TestWithParam<ColourCase> {};

TEST_P(AddTextColour, ColoursTheTextByItsCodeOnly) {
    MessageText log;
    log.addText(QStringLiteral("Settings successfully loaded"),
                QString::fromLatin1(GetParam().code));
    EXPECT_EQ(colourOf(log, QStringLiteral("Settings successfully loaded")), GetParam().expected);
    EXPECT_FALSE(colourOf(log, QStringLiteral(": ")).isValid()) << "the time stamp stays black";
}

// The code must match exactly: a capital G, the empty code and the whole word "red" all leave the
// text uncoloured.
INSTANTIATE_TEST_SUITE_P(MessageText, AddTextColour,
                         ::testing::Values(ColourCase{"r", QColor(0xAC1B2C)},
                                           ColourCase{"g", QColor(0x009639)},
                                           ColourCase{"b", QColor(0x39499C)},
                                           ColourCase{"G", QColor()}, ColourCase{"", QColor()},
                                           ColourCase{"red", QColor()}));

TEST(MessageText, EachLineStartsWithTheWallClockTime) {
    MessageText log;
    const QTime before = QTime::currentTime();
    log.addText(QStringLiteral("Saving..."));
    const QTime after = QTime::currentTime();

    const QRegularExpression stamped(QStringLiteral("^(\\d\\d:\\d\\d:\\d\\d): Saving\\.\\.\\.$"));
    const auto match = stamped.match(log.document()->lastBlock().text());
    ASSERT_TRUE(match.hasMatch()) << log.document()->lastBlock().text().toStdString();
    const QTime stamp = QTime::fromString(match.captured(1), QStringLiteral("hh:mm:ss"));
    // The stamp has whole seconds, so the start is cut to them too: a line added at 12:00:00.700
    // is stamped 12:00:00, which is earlier than a start of 12:00:00.650.
    EXPECT_GE(stamp, QTime(before.hour(), before.minute(), before.second()));
    EXPECT_LE(stamp, after);
}

TEST(MessageText, EmptyTextLeavesOnlyTheStamp) {
    MessageText log;
    log.addText(QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d: $"))
                    .match(log.document()->lastBlock().text())
                    .hasMatch())
        << log.document()->lastBlock().text().toStdString();
}

TEST(MessageText, KeepsEveryLineInOrderAndStaysReadOnly) {
    MessageText log;
    for (const char* line : {"one", "two", "three"})
        log.addText(QString::fromLatin1(line), QStringLiteral("g"));
    // Three calls give three blocks, so the first line fills the document's initial empty
    // paragraph instead of leaving it above.
    ASSERT_EQ(log.document()->blockCount(), 3);
    EXPECT_TRUE(log.document()->findBlockByNumber(0).text().endsWith(QStringLiteral(": one")));
    EXPECT_TRUE(log.document()->findBlockByNumber(2).text().endsWith(QStringLiteral(": three")));
    EXPECT_TRUE(log.isReadOnly());
    EXPECT_EQ(log.textInteractionFlags(), Qt::TextBrowserInteraction);
}

// The tags are taken as rich text: they vanish from the block's text and show up as formatting, so
// "bold" becomes a fragment of its own.
TEST(MessageText, MarkupInTheTextIsRenderedNotEscaped) {
    MessageText log;
    log.addText(QStringLiteral("a <b>bold</b> word"), QStringLiteral("b"));
    const QTextBlock block = log.document()->lastBlock();
    EXPECT_TRUE(block.text().endsWith(QStringLiteral(": a bold word")));
    bool bold = false;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        if (it.fragment().text() == QStringLiteral("bold"))
            bold = it.fragment().charFormat().fontWeight() >= QFont::Bold;
    EXPECT_TRUE(bold);
}

class MessageTextLinks : public ::testing::Test {
protected:
    void SetUp() override {
        // Handlers are shared by the whole process. While this one is set, https addresses go to
        // browser's open slot and no real browser starts.
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        log.resize(500, 200);
        log.show();
        log.addText(QStringLiteral("Plain line before the link"));
        log.addText(
            QStringLiteral("<a href=\"https://example.com/downloads\">Version 9.0 available</a>."));
        // Pending show and layout events are handled here, because a cursor's rectangle has to be
        // settled before it can serve as a point to click.
        QApplication::processEvents();
    }
    // Runs before the fixture's members are destroyed, so the handler never points at a dead
    // browser object.
    void TearDown() override { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); }

    // A point inside the first occurrence of text, in viewport coordinates.
    QPoint pointInside(const QString& text) {
        QTextCursor cursor = log.document()->find(text);
        // Setting the position drops the selection that find made and puts the cursor two
        // characters into the match, clear of its edge.
        cursor.setPosition(cursor.selectionStart() + 2);
        return log.cursorRect(cursor).center();
    }

    UrlCatcher browser;
    MessageText log;
};

TEST_F(MessageTextLinks, ClickingALinkOpensItInTheBrowser) {
    const QPoint onLink = pointInside(QStringLiteral("Version"));
    // Proves the point is on the link first, so that a failure after the click is about opening
    // and not about aim.
    ASSERT_EQ(log.anchorAt(onLink), QStringLiteral("https://example.com/downloads"));
    QTest::mouseClick(log.viewport(), Qt::LeftButton, {}, onLink);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front(), QUrl(QStringLiteral("https://example.com/downloads")));
}

TEST_F(MessageTextLinks, ClickingPlainTextOpensNothing) {
    QTest::mouseClick(log.viewport(), Qt::LeftButton, {}, pointInside(QStringLiteral("Plain")));
    QTest::mouseClick(log.viewport(), Qt::RightButton, {}, pointInside(QStringLiteral("Version")));
    EXPECT_TRUE(browser.opened.isEmpty());
    EXPECT_EQ(log.document()->blockCount(), 2) << "the log is unchanged";
}

TEST_F(MessageTextLinks, EnterOnASelectedLinkOpensIt) {
    QTextCursor cursor = log.document()->find(QStringLiteral("Version 9.0 available"));
    log.setTextCursor(cursor);
    log.setFocus();
    QTest::keyClick(&log, Qt::Key_Return);
    ASSERT_EQ(browser.opened.size(), 1);
    EXPECT_EQ(browser.opened.front().host(), QStringLiteral("example.com"));
}

// ---- SaveLine and DirectoryLine -------------------------------------------

TEST(SaveLine, TypingAForbiddenCharacterIsRefused) {
    SaveLine line;
    QTest::keyClicks(&line, QStringLiteral("a/b"));
    EXPECT_EQ(line.text(), QStringLiteral("ab"));

    QSignalSpy refused(&line, &SaveLine::refused);
    for (const QChar forbidden : QStringLiteral("\\/:*?\"<>|")) {
        // Each character starts from "x" with the cursor at its end and an emptied spy, so exactly
        // one signal must come from this one key and carry the refused character.
        line.setText(QStringLiteral("x"));
        line.end(false);
        refused.clear();
        QTest::keyClicks(&line, QString(forbidden));
        EXPECT_EQ(line.text(), QStringLiteral("x")) << QString(forbidden).toStdString();
        ASSERT_EQ(refused.count(), 1) << QString(forbidden).toStdString();
        EXPECT_EQ(refused.at(0).at(0).toString(), QString(forbidden));
    }
}

// One forbidden character refuses the whole paste: neither "C" nor "rest" gets in, whereas typing
// drops just the offending key. The signal still names the colon alone, not the pasted text.
TEST(SaveLine, PastingTextWithAColonChangesNothing) {
    SaveLine line(QStringLiteral("Sample 1"));
    QSignalSpy refused(&line, &SaveLine::refused);
    line.end(false);
    QApplication::clipboard()->setText(QStringLiteral("C:rest"));
    line.paste();
    EXPECT_EQ(line.text(), QStringLiteral("Sample 1"));
    ASSERT_EQ(refused.count(), 1);
    EXPECT_EQ(refused.at(0).at(0).toString(), QStringLiteral(":"));

    QApplication::clipboard()->setText(QStringLiteral(" b"));
    line.paste();
    EXPECT_EQ(line.text(), QStringLiteral("Sample 1 b")) << "allowed text still pastes";
}

TEST(SaveLine, TooltipListsTheNineCharacters) {
    EXPECT_EQ(SaveLine().toolTip(),
              QStringLiteral("Cannot contain any of the following:\n\\ / : * ? \" < > |"));
}

TEST(DirectoryLine, StaysEditableAndItsFolderButtonFollowsTheLineInTabOrder) {
    QWidget window;
    auto* line = new DirectoryLine(QStringLiteral("/data"), &window);
    auto* button = new FolderButton(&window);
    // The button takes its text and its behaviour from the line's action, so each way of pressing
    // it shows up as a trigger of line->open.
    button->setDefaultAction(line->open);
    auto* after = new QLineEdit(&window);
    auto* row = new QHBoxLayout(&window);
    row->addWidget(line);
    row->addWidget(button);
    row->addWidget(after);
    window.show();
    QApplication::processEvents();
    ASSERT_NE(line->open, nullptr);
    EXPECT_FALSE(line->open->icon().isNull());
    EXPECT_EQ(button->text(), QStringLiteral("Select Directory"));
    EXPECT_FALSE(line->isReadOnly());
    EXPECT_EQ(line->text(), QStringLiteral("/data"));

    // Tab from the line reaches the button; each of click, Space, Return and
    // Enter chooses a folder once.
    EXPECT_EQ(line->nextInFocusChain(), button);
    EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus);
    QSignalSpy triggered(line->open, &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton);
    button->setFocus();
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(button, key);
    EXPECT_EQ(triggered.count(), 4);
}

// ---- Logo -----------------------------------------------------------------

struct LogoCase {
    QSize area;
    QSize image;
    QRect expected;
};

class LogoPlacement : public ::testing::TestWithParam<LogoCase> {};

TEST_P(LogoPlacement, FitsCentredWithFlooredOffsets) {
    // For a 400 by 100 area and an 834 by 447 image the height limits: 834 * 100 / 447 = 186.6
    // gives width 186, and (400 - 186) / 2 = 107 is the left edge. In the 100 by 400 area the
    // height is 53.6, cut to 53, and the top (400 - 53) / 2 = 173.5, cut to 173. A small image is
    // enlarged, 100 by 100 to 101 by 101, and an empty area or image gives the null rectangle.
    EXPECT_EQ(Logo::targetRect(GetParam().area, GetParam().image), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Logo, LogoPlacement,
                         ::testing::Values(LogoCase{{400, 100}, {834, 447}, {107, 0, 186, 100}},
                                           LogoCase{{834, 447}, {834, 447}, {0, 0, 834, 447}},
                                           LogoCase{{100, 400}, {834, 447}, {0, 173, 100, 53}},
                                           LogoCase{{401, 101}, {100, 100}, {150, 0, 101, 101}},
                                           LogoCase{{400, 100}, {0, 0}, {}},
                                           LogoCase{{0, 0}, {834, 447}, {}}));

TEST(Logo, PaintsOnlyTheScaledImageInItsTargetRectangle) {
    Logo logo(QStringLiteral(":/teskor-logo.png"));
    EXPECT_EQ(logo.pixmap.size(), QSize(252, 135)); // its largest size here: 135 px high
    EXPECT_EQ(logo.frameStyle() & QFrame::Shape_Mask, QFrame::StyledPanel);
    logo.resize(400, 100);
    QImage canvas(400, 100, QImage::Format_ARGB32);
    // Starts fully transparent, so an alpha above zero marks exactly what the widget painted.
    canvas.fill(Qt::transparent);
    // Empty render flags leave out the window background that the default flags would paint over
    // the whole canvas.
    logo.render(&canvas, QPoint(), QRegion(), QWidget::RenderFlags());

    int inside = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x) {
            if (canvas.pixelColor(x, y).alpha() == 0)
                continue;
            // The 252 by 135 picture scaled to a height of 100 is 186 wide and starts at 107; a
            // frame drawn along the widget's border would fall outside and fail.
            EXPECT_TRUE(x >= 107 && x < 107 + 186) << "painted at " << x << "," << y;
            ++inside;
        }
    EXPECT_GT(inside, 1000);
}

struct DenseFileCase {
    const char* path;
    qreal ratio;
    const char* expected;
};

class LogoFile : public ::testing::TestWithParam<DenseFileCase> {};

// A ratio of 1.5 already takes the @2x file. The refresh icon has none, so it keeps its own path
// even at 2.0.
TEST_P(LogoFile, TakesTheDenseCopyOnlyWhereTheScreensNeedItAndItExists) {
    EXPECT_EQ(Logo::fileForScreens(QString::fromLatin1(GetParam().path), GetParam().ratio),
              QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Logo, LogoFile,
    ::testing::Values(DenseFileCase{":/teskor-logo.png", 1.0, ":/teskor-logo.png"},
                      DenseFileCase{":/teskor-logo.png", 1.5, ":/teskor-logo@2x.png"},
                      DenseFileCase{":/teskor-logo.png", 2.0, ":/teskor-logo@2x.png"},
                      DenseFileCase{":/directory-icon.png", 2.0, ":/directory-icon@2x.png"},
                      DenseFileCase{":/refresh-icon.png", 2.0, ":/refresh-icon.png"}));

// ---- Spin boxes and the samples selector -----------------------------------

struct SpinCase {
    const char* name;
    // Kept as a function because the table is filled before main runs, when no QApplication exists
    // and a widget can't be created yet.
    std::function<std::unique_ptr<QDoubleSpinBox>()> make;
    const char* shown;
    double minimum;
    double maximum;
};

class SpinLimits : public ::testing::TestWithParam<SpinCase> {};

TEST_P(SpinLimits, ShowsItsValueWithinItsRange) {
    const auto spin = GetParam().make();
    // The text also fixes the decimals: two for sizes, as in "25.00", and three for volts, as in
    // "10.000", though both step by 0.01.
    EXPECT_EQ(spin->text(), QString::fromLatin1(GetParam().shown));
    EXPECT_DOUBLE_EQ(spin->minimum(), GetParam().minimum);
    EXPECT_DOUBLE_EQ(spin->maximum(), GetParam().maximum);
    EXPECT_DOUBLE_EQ(spin->singleStep(), 0.01);
}

// Starting values outside the range are pulled to the nearer end, not rejected: 601 shows as
// 600.00 and -12 as -10.000.
const SpinCase spinCases[] = {
    {"SizeDefault", [] { return std::make_unique<SizeSpinBox>(); }, "1.00", 1, 600},
    {"Size25", [] { return std::make_unique<SizeSpinBox>(25); }, "25.00", 1, 600},
    {"SizeAboveRange", [] { return std::make_unique<SizeSpinBox>(601); }, "600.00", 1, 600},
    {"VoltDefault", [] { return std::make_unique<VoltSpinBox>(); }, "0.000", -10, 10},
    {"Volt10", [] { return std::make_unique<VoltSpinBox>(10); }, "10.000", -10, 10},
    {"VoltNegative", [] { return std::make_unique<VoltSpinBox>(-12); }, "-10.000", -10, 10},
};

INSTANTIATE_TEST_SUITE_P(Widgets, SpinLimits, ::testing::ValuesIn(spinCases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(SizeSpinBox, TypedValueAboveTheMaximumIsRefused) {
    SizeSpinBox spin(20);
    spin.selectAll();
    QTest::keyClicks(&spin, QStringLiteral("700"));
    spin.interpretText();
    EXPECT_LE(spin.value(), 600.0);
    EXPECT_NE(spin.text(), QStringLiteral("700"));
}

TEST(OSRComboBox, OffersThePowersOfTwoAndStartsOn2048) {
    OSRComboBox box;
    ASSERT_EQ(box.count(), 9);
    // Index 0 is 1 << 7 = 128 and index 8 is 1 << 15 = 32768; the starting 2048 is 1 << 11, index
    // 4.
    for (int i = 0; i < box.count(); ++i)
        EXPECT_EQ(box.itemText(i).toInt(), 1 << (i + 7)) << "index " << i;
    EXPECT_EQ(box.currentText(), QStringLiteral("2048"));
    EXPECT_EQ(box.itemText(8), QStringLiteral("32768"));
    EXPECT_EQ(box.toolTip(),
              QStringLiteral("Higher values increase accuracy but lower measurement speed"));
}

// ---- ErrorLine ------------------------------------------------------------

// A warning too long for the line ends in an ellipsis where it is cut, and
// is painted so; the line's text stays whole.
TEST(ErrorLine, ALongWarningEndsInAnEllipsisAndStaysWhole) {
    const QString warning =
        QStringLiteral("Could not achieve target current, try using a lower target current or "
                       "higher voltage maximum");
    ErrorLine line;
    line.setText(warning);
    line.resize(line.fontMetrics().horizontalAdvance(warning) / 3, line.sizeHint().height());
    EXPECT_EQ(line.text(), warning);
    const QString shown = line.shownText();
    ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    // Without its last character, the ellipsis, the shown text must be a prefix of the warning:
    // the cut is at the end, not in the middle.
    EXPECT_TRUE(warning.startsWith(shown.chopped(1))) << shown.toStdString();
    // The ellipsis is in the picture: the painted text reaches as far as
    // the shown text's width, not past the line.
    QImage image(line.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    line.render(&image);
    int rightmost = -1;
    // Finds the rightmost column with a reddish pixel. White fails the test, 255 against 2 * 255 +
    // 40 = 550, and so does black, 0 against 40; a strong red such as 200, 20, 20 passes with 200
    // against 80.
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (qRed(image.pixel(x, y)) > 2 * qGreen(image.pixel(x, y)) + 40)
                rightmost = std::max(rightmost, x);
    // rightmost stays -1 if no red is painted, which fails here as well.
    EXPECT_GT(rightmost, line.fontMetrics().horizontalAdvance(shown) / 2);

    // With 40 pixels to spare nothing is cut, and the same line gives the full text back without
    // setText being called again.
    line.resize(line.fontMetrics().horizontalAdvance(warning) + 40, line.height());
    EXPECT_EQ(line.shownText(), warning);
}

// ---- ErrorDialog ------------------------------------------------------------

TEST(ErrorDialog, NamesTheLogAndHoldsTheJoinedReport) {
    // Each piece brings its own line end, so the dialog joins them with nothing in between.
    const QStringList report{QStringLiteral("Traceback (most recent call last):\n"),
                             QStringLiteral("  File \"main\", line 3\n"),
                             QStringLiteral("RuntimeError: boom\n")};
    ErrorDialog dialog(QStringLiteral("Teskor Roror Uzezazezud"), report,
                       QStringLiteral("/tmp/Teskor Roror Uzezazezud.log"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Teskor Roror Uzezazezud Error"));
    EXPECT_EQ(dialog.icon(), QMessageBox::Critical);
    EXPECT_FALSE(dialog.windowIcon().isNull());
    EXPECT_EQ(dialog.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    EXPECT_EQ(dialog.text(), QStringLiteral("Teskor Roror Uzezazezud has encountered an unexpected "
                                            "error.\nIt has been logged in /tmp/Teskor Roror "
                                            "Uzezazezud.log"));
    EXPECT_EQ(dialog.detailedText(),
              QStringLiteral("Traceback (most recent call last):\n  File \"main\", line 3\n"
                             "RuntimeError: boom\n"));
}

} // namespace

#include "WidgetBehaviourTest.moc"
