// SPDX-License-Identifier: MIT
#pragma once

#include "malvorin/Device.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// Finds the source measure units reachable over one kind of link: serial
// ports that answer the identification exchange, or network instruments that
// answer the discovery broadcast. Progress goes to a log callback as the
// window's message lines (text, colour code); nothing here touches a widget,
// so a search runs on any thread, the log being called on that thread.
class DeviceSearch {
public:
    using Log = std::function<void(const QString& text, const QString& colour)>;

    struct Result {
        QStringList addresses; // in the order found, duplicates kept
        QString warning;       // set when the search found nothing and wants a warning
    };

    // A raised `cancel` ends the search: a greeting waiting for its reply
    // gives up within malvorin::cancelSlice and the search throws
    // malvorin::CancelledError before the next port. nullptr: never.
    explicit DeviceSearch(Log log, const std::atomic<bool>* cancel = nullptr);

    Result searchUsb() const;
    Result searchEthernet(const malvorin::DiscoveryOptions& options = {}) const;
    // Either of the two by connection type; any other type finds nothing.
    Result search(const QString& connectionType,
                  const malvorin::DiscoveryOptions& options = {}) const;

    // The identification exchange on one port: writes "zize hello" and
    // expects exactly "Hello World" and one line feed within 0.1 s.
    enum class Probe { Instrument, Other, Unreachable };
    static Probe probePort(const QString& port, QString* error = nullptr,
                           const std::atomic<bool>* cancel = nullptr);

    // Sends the discovery datagram and gathers the responders' IPv4
    // addresses; no connection is opened to any of them.
    static QStringList discoverAddresses(const malvorin::DiscoveryOptions& options);

private:
    void throwIfCancelled() const;

    Log log_;
    const std::atomic<bool>* cancel_;
};
