// SPDX-License-Identifier: MIT
#pragma once

#include "measurement/queue/QueueItem.h"

#include <QJsonObject>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class RunStarter;

// Runs and maps queued to run unattended, one after another through a
// front end's run starter: each item starts as a run through the API
// would, the next when the starter tells that the last has ended (its
// records written, the instrument idle). A failed item does not stop the
// queue unless asked; a start refused because another run is under way
// (the window's own) is tried again when that run ends. The whole queue
// is written to its file after every change and read back on load, where
// nothing starts until run all is asked for. Lives on the starter's thread.
class RunQueue : public QObject {
    Q_OBJECT

public:
    RunQueue(RunStarter& starter, QString file, QObject* parent = nullptr);

    // Reads `file` if present; an item found running is Waiting again;
    // never starts anything. A file that cannot be read is kept aside as
    // "NAME.broken.json" and the queue starts empty: the message says so.
    std::optional<QString> load();
    const std::vector<QueueItem>& items() const { return items_; }
    const QueueItem* item(const QString& id) const;

    struct Added {
        QString id;
        QString error;
    };
    // Checked exactly as a start of a run/map; refused: error set, nothing added.
    Added add(QueueItem::Kind kind, const QJsonObject& options, const QString& addedBy);
    bool remove(const QString& id); // not the running item
    bool move(const QString& id, int toIndex);
    void runAll();            // starts (or resumes) with the first Waiting item
    void pauseAfterCurrent(); // the running item finishes, nothing further starts
    // A waiting item -> Skipped; the running one is stopped and becomes Skipped.
    bool skip(const QString& id);
    void setStopOnFailure(bool stop); // default false: a failed item does not stop the queue
    bool stopOnFailure() const { return stopOnFailure_; }
    bool active() const { return active_; } // run all asked for and not paused/finished
    QJsonObject toJson() const;             // {"active":bool,"stopOnFailure":bool,"items":[...]}

    // Who added an item when no token named the client, and the window.
    static constexpr char addedByWindow[] = "window";
    static constexpr char addedByLoopback[] = "api";
    // At most this many items, and a file of at most this many bytes.
    static constexpr int maxItems = 1000;
    static constexpr qint64 maxFileBytes = 8 * 1024 * 1024;

signals:
    void changed();  // any item, order or state changed
    void finished(); // no waiting item left while active
    void
    message(const QString& text); // for the window's log: "Queue: started item 2 of 3 (SAMPLE)"

private:
    int indexOf(const QString& id) const;
    int runningIndex() const;
    void startNext();
    void runEnded(const QString& runId);
    void finishItem(int index);
    void stopAfterFailure();
    QString label(int index) const;
    void changedAndSaved();
    void save();
    std::optional<QString> readFile(std::vector<QueueItem>& items, bool& stopOnFailure) const;
    QString keepAside();
    bool claimFile();

    RunStarter& starter_;
    QString file_;
    std::vector<QueueItem> items_;
    bool active_ = false;
    bool stopOnFailure_ = false;
    QString skipping_;          // the running item a skip has stopped
    bool waitsForIdle_ = false; // the next start was refused as busy
    bool saving_ = true;        // false while a broken file could not be kept aside
    QString saveError_;         // the last save's failure, told once
    // One program a queue file: the window and fpp-server both keep theirs
    // in the profile folder, and two writers would overwrite each other.
    std::unique_ptr<QLockFile> lock_;
    QString inUse_; // why the file is another program's, once found so
};
