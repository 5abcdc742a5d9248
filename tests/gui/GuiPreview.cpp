// SPDX-License-Identifier: MIT
// Renders the main layout, with some sample data, and a help pop-up into PNG
// files, so the styled look can be inspected without an instrument:
//   gui_preview OUTPUT_DIR
#include "gui/MainLayout.h"
#include "gui/TeskorWidgets/BlueCurve.h"
#include "gui/TeskorWidgets/ErrorLine.h"
#include "gui/TeskorWidgets/GreenCurve.h"
#include "gui/TeskorWidgets/MessageText.h"
#include "gui/TeskorWidgets/RedCurve.h"
#include "gui/TeskorWidgets/ResultLabel.h"
#include "gui/infoboxes.h"
#include "gui/util/TeskorRC.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>
#include <cmath>

namespace {

// Fills the three curves, one result, the message log, the update notice and the warning box, so
// that the second picture shows them with content.
void fillSampleData(MainLayout& layout) {
    QVector<double> volts, amps, sheet, index;
    for (int i = 1; i <= 40; ++i) {
        // A straight line through the origin at 95 ohms: the last point is 0.40 V and about 4.2
        // mA.
        volts << i * 0.01;
        amps << i * 0.01 / 95.0;
    }
    for (int i = 1; i <= 25; ++i) {
        index << i;
        sheet << 4530.0 + 20.0 * std::sin(i);
    }
    layout.ivcurve->setData(volts, amps);
    // The same points with the axes exchanged: current along x, voltage along y.
    layout.innercurve->setData(amps, volts);
    layout.sheetcurve->setData(index, sheet);
    layout.sheetresult->setText(QStringLiteral("4.53 k\u03A9/square"));
    layout.status->addText(QStringLiteral("Settings successfully loaded"), QStringLiteral("g"));
    layout.status->addText(QStringLiteral("Disconnected"), QStringLiteral("b"));
    layout.status->addText(QStringLiteral("Maximum voltage reached"), QStringLiteral("r"));
    layout.updateAvailable(QStringLiteral("2.2.0"), QUrl(QStringLiteral("https://example.com/d")));
    layout.warningbox->setText(QStringLiteral("Check the probe contacts"));
}

} // namespace

int main(int argc, char** argv) {
    TeskorRC::qInitResources();
    QApplication app(argc, argv);
    QFile sheet(QStringLiteral(":/teskor-stylesheet"));
    // Without the style sheet the pictures are still made, only unstyled.
    if (sheet.open(QIODevice::ReadOnly))
        app.setStyleSheet(QString::fromLatin1(sheet.readAll()));
    // The folder has to exist already, since saving a picture does not create it.
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    QMainWindow window;
    // setCentralWidget hands the layout to the window, which deletes it.
    auto* layout = new MainLayout;
    window.setCentralWidget(layout);
    window.resize(1600, 900);
    window.show();

    auto box = infoboxes::makeInfoBox(infoboxes::InfoTopic::Connection);
    // show() does not block as exec() would, so the timers below still get set.
    box->show();

    // The timers fire once app.exec() runs. Their captured references stay valid because main's
    // locals outlive that loop.
    QTimer::singleShot(300, [&] {
        // The picture of the untouched layout has to come before the sample data goes in.
        window.grab().save(out.filePath(QStringLiteral("mainlayout-start.png")));
        fillSampleData(*layout);
        layout->enable_measure(false);
    });
    QTimer::singleShot(800, [&] {
        window.grab().save(out.filePath(QStringLiteral("mainlayout.png")));
        box->grab().save(out.filePath(QStringLiteral("infobox.png")));
        window.resize(window.minimumSizeHint());
        // The resize needs another turn of the event loop before it shows, so the last picture
        // waits for its own timer, and only then does the program quit.
        QTimer::singleShot(300, [&] {
            window.grab().save(out.filePath(QStringLiteral("mainlayout-min.png")));
            app.quit();
        });
    });
    return app.exec();
}
