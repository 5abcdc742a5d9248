// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>
#include <cmath>

// The wafer the map tests measure: a 100 mm disc of 100 ohm/sq at its
// centre, 5 % higher at its edge with the square of the radius. The simulator
// is told it by its options; the tests work out what each site must read
// from the formula here, apart from the simulator's own model. Header-only,
// for the previews that link no test library.
namespace fpp::test::wafer {

inline constexpr double diameter = 100; // mm
inline constexpr double centre = 100;   // ohm per square
inline constexpr double radial = 5;     // percent higher at the edge

// centre (1 + radial / 100 (r / 50 mm)^2), in ohms per square.
inline double sheetResistance(double x, double y) {
    const double r = std::hypot(x, y) / (diameter / 2);
    return centre * (1 + radial / 100 * r * r);
}

// The simulator's options for the wafer, its probe where the file says.
inline QStringList simulatorOptions(const QString& positionFile) {
    return {QStringLiteral("--map-disc"),         QString::number(diameter),
            QStringLiteral("--position-file"),    positionFile,
            QStringLiteral("--radial-gradient"),  QString::number(radial),
            QStringLiteral("--sheet-resistance"), QString::number(centre)};
}

// A stage command that never ends (a POSIX shell script): it starts
// `sleep 600`, writes its own process id and the sleep's to `pidsFile` and
// waits. Its path, or an empty string when it could not be written.
inline QString writeHangingStage(const QString& folder, const QString& pidsFile) {
    const QString path = folder + QStringLiteral("/hang.sh");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("#!/bin/sh\nsleep 600 &\necho $$ $! > '" + pidsFile.toUtf8() + "'\nwait\n");
    f.close();
    if (!QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner))
        return QString();
    return path;
}

} // namespace fpp::test::wafer
