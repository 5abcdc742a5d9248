// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/catalogue/FlushOutcome.h"
#include "measurement/catalogue/RunDocument.h"
#include "measurement/catalogue/StoreOutcome.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>
#include <memory>

class CatalogueStore;

// Stores the window's runs in the catalogue on a thread of its own, so a lab
// catalogue across the network never holds up the window. The thread has its
// own CatalogueStore and so its own connections; requests are served in the
// order they were made, and each answer comes back as a signal on the
// thread that owns the writer.
//
// Destroying the writer waits until every run handed over has been stored.
class CatalogueWriter : public QObject {
    Q_OBJECT

public:
    CatalogueWriter(const QString& labUrl, const QString& localUrl, QObject* parent = nullptr);
    ~CatalogueWriter() override;

    void store(const RunDocument& document);
    // Sends the runs waiting in the local catalogue to the lab catalogue.
    void flushPending();
    // Later runs go to these catalogues.
    void setUrls(const QString& labUrl, const QString& localUrl);

signals:
    void stored(const StoreOutcome& outcome, const QUuid& uuid);
    void flushed(const FlushOutcome& outcome);

private:
    template <typename Work> void post(Work&& work);

    QThread thread_;
    QObject* worker_; // lives on thread_; the store is used there only
    std::unique_ptr<CatalogueStore> store_;
};

Q_DECLARE_METATYPE(StoreOutcome)
Q_DECLARE_METATYPE(FlushOutcome)
