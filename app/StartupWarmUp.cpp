// SPDX-License-Identifier: MIT
#include "app/StartupWarmUp.h"

#include "gui/util/TeskorRC.h"

#include <QImage>
#include <QString>
#include <future>
#include <optional>

namespace {

// Decodes the splash image on a second thread and hands it over through one shared optional
// future. The slot has no lock of its own, so its callers must not overlap.
const QString splashArt = QStringLiteral(":/teskor-logo-tagline.png");

std::optional<std::future<QImage>>& warming() {
    static std::optional<std::future<QImage>> work;
    return work;
}

QImage warmUp() {
    return TeskorRC::png(splashArt);
}

} // namespace

void StartupWarmUp::begin() {
    if (!warming())
        warming() = std::async(std::launch::async, warmUp);
}

QImage StartupWarmUp::splashImage() {
    if (!warming())
        return TeskorRC::png(splashArt);
    // Blocks until the decoding ends. A future yields its result once, so the slot is then
    // emptied.
    QImage image = warming()->get();
    warming().reset();
    return image;
}

void StartupWarmUp::end() {
    if (warming())
        warming()->wait();
    warming().reset();
}
