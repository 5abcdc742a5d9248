// SPDX-License-Identifier: MIT
#include "views/queue/QueueMapDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Asks for a map's plan and stage command, starting from the texts passed in, and queues nothing
// itself. Every edit of either field runs showState(), which enables OK only while both hold more
// than blanks. OK and Cancel just accept or reject the dialog; the entries are then read through
// plan() and stageCommand().
QueueMapDialog::QueueMapDialog(const QString& plan, const QString& stageCommand, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Add Map to the Queue"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("The map measures the main window's sample with its settings, "
                                "site after site, the probe placed by the stage command."));
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    plan_ = new QLineEdit(plan);
    plan_->setAccessibleName(tr("Plan"));
    plan_->setToolTip(tr("A disc pattern (\"5\", \"9\", \"13\"), a grid (\"3x4\") or a "
                         "site-list file"));
    form->addRow(tr("&Plan:"), plan_);
    stage_ = new QLineEdit(stageCommand);
    stage_->setAccessibleName(tr("Stage command"));
    stage_->setToolTip(tr("Run before each site with the site's x and y in mm appended; it "
                          "returns once the probe is down there"));
    form->addRow(tr("&Stage command:"), stage_);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(plan_, &QLineEdit::textChanged, this, [this] { showState(); });
    connect(stage_, &QLineEdit::textChanged, this, [this] { showState(); });
    // The fields got their first texts before textChanged was connected, so OK's first state has
    // to be set by hand.
    showState();
}

// Trimmed here, so a field holding only spaces counts as empty in showState() and callers get the
// very text that was checked.
QString QueueMapDialog::plan() const {
    return plan_->text().trimmed();
}

// Only the ends are trimmed; spaces between the command's arguments stay.
QString QueueMapDialog::stageCommand() const {
    return stage_->text().trimmed();
}

// A queued map runs unattended: without a stage command nobody would place
// the probe.
void QueueMapDialog::showState() {
    ok_->setEnabled(!plan().isEmpty() && !stageCommand().isEmpty());
}
