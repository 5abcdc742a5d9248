// SPDX-License-Identifier: MIT
#include "app/CatalogueWriter.h"

#include "measurement/catalogue/CatalogueStore.h"

#include <QMetaObject>

CatalogueWriter::CatalogueWriter(const QString& labUrl, const QString& localUrl, QObject* parent)
    : QObject(parent), worker_(new QObject),
      store_(std::make_unique<CatalogueStore>(labUrl, localUrl)) {
    qRegisterMetaType<StoreOutcome>();
    qRegisterMetaType<FlushOutcome>();
    thread_.setObjectName(QStringLiteral("catalogue"));
    worker_->moveToThread(&thread_);
    // The thread starts with the first piece of work, not with the window.
}

CatalogueWriter::~CatalogueWriter() {
    if (!thread_.isRunning()) { // never given any work
        delete worker_;
        return;
    }
    // Queued behind every run handed over: the store closes its connections
    // on the thread that opened them, then the thread ends.
    post([this] {
        store_.reset();
        thread_.quit();
    });
    thread_.wait();
    delete worker_;
}

template <typename Work> void CatalogueWriter::post(Work&& work) {
    if (!thread_.isRunning())
        thread_.start();
    QMetaObject::invokeMethod(worker_, std::forward<Work>(work), Qt::QueuedConnection);
}

void CatalogueWriter::store(const RunDocument& document) {
    post([this, document] {
        const StoreOutcome outcome = store_->store(document);
        const QUuid uuid = document.uuid;
        QMetaObject::invokeMethod(
            this, [this, outcome, uuid] { emit stored(outcome, uuid); }, Qt::QueuedConnection);
    });
}

void CatalogueWriter::flushPending() {
    post([this] {
        const FlushOutcome outcome = store_->flushPending();
        QMetaObject::invokeMethod(
            this, [this, outcome] { emit flushed(outcome); }, Qt::QueuedConnection);
    });
}

void CatalogueWriter::setUrls(const QString& labUrl, const QString& localUrl) {
    post([this, labUrl, localUrl] { store_ = std::make_unique<CatalogueStore>(labUrl, localUrl); });
}
