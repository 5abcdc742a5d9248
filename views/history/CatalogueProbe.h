// SPDX-License-Identifier: MIT
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QThread;

// Asks a catalogue address whether it answers, by opening it on a thread of
// its own (a lab server may take its connect time-out to say nothing), and
// says so by signal on the prober's thread. One question at a time.
class CatalogueProbe : public QObject {
    Q_OBJECT

public:
    explicit CatalogueProbe(QObject* parent = nullptr);
    // Waits for a question under way.
    ~CatalogueProbe() override;

    // False when a question is still under way.
    bool probe(const QString& url);
    bool busy() const { return busy_; }

signals:
    // problem is empty when the catalogue answered.
    void answered(const QString& url, const QString& problem);

private:
    std::unique_ptr<QThread> thread_;
    bool busy_ = false;
};
