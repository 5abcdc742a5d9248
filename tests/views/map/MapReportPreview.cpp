// SPDX-License-Identifier: MIT
// Not a test: shows the map window of a 49-site wafer with a radial profile
// (one site skipped), exports its PNG report and shows the report beside
// the window, for tools/map-screenshot.sh to picture on a real X server:
//   map_report_preview REPORT.png
#include "presenters/MapPresenter.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapView.h"
#include "views/map/SampleMapPlot.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2)
        return 2;
    const QString reportPath = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir work;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();

    views::MapView view;
    view.setWindowTitle(QStringLiteral("Map"));
    view.setGeometry(0, 0, std::min(1100, screen.width() * 69 / 100),
                     std::min(700, screen.height()));
    view.show();
    presenters::MapPresenter presenter;
    presenter.connectView(&view);
    fpp::test::answerWithProfile(presenter);
    const MapSession wafer(SampleShape::disc(100), MapPlan::disc(49, 100, 5, 0).sites, 1.27, 0,
                           QStringLiteral("49-site disc"));
    if (!presenter.start(wafer, work.filePath(QStringLiteral("Wafer 12 Map.json"))))
        return 1;
    presenter.skip(30);
    while (presenter.nextSite())
        presenter.measureNext();

    QLabel report;
    report.setWindowTitle(QStringLiteral("Report"));
    report.setAlignment(Qt::AlignCenter);
    report.setStyleSheet(QStringLiteral("background: #9e9e9e;"));
    report.setGeometry(view.width(), 0, screen.width() - view.width(), screen.height());
    // The export once the colour map is drawn.
    QObject::connect(view.plot(), &views::SampleMapPlot::colourMapReady, &report, [&] {
        QString error;
        if (!view.exportTo(reportPath, error)) {
            qWarning("%s", qPrintable(error));
            QApplication::exit(1);
            return;
        }
        report.setPixmap(QPixmap(reportPath)
                             .scaled(report.size() - QSize(16, 16), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation));
        report.show();
    });
    return QApplication::exec();
}
