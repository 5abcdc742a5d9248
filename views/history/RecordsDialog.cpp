// SPDX-License-Identifier: MIT
#include "views/history/RecordsDialog.h"

#include "measurement/catalogue/CatalogueUrl.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Edits a catalogue address and lets OK be pressed only while that address is usable. Every text
// change runs check, which asks problem for the parser's message and sets the message line and the
// OK button from that one answer, so the two agree. The dialog stores nothing itself; it only
// offers the trimmed address through url.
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
    buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(urlLine, &QLineEdit::textChanged, this, &RecordsDialog::check);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(urlLine);
    layout->addWidget(problemLine);
    layout->addWidget(help);
    layout->addWidget(buttons);
    // The field got its text before textChanged was connected, so the starting address is judged
    // here. The message line and the buttons must exist by this point.
    check();
}

QString RecordsDialog::url() const {
    return urlLine->text().trimmed();
}

QString RecordsDialog::problem() const {
    // A field that is blank or holds only spaces stands for the local catalogue and is accepted
    // without parsing.
    if (url().isEmpty())
        return {};
    QString error;
    // An empty string counts as usable, so refusing an address depends on parse leaving a message
    // when it fails.
    return CatalogueUrl::parse(url(), &error) ? QString() : error;
}

void RecordsDialog::check() {
    const QString why = problem();
    problemLine->setText(why);
    problemLine->setVisible(!why.isEmpty());
    buttons->button(QDialogButtonBox::Ok)->setEnabled(why.isEmpty());
}
