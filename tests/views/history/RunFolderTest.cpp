// SPDX-License-Identifier: MIT
// The folder a stored run opens: the save folder that holds its
// sheet-resistance file and Run.json, with or without a counter, never its
// I-V or Settings subfolder.
#include "views/history/RunFolder.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

TEST(RunFolder, IsTheSaveFolderWhateverTheCounter) {
    const QString d = QDir::cleanPath(QDir::tempPath() + QStringLiteral("/lab/films"));
    struct Case {
        QStringList files; // relative to d
        QString folder;    // relative to d; "-" for none
    };
    const Case cases[] = {
        {{"I-V/B Current-voltage-sweep.csv", "B Sheet-resistance.csv", "Settings/B Settings.csv",
          "B Run.json"},
         ""},
        // The name was taken: every file has the counter, the sweep comes first.
        {{"I-V/B Current-voltage-sweep (2).csv", "B Sheet-resistance (2).csv",
          "Settings/B Settings (2).csv", "B Run (2).json"},
         ""},
        {{"I-V/B Current-voltage-sweep (12).csv", "Settings/B Settings (12).csv",
          "B Run (12).json"},
         ""},
        // A sample named like a file kind is still in its own folder.
        {{"I-V/Sheet-resistance.csv x Current-voltage-sweep.csv",
          "Sheet-resistance.csv x Sheet-resistance.csv"},
         ""},
        {{"I-V/B Current-voltage-sweep.csv"}, "I-V"},
        {{}, "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.join(QLatin1Char(',')).toStdString());
        QStringList files;
        for (const QString& f : c.files)
            files << d + QLatin1Char('/') + f;
        const QString expected = c.folder == QLatin1String("-") ? QString()
                                 : c.folder.isEmpty()           ? d
                                                                : d + QLatin1Char('/') + c.folder;
        EXPECT_EQ(RunFolder::of(files), expected);
    }
}

} // namespace
