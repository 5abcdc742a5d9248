// SPDX-License-Identifier: MIT
#include "DeviceSearch.h"

#include "malvorin/Errors.h"
#include "malvorin/SerialUtils.h"

#include <QElapsedTimer>
#include <QSerialPort>
#include <QTextCodec>
#include <cstdio>

namespace {

const QByteArray helloRequest = QByteArrayLiteral("zize hello");
const QByteArray helloReply = QByteArrayLiteral("Hello World\n");
constexpr int probeTimeoutMs = 100;

bool validUtf8(const QByteArray& bytes) {
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

} // namespace

DeviceSearch::DeviceSearch(Log log) : log_(std::move(log)) {}

DeviceSearch::Result DeviceSearch::search(const QString& connectionType,
                                          const malvorin::DiscoveryOptions& options) const {
    if (connectionType == QLatin1String("USB"))
        return searchUsb();
    if (connectionType == QLatin1String("Ethernet"))
        return searchEthernet(options);
    return {};
}

DeviceSearch::Probe DeviceSearch::probePort(const QString& port, QString* error) {
    QSerialPort serial(port);
    serial.setBaudRate(QSerialPort::Baud9600);
    serial.setDataBits(QSerialPort::Data8);
    serial.setParity(QSerialPort::NoParity);
    serial.setStopBits(QSerialPort::OneStop);
    serial.setFlowControl(QSerialPort::NoFlowControl);
    if (!serial.open(QIODevice::ReadWrite)) {
        if (error)
            *error = serial.errorString();
        return Probe::Unreachable;
    }
    serial.write(helloRequest);
    if (!serial.waitForBytesWritten(probeTimeoutMs) && serial.bytesToWrite() > 0) {
        if (error)
            *error = QStringLiteral("write timed out: ") + serial.errorString();
        serial.close();
        return Probe::Unreachable;
    }
    QByteArray reply;
    QElapsedTimer clock;
    clock.start();
    while (reply.size() < helloReply.size() && clock.elapsed() < probeTimeoutMs) {
        if (serial.bytesAvailable() == 0 &&
            !serial.waitForReadyRead(int(probeTimeoutMs - clock.elapsed())))
            break;
        reply += serial.read(helloReply.size() - reply.size());
    }
    serial.close();
    // Bytes that are not even text cannot be the instrument's greeting.
    if (!validUtf8(reply))
        return Probe::Other;
    return reply == helloReply ? Probe::Instrument : Probe::Other;
}

DeviceSearch::Result DeviceSearch::searchUsb() const {
    log_(QStringLiteral("Searching USB ports for connected systems..."), {});
    std::vector<std::string> ports;
    try {
        ports = malvorin::serial_ports();
    } catch (const std::exception& e) {
        log_(QStringLiteral("Error finding open serial ports"), QStringLiteral("r"));
        std::fprintf(stderr, "Error finding open serial ports: %s\n", e.what());
    }
    Result result;
    for (const auto& name : ports) {
        const QString port = QString::fromStdString(name);
        QString error;
        switch (probePort(port, &error)) {
        case Probe::Instrument:
            result.addresses << port;
            break;
        case Probe::Other:
            break;
        case Probe::Unreachable:
            // A port that vanished or is held elsewhere since it was listed
            // is reported, and the other ports are still tried.
            log_(QStringLiteral("Error communicating with ") + port, QStringLiteral("r"));
            std::fprintf(stderr, "Error communicating with %s: %s\n", qPrintable(port),
                         qPrintable(error));
            break;
        }
    }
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
    if (result.addresses.isEmpty()) {
        log_(QStringLiteral("No systems discovered."), {});
        return result;
    }
    log_(QStringLiteral("Systems found at the following IP addresses:"), {});
    for (const auto& address : result.addresses)
        log_(address, {});
    return result;
}
