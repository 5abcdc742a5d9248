// SPDX-License-Identifier: MIT
#include "measurement/files/DataFileSaver.h"

#include "measurement/files/CsvFile.h"
#include "measurement/files/SaveTarget.h"
#include "measurement/files/StagedFile.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

const QString sweepKind = QStringLiteral("Current-voltage-sweep");
const QString sheetKind = QStringLiteral("Sheet-resistance");
const QString settingsKind = QStringLiteral("Settings");
const QString sweepFolder = QStringLiteral("I-V");
const QString settingsFolder = QStringLiteral("Settings");

// The paths the saver returns, and the run document lists, have '/' on every
// system, the form Qt reads everywhere; a directory typed with the native
// separator is brought to that form first, so that no path mixes the two.
// Messages show the paths native.
QString join(const QString& directory, const QString& name) {
    const QString folder = QDir::fromNativeSeparators(directory);
    if (folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

SaveOutcome refused(const QString& warning, const QString& report = QString()) {
    SaveOutcome outcome;
    outcome.warning = warning;
    outcome.errorReport = report;
    return outcome;
}

// One level, as the folders are made: D itself must exist already.
bool ensureFolder(const QString& path, QString& report) {
    // Another save may make the folder at the same moment: what counts is
    // that it is there afterwards.
    if (QDir().mkdir(path) || QFileInfo(path).isDir())
        return true;
    report += QStringLiteral("Could not create the folder \"%1\"%2\n")
                  .arg(QDir::toNativeSeparators(path),
                       QFileInfo::exists(path) ? QStringLiteral(": a file of that name exists")
                                               : QString());
    return false;
}

QString writeFailure(const QString& folder, const QString& reason) {
    return QStringLiteral("Unable to write data files in \"%1\" (%2), saving cancelled")
        .arg(QDir::toNativeSeparators(folder), reason);
}

// The three kinds in the order they are written and claimed, each with its
// folder under D ("" = D itself).
struct FileKind {
    const QString& kind;
    const QString& folder;
};
const QString inDirectory;
const std::array<FileKind, 3> kinds{FileKind{sweepKind, sweepFolder},
                                    FileKind{sheetKind, inDirectory},
                                    FileKind{settingsKind, settingsFolder}};

QString folderOf(const QString& directory, const FileKind& kind) {
    return kind.folder.isEmpty() ? directory : join(directory, kind.folder);
}

std::array<QString, 3> pathsFor(const QString& directory, const QString& baseName, int counter) {
    std::array<QString, 3> paths;
    for (std::size_t i = 0; i < kinds.size(); ++i)
        paths[i] = join(folderOf(directory, kinds[i]),
                        DataFileSaver::fileName(baseName, kinds[i].kind, counter));
    return paths;
}

QString counterSuffix(int counter) {
    return counter > 0 ? QStringLiteral(" (%1)").arg(counter) : QString();
}

int nextCounter(int counter) {
    return counter == 0 ? 2 : counter + 1;
}

// Claims the names of one counter in order. When one is taken or fails, the
// names already claimed are given back and `failed` tells which one it was.
StagedFile::Claim claimSet(const std::vector<StagedFile*>& staged, const QStringList& paths,
                           int& failed) {
    for (int i = 0; i < paths.size(); ++i) {
        const StagedFile::Claim claim = staged[std::size_t(i)]->claim(paths[i]);
        if (claim == StagedFile::Claim::Done)
            continue;
        for (int j = 0; j < i; ++j)
            staged[std::size_t(j)]->release();
        failed = i;
        return claim;
    }
    return StagedFile::Claim::Done;
}

// Writes every file into its temporary, and moves them to their names only
// when all were written, so a failure leaves no file half-written, no save
// with one file missing, and every earlier file as it was. A name that is
// taken, by an earlier save or one running at the same moment, moves all
// files to the next counter. The document, when there is one, is made for
// each counter tried, so that it names the files as they are finally called.
SaveOutcome writeAll(const QString& directory, const QString& baseName,
                     const std::array<const Table*, 3>& tables,
                     const DataFileSaver::Document& document) {
    std::array<StagedFile, 3> staged;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const QString folder = folderOf(directory, kinds[i]);
        if (!staged[i].write(folder, CsvFile::encode(*tables[i])))
            return refused(writeFailure(folder, staged[i].error()),
                           QStringLiteral("Could not write a file in \"%1\": %2\n")
                               .arg(QDir::toNativeSeparators(folder), staged[i].error()));
    }
    constexpr int maxAttempts = 10000;
    int counter = DataFileSaver::chooseCounter(directory, baseName);
    for (int attempt = 0; attempt < maxAttempts; ++attempt, counter = nextCounter(counter)) {
        const std::array<QString, 3> csvPaths = pathsFor(directory, baseName, counter);
        QStringList paths(csvPaths.begin(), csvPaths.end());
        std::vector<StagedFile*> files{&staged[0], &staged[1], &staged[2]};
        // Removed with its temporary when this counter is given up.
        std::unique_ptr<StagedFile> documentFile;
        if (document) {
            paths.append(join(directory, DataFileSaver::documentName(baseName, counter)));
            documentFile = std::make_unique<StagedFile>();
            if (!documentFile->write(directory, document(paths)))
                return refused(
                    writeFailure(directory, documentFile->error()),
                    QStringLiteral("Could not write a file in \"%1\": %2\n")
                        .arg(QDir::toNativeSeparators(directory), documentFile->error()));
            files.push_back(documentFile.get());
        }
        int failed = 0;
        const StagedFile::Claim claim = claimSet(files, paths, failed);
        if (claim == StagedFile::Claim::Taken)
            continue;
        const StagedFile& failedFile = *files[std::size_t(failed)];
        if (claim == StagedFile::Claim::Failed)
            return refused(writeFailure(failedFile.folder(), failedFile.error()),
                           QStringLiteral("Could not save \"%1\": %2\n")
                               .arg(QDir::toNativeSeparators(paths[failed]), failedFile.error()));
        SaveOutcome outcome;
        outcome.saved = true;
        outcome.files = paths;
        return outcome;
    }
    return refused(writeFailure(directory, QStringLiteral("no free file name")));
}

} // namespace

QString DataFileSaver::fileName(const QString& baseName, const QString& kind, int counter) {
    return baseName + QLatin1Char(' ') + kind + counterSuffix(counter) + QStringLiteral(".csv");
}

QString DataFileSaver::documentName(const QString& baseName, int counter) {
    return baseName + QStringLiteral(" Run") + counterSuffix(counter) + QStringLiteral(".json");
}

int DataFileSaver::chooseCounter(const QString& directory, const QString& baseName) {
    const auto taken = [&](int counter) {
        const std::array<QString, 3> paths = pathsFor(directory, baseName, counter);
        return std::any_of(paths.begin(), paths.end(),
                           [](const QString& path) { return QFileInfo::exists(path); });
    };
    int counter = 0;
    while (taken(counter))
        counter = nextCounter(counter);
    return counter;
}

SaveOutcome DataFileSaver::save(const QString& directory, const QString& baseName, const Table& iv,
                                const Table& results, const Table& settings,
                                const Document& document) {
    // Checked again: the folder may have gone or changed during the run.
    if (const auto problem = SaveTarget::problem(directory, baseName))
        return refused(*problem);

    const QString settingsDir = join(directory, settingsFolder);
    const QString sweepDir = join(directory, sweepFolder);
    QString report;
    if (!ensureFolder(settingsDir, report) || !ensureFolder(sweepDir, report))
        return refused(QString::fromLatin1(foldersWarning), report);

    SaveOutcome outcome = writeAll(directory, baseName, {&iv, &results, &settings}, document);
    if (outcome.saved)
        outcome.savedDirectory = QDir::fromNativeSeparators(directory);
    return outcome;
}
