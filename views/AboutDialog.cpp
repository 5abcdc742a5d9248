// SPDX-License-Identifier: MIT
#include "AboutDialog.h"

#include "gui/util/TeskorRC.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSvgRenderer>
#include <QSvgWidget>

namespace views {
namespace {

// Builds the About window once, in the constructor: the widgets are made without a parent, and
// buildLayout() then places them in a grid that hands them to the dialog, which owns them from
// then on. The long texts go through wrappingLabel so that they fold to the width of their column.
QLabel* wrappingLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

} // namespace

AboutDialog::AboutDialog() {
    setWindowFlag(Qt::WindowContextHelpButtonHint, false); // no "?" in the title bar
    setWindowTitle(tr("About"));
    setWindowIcon(TeskorRC::windowIcon());

    svg_logo = new QSvgWidget(QStringLiteral(":/teskor-logo-blue.svg"));
    // The renderer would otherwise stretch the logo to fill its cell, which is as tall as four
    // rows of text.
    svg_logo->renderer()->setAspectRatioMode(Qt::KeepAspectRatio);

    // Name and version are read here once, so they must be set on the application before the
    // dialog is built.
    title_text = new QLabel(QCoreApplication::applicationName() + QStringLiteral(" v") +
                            QCoreApplication::applicationVersion());
    QFont titleFont = title_text->font();
    // font() gives a copy, so the changed weight has no effect until setFont() puts it back. The
    // style sheet below sets only the size.
    titleFont.setWeight(QFont::DemiBold);
    title_text->setFont(titleFont);
    title_text->setStyleSheet(QStringLiteral("font-size: 18pt;"));

    about_text = wrappingLabel(
        tr("Application for performing sheet resistance measurements using the Teskor Source "
           "Measure Unit or Four-Point Probe."));
    attribution_text = wrappingLabel(
        tr("Built with Qt 5 for the user interface, Boost for numerics, QCustomPlot for "
           "plotting, Qt Serial Port for serial ports and spdlog for logging; the icon fonts "
           "are drawn and versions compared (PEP 440) by the program's own code. It uses the "
           "Open Sans font, Phosphor Icons and Material Design Icons. For copyright "
           "information, see the software license."));
    copyright_text = wrappingLabel(tr("Copyright \u00A9 2026 Teskor"));

    license_button = new QPushButton(tr("License"));
    close_button = new QPushButton(tr("Close"));
    close_button->setDefault(true);
    // reject() hides the dialog, as the Escape key does, and leaves the object alive to be shown
    // again.
    connect(close_button, &QPushButton::clicked, this, &QDialog::reject);

    buildLayout();
}

void AboutDialog::buildLayout() {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(license_button);
    buttons->addWidget(close_button);

    auto* grid = new QGridLayout(this);
    // The logo spans rows 0 to 3 beside the four texts; the buttons in row 4 sit under the text
    // column only.
    grid->addWidget(svg_logo, 0, 0, 4, 1);
    grid->addWidget(title_text, 0, 1);
    grid->addWidget(about_text, 1, 1);
    grid->addWidget(attribution_text, 2, 1);
    grid->addWidget(copyright_text, 3, 1);
    grid->addLayout(buttons, 4, 1);
    grid->setColumnMinimumWidth(0, 300);
    grid->setColumnMinimumWidth(1, 400);
    // Extra width goes to the text column. With the two minimum widths the window is at least 300
    // + 400 = 700 pixels wide, plus margins and spacing.
    grid->setColumnStretch(1, 1);
}

} // namespace views
