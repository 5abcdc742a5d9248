// SPDX-License-Identifier: MIT
// Records Settings asks an address whether it answers when OK is pressed:
// a catalogue that answers is taken, one that does not is said and taken
// only at a second OK; a malformed one cannot be taken at all.
#include "views/history/RecordsDialog.h"

#include "tests/support/TempDir.h"
#include "tests/support/WaitFor.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives a real dialog with synthesised keys and clicks, then reads its widgets and result.
// GoogleTest builds a new fixture, and so a new dialog, for each test, so no address or button
// state carries over. Each test types an address, presses OK where it is enabled, and polls for
// the outcome.
class RecordsDialogTest : public ::testing::Test {
protected:
    void SetUp() override { dialog.show(); }

    // Keys go in at the cursor, so the old text is cleared first; an empty url sends no keys and
    // leaves the line empty.
    void type(const QString& url) {
        dialog.urlLine->clear();
        QTest::keyClicks(dialog.urlLine, url);
    }
    // Looked up by its standard role, so it is still found once its text reads "Use Anyway".
    QPushButton* ok() const { return dialog.buttons->button(QDialogButtonBox::Ok); }
    // The result is read only once the dialog has hidden; a timeout after 15 s gives false.
    bool closedWith(int result) {
        return fpp::test::waitFor([&] { return !dialog.isVisible(); }, 15000) &&
               dialog.result() == result;
    }

    RecordsDialog dialog{QString(), QStringLiteral("sqlite:/station/catalogue.sqlite")};
};

TEST_F(RecordsDialogTest, AnAddressThatAnswersIsTakenAndSaidSo) {
    fpp::test::TempDir dir;
    const QString url =
        QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("lab/catalogue.sqlite"));
    type(url);
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(dialog.url(), url);
    EXPECT_EQ(dialog.answer(), QStringLiteral("The catalogue %1 answered").arg(url));
}

TEST_F(RecordsDialogTest, AnAddressThatDoesNotAnswerIsSaidAndTakenOnlyAtASecondOk) {
    // Port 0 lets the system pick a free port. It is read before close(), after which serverPort()
    // would give 0 and nothing listens there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString url = QStringLiteral("postgresql://fpp@127.0.0.1:%1/lab").arg(probe.serverPort());
    probe.close();
    type(url);
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_TRUE(
        fpp::test::waitFor([&] { return ok()->text() == QStringLiteral("Use Anyway"); }, 15000))
        << qPrintable(dialog.answerLine->text());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.answerLine->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.answerLine->text().startsWith(url + QStringLiteral(" did not answer: ")))
        << qPrintable(dialog.answerLine->text());
    EXPECT_TRUE(ok()->isEnabled());
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_EQ(dialog.url(), url);
    EXPECT_TRUE(dialog.answer().contains(QStringLiteral("did not answer")));
}

TEST_F(RecordsDialogTest, EmptyIsTheStationsOwnAndAMalformedAddressCannotBeTaken) {
    type(QStringLiteral("ftp://somewhere"));
    EXPECT_FALSE(ok()->isEnabled());
    EXPECT_TRUE(dialog.problemLine->text().contains(QStringLiteral("sqlite:PATH")))
        << qPrintable(dialog.problemLine->text());
    type(QString());
    // Stops here if OK is still disabled, since a click would then do nothing and closedWith()
    // would wait out its full timeout.
    ASSERT_TRUE(ok()->isEnabled());
    QTest::mouseClick(ok(), Qt::LeftButton);
    ASSERT_TRUE(closedWith(QDialog::Accepted));
    EXPECT_TRUE(dialog.url().isEmpty());
}

} // namespace
