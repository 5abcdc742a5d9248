// SPDX-License-Identifier: MIT
#pragma once

#include "tools/malvorin-sim/MappedSample.h"

#include <QHostAddress>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace malvorin::sim {

// Everything the command line of malvorin-sim can set (see --help).
struct SimOptions {
    QHostAddress listen{QHostAddress::LocalHost};
    QString listenText = "127.0.0.1";
    int tcpPort = 8888;
    int udpPort = 8889;
    bool tcp = true;
    bool udp = true;
    bool serial = true;
    QString link;

    QString model = "R740";
    // product 740, model 1, made in week 7 of 2026, board 42 (bit layout of
    // the serial-number record).
    std::uint64_t serialNumber =
        (740ULL << 38) | (1ULL << 30) | (26ULL << 22) | (7ULL << 16) | 42ULL;
    bool powerOnEnabled = false;

    std::uint64_t seed = 1;
    double sheetResistance = 100.0;
    double geometryFactor = 1.0;
    double outerResistance = 50.0;
    double contactResistance = 5.0;
    double noise = 0.0;
    double readingTime = 0.0;
    // A sample that does not obey Ohm's law between the outer probes: the
    // current grows as the voltage to this power (1: an ohmic sample).
    double currentExponent = 1.0;
    // A source whose current limit has failed: it never limits the current.
    bool noCurrentLimit = false;
    // A thermoelectric EMF (V) in series with the inner probes while current
    // flows: the current's Joule heat at the contacts warms one inner probe's
    // junction more than the other's. It has the same sign in either current
    // direction and has died away at 0 V, so a 0 V reference does not remove
    // it; reversing the current does.
    double thermalEmf = 0.0;
    // A contact that rectifies: with the current negative (out through the
    // first outer probe) this fraction of the source's current leaks into the
    // substrate under that probe and never passes the inner probes, so the
    // inner voltage is (1 - fraction) of its forward value. 0: ohmic contacts.
    double contactAsymmetry = 0.0;

    // A finite sample with a sheet-resistance profile under a moving probe
    // (--map-disc or --map-rectangle); its centre value is --sheet-resistance.
    std::optional<MappedSample::Settings> map;

    int dropAfter = -1; // -1: never
    QStringList garbagePrefixes;
    QStringList silentPrefixes;
    bool answerTwice = false;
    int replyDelayMs = 0;
    int splitReplyMs = 0;
    // A pause this long ends a command that could still go on (one that
    // ends in an argument).
    int commandGapMs = 5;
    QString logPath; // empty: standard error

    bool isNewModel() const { return model == "R-860"; }

    // Reads the program's arguments (arguments[0] is the program). On bad
    // input yields nullopt and puts a message in error; "--help" yields
    // nullopt with the help text in help.
    static std::optional<SimOptions> parse(const QStringList& arguments, QString& error,
                                           QString& help);
};

} // namespace malvorin::sim
