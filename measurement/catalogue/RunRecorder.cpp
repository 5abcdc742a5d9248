// SPDX-License-Identifier: MIT
#include "measurement/catalogue/RunRecorder.h"

#include "measurement/RunRecords.h"
#include "measurement/catalogue/CatalogueUrl.h"
#include "measurement/catalogue/InterruptibleStore.h"
#include "measurement/files/DataFileSaver.h"

// Takes a finished run through its records: the document is built, the data files are written, and
// the document goes to the catalogue. record() keeps that order because save() changes
// document.files and catalogue() stores the document as it then stands. The store made here is the
// only state kept between runs.
RunRecorder::RunRecorder(const QString& catalogueUrl, const QString& localUrl)
    : store_(catalogueUrl, localUrl) {}

QString RunRecorder::catalogueUrl(const QString& chosen, const QString& profileFolder) {
    if (!chosen.isEmpty())
        return chosen;
    // A variable that is set but empty counts as not set, since both read as an empty string.
    const QString fromEnvironment = qEnvironmentVariable("FPP_CATALOGUE");
    return fromEnvironment.isEmpty() ? CatalogueUrl::defaultUrl(profileFolder) : fromEnvironment;
}

SaveOutcome RunRecorder::save(const RunResult& result, RunDocument& document,
                              const RunSaving& saving) {
    const RunRecords records = RunRecords::build(result);
    // Made for each set of names tried, so the document lists the files as
    // they are finally called, itself included.
    const auto documentBytes = [&document](const QStringList& files) {
        document.files = files;
        return document.toJsonText();
    };
    SaveOutcome outcome = DataFileSaver::save(saving.directory, saving.baseName, records.iv,
                                              records.results, records.settings, documentBytes);
    // The callback leaves the names it was last given in the document, so a save that failed must
    // clear them.
    document.files = outcome.saved ? outcome.files : QStringList();
    return outcome;
}

void RunRecorder::catalogue(RunRecord& record, const std::atomic<bool>* stop) {
    record.stored =
        stop ? InterruptibleStore::store(store_.labUrl(), store_.localUrl(), record.document, *stop)
             : store_.store(record.document);
    const QString& message = record.stored.message;
    switch (record.stored.status) {
    case StoreOutcome::Status::Stored:
        if (!message.isEmpty())
            record.catalogueLines.append(message);
        break;
    case StoreOutcome::Status::KeptLocally:
        record.catalogueWarnings.append(message);
        break;
    case StoreOutcome::Status::Failed:
        record.catalogueWarnings.append(
            QStringLiteral("The run could not be stored in the catalogue: ") + message);
        break;
    }
}

RunRecord RunRecorder::record(const RunResult& result, const RunContext& context,
                              const std::optional<RunSaving>& saving) {
    RunRecord record;
    record.document = RunDocumentBuilder::build(result, context);
    // A refused, stopped or failed run writes no files and leaves `saved` empty, but it still goes
    // to the catalogue below.
    if (saving && result.outcome == RunOutcome::Completed)
        record.saved = save(result, record.document, *saving);
    catalogue(record);
    return record;
}
