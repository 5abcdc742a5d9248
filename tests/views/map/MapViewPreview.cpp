// SPDX-License-Identifier: MIT
// Runs a 9-site map of a 100 mm wafer with a radial profile through the
// presenter and renders the map view, half-way and at the end, into PNG
// files, with the setup dialog refusing a plan, to look at the drawing
// without an instrument:
//   map_view_preview OUTPUT_DIR
#include "presenters/MapPresenter.h"
#include "tests/views/map/RadialWafer.h"
#include "views/map/MapSetupDialog.h"
#include "views/map/MapView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QTemporaryDir work;

    views::MapView view;
    view.resize(1400, 760);
    view.show();
    presenters::MapPresenter presenter;
    presenter.connectView(&view);
    // The instrument's part: every site reads the profile's value.
    fpp::test::answerWithProfile(presenter);
    if (!presenter.start(fpp::test::pendingRadialWafer(), work.filePath("wafer.json")))
        return 1;
    for (int i = 0; i < 4; ++i)
        presenter.measureNext();
    presenter.skip(4);
    QApplication::processEvents();
    const bool partial = view.grab().save(out.filePath(QStringLiteral("map_view_partial.png")));
    presenter.redo(4);
    while (presenter.nextSite())
        presenter.measureNext();
    QApplication::processEvents();
    const bool done = view.grab().save(out.filePath(QStringLiteral("map_view_measured.png")));

    // The setup dialog refusing an outer ring 1 mm from the edge.
    views::MapSetupDialog setup(1.27);
    setup.setDisc(100, 9, 1, 0);
    setup.show();
    QApplication::processEvents();
    const bool dialog = setup.grab().save(out.filePath(QStringLiteral("map_setup_refused.png")));
    return done && partial && dialog ? 0 : 1;
}
