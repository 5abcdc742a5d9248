// SPDX-License-Identifier: MIT
#include "BackgroundSearch.h"

#include "malvorin/NetworkDefaults.h"
#include "measurement/files/SettingsKeys.h"
#include "measurement/files/SettingsProfile.h"

namespace {

// Runs one device search on its own thread and hands its messages and outcome to the thread that
// asks for them. run() queues messages through post() and sets done_ last, under mutex_; the taker
// drains the queue with deliver() and gets the outcome, or the search's exception, from result().
// One search begun ahead of time sits in a static slot: startFirst() fills it, takeFirst() empties
// it and dropFirst() ends what is left there.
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
    {
        // Taking the lock lets a callback under way finish, and none starts afterwards, although
        // the search may still post until it is joined.
        const std::lock_guard lock(mutex_);
        news_ = nullptr;
    }
    cancel_ = true;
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
    // Ends and joins the earlier search first; the assignment alone would start the new one while
    // the old still ran.
    firstSearch().reset();
    firstSearch() = std::make_unique<BackgroundSearch>(firstConnectionType(), windowOptions());
}

std::unique_ptr<BackgroundSearch> BackgroundSearch::takeFirst(const QString& connectionType) {
    // The slot is emptied even when the type differs; the unwanted search is then cancelled and
    // joined on return, so this call can block.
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
            [this](const QString& text, const QString& colour) { post(text, colour); }, &cancel_);
        result = search.search(type_, options_);
    } catch (...) {
        error = std::current_exception();
    }
    // Outcome and done_ change under one lock, so whoever sees done_ set also sees the result or
    // the error.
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
    if (news_)
        news_();
}

void BackgroundSearch::onNews(std::function<void()> news) {
    const std::lock_guard lock(mutex_);
    news_ = std::move(news);
    if (news_ && (done_ || !messages_.empty()))
        news_();
}

bool BackgroundSearch::deliver(const DeviceSearch::Log& log) {
    std::unique_lock lock(mutex_);
    while (!messages_.empty()) {
        const Message message = messages_.front();
        messages_.pop_front();
        // Released while logging, so the search can go on posting meanwhile; the message was
        // copied and removed beforehand.
        lock.unlock();
        log(message.text, message.colour);
        lock.lock();
    }
    return done_;
}

void BackgroundSearch::wait() {
    std::unique_lock lock(mutex_);
    // The condition is needed because post() wakes this wait too, and the search may have ended
    // already.
    changed_.wait(lock, [this] { return done_; });
}

DeviceSearch::Result BackgroundSearch::result() {
    wait();
    // The check allows a second call, which returns the same result or throws the same error
    // again.
    if (thread_.joinable())
        thread_.join();
    if (error_)
        std::rethrow_exception(error_);
    return result_.value_or(DeviceSearch::Result{});
}
