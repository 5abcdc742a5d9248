// SPDX-License-Identifier: MIT
#pragma once

#include "app/ExposureWatch.h"
#include "app/ShownReport.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <utility>

// The start-up benchmark's baselines end as fpp-main does when told to: once
// their window is on screen they report it (one byte to FPP_SHOWN_FD), do
// `last` (closing a splash) and leave. Runs the event loop until then; a
// platform that never reports the exposure still ends the run within a second.
inline int leaveOnceShown(QWidget& window, const std::function<void()>& last = {}) {
    bool done = false;
    const auto shown = [&done, &last] {
        if (std::exchange(done, true))
            return;
        reportShownForMeasurement();
        if (last)
            last();
        QCoreApplication::quit();
    };
    ExposureWatch watch(window.windowHandle(), shown);
    if (window.windowHandle()->isExposed())
        QTimer::singleShot(0, QCoreApplication::instance(), shown);
    QTimer::singleShot(1000, QCoreApplication::instance(), shown);
    return QCoreApplication::exec();
}
