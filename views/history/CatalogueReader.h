// SPDX-License-Identifier: MIT
#pragma once

#include "views/history/CataloguePage.h"

#include <QObject>
#include <QThread>
#include <memory>

class Catalogue;

// Reads a catalogue for the History view on a thread of its own, so neither
// a long history nor a lab catalogue across the network holds up the window.
// Requests are served in order; each answer comes back as pageRead on the
// thread that owns the reader.
//
// A first page (offset 0) asks the lab catalogue; when it cannot be read and
// the station has a catalogue of its own, that one is read instead, and the
// later pages of the same listing come from the same catalogue. For half a
// minute after the lab was found away new listings read the station's own
// catalogue at once, then the lab is asked again.
class CatalogueReader : public QObject {
    Q_OBJECT

public:
    explicit CatalogueReader(QObject* parent = nullptr);
    ~CatalogueReader() override;

    // The catalogues to read from now on; an empty or equal local address
    // means there is nothing to fall back on.
    void setUrls(const QString& labUrl, const QString& localUrl);

    // Asks for `limit` runs matching filter after the first `offset`; the
    // answer carries the ticket returned.
    int read(const RunFilter& filter, int offset, int limit);

signals:
    void pageRead(const CataloguePage& page);

private:
    class Worker;
    template <typename Work> void post(Work&& work);

    QThread thread_;
    QObject* context_;               // lives on thread_
    std::unique_ptr<Worker> worker_; // used on thread_ only
    int lastTicket_ = 0;
};
