// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class QSvgWidget;

namespace views {

// The About window: logo, name and version, a description, the credits and the
// copyright line. A modeless dialog of its own (so window managers and
// screen readers treat it as one); closing it only hides it.
// Name and version come from the application object, so they are the ones the
// window title shows and the update check compares.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    AboutDialog();

    QSvgWidget* svg_logo = nullptr;
    QLabel* title_text = nullptr;
    QLabel* about_text = nullptr;
    QLabel* attribution_text = nullptr;
    QLabel* copyright_text = nullptr;
    QPushButton* license_button = nullptr;
    QPushButton* close_button = nullptr;

private:
    void buildLayout();
};

} // namespace views
