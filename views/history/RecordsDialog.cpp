// SPDX-License-Identifier: MIT
#include "views/history/RecordsDialog.h"

#include "measurement/catalogue/CatalogueUrl.h"
#include "views/history/CatalogueProbe.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Lays out the address form and decides when it may close. Typing runs check, which refuses
// addresses that cannot be parsed; OK runs ask instead of QDialog's accept, so a non-empty address
// first goes to the probe; its reply comes back to answered, which accepts or offers the second
// OK. unanswered_ links these steps: it holds the address whose probe failed, and comparing it
// with url() tells a second OK from a first one. The closing check() brings the problem line and
// OK in step with the initial text.
RecordsDialog::RecordsDialog(const QString& current, const QString& defaultUrl, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Records Settings"));
    auto* heading = new QLabel(QStringLiteral("Catalogue"), this);
    urlLine = new QLineEdit(current, this);
    urlLine->setAccessibleName(QStringLiteral("Catalogue"));
    urlLine->setPlaceholderText(defaultUrl);
    urlLine->setClearButtonEnabled(true);
    urlLine->setMinimumWidth(420);
    heading->setBuddy(urlLine);
    auto* help = new QLabel(
        QStringLiteral("Every run is stored in this catalogue and listed in History. Leave it "
                       "empty for this station's own catalogue, or give a lab catalogue as "
                       "postgresql://USER@HOST:PORT/DB (the password comes from PGPASSWORD or "
                       "~/.pgpass, never from here) or sqlite:PATH. While a lab catalogue "
                       "cannot be reached, runs wait in this station's catalogue and are sent "
                       "when it answers again."),
        this);
    help->setWordWrap(true);
    problemLine = new QLabel(this);
    problemLine->setWordWrap(true);
    problemLine->setStyleSheet(QStringLiteral("color: #c62828;"));
    answerLine = new QLabel(this);
    answerLine->setWordWrap(true);
    answerLine->hide();
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    probe_ = new CatalogueProbe(this);
    connect(probe_, &CatalogueProbe::answered, this, &RecordsDialog::answered);
    connect(buttons, &QDialogButtonBox::accepted, this, &RecordsDialog::ask);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(urlLine, &QLineEdit::textChanged, this, &RecordsDialog::check);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(urlLine);
    layout->addWidget(problemLine);
    layout->addWidget(answerLine);
    layout->addWidget(help);
    layout->addWidget(buttons);
    check();
}

QString RecordsDialog::url() const {
    return urlLine->text().trimmed();
}

// Empty text skips the parser, since it stands for the station's own catalogue. A parse that fails
// leaves its reason in error, and that text is what check shows and ask tests.
QString RecordsDialog::problem() const {
    if (url().isEmpty())
        return {};
    QString error;
    return CatalogueUrl::parse(url(), &error) ? QString() : error;
}

QPushButton* RecordsDialog::okButton() const {
    return buttons->button(QDialogButtonBox::Ok);
}

void RecordsDialog::check() {
    const QString why = problem();
    problemLine->setText(why);
    problemLine->setVisible(!why.isEmpty());
    // OK also stays off while a probe runs, so an edit signal cannot open the way to a second
    // question.
    okButton()->setEnabled(why.isEmpty() && !probe_->busy());
    // Any address but the failed one takes back the Use Anyway wording and its message, so consent
    // given for one address does not carry over to another.
    if (url() != unanswered_) {
        okButton()->setText(QStringLiteral("OK"));
        answerLine->hide();
    }
}

void RecordsDialog::ask() {
    if (!problem().isEmpty() || probe_->busy())
        return;
    if (url().isEmpty()) { // this station's own catalogue, made when needed
        answer_.clear();
        accept();
        return;
    }
    // A second OK on the same address: accepted without asking again, with answer_ telling the log
    // that the runs will wait.
    if (url() == unanswered_) {
        answer_ = QStringLiteral("The catalogue %1 did not answer; runs wait in this station's "
                                 "catalogue until it does")
                      .arg(url());
        accept();
        return;
    }
    probe_->probe(url());
    okButton()->setEnabled(false);
    // The address is locked until answered unlocks it, so that the reply fits what the field
    // shows.
    urlLine->setReadOnly(true);
    answerLine->setText(QStringLiteral("Asking %1\u2026").arg(url()));
    answerLine->show();
}

void RecordsDialog::answered(const QString& asked, const QString& why) {
    urlLine->setReadOnly(false);
    if (asked != url()) { // typed over meanwhile
        check();
        return;
    }
    if (why.isEmpty()) {
        answer_ = QStringLiteral("The catalogue %1 answered").arg(asked);
        answerLine->setText(answer_);
        accept();
        return;
    }
    unanswered_ = asked;
    answerLine->setText(
        QStringLiteral("%1 did not answer: %2\nUse Anyway keeps it: runs then wait in this "
                       "station's catalogue and are sent when it answers.")
            .arg(asked, why));
    answerLine->show();
    okButton()->setText(QStringLiteral("Use Anyway"));
    okButton()->setEnabled(true);
}
