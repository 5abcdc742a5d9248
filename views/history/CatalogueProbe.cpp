// SPDX-License-Identifier: MIT
#include "views/history/CatalogueProbe.h"

#include "measurement/catalogue/Catalogue.h"

#include <QMetaObject>
#include <QThread>

// Runs each question on a fresh thread and queues the outcome back to this object's thread, the
// one place where busy_ changes.
CatalogueProbe::CatalogueProbe(QObject* parent) : QObject(parent) {}

CatalogueProbe::~CatalogueProbe() {
    if (thread_)
        thread_->wait();
}

bool CatalogueProbe::probe(const QString& url) {
    if (busy_)
        return false;
    // Assigning a new QThread below destroys the old one, which must have finished by then.
    if (thread_)
        thread_->wait(); // ended already: its answer came
    busy_ = true;
    thread_.reset(QThread::create([this, url] {
        QString problem;
        {
            // Opened and closed on this thread, as its connection must be.
            auto opened = Catalogue::open(url);
            problem = opened.ok() ? QString() : opened.error;
        }
        QMetaObject::invokeMethod(
            this,
            [this, url, problem] {
                // Cleared before the signal, so a slot connected directly to answered can call
                // probe again.
                busy_ = false;
                emit answered(url, problem);
            },
            Qt::QueuedConnection);
    }));
    thread_->setObjectName(QStringLiteral("catalogue probe"));
    thread_->start();
    return true;
}
