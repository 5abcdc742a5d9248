// SPDX-License-Identifier: MIT
#include "malvorin/Device.h"

#include "LogCapture.h"
#ifndef _WIN32
#include "PtyPair.h"
#endif
#include "RecordingConnection.h"
#include "TcpPeer.h"
#include "malvorin/Errors.h"
#include "malvorin/Logging.h"
#include "malvorin/SocketConnection.h"
#include "tests/support/ReplyBound.h"
#include "tests/support/WaitFor.h"

#include <chrono>
#include <ctime>
#include <gtest/gtest.h>
#include <thread>

namespace {

using malvorin::CallOptions;
using malvorin::Device;
using malvorin::Matrix;
using malvorin::Reply;
using malvorin::Vector;
using malvorin::test::RecordingConnection;
using Log = RecordingConnection::Log;

// A device on one recording connection with the given replies.
struct Rig {
    // The log is shared with the connection, which the device takes over in the constructor, so a
    // test can still read what was sent.
    std::shared_ptr<Log> log = std::make_shared<Log>();
    Device device;
    explicit Rig(std::deque<std::string> replies = {}) {
        // The log goes in by copy of the pointer and the replies by move. The connection hands the
        // replies out in order, one to each call that waits, so a script must list them in the
        // order of the calls.
        device.add_connection(std::make_unique<RecordingConnection>(log, std::move(replies)));
    }
    // The copy is made under the log's mutex, so the caller can compare it without holding the
    // lock.
    std::vector<std::string> writes() {
        std::lock_guard lock(log->mutex);
        return log->writes;
    }
};

TEST(DeviceCommands, SelectionsAndArgumentsBuildOneCommandLine) {
    Rig rig;
    auto& dev = rig.device;
    // A command sent without waiting yields an empty string, which is not the same as the absent
    // Reply() of a device without a connection.
    EXPECT_EQ(dev["smu1"]["set"]["voltage"](0.5, {.response = false}), Reply(std::string()));
    dev["smu1"]["set"]["voltage"](0, {.response = false});
    dev["smu1"]["set"]["range"](2, {.response = false});
    dev["smu1"]["oneshot"](-1e-6, {.response = false});
    dev["eeprom"]["set"](16383, 255, {.response = false});
    dev["io"]["digital"]["write"](54, true, {.response = false});
    dev["smu1"][2]["x"](std::vector<double>{1.5, 2.0}, {.response = false});
    // The words may also come as one braced list of mixed types, joined by blanks in the same way
    // as the selections.
    dev.invoke({"a", 1, 2.5, "b"}, {.response = false});
    // The spelling of the arguments is part of the protocol: an integer 0 stays "0", a small
    // number gets a two-digit exponent, true becomes "True", and a whole number inside a list
    // keeps its ".0".
    EXPECT_EQ(rig.writes(), (std::vector<std::string>{
                                "smu1 set voltage 0.5", "smu1 set voltage 0", "smu1 set range 2",
                                "smu1 oneshot -1e-06", "eeprom set 16383 255",
                                "io digital write 54 True", "smu1 2 x [1.5, 2.0]", "a 1 2.5 b"}));
    // A command without a reply reads without waiting.
    EXPECT_EQ(rig.log->waits, std::vector<bool>(8, false));
}

TEST(DeviceCommands, RepliesGoThroughTheChosenFormatter) {
    Rig rig({"[0.5,0.001]\n", "[1.5;2.5;3]\n", "1.25\n", "1.5\r\n", "[1;2]\n", "raw\n"});
    auto& dev = rig.device;
    // A comma within the brackets makes one matrix row of two columns, while the semicolons of the
    // next reply make a vector of three.
    EXPECT_EQ(dev["smu1"]["measure"](), Reply(Matrix{{0.5, 0.001}}));
    EXPECT_EQ(dev["vsense1"]["measure"](), Reply(Vector{1.5, 2.5, 3.0}));
    EXPECT_EQ(dev["smu1"]["get"]["range"](), Reply(1.25));
    // The carriage return before the newline must not keep the number from being parsed.
    EXPECT_EQ(dev["x"]({.format = "number"}), Reply(1.5));
    // An empty format turns parsing off, so the text comes back whole, with its newline. The
    // unknown name below falls back to the same raw text and does not throw.
    EXPECT_EQ(dev["x"]({.format = std::nullopt}), Reply(std::string("[1;2]\n")));
    EXPECT_EQ(dev["x"]({.format = "no such formatter"}), Reply(std::string("raw\n")));
    EXPECT_EQ(rig.log->waits, std::vector<bool>(6, true));
    EXPECT_FALSE(dev.in_progress());
}

TEST(DeviceCommands, ParseErrorReachesTheCallerAndTheNextCallStartsClean) {
    // The first reply starts like a valid number, 1e-5, and has ".5" left over. It must be refused
    // as a whole, not cut down to 0.00001.
    Rig rig({"1e-5.5\n", "2\n"});
    auto& dev = rig.device;
    EXPECT_THROW(dev["smu1"]["get"]["range"](), malvorin::ParseError);
    // The exception must not leave the command marked as running.
    EXPECT_FALSE(dev.in_progress());
    EXPECT_EQ(dev["smu1"]["get"]["osr"](), Reply(2.0));
    EXPECT_EQ(rig.writes().back(), "smu1 get osr");
}

TEST(DeviceCommands, TimeoutNamesTheCommandThatWasSent) {
    // The silence entry stands in the script where a reply would, and makes the read time out.
    Rig rig({RecordingConnection::silence});
    try {
        rig.device["smu1"]["measure"]();
        FAIL() << "expected a time-out";
    } catch (const malvorin::TimeoutError& e) {
        // The message carries the command in quotes for a human reader, while command() gives it
        // bare for the program.
        EXPECT_NE(std::string(e.what()).find("'smu1 measure'"), std::string::npos) << e.what();
        EXPECT_EQ(e.command(), "smu1 measure");
    }
}

#ifndef _WIN32 // the test's own pseudo-terminal
// The device's cancel flag reaches its connection: a raised flag ends the
// wait for a reply instead of the reply bound.
TEST(DeviceCommands, CancelFlagEndsTheWaitForAReply) {
    // The reply bound is set outside the device, so the old value is put back at the end for the
    // tests that follow.
    const double saved = malvorin::replyTimeout();
    malvorin::setReplyTimeout(60);
    malvorin::test::PtyPair pty;
    Device dev(pty.slavePath());
    // The flag is up before the command goes out, so no second thread is needed. Nothing answers
    // on the terminal, and without the flag the call would wait the full 60 s.
    std::atomic<bool> cancel{true};
    dev.set_cancel_flag(&cancel);
    EXPECT_THROW(dev["smu1"]["measure"](), malvorin::CancelledError);
    malvorin::setReplyTimeout(saved);
}
#endif

TEST(DeviceWithoutConnection, LogsEachCommandAndYieldsAbsent) {
    malvorin::test::LogCapture log(malvorin::logging::libraryLogger());
    Device dev;
    EXPECT_EQ(dev["smu1"]["measure"](), Reply());
    EXPECT_EQ(dev.command("serial", true), std::nullopt);
    // Asking for a format by name turns the absent reply into a ParseError. The command is still
    // logged, as the third record below shows.
    EXPECT_THROW(dev["x"]({.format = "array"}), malvorin::ParseError);
    EXPECT_EQ(log.text(), "Malvorin - error - Can't send command 'smu1 measure' because there are "
                          "no open connections\n"
                          "Malvorin - error - Can't send command 'serial' because there are no "
                          "open connections\n"
                          "Malvorin - error - Can't send command 'x' because there are no open "
                          "connections\n");
    EXPECT_THROW(dev.connection(), std::out_of_range);
    EXPECT_EQ(dev.toString(), "<Device connection=None/>");
}

TEST(DeviceConnections, OnlyTheFirstCarriesTrafficAndCloseReachesAll) {
    // Both logs are made outside the inner scope, so the closes can still be counted once the
    // device is gone.
    auto first = std::make_shared<Log>();
    auto second = std::make_shared<Log>();
    {
        Device dev;
        dev.add_connection(
            std::make_unique<RecordingConnection>(first, std::deque<std::string>{"1\n"}));
        dev.add_connection(std::make_unique<RecordingConnection>(second));
        EXPECT_EQ(dev.connection_count(), 2u);
        EXPECT_EQ(dev.toString(), "<Device connection=<Recording />/>");
        EXPECT_EQ(dev["smu1"]["get"]["range"](), Reply(1.0));
        dev.close();
        EXPECT_EQ(first->closes, 1);
        EXPECT_EQ(second->closes, 1);
        // Closing keeps the connections in the device's list, which is why its destructor closes
        // them a second time.
        EXPECT_EQ(dev.connection_count(), 2u);
    }
    EXPECT_EQ(first->writes, std::vector<std::string>{"smu1 get range"});
    // The second connection must see neither a write nor a read.
    EXPECT_TRUE(second->writes.empty());
    EXPECT_TRUE(second->waits.empty());
    EXPECT_EQ(second->closes, 2); // leaving the scope closes again
}

// The report is a record of the library's log, and nothing of it reaches
// standard output, which belongs to the program using the device.
TEST(DeviceScope, ErrorLeavingTheScopeIsReportedOnceAndPassesOn) {
    auto log = std::make_shared<Log>();
    testing::internal::CaptureStdout();
    std::string unwinding;
    {
        const malvorin::test::LogCapture records(malvorin::logging::libraryLogger());
        try {
            Device dev;
            dev.add_connection(std::make_unique<RecordingConnection>(log));
            // Unwinding destroys the device before the handler runs, so the close and its report
            // are already done when the catch block starts.
            throw std::runtime_error("ramp failed");
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "ramp failed");
        }
        // The text is copied out here because the capture ends with this scope.
        unwinding = records.text();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(log->closes, 1);
    EXPECT_EQ(unwinding, "Malvorin - error - Closing <Device connection=<Recording />/> because an "
                         "error left its scope\n");

    // The counterpart: a device that leaves its scope normally closes its connection without a
    // report. The log is the same one, so its count goes from 1 to 2.
    const malvorin::test::LogCapture records(malvorin::logging::libraryLogger());
    {
        Device dev;
        dev.add_connection(std::make_unique<RecordingConnection>(log));
    }
    EXPECT_EQ(records.text(), "");
    EXPECT_EQ(log->closes, 2);
}

TEST(DeviceScope, DeviceMadeDuringUnwindingIsNotBlamedForTheError) {
    auto log = std::make_shared<Log>();
    struct MakesDeviceOnUnwind {
        std::shared_ptr<Log> log;
        // This destructor runs while the exception is in flight, so std::uncaught_exceptions() is
        // 1 both when the device is made and when it is destroyed. Merely asking whether an
        // exception is in flight would blame the device's scope for it.
        ~MakesDeviceOnUnwind() {
            Device dev;
            dev.add_connection(std::make_unique<RecordingConnection>(log));
        }
    };
    const malvorin::test::LogCapture records(malvorin::logging::libraryLogger());
    try {
        MakesDeviceOnUnwind guard{log};
        throw std::runtime_error("x");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(records.text(), "");
    EXPECT_EQ(log->closes, 1);
}

TEST(DeviceSerialNumber, ReadsHexadecimalReply) {
    Rig rig({"C0A1B2C3D4E5\n", "xyz\n"});
    const auto s = rig.device.serial();
    EXPECT_EQ(s, malvorin::SerialNumber::decode(0xC0A1B2C3D4E5ull));
    EXPECT_EQ(rig.writes(), std::vector<std::string>{"serial"});
    // The second reply is not hexadecimal.
    EXPECT_THROW(rig.device.serial(), malvorin::ParseError);
}

TEST(DeviceSerialNumber, WritingProgramsSixEepromCellsThenReadsBack) {
    const malvorin::SerialNumber wanted{300, 17, 24, 2, 5};
    // The packed value is the scripted reply as well as the source of the expected bytes, so the
    // read-back must decode to the number that was asked for.
    const std::uint64_t packed = wanted.encode();
    char hex[32];
    std::snprintf(hex, sizeof hex, "%llX\n", static_cast<unsigned long long>(packed));
    Rig rig({hex});
    const auto start = std::chrono::steady_clock::now();
    const auto back =
        rig.device.serial({.board_number = 300, .week = 17, .year = 24, .model = 2, .product = 5});
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(back, wanted);
    std::vector<std::string> expected;
    // The lowest byte goes to the highest cell: i = 0 puts bits 0 to 7 in cell 16383, and i = 5
    // puts bits 40 to 47 in cell 16378.
    for (int i = 0; i < 6; ++i)
        expected.push_back("eeprom set " + std::to_string(16383 - i) + " " +
                           std::to_string((packed >> (8 * i)) & 0xFF));
    expected.push_back("serial");
    EXPECT_EQ(rig.writes(), expected);
    // Six cells at 0.1 s each make 0.6 s. Only the lower bound is checked, so a slow machine does
    // not fail the test.
    EXPECT_GE(elapsed, std::chrono::milliseconds(600)); // 0.1 s after each cell
}

TEST(DeviceSerialNumber, MissingWeekAndYearAreToday) {
    // The reply only serves the read-back, whose result is ignored. The test looks at the bytes
    // written.
    Rig rig({"0\n"});
    rig.device.serial(malvorin::SerialNumberUpdate{.board_number = 70000});
    const auto writes = rig.writes();
    // Six cells and the final "serial". The loop below indexes the list, so a wrong count has to
    // stop the test here.
    ASSERT_EQ(writes.size(), 7u);
    std::uint64_t packed = 0;
    for (int i = 0; i < 6; ++i) {
        // The value is the last word of "eeprom set <cell> <value>". Shifting it by 8 * i undoes
        // the split into bytes.
        const auto value = std::stoull(writes[i].substr(writes[i].rfind(' ') + 1));
        packed |= value << (8 * i);
    }
    const std::time_t now = std::time(nullptr);
    const std::tm local = *std::localtime(&now); // no other thread reads the clock here
    char week[4];
    // %W counts weeks from the first Monday of the year and gives two digits, 00 to 53.
    std::strftime(week, sizeof week, "%W", &local);
    const auto s = malvorin::SerialNumber::decode(packed);
    // The board number keeps its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(s.board_number, 70000u & 0xFFFF);
    EXPECT_EQ(s.week, static_cast<unsigned>(std::stoi(week)));
    // tm_year counts from 1900, so 2024 is held as 124 and gives 24.
    EXPECT_EQ(s.year, static_cast<unsigned>(local.tm_year + 1900 - 2000));
    EXPECT_EQ(s.model, 0u);
    EXPECT_EQ(s.product, 0u);
}

TEST(DeviceConstruction, NetworkAddressTakesItsPortAndRejectsGarbage) {
    EXPECT_THROW(Device::Network("127.0.0.1:notaport"), malvorin::ConnectionError);
    // Here the port is a number, but above the largest TCP port, 65535.
    EXPECT_THROW(Device::Network("127.0.0.1:70000"), malvorin::ConnectionError);
    EXPECT_THROW(Device::USB("/nonexistent/port"), malvorin::ConnectionError);
    const malvorin::test::LogCapture records(malvorin::logging::libraryLogger());
    EXPECT_THROW(Device("/nonexistent/port"), malvorin::ConnectionError);
    // A construction that fails yields no device and so no scope report.
    EXPECT_EQ(records.text().find("Closing"), std::string::npos) << records.text();
}

} // namespace

namespace {

// A reply that comes after its wait timed out is dropped: the next command
// gets its own reply, not the late one.
TEST(DeviceCommands, ALateReplyIsNotTakenForTheNextCommandsReply) {
    const fpp::test::ReplyBound bound(0.2);
    using malvorin::test::TcpPeer;
    // "first" is answered 0.5 s late, after its wait gave up; "second" is
    // answered once it has arrived.
    TcpPeer peer({TcpPeer::await(5), TcpPeer::send("[1.5]\n", 500), TcpPeer::await(11),
                  TcpPeer::send("[2.5]\n")});
    auto dev = Device::Network("127.0.0.1:" + std::to_string(peer.port()));
    EXPECT_THROW((*dev)["first"](), malvorin::TimeoutError);
    // The late reply is out (on loopback: in the link's input) before the
    // next command is sent.
    ASSERT_TRUE(fpp::test::waitFor([&] { return peer.stepsDone() >= 2; }, 5000));
    // The peer's second wait is for 11 bytes in all, the 5 of "first" and the 6 of "second", so
    // "[2.5]" cannot go out before this command has arrived.
    const Reply second = (*dev)["second"]();
    // std::get would throw on another alternative, so the type is asserted first.
    ASSERT_TRUE(std::holds_alternative<Vector>(second));
    EXPECT_EQ(std::get<Vector>(second), Vector({2.5}));
}

} // namespace

#ifndef _WIN32 // the test's own pseudo-terminal
namespace {

// The same on a serial line: the late reply waits in the port's input and is
// dropped before the next command goes out.
TEST(DeviceCommands, ALateSerialReplyIsDroppedBeforeTheNextCommand) {
    const fpp::test::ReplyBound bound(0.2);
    malvorin::test::PtyPair pty;
    Device dev(pty.slavePath());
    EXPECT_THROW(dev["first"](), malvorin::TimeoutError);
    // This also takes "first" off the line, so the thread below receives the six bytes of "second"
    // alone.
    ASSERT_EQ(pty.receive(5), "first");
    pty.send("[1.5]\n"); // too late for "first"
    // The call below blocks until its reply comes, so the answer has to be sent from another
    // thread.
    std::thread instrument([&] {
        if (pty.receive(6) == "second")
            pty.send("[2.5]\n");
    });
    const Reply second = dev["second"]();
    // The join comes before the assertion, which returns from the test when it fails: destroying a
    // thread that is still joinable ends the whole program.
    instrument.join();
    ASSERT_TRUE(std::holds_alternative<Vector>(second));
    EXPECT_EQ(std::get<Vector>(second), Vector({2.5}));
}

} // namespace
#endif
