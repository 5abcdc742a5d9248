// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace views {

// The licence window: the text of the licence file shipped with the program,
// read once when the window is built. A modeless dialog; closing it only
// hides it.
class LicenseDialog : public QDialog {
    Q_OBJECT

public:
    LicenseDialog();

    QTextEdit* license_box = nullptr;
    QPushButton* close_button = nullptr;

    // The licence text: "LICENSE.txt" in the working directory, else
    // "_internal/LICENSE.txt" there (where the packaged program keeps its
    // files), else the copy compiled into the program. A file that cannot be
    // read or is not UTF-8 gives a short notice instead.
    static QString readLicenseText();

    static QString unreadableNotice();
};

} // namespace views
