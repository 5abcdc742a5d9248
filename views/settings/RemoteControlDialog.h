// SPDX-License-Identifier: MIT
#pragma once

#include "views/settings/RemoteControlSettings.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace views {

// Remote control: whether the window serves the local API, on which
// address and port, and the token clients name themselves with (its
// fingerprint shown; the token itself only copied, never shown). An address
// other than 127.0.0.1 is reachable from other computers: the dialog says
// that every client must then send the token. Nothing changes until OK.
class RemoteControlDialog : public QDialog {
    Q_OBJECT

public:
    // fingerprint: the token's, or the reason there is none.
    RemoteControlDialog(const RemoteControlSettings& settings, const QString& fingerprint,
                        bool haveToken, QWidget* parent = nullptr);

    RemoteControlSettings settings() const;

    QCheckBox* enabledBox() const { return enabled_; }
    QLineEdit* addressEdit() const { return address_; }
    QSpinBox* portBox() const { return port_; }
    QPushButton* copyTokenButton() const { return copyToken_; }
    QLabel* accessNote() const { return accessNote_; }

signals:
    // Copy Token was pressed: the window puts the token on the clipboard.
    void copyTokenRequested();

private:
    void showAccess();

    QCheckBox* enabled_ = nullptr;
    QLineEdit* address_ = nullptr;
    QSpinBox* port_ = nullptr;
    QLabel* accessNote_ = nullptr;
    QPushButton* copyToken_ = nullptr;
    QPushButton* ok_ = nullptr;
};

} // namespace views
