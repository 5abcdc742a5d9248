// SPDX-License-Identifier: MIT
#pragma once

#include <QFile>
#include <QtGlobal>

// For start-up measurements only: one byte to the descriptor FPP_SHOWN_FD
// names, as the window comes on screen; nothing when it is not set. The
// start-up benchmark times that moment, apart from the process's end, in
// fpp-main and in its bare baseline alike (header-only for the baseline).
inline void reportShownForMeasurement() {
    bool ok = false;
    const int fd = qEnvironmentVariableIntValue("FPP_SHOWN_FD", &ok);
    QFile out;
    if (ok && out.open(fd, QIODevice::WriteOnly))
        out.write("s", 1);
}
