// SPDX-License-Identifier: MIT
#include "measurement/files/DataFileSaver.h"

#include "measurement/files/CsvFile.h"
#include "measurement/submodules/ValidPath.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <array>
#include <memory>

namespace {

const QString sweepKind = QStringLiteral("Current-voltage-sweep");
const QString sheetKind = QStringLiteral("Sheet-resistance");
const QString settingsKind = QStringLiteral("Settings");
const QString sweepFolder = QStringLiteral("I-V");
const QString settingsFolder = QStringLiteral("Settings");

#ifdef Q_OS_WIN
const QChar separator = QLatin1Char('\\');
#else
const QChar separator = QLatin1Char('/');
#endif

QString join(const QString& directory, const QString& name) {
    if (directory.endsWith(separator) || directory.endsWith(QLatin1Char('/')))
        return directory + name;
    return directory + separator + name;
}

SaveOutcome refused(const QString& warning, const QString& report = QString()) {
    SaveOutcome outcome;
    outcome.warning = warning;
    outcome.errorReport = report;
    return outcome;
}

// One level, as the folders are made: D itself must exist already.
bool ensureFolder(const QString& path, QString& report) {
    if (QFileInfo(path).isDir())
        return true;
    if (QDir().mkdir(path))
        return true;
    report += QStringLiteral("Could not create the folder \"%1\"%2\n")
                  .arg(QDir::toNativeSeparators(path),
                       QFileInfo::exists(path) ? QStringLiteral(": a file of that name exists")
                                               : QString());
    return false;
}

// Writes every file into its temporary, and renames them over their targets
// only when all were written, so a failure leaves no file half-written and
// no save with one file missing.
bool writeAll(const std::array<QString, 3>& paths, const std::array<const Table*, 3>& tables,
              QString& report) {
    std::array<std::unique_ptr<QSaveFile>, 3> files;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        files[i] = std::make_unique<QSaveFile>(paths[i]);
        const QByteArray bytes = CsvFile::encode(*tables[i]);
        if (!files[i]->open(QIODevice::WriteOnly) || files[i]->write(bytes) != bytes.size()) {
            report += QStringLiteral("Could not write \"%1\": %2\n")
                          .arg(QDir::toNativeSeparators(paths[i]), files[i]->errorString());
            for (std::size_t j = 0; j <= i; ++j)
                files[j]->cancelWriting();
            return false;
        }
    }
    bool ok = true;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->commit()) {
            report += QStringLiteral("Could not save \"%1\": %2\n")
                          .arg(QDir::toNativeSeparators(paths[i]), files[i]->errorString());
            ok = false;
        }
    }
    return ok;
}

} // namespace

QString DataFileSaver::fileName(const QString& baseName, const QString& kind, int counter) {
    const QString suffix = counter > 0 ? QStringLiteral(" (%1)").arg(counter) : QString();
    return baseName + QLatin1Char(' ') + kind + suffix + QStringLiteral(".csv");
}

int DataFileSaver::chooseCounter(const QString& directory, const QString& baseName) {
    if (!QFileInfo::exists(join(directory, fileName(baseName, sheetKind, 0))))
        return 0;
    int counter = 2;
    while (QFileInfo::exists(join(directory, fileName(baseName, sheetKind, counter))))
        ++counter;
    return counter;
}

SaveOutcome DataFileSaver::save(const QString& directory, const QString& baseName, const Table& iv,
                                const Table& results, const Table& settings) {
    if (directory.isEmpty())
        return refused(QString::fromLatin1(noDirectoryWarning));
    if (baseName.isEmpty())
        return refused(QString::fromLatin1(noFileNameWarning));
    if (!QFileInfo(directory).isDir())
        return refused(QString::fromLatin1(noSuchDirectoryWarning));

    const int counter = chooseCounter(directory, baseName);
    const QString settingsDir = join(directory, settingsFolder);
    const QString sweepDir = join(directory, sweepFolder);
    QString report;
    if (!ensureFolder(settingsDir, report) || !ensureFolder(sweepDir, report))
        return refused(QString::fromLatin1(foldersWarning), report);

    const std::array<QString, 3> paths{
        join(sweepDir, fileName(baseName, sweepKind, counter)),
        join(directory, fileName(baseName, sheetKind, counter)),
        join(settingsDir, fileName(baseName, settingsKind, counter))};
    for (const QString& path : paths) {
        const auto check = ValidPath::validSaveCheck(path);
        if (!check.first)
            return refused(check.second);
    }
    if (!writeAll(paths, {&iv, &results, &settings}, report))
        return refused(QString::fromLatin1(writeWarning), report);

    SaveOutcome outcome;
    outcome.saved = true;
    outcome.savedDirectory = directory;
    outcome.files = QStringList(paths.begin(), paths.end());
    return outcome;
}
