// SPDX-License-Identifier: MIT
#include "RunQueue.h"

#include "measurement/CheckedRun.h"
#include "measurement/queue/QueueOutcome.h"
#include "measurement/queue/QueueRequest.h"
#include "measurement/request/RunStarter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QSaveFile>
#include <QSet>
#include <QUuid>
#include <algorithm>

namespace {

using State = QueueItem::State;

// How a message names an item's end.
QString endedWord(State state) {
    switch (state) {
    case State::Done:
        return QStringLiteral("done");
    case State::Warning:
        return QStringLiteral("ended with a warning");
    case State::Failed:
        return QStringLiteral("failed");
    case State::Skipped:
        return QStringLiteral("skipped");
    case State::Stopped:
        return QStringLiteral("stopped");
    // A pending item has no end to name, so it falls back to stateName() below. With no default
    // case, a compiler can warn when a new state is not handled here.
    case State::Waiting:
    case State::Running:
        break;
    }
    return QueueItem::stateName(state);
}

// Who started a run, as its records name it: the token's fingerprint, or
// nobody for the window and a loopback client without a token.
QString startedBy(const QString& addedBy) {
    // Both markers are fixed words, not fingerprints: passed on, they would enter the records as
    // if they were a token's.
    return addedBy == QLatin1String(RunQueue::addedByWindow) ||
                   addedBy == QLatin1String(RunQueue::addedByLoopback)
               ? QString()
               : addedBy;
}

} // namespace

RunQueue::RunQueue(RunStarter& starter, QString file, QObject* parent)
    : QObject(parent), starter_(starter), file_(std::move(file)) {
    // The starter tells while it finishes a run; the next item starts once
    // that has returned. A queue gone by then is told nothing.
    const QPointer<RunQueue> self(this);
    // The queue is also the context object of the queued call, so a call still waiting in the
    // event loop is dropped if the queue is destroyed first. That is why the inner lambda needs no
    // test of its own.
    starter_.addEndObserver([self](const QString& runId) {
        if (self)
            QMetaObject::invokeMethod(
                self.data(), [self, runId] { self->runEnded(runId); }, Qt::QueuedConnection);
    });
}

const QueueItem* RunQueue::item(const QString& id) const {
    // The pointer leads into items_, so it holds only until the list next changes: an add, remove,
    // move or load can leave it on another item or on freed memory.
    const int index = indexOf(id);
    return index < 0 ? nullptr : &items_[std::size_t(index)];
}

int RunQueue::indexOf(const QString& id) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id)
            return int(i);
    return -1;
}

int RunQueue::runningIndex() const {
    // At most one item is Running: startNext() starts one only while this gives -1, and load()
    // turns a Running item back into Waiting.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].state == State::Running)
            return int(i);
    return -1;
}

QString RunQueue::label(int index) const {
    // The index must be valid and counts from 0, so index 1 of three items reads "item 2 of 3".
    // The sample is filled in last, because a later arg() would also replace a "%1" inside its
    // text.
    return QStringLiteral("item %1 of %2 (%3)")
        .arg(index + 1)
        .arg(items_.size())
        .arg(items_[std::size_t(index)].sample);
}

RunQueue::Added RunQueue::add(QueueItem::Kind kind, const QJsonObject& options,
                              const QString& addedBy) {
    Added added;
    // The lock comes first: without it save() returns without writing, and the item would be
    // accepted but lost at the end of the program.
    if (!claimFile()) {
        added.error = inUse_;
        return added;
    }
    if (items_.size() >= std::size_t(maxItems)) {
        added.error =
            QStringLiteral("The queue holds %1 items, the most it takes; remove some first")
                .arg(maxItems);
        return added;
    }
    // The parsed request serves only for the checks and the sample name. The item keeps the
    // options as given, and startNext() parses them again.
    const RunOptions::Parsed parsed = QueueRequest::of(kind, options);
    if (!parsed.request) {
        added.error = parsed.error;
        return added;
    }
    if (const auto problem = CheckedRun::settingsProblem(parsed.request->settings)) {
        added.error = *problem;
        return added;
    }
    QueueItem item;
    item.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    item.kind = kind;
    item.options = options;
    item.sample = parsed.request->sample;
    item.addedBy = addedBy;
    item.added = QDateTime::currentDateTime();
    items_.push_back(item);
    added.id = item.id;
    // The label is made after push_back so that it counts the new item: a third one reads "item 3
    // of 3".
    emit message(QStringLiteral("Queue: added %1").arg(label(int(items_.size()) - 1)));
    changedAndSaved();
    return added;
}

bool RunQueue::remove(const QString& id) {
    const int index = indexOf(id);
    if (index < 0 || items_[std::size_t(index)].state == State::Running)
        return false;
    // Taken before the erase, since afterwards the index names the following item or none.
    const QString what = label(index);
    items_.erase(items_.begin() + index);
    emit message(QStringLiteral("Queue: removed %1").arg(what));
    changedAndSaved();
    return true;
}

bool RunQueue::move(const QString& id, int toIndex) {
    const int from = indexOf(id);
    // toIndex is the place the item has after the move, so the last valid one is size - 1. The
    // item's state does not matter: a running or ended item moves as well.
    if (from < 0 || toIndex < 0 || toIndex >= int(items_.size()))
        return false;
    if (from == toIndex)
        return true;
    // The rotation shifts only the items between the two places and keeps their order. With A B C
    // D, moving 0 to 2 rotates the first three to give B C A D; moving 3 to 1 rotates the last
    // three to give A D B C.
    const auto first = items_.begin();
    if (from < toIndex)
        std::rotate(first + from, first + from + 1, first + toIndex + 1);
    else
        std::rotate(first + toIndex, first + from, first + from + 1);
    changedAndSaved();
    return true;
}

void RunQueue::runAll() {
    if (!active_) {
        active_ = true;
        emit message(QStringLiteral("Queue: run all"));
        changedAndSaved();
    }
    // Called even if the queue was already active: it does nothing while an item runs, and
    // otherwise tries again a start that was refused as busy.
    startNext();
}

void RunQueue::pauseAfterCurrent() {
    if (!active_)
        return;
    // Only the flag changes; the run under way is not touched. Its end still reaches finishItem(),
    // and startNext() then finds the queue inactive and starts nothing.
    active_ = false;
    const int running = runningIndex();
    emit message(running < 0 ? QStringLiteral("Queue: paused")
                             : QStringLiteral("Queue: pauses after %1").arg(label(running)));
    changedAndSaved();
}

bool RunQueue::skip(const QString& id) {
    const int index = indexOf(id);
    if (index < 0)
        return false;
    QueueItem& item = items_[std::size_t(index)];
    if (item.state == State::Waiting) {
        item.state = State::Skipped;
        emit message(QStringLiteral("Queue: skipped %1").arg(label(index)));
        changedAndSaved();
        return true;
    }
    // An item that has ended keeps its state and result.
    if (item.state != State::Running)
        return false;
    // It becomes Skipped when its run has ended, the instrument idle.
    skipping_ = item.id;
    // The item stays Running until runEnded() arrives, which keeps startNext() from starting
    // another in the meantime. finishItem() knows the skip by the id in skipping_.
    starter_.stop();
    emit message(QStringLiteral("Queue: skipping %1, its run is stopped").arg(label(index)));
    return true;
}

void RunQueue::setStopOnFailure(bool stop) {
    if (stop == stopOnFailure_)
        return;
    stopOnFailure_ = stop;
    changedAndSaved();
}

QJsonObject RunQueue::toJson() const {
    QJsonArray items;
    for (const QueueItem& item : items_)
        items.append(item.toJson());
    return {{QStringLiteral("active"), active_},
            {QStringLiteral("stopOnFailure"), stopOnFailure_},
            {QStringLiteral("items"), items}};
}

// The first waiting item starts; one that cannot start at all fails and
// the next is tried. A start refused because another run is under way
// waits for that run's end.
void RunQueue::startNext() {
    // The loop goes round again only to try the next item after a failed start. Each such pass
    // turns one Waiting item into Failed, so it comes to an end; a successful start ends it
    // through runningIndex().
    while (active_ && runningIndex() < 0) {
        const auto next = std::find_if(items_.begin(), items_.end(), [](const QueueItem& item) {
            return item.state == State::Waiting;
        });
        if (next == items_.end()) {
            // The queue turns itself off when nothing is left, so an item added later waits until
            // run all is asked for again.
            active_ = false;
            waitsForIdle_ = false;
            emit message(QStringLiteral("Queue: finished"));
            changedAndSaved();
            emit finished();
            return;
        }
        const int index = int(next - items_.begin());
        QueueItem& item = *next;
        // An item read from the file has not passed the checks of add() in this session, so its
        // members may be refused here. That is treated like a refused start, with the parse error
        // as the reason.
        const RunOptions::Parsed parsed = QueueRequest::of(item.kind, item.options);
        RunStarter::Started started;
        if (parsed.request) {
            RunRequest request = *parsed.request;
            request.startedBy = startedBy(item.addedBy);
            started = starter_.start(request);
        } else {
            started.refusal = parsed.error;
        }
        // Busy is no failure: the item stays Waiting and runEnded() brings the queue back here.
        // waitsForIdle_ keeps the message from being repeated when the retry is refused as well.
        if (started.id.isEmpty() && started.busy) {
            if (!waitsForIdle_)
                emit message(
                    QStringLiteral("Queue: %1 waits: %2").arg(label(index), started.refusal));
            waitsForIdle_ = true;
            return;
        }
        waitsForIdle_ = false;
        if (started.id.isEmpty()) {
            item.state = State::Failed;
            item.result = started.refusal;
            emit message(QStringLiteral("Queue: %1 failed: %2").arg(label(index), item.result));
            changedAndSaved();
            // This clears active_, so the continue below ends the loop instead of trying the next
            // item.
            if (stopOnFailure_)
                stopAfterFailure();
            continue;
        }
        item.state = State::Running;
        // runEnded() compares this id to tell the item's own run from others.
        item.runId = started.id;
        item.result.clear();
        emit message(QStringLiteral("Queue: started %1").arg(label(index)));
        changedAndSaved();
    }
}

void RunQueue::runEnded(const QString& runId) {
    const int running = runningIndex();
    // With no item of the queue running, the end of any run is the moment to retry a start that
    // was refused as busy.
    if (running >= 0) {
        if (items_[std::size_t(running)].runId != runId)
            return; // another's run; ours is still under way
        finishItem(running);
    }
    startNext();
}

void RunQueue::finishItem(int index) {
    QueueItem& item = items_[std::size_t(index)];
    const QueueOutcome outcome =
        QueueOutcome::of(starter_.run(item.runId), starter_.document(item.runId));
    // A skip wins over the run's outcome, even if the run completed before the stop took hold. The
    // item is then not Failed, so stopOnFailure_ does not pause the queue for it; the result text
    // is still the run's.
    const bool skipped = skipping_ == item.id;
    skipping_.clear();
    item.state = skipped ? State::Skipped : outcome.state;
    item.result = outcome.result;
    emit message(QStringLiteral("Queue: %1 %2%3")
                     .arg(label(index), endedWord(item.state),
                          item.result.isEmpty() ? QString() : QStringLiteral(": ") + item.result));
    changedAndSaved();
    if (item.state == State::Failed && stopOnFailure_)
        stopAfterFailure();
}

void RunQueue::stopAfterFailure() {
    // After a pause the queue is already inactive, and a second message would give the wrong
    // reason for it.
    if (!active_)
        return;
    active_ = false;
    emit message(QStringLiteral("Queue: paused after a failed item, as asked"));
    changedAndSaved();
}

void RunQueue::changedAndSaved() {
    // The save comes first, so that a receiver of changed() finds the file already written, unless
    // the save failed.
    save();
    emit changed();
}

// The whole queue, written to a temporary beside the file and renamed over
// it: a crash leaves the old queue or the new, never half of one.
void RunQueue::save() {
    // An empty file name means a queue kept in memory only. The lock is asked for again at each
    // save as long as it is not held.
    if (!saving_ || file_.isEmpty() || !claimFile())
        return;
    const QByteArray bytes = QJsonDocument(toJson()).toJson(QJsonDocument::Indented);
    // QSaveFile does not create missing folders.
    QDir().mkpath(QFileInfo(file_).absolutePath());
    QSaveFile file(file_);
    QString problem;
    // The steps stop at the first that fails, and the error text is read before cancelWriting().
    // Without a commit the old file stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        problem = file.errorString();
        file.cancelWriting();
    } else if (!file.commit()) {
        problem = file.errorString();
    }
    if (problem.isEmpty()) {
        saveError_.clear();
        return;
    }
    const QString text = QStringLiteral("Queue: could not save the queue to %1: %2")
                             .arg(QDir::toNativeSeparators(file_), problem);
    // The same failure would otherwise be logged at each change. A successful save clears
    // saveError_, so a later failure is told again even if its text is the same.
    if (text != saveError_)
        emit message(text);
    saveError_ = text;
}

// Takes the queue file's lock once; a lock left by a program that has
// ended is taken over. False, with inUse_ saying whose it is, while
// another program holds it.
bool RunQueue::claimFile() {
    // Once taken, the lock is kept in lock_ and released when the queue is destroyed.
    if (file_.isEmpty() || lock_)
        return true;
    QDir().mkpath(QFileInfo(file_).absolutePath());
    auto lock = std::make_unique<QLockFile>(file_ + QStringLiteral(".lock"));
    // Zero turns off expiry by age. With QLockFile's default of 30 seconds, a lock held through a
    // long run could be taken for stale while its owner is still alive.
    lock->setStaleLockTime(0);
    // A timeout of 0 tries once and returns, so the calling thread is not held up.
    if (lock->tryLock(0)) {
        lock_ = std::move(lock);
        inUse_.clear();
        return true;
    }
    qint64 pid = 0;
    QString host, application;
    lock->getLockInfo(&pid, &host, &application);
    inUse_ = QStringLiteral("The queue in %1 is in use by another program (%2, process %3): "
                            "close it to use the queue here")
                 .arg(QDir::toNativeSeparators(file_),
                      application.isEmpty() ? QStringLiteral("unknown") : application)
                 .arg(pid);
    return false;
}

std::optional<QString> RunQueue::load() {
    // The lock is taken before reading, so the file is not read while another program that takes
    // the same lock owns it.
    if (!claimFile()) {
        emit message(QStringLiteral("Queue: ") + inUse_);
        return inUse_;
    }
    // No file is the normal case of a first start, not an error.
    if (!QFileInfo::exists(file_))
        return std::nullopt;
    std::vector<QueueItem> loaded;
    bool stop = false;
    // readFile() fills a separate list, so items read before the problem was found do not end up
    // in the queue.
    if (const auto problem = readFile(loaded, stop)) {
        items_.clear();
        active_ = false;
        const QString text = QStringLiteral("The queue in %1 could not be read: %2. %3")
                                 .arg(QDir::toNativeSeparators(file_), *problem, keepAside());
        emit message(QStringLiteral("Queue: ") + text);
        emit changed();
        return text;
    }
    // An item that was running when the program ended runs again, from its
    // start, when the user asks for the queue to run.
    for (QueueItem& item : loaded)
        if (item.state == State::Running) {
            item.state = State::Waiting;
            item.runId.clear();
            item.result.clear();
        }
    items_ = std::move(loaded);
    stopOnFailure_ = stop;
    // toJson() writes "active" to the file, but it is not taken up here: a loaded queue stays idle
    // until runAll().
    active_ = false;
    emit changed();
    return std::nullopt;
}

std::optional<QString> RunQueue::readFile(std::vector<QueueItem>& items,
                                          bool& stopOnFailure) const {
    QFile file(file_);
    if (!QFileInfo(file_).isFile())
        return QStringLiteral("it is no regular file");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // One byte more than allowed is asked for: 8388609 bytes read show that the file exceeds 8 MiB
    // (8388608) without taking in all of it.
    const QByteArray bytes = file.read(maxFileBytes + 1);
    if (bytes.size() > maxFileBytes)
        return QStringLiteral("it is larger than %1 MiB").arg(maxFileBytes / (1024 * 1024));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        return QStringLiteral("it is no JSON (%1 at offset %2)")
            .arg(error.errorString())
            .arg(error.offset);
    const QJsonObject object = document.object();
    const QJsonValue list = object.value(QStringLiteral("items"));
    if (!document.isObject() || !list.isArray())
        return QStringLiteral("it holds no \"items\" list");
    const QJsonValue stop = object.value(QStringLiteral("stopOnFailure"));
    // A missing member is accepted and reads as false below. A value of another type is refused,
    // since toBool() would quietly make it false.
    if (!stop.isUndefined() && !stop.isBool())
        return QStringLiteral("\"stopOnFailure\" must be true or false");
    stopOnFailure = stop.toBool();
    const QJsonArray array = list.toArray();
    if (array.size() > maxItems)
        return QStringLiteral("it holds %1 items, more than the %2 a queue takes")
            .arg(array.size())
            .arg(maxItems);
    QSet<QString> ids;
    for (int i = 0; i < array.size(); ++i) {
        QString problem;
        // toObject() of anything else is an empty object, so fromJson() may complain of a missing
        // member; the check below puts the real reason in its place.
        auto item = QueueItem::fromJson(array[i].toObject(), problem);
        if (!array[i].isObject())
            problem = QStringLiteral("it is no object");
        if (!item || !array[i].isObject())
            return QStringLiteral("item %1: %2").arg(i + 1).arg(problem);
        // indexOf() returns the first match, so remove, move and skip could not reach a second
        // item with the same id.
        if (ids.contains(item->id))
            return QStringLiteral("item %1: its id %2 is another item's").arg(i + 1).arg(item->id);
        ids.insert(item->id);
        items.push_back(*item);
    }
    return std::nullopt;
}

// Moves a file that could not be read to "NAME.broken.json" (or
// "NAME.broken 2.json" where that is taken), so that the next save does not
// write over what it held. Says where it went.
QString RunQueue::keepAside() {
    const QFileInfo info(file_);
    const QString stem = info.dir().filePath(info.completeBaseName() + QStringLiteral(".broken"));
    QString target = stem + QStringLiteral(".json");
    // The numbers run up to 999. If all names are taken, target still exists after the loop and
    // the test below refuses it, so no file kept earlier is overwritten.
    for (int n = 2; QFileInfo::exists(target) && n < 1000; ++n)
        target = stem + QStringLiteral(" %1.json").arg(n);
    // The copy is for when the rename fails. The original then stays in place and the next save
    // may replace it, as its content is already kept.
    if (!QFileInfo::exists(target) && (QFile::rename(file_, target) || QFile::copy(file_, target)))
        return QStringLiteral("It was kept as %1 and the queue starts empty.")
            .arg(QDir::toNativeSeparators(target));
    // From here on save() returns early, which leaves the unread file as it is.
    saving_ = false;
    return QStringLiteral("It could not be kept aside: the queue starts empty and is not saved "
                          "until %1 is moved away.")
        .arg(QDir::toNativeSeparators(file_));
}
