// SPDX-License-Identifier: MIT
#include "Device.h"

#include "Address.h"
#include "Errors.h"
#include "Formatters.h"
#include "Logging.h"
#include "Pause.h"
#include "SerialConnection.h"
#include "SocketConnection.h"

#include <cctype>
#include <charconv>
#include <ctime>
#include <exception>
#include <stdexcept>

namespace malvorin {

namespace {

// The EEPROM cells that hold the serial number, least significant byte first.
constexpr int serialCellTop = 16383;
// Bytes go to descending cells, so six bytes occupy 16383 down to 16378.
constexpr int serialBytes = 6;
constexpr double eepromPause = 0.1;

// Seconds; nullopt returns at once, which is how a caller asks for no pause at all.
void pause(std::optional<double> seconds) {
    if (seconds)
        pauseFor(*seconds);
}

// Joins the elements with single spaces and adds none at either end; an empty list gives an empty
// string.
std::string render(const std::vector<Element>& elements) {
    std::string text;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += elements[i].render();
    }
    return text;
}

// Week of the year with weeks beginning on Monday; days before the first
// Monday are week 0 (the calendar's "%W").
unsigned mondayWeek(const std::tm& day) {
    // tm_wday counts from Sunday as 0; the shift makes Monday 0 and Sunday 6.
    const int mondayBased = (day.tm_wday + 6) % 7;
    // Worked for 1 January (tm_yday 0): on a Monday (0 + 7 - 0) / 7 = 1, on a Tuesday (0 + 7 - 1)
    // / 7 = 0, and the Monday after that Tuesday, tm_yday 6, gives 13 / 7 = 1.
    return static_cast<unsigned>((day.tm_yday + 7 - mondayBased) / 7);
}

std::tm today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    // The two platform calls take their arguments in opposite order; both fill the caller's struct
    // instead of a shared static one.
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    return local;
}

// Trailing whitespace, such as a line end, is cut off first; what remains must be hexadecimal
// digits throughout. from_chars skips no leading space and takes no "0x" prefix, so either one
// ends in ParseError, as do an empty reply and a value beyond 64 bits.
std::uint64_t parseHex(const std::string& reply) {
    std::string_view digits(reply);
    while (!digits.empty() && std::isspace(static_cast<unsigned char>(digits.back())))
        digits.remove_suffix(1);
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size())
        throw ParseError("The serial number reply is not hexadecimal: '" + reply + "'");
    return value;
}

} // namespace

Device::Device() : uncaughtAtConstruction_(std::uncaught_exceptions()) {}

// Not delegating to Device(): a delegated-to constructor makes the object
// complete, so a failing connection would run the destructor, which would
// then report the failure as an error leaving the device's scope.
Device::Device(const std::string& addr, int port, double serial_timeout, double write_timeout)
    : uncaughtAtConstruction_(std::uncaught_exceptions()) {
    if (port != 0)
        add_connection(std::make_unique<SocketConnection>(addr, port));
    else if (!addr.empty())
        add_connection(std::make_unique<SerialConnection>(addr, serial_timeout, write_timeout));
}

Device::~Device() {
    // Compared with the count at construction, not with zero: a device created while another
    // exception is already unwinding starts at 1 and reports only if a further one ends its scope.
    if (std::uncaught_exceptions() > uncaughtAtConstruction_) {
        // Until the host program chooses a log file the log is standard
        // error, so whoever runs a script sees it there.
        logging::libraryLogger()->error("Closing {} because an error left its scope", toString());
    }
    close();
}

std::unique_ptr<Device> Device::USB(const std::string& port, double serial_timeout,
                                    double write_timeout) {
    // Port 0 selects the serial branch of the constructor.
    return std::make_unique<Device>(port, 0, serial_timeout, write_timeout);
}

std::unique_ptr<Device> Device::COM(int number, double serial_timeout, double write_timeout) {
    return USB("COM" + std::to_string(number), serial_timeout, write_timeout);
}

std::unique_ptr<Device> Device::Network(const std::string& address, int port) {
    const Address parsed = Address::parse(address);
    if (!parsed.isNetwork())
        throw AddressError("'" + address +
                           "' is not a network address (IPv4 or localhost, optionally :PORT)");
    return std::make_unique<Device>(parsed.host(), parsed.portOr(port));
}

Connection& Device::connection() {
    if (connections_.empty())
        throw std::out_of_range("The device has no connections");
    return *connections_.front();
}

void Device::add_connection(std::unique_ptr<Connection> connection) {
    // Passes on the flag set earlier, so it does not matter whether set_cancel_flag() or
    // add_connection() comes first. The pointer must not be null.
    connection->setCancelFlag(cancel_);
    connections_.push_back(std::move(connection));
}

void Device::set_cancel_flag(const std::atomic<bool>* flag) {
    cancel_ = flag;
    for (auto& c : connections_)
        c->setCancelFlag(flag);
}

std::size_t Device::connection_count() const {
    return connections_.size();
}

void Device::close() {
    // The connections stay in the list: connection_count() is unchanged, and the destructor calls
    // close() on each of them again.
    for (auto& c : connections_)
        c->close();
}

std::optional<std::string> Device::command(const std::string& command, bool returns,
                                           std::optional<double> sleep_time) {
    pause(sleep_time);
    if (connections_.empty()) {
        logging::libraryLogger()->error(
            "Can't send command '{}' because there are no open connections", command);
        return std::nullopt;
    }
    Connection& link = *connections_.front();
    // Late input is dropped before the write, since afterwards it could not be told from the new
    // reply. The mark is cleared only once discardInput() has returned.
    if (unreadReply_) {
        link.discardInput();
        unreadReply_ = false;
    }
    link.write(command);
    try {
        return link.read(returns);
    } catch (const TimeoutError& e) {
        // Marks the reply as still owed, then throws again with the command added to the message.
        unreadReply_ = true;
        throw TimeoutError(std::string(e.what()) + " (command '" + command + "')", e.seconds(),
                           command);
    } catch (const CancelledError&) {
        unreadReply_ = true;
        throw;
    }
}

Device& Device::operator[](Element element) {
    // The path grows until invoke() sends and clears it, so a chain that is never called ends up
    // in front of the next command.
    current_selection_.push_back(std::move(element));
    return *this;
}

Reply Device::operator()(CallOptions options) {
    return invoke({}, std::move(options));
}

Reply Device::operator()(Element a, CallOptions options) {
    return invoke({std::move(a)}, std::move(options));
}

Reply Device::operator()(Element a, Element b, CallOptions options) {
    return invoke({std::move(a), std::move(b)}, std::move(options));
}

Reply Device::operator()(Element a, Element b, Element c, CallOptions options) {
    return invoke({std::move(a), std::move(b), std::move(c)}, std::move(options));
}

Reply Device::invoke(std::vector<Element> args, CallOptions options) {
    for (auto& a : args)
        current_selection_.push_back(std::move(a));
    const bool awaited = options.response;
    const std::string text = render(current_selection_);
    // Cleared before the exchange, so a timeout there leaves no old path for the next call.
    current_selection_.clear();
    // Without a reply the formatters have nothing to work on: the caller gets
    // what the non-waiting read returned.
    const std::optional<std::string> formatter = awaited ? options.format : std::nullopt;
    return exchange(text, awaited, formatter, options.sleep_time);
}

Reply Device::exchange(const std::string& text, bool awaited,
                       const std::optional<std::string>& format, std::optional<double> sleep_time) {
    // Held through pause, write, read and formatting. The mutex is not recursive, so nothing below
    // may call invoke().
    std::lock_guard lock(exchangeLock_);
    inProgress_.store(true);
    // Lowers the flag on a throw too. Declared after the lock, it is destroyed first, so it cannot
    // wipe out the flag of the next exchange.
    struct Release {
        std::atomic<bool>& flag;
        ~Release() { flag.store(false); }
    } release{inProgress_};
    const auto raw = command(text, awaited, sleep_time);
    if (format)
        return malvorin::format(*format, raw);
    return raw ? Reply(*raw) : Reply();
}

SerialNumber Device::serial() {
    // No formatter, because parseHex() needs the reply as text.
    const Reply reply = invoke({"serial"}, {.format = std::nullopt});
    const auto* text = std::get_if<std::string>(&reply);
    if (!text)
        throw ParseError("No serial number: the device has no open connection");
    return SerialNumber::decode(parseHex(*text));
}

SerialNumber Device::serial(const SerialNumberUpdate& update) {
    const std::tm now = today();
    // Fields left unset do not keep the device's present values: they become 0, or today's week
    // and year. An update with only a model writes board number 0 and product 0.
    SerialNumber s;
    s.board_number = update.board_number.value_or(0);
    s.week = update.week.value_or(mondayWeek(now));
    // tm_year counts from 1900, so 2031 is 131 and is stored as 31.
    s.year = update.year.value_or(static_cast<unsigned>(now.tm_year + 1900 - 2000));
    s.model = update.model.value_or(0);
    s.product = update.product.value_or(0);
    const std::uint64_t packed = s.encode();
    for (int i = 0; i < serialBytes; ++i) {
        // For a packed value of 0x0102, i = 0 puts 0x02 in cell 16383 and i = 1 puts 0x01 in
        // 16382; bits above the 48th are not written.
        const auto byte = static_cast<long long>((packed >> (8 * i)) & 0xFF);
        (*this)["eeprom"]["set"](serialCellTop - i, byte, {.response = false});
        // Also runs after the last cell, so the read-back below waits as well.
        pause(eepromPause);
    }
    // Returns what the device now reports, not the number built above.
    return serial();
}

std::string Device::toString() const {
    return "<Device connection=" +
           (connections_.empty() ? std::string("None") : connections_.front()->toString()) + "/>";
}

} // namespace malvorin
