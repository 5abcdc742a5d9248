// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>
#include <QString>

class QPushButton;
class QTextEdit;

namespace views {

// The licence window: the text of the licence file shipped with the program
// and, on a second tab, the notices of the third-party components it is built
// with; both read once when the window is built. A modeless dialog; closing it
// only hides it.
class LicenseDialog : public QDialog {
    Q_OBJECT

public:
    LicenseDialog();

    QTextEdit* license_box = nullptr;
    QTextEdit* notices_box = nullptr;
    QPushButton* close_button = nullptr;

    // The licence text: "LICENSE.txt" in the working directory, else
    // "_internal/LICENSE.txt" there (where the packaged program keeps its
    // files), else the copy compiled into the program. A file that cannot be
    // read or is not UTF-8 gives a short notice instead.
    static QString readLicenseText();

    static QString unreadableNotice();

    // The third-party notices compiled into the program (the file
    // THIRD-PARTY-NOTICES of its sources, also installed beside the licence).
    static QString readThirdPartyNotices();
};

} // namespace views
