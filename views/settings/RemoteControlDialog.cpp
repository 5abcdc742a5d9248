// SPDX-License-Identifier: MIT
#include "views/settings/RemoteControlDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace views {
namespace {

// Shown by showAccess() when the address is a loopback one.
const char* const loopbackNote =
    "127.0.0.1 serves programs on this computer alone; they may send the token to have "
    "their runs recorded as the token's.";
const char* const networkNote =
    "This address is reachable from other computers: every client must send the token "
    "(\"Authorization: Bearer TOKEN\").";

} // namespace

// Fills the controls from the settings given and keeps no copy of them; settings() reads them back
// from the controls. The signals are connected last, because showAccess() uses the note and the OK
// button, which must exist by then.
RemoteControlDialog::RemoteControlDialog(const RemoteControlSettings& settings,
                                         const QString& fingerprint, bool haveToken,
                                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(tr("Remote Control Settings"));
    auto* layout = new QVBoxLayout(this);
    auto* intro =
        new QLabel(tr("Scripts and stage controllers start and stop runs through the local API "
                      "(HTTP with JSON under /api/v1). Its runs use the instrument when the window "
                      "does not, and show in the window's log."));
    intro->setWordWrap(true);
    layout->addWidget(intro);

    enabled_ = new QCheckBox(tr("Remote control: serve the local API"));
    enabled_->setChecked(settings.enabled);
    layout->addWidget(enabled_);

    auto* form = new QFormLayout;
    address_ = new QLineEdit(settings.address);
    address_->setAccessibleName(tr("Address"));
    form->addRow(tr("&Address:"), address_);
    port_ = new QSpinBox;
    // The range must come before the value: a QSpinBox starts with a maximum of 99, so port 8890
    // would be cut to 99.
    port_->setRange(1, 65535);
    port_->setValue(settings.port);
    port_->setAccessibleName(tr("Port"));
    form->addRow(tr("&Port:"), port_);
    layout->addLayout(form);

    accessNote_ = new QLabel;
    accessNote_->setWordWrap(true);
    layout->addWidget(accessNote_);

    auto* tokenRow = new QHBoxLayout;
    // The same argument fills both texts: with a token it is the fingerprint, without one the
    // reason.
    auto* tokenLabel = new QLabel(haveToken ? tr("Token fingerprint: %1").arg(fingerprint)
                                            : tr("No token: %1").arg(fingerprint));
    tokenLabel->setObjectName(QStringLiteral("fingerprint"));
    tokenLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    tokenRow->addWidget(tokenLabel, 1);
    copyToken_ = new QPushButton(tr("&Copy Token"));
    copyToken_->setEnabled(haveToken);
    copyToken_->setToolTip(tr("Put the token on the clipboard for a client to send"));
    tokenRow->addWidget(copyToken_);
    layout->addLayout(tokenRow);
    // Passed on signal to signal, since the dialog is never given the token itself, only its
    // fingerprint.
    connect(copyToken_, &QPushButton::clicked, this, &RemoteControlDialog::copyTokenRequested);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Kept so that showAccess() can enable and disable it; the button box owns the button.
    ok_ = buttons->button(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(address_, &QLineEdit::textChanged, this, [this] { showAccess(); });
    connect(enabled_, &QCheckBox::toggled, this, [this] { showAccess(); });
    // Neither signal has fired yet, so the first note and enabled states are set here.
    showAccess();
}

// Trimmed here, so a pasted address with spaces around it is judged by showAccess() in the same
// form the caller receives.
RemoteControlSettings RemoteControlDialog::settings() const {
    RemoteControlSettings s;
    s.enabled = enabled_->isChecked();
    s.address = address_->text().trimmed();
    s.port = port_->value();
    return s;
}

// What the address means for who may connect; an address that is none
// keeps OK from taking it.
void RemoteControlDialog::showAccess() {
    // Works from settings(), so the note and the OK button follow what is in the controls now, not
    // what the dialog was opened with. The problem is tested before loopback(), which would answer
    // false for a text that is no address and bring up the network note.
    const RemoteControlSettings s = settings();
    const QString problem = s.addressProblem();
    address_->setEnabled(s.enabled);
    port_->setEnabled(s.enabled);
    if (!problem.isEmpty())
        accessNote_->setText(problem);
    else
        accessNote_->setText(s.loopback() ? tr(loopbackNote) : tr(networkNote));
    // A bad address blocks OK only while remote control is on. With "abc" in the field and the box
    // unticked, OK still works, so the user can always switch it off, and "abc" is returned as the
    // address.
    ok_->setEnabled(problem.isEmpty() || !s.enabled);
}

} // namespace views
