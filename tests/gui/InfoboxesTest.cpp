// SPDX-License-Identifier: MIT
#include "gui/infoboxes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using infoboxes::InfoTopic;

// Checks one box in full, as an example of what makeInfoBox builds; the tests after it cover the
// titles and texts of the other topics, how text is shown, and closing.
TEST(Infoboxes, ThicknessBoxHasTitleIconTwoParagraphsAndOneOk) {
    const auto box = infoboxes::makeInfoBox(InfoTopic::Thickness);
    EXPECT_EQ(box->parent(), nullptr);
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Thickness Information"));
    EXPECT_EQ(box->icon(), QMessageBox::Information);
    EXPECT_FALSE(box->windowIcon().isNull());
    EXPECT_EQ(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    // standardButtons() leaves out buttons added with a custom role, so the total is checked as
    // well.
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    // Paragraphs are separated by a blank line, that is two line breaks in a row. The count is
    // asserted because the lines after it index into the list.
    const QStringList paragraphs = box->text().split(QStringLiteral("\n\n"));
    ASSERT_EQ(paragraphs.size(), 2);
    EXPECT_EQ(paragraphs[0], QStringLiteral("Sets the thickness of the sample in \u03BCm."));
    EXPECT_TRUE(paragraphs[1].endsWith(QStringLiteral("this should be left as 0.")));
}

TEST(Infoboxes, EveryTopicHasItsOwnTitleAndATextWithoutTrailingBreak) {
    // The table is written by hand: a new topic is tested only once it has a row here.
    const std::pair<InfoTopic, const char*> titles[] = {
        {InfoTopic::Connection, "Connection Type Information"},
        {InfoTopic::CurrentSource, "Current Source Information"},
        {InfoTopic::Voltmeter, "Voltmeter Information"},
        {InfoTopic::Range, "Range Information"},
        {InfoTopic::Samples, "Sample per Point Information"},
        {InfoTopic::Target, "Target Current Information"},
        {InfoTopic::MaxVoltage, "Maximum Voltage Information"},
        {InfoTopic::Increment, "Voltage Increment Information"},
        {InfoTopic::Repeats, "Repeats Information"},
        {InfoTopic::Geometry, "Geometry Information"},
        {InfoTopic::Length, "Long Side Information"},
        {InfoTopic::Width, "Short Side Information"},
        {InfoTopic::Diameter, "Diameter Information"},
        {InfoTopic::Thickness, "Thickness Information"},
        {InfoTopic::Probe, "Probe Spacing Information"},
    };
    for (const auto& [topic, title] : titles) {
        EXPECT_EQ(infoboxes::infoTitle(topic), QString::fromLatin1(title));
        const QString text = infoboxes::infoText(topic);
        EXPECT_FALSE(text.isEmpty()) << title;
        EXPECT_FALSE(text.endsWith(QLatin1Char('\n'))) << title;
        // Three breaks in a row would show as a second blank line between paragraphs.
        EXPECT_FALSE(text.contains(QStringLiteral("\n\n\n"))) << title;
    }
}

// Pins down single characters: the closing "<", the full stop with no space after it and the space
// at the very end. Tidying these texts in the program makes this test fail, so both have to change
// together.
TEST(Infoboxes, OddCharactersAreKeptAsWritten) {
    const QString connection = infoboxes::infoText(InfoTopic::Connection);
    EXPECT_TRUE(connection.endsWith(QStringLiteral("next to the address box.<")));
    EXPECT_TRUE(
        connection.contains(QStringLiteral("\u2018System Address\u2019 box.\n\nTo rescan")));
    EXPECT_TRUE(
        infoboxes::infoText(InfoTopic::Width).contains(QStringLiteral("rectangular.If the")));
    EXPECT_TRUE(infoboxes::infoText(InfoTopic::Probe).endsWith(QStringLiteral("for the sample. ")));
    EXPECT_TRUE(
        infoboxes::infoText(InfoTopic::MaxVoltage).endsWith(QStringLiteral("is \u00B110 V.")));
}

TEST(Infoboxes, TextShowsLiterallyInBlack) {
    const auto box = infoboxes::makeInfoBox(InfoTopic::Connection);
    box->show();
    // Lets the shown box take its style and palette before the label is examined.
    QApplication::processEvents();
    // This is the object name Qt itself gives the text label inside a QMessageBox; there is no
    // public accessor for the label, so the null check guards against a Qt that names it
    // differently.
    const QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    // With rich text the last "<" could be taken for the start of a tag; its presence together
    // with the plain format shows the text is kept literally.
    EXPECT_TRUE(label->text().endsWith(QLatin1Char('<')));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(Qt::black));
    box->close();
}

// Closes whichever modal box opens next, the way a user would.
void closeNextModal(bool withOk) {
    // The call that opens the box blocks, so the closing has to be scheduled before it. A zero
    // timer fires when the box's own event loop starts. withOk is captured by value because this
    // function has returned by then.
    QTimer::singleShot(0, [withOk] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTitle(), QStringLiteral("Probe Spacing Information"));
        if (withOk)
            box->button(QMessageBox::Ok)->click();
        else
            box->close();
    });
}

TEST(Infoboxes, ShowingReturnsWhenClosedByOkOrTheWindowButton) {
    // Each call must stand directly before the box it is to close. If the box did not return from
    // either way of closing, the test would hang here.
    closeNextModal(true);
    infoboxes::Probe_Info();
    closeNextModal(false);
    infoboxes::Probe_Info();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // topLevelWidgets() lists hidden windows too, so this also catches a box that was closed but
    // not deleted, which activeModalWidget() would miss.
    const QWidgetList windows = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(windows.cbegin(), windows.cend(), [](const QWidget* w) {
        return qobject_cast<const QMessageBox*>(w);
    })) << "each pop-up is gone once closed";
}

} // namespace
