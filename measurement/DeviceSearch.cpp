// SPDX-License-Identifier: MIT
#include "DeviceSearch.h"

#include "malvorin/Errors.h"
#include "malvorin/Logging.h"
#include "malvorin/SerialConnection.h"
#include "malvorin/SerialUtils.h"

namespace {

// Turns a search over USB or Ethernet into a list of addresses and progress lines. search() picks
// the link: searchUsb() lists the serial ports and lets probePort() greet them one by one, while
// searchEthernet() leaves the work to the library's discovery and converts and logs its answer. On
// the USB path a failure to list the ports or to reach one becomes a log line, and a raised cancel
// flag leaves the search as an exception.
constexpr std::string_view helloRequest = "zize hello";
constexpr std::string_view helloReply = "Hello World\n";
constexpr double probeSeconds = 0.1;

} // namespace

// The flag is kept as a pointer and must outlive this object. The log is called unchecked, so it
// must hold a callable: an empty std::function throws when called.
DeviceSearch::DeviceSearch(Log log, const std::atomic<bool>* cancel)
    : log_(std::move(log)), cancel_(cancel) {}

void DeviceSearch::throwIfCancelled() const {
    if (cancel_ && cancel_->load())
        throw malvorin::CancelledError("The device search was stopped");
}

// The type is compared exactly, case included: "usb" gives an empty result with neither a log line
// nor a warning.
DeviceSearch::Result DeviceSearch::search(const QString& connectionType,
                                          const malvorin::DiscoveryOptions& options) const {
    if (connectionType == QLatin1String("USB"))
        return searchUsb();
    if (connectionType == QLatin1String("Ethernet"))
        return searchEthernet(options);
    return {};
}

DeviceSearch::Probe DeviceSearch::probePort(const QString& port, QString* error,
                                            const std::atomic<bool>* cancel) {
    const auto fail = [error](const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return Probe::Unreachable;
    };
    std::unique_ptr<malvorin::SerialConnection> serial;
    // Opening and writing are kept apart from reading, because a failure here means Unreachable
    // and fills `error`, while a failure to read means Other and leaves `error` untouched.
    try {
        serial = std::make_unique<malvorin::SerialConnection>(port.toStdString(), probeSeconds,
                                                              probeSeconds);
        serial->setCancelFlag(cancel);
        serial->write(helloRequest);
    } catch (const malvorin::Error& e) {
        return fail(e);
    }
    try {
        return serial->readWithin(probeSeconds) == helloReply ? Probe::Instrument : Probe::Other;
    } catch (const malvorin::Error&) {
        // A cancelled greeting ends here too; the search stops before the
        // next port.
        // Bytes that are not even text, or a port that hung up on the
        // greeting: not the instrument.
        return Probe::Other;
    }
}

DeviceSearch::Result DeviceSearch::searchUsb() const {
    log_(QStringLiteral("Searching USB ports for connected systems..."), {});
    std::vector<std::string> ports;
    try {
        // If listing fails, `ports` stays empty and the search runs on to the usual nothing-found
        // warning.
        ports = malvorin::serial_ports();
    } catch (const std::exception& e) {
        log_(QStringLiteral("Error finding open serial ports"), QStringLiteral("r"));
        malvorin::logging::namedLogger("Measurement")
            ->error("Error finding open serial ports: {}", e.what());
    }
    Result result;
    for (const auto& name : ports) {
        // probePort() reports a cancelled greeting as Other, so this check is what turns it into
        // an ended search.
        throwIfCancelled();
        const QString port = QString::fromStdString(name);
        QString error;
        switch (probePort(port, &error, cancel_)) {
        case Probe::Instrument:
            result.addresses << port;
            break;
        case Probe::Other:
            break;
        case Probe::Unreachable:
            // A port that vanished or is held elsewhere since it was listed
            // is reported, and the other ports are still tried.
            log_(QStringLiteral("Error communicating with ") + port, QStringLiteral("r"));
            malvorin::logging::namedLogger("Measurement")
                ->error("Error communicating with {}: {}", port.toStdString(), error.toStdString());
            break;
        }
    }
    // Covers a stop during the last port's greeting, which would otherwise end in the
    // nothing-found warning.
    throwIfCancelled();
    if (result.addresses.isEmpty()) {
        result.warning =
            QStringLiteral("Could not find any systems, check the connections and try again");
        return result;
    }
    log_(QStringLiteral("Systems found at the following USB ports:"), {});
    for (const auto& port : result.addresses)
        log_(port, {});
    return result;
}

// Unlike the listing of serial ports, a failure of the discovery is not caught here and reaches
// the caller.
QStringList DeviceSearch::discoverAddresses(const malvorin::DiscoveryOptions& options) {
    QStringList found;
    for (const auto& address : malvorin::discover_addresses(options))
        found << QString::fromStdString(address);
    return found;
}

DeviceSearch::Result DeviceSearch::searchEthernet(const malvorin::DiscoveryOptions& options) const {
    log_(QStringLiteral("Searching network for connected systems..."), {});
    Result result;
    result.addresses = discoverAddresses(options);
    // An empty network search is told by the log alone; `warning` stays empty, unlike after a USB
    // search.
    if (result.addresses.isEmpty()) {
        log_(QStringLiteral("No systems discovered."), {});
        return result;
    }
    log_(QStringLiteral("Systems found at the following IP addresses:"), {});
    for (const auto& address : result.addresses)
        log_(address, {});
    return result;
}
