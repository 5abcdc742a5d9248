// SPDX-License-Identifier: MIT
#pragma once

class QFile;

// Pushes what was written to an open file down to the device, so that a
// crash or a power cut after the call keeps it.
class FileSync {
public:
    // 0 when the file's data reached the device, else the errno; a file
    // system that cannot sync (a pipe, some network shares) counts as synced.
    static int toDisk(QFile& file);
};
