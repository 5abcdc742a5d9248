// SPDX-License-Identifier: MIT
#include "BackgroundSearch.h"

#include "malvorin/NetworkDefaults.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace {

std::unique_ptr<BackgroundSearch>& firstSearch() {
    static std::unique_ptr<BackgroundSearch> search;
    return search;
}

// The connection type the window's first search will use: the one "Last
// Used" names, USB when it names none or cannot be read (the defaults the
// window then restores are USB too).
QString firstConnectionType() {
    const QString name = QString::fromLatin1(SettingsProfile::lastUsedName);
    const ProfileLoad load = SettingsProfile::readProfile(SettingsProfile::profilePath(name));
    if (load.loaded() && load.values.connectionType == QLatin1String(SettingsKeys::ethernet))
        return QString::fromLatin1(SettingsKeys::ethernet);
    return QString::fromLatin1(SettingsKeys::usb);
}

} // namespace

BackgroundSearch::BackgroundSearch(QString connectionType, malvorin::DiscoveryOptions options)
    : type_(std::move(connectionType)), options_(std::move(options)), thread_([this] { run(); }) {}

BackgroundSearch::~BackgroundSearch() {
    if (thread_.joinable())
        thread_.join();
}

malvorin::DiscoveryOptions BackgroundSearch::windowOptions() {
    malvorin::DiscoveryOptions options;
    options.broadcast_address = malvorin::NetworkDefaults::broadcastAddress();
    options.discovery_port = malvorin::NetworkDefaults::discoveryPort();
    options.tcp_port = malvorin::NetworkDefaults::tcpPort();
    return options;
}

void BackgroundSearch::startFirst() {
    firstSearch().reset();
    firstSearch() = std::make_unique<BackgroundSearch>(firstConnectionType(), windowOptions());
}

std::unique_ptr<BackgroundSearch> BackgroundSearch::takeFirst(const QString& connectionType) {
    std::unique_ptr<BackgroundSearch> search = std::move(firstSearch());
    if (search && search->connectionType() == connectionType)
        return search;
    return nullptr; // a first search of another type ends here
}

void BackgroundSearch::dropFirst() {
    firstSearch().reset();
}

void BackgroundSearch::run() {
    std::optional<DeviceSearch::Result> result;
    std::exception_ptr error;
    try {
        const DeviceSearch search(
            [this](const QString& text, const QString& colour) { post(text, colour); });
        result = search.search(type_, options_);
    } catch (...) {
        error = std::current_exception();
    }
    const std::lock_guard lock(mutex_);
    result_ = std::move(result);
    error_ = error;
    done_ = true;
    notify();
}

void BackgroundSearch::post(const QString& text, const QString& colour) {
    const std::lock_guard lock(mutex_);
    messages_.push_back({text, colour});
    notify();
}

// Called with the mutex held.
void BackgroundSearch::notify() {
    changed_.notify_all();
    if (wake_)
        wake_();
}

DeviceSearch::Result BackgroundSearch::finish(const DeviceSearch::Log& log) {
    QEventLoop loop;
    bool woken = false;
    // An event loop that ended without being woken was ended from outside
    // (the application quitting); the rest is then waited for plainly.
    bool servingEvents = QCoreApplication::instance() != nullptr;
    std::unique_lock lock(mutex_);
    wake_ = [&loop, &woken] {
        QMetaObject::invokeMethod(
            &loop,
            [&loop, &woken] {
                woken = true;
                loop.quit();
            },
            Qt::QueuedConnection);
    };
    for (;;) {
        while (!messages_.empty()) {
            const Message message = messages_.front();
            messages_.pop_front();
            lock.unlock();
            log(message.text, message.colour);
            lock.lock();
        }
        if (done_)
            break;
        if (!servingEvents) {
            changed_.wait(lock);
            continue;
        }
        woken = false;
        lock.unlock();
        loop.exec();
        lock.lock();
        servingEvents = woken;
    }
    wake_ = nullptr;
    lock.unlock();
    thread_.join();
    if (error_)
        std::rethrow_exception(error_);
    return result_.value_or(DeviceSearch::Result{});
}
