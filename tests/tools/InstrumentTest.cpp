// SPDX-License-Identifier: MIT
#include "tools/malvorin-sim/Instrument.h"

#include "malvorin/NumberText.h"

#include <QRegularExpression>
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace {

using malvorin::sim::Instrument;
using malvorin::sim::SimOptions;

QByteArray reply(Instrument& instrument, const char* command) {
    const auto r = instrument.execute(QString::fromLatin1(command));
    return r ? r->text : QByteArray("<none>");
}

// "[a,b]\n" or "[a]\n" -> the numbers.
std::vector<double> numbers(const QByteArray& text) {
    // The newline goes first, then one bracket from each end: "[0.6,0.01]\n" gives 0.6 and 0.01. A
    // piece that parseReal refuses becomes NAN, which fails any EXPECT_EQ or EXPECT_NEAR it
    // reaches.
    std::vector<double> out;
    for (const QByteArray& piece : text.trimmed().mid(1).chopped(1).split(',')) {
        out.push_back(malvorin::parseReal(piece.toStdString()).value_or(NAN));
    }
    return out;
}

// The host's whole-reply patterns for a matrix and a vector.
bool hostAccepts(const QByteArray& text) {
    // An exponent may carry a minus but no plus: "1e-05" and "1e21" match, "1e+21" does not.
    static const QString number = R"((\-|\+)?[0-9]+(\.[0-9]+)?(e-?[0-9]+(\.[0-9]+)?)?)";
    static const QRegularExpression matrix(
        QRegularExpression::anchoredPattern(QString(R"((\[(%1,%1(;?))+\])\n?)").arg(number)));
    static const QRegularExpression vector(
        QRegularExpression::anchoredPattern(QString(R"((\[(%1(;?))+\])\n?)").arg(number)));
    const QString s = QString::fromUtf8(text);
    return matrix.match(s).hasMatch() || vector.match(s).hasMatch();
}

// One case: sheet resistance in ohm/sq, geometry factor, the loop's outer resistance and that of
// one contact in ohms, and the applied voltage.
struct Sample {
    double sheet, factor, outer, contact, volts;
};

class FourPointModelTest : public ::testing::TestWithParam<Sample> {};

// What a correct host computes from a 0 V reference and one applied voltage
// must be the sample's true sheet resistance.
TEST_P(FourPointModelTest, HostFormulaRecoversTrueSheetResistance) {
    const Sample s = GetParam();
    SimOptions o;
    o.sheetResistance = s.sheet;
    o.geometryFactor = s.factor;
    o.outerResistance = s.outer;
    o.contactResistance = s.contact;
    Instrument instrument(o);
    // Far above the 10 mA or less that the samples draw, so the limit never clamps the voltage or
    // the current compared below.
    instrument.execute("smu1 set limiti 1000");
    const double i0 = numbers(reply(instrument, "smu1 oneshot 0"))[1];
    // vsense1 reads the inner voltage that the current of the last oneshot causes, so each reading
    // must directly follow its own oneshot.
    const double v0 = numbers(reply(instrument, "vsense1 measure"))[0];
    const QByteArray applied =
        "smu1 oneshot " + QByteArray::fromStdString(malvorin::numberText(s.volts));
    const QByteArray one = reply(instrument, applied.constData());
    const QByteArray inner = reply(instrument, "vsense1 measure");
    ASSERT_TRUE(hostAccepts(one)) << one.constData();
    ASSERT_TRUE(hostAccepts(inner)) << inner.constData();
    const auto [v, i1] = std::pair(numbers(one)[0], numbers(one)[1]);
    const double v1 = numbers(inner)[0];

    EXPECT_EQ(i0, 0.0);
    EXPECT_EQ(v0, 0.0);
    EXPECT_DOUBLE_EQ(v, s.volts);
    // The current passes both contacts, hence twice the contact resistance: the first sample has
    // 50 + 2 * 5 = 60 ohms, and 0.5 V drives 8.33 mA.
    EXPECT_DOUBLE_EQ(i1, s.volts / (s.outer + 2 * s.contact));
    // Rs = F * pi / ln 2 * dV / dI. For the first sample dV is 0.18386 V and dI 8.3333 mA, a ratio
    // of 22.064 ohms, which times 4.5324 gives 100.
    const double rs = s.factor * std::numbers::pi * (v1 - v0) / (std::numbers::ln2 * (i1 - i0));
    // The tolerance is relative, as the samples run from 0.05 to 1e21 ohm/sq.
    EXPECT_NEAR(rs, s.sheet, 1e-9 * s.sheet);
}

// Between them the samples cover a negative voltage, factors below 1, a loop made up mostly of
// contact resistance (0.01 + 2 * 0.5 ohms) and contacts of no resistance.
INSTANTIATE_TEST_SUITE_P(Samples, FourPointModelTest,
                         ::testing::Values(Sample{100, 1, 50, 5, 0.5},
                                           Sample{250, 0.8, 1000, 20, -2.5},
                                           Sample{0.05, 0.9313, 0.01, 0.5, 0.01},
                                           Sample{2.5e6, 1, 1e7, 1e3, 10},
                                           Sample{1e21, 1, 1e3, 0, 3}));

TEST(InstrumentTest, CurrentLimitClampsAndSetsComplianceOnR860) {
    SimOptions o;
    o.model = "R-860";
    // Without this the channels of an R-860 start switched off and read zero.
    o.powerOnEnabled = true;
    Instrument instrument(o); // 60 ohm loop
    instrument.execute("smu1 set limiti 0.01");
    EXPECT_EQ(reply(instrument, "smu1 oneshot 0.3"), "[0.3,0.005]\n");
    EXPECT_EQ(reply(instrument, "smu1 get error"), QByteArray("false\n"));
    // 2 V would drive 33 mA: held at 10 mA, the terminals sag to 0.6 V.
    EXPECT_EQ(reply(instrument, "smu1 oneshot -2"), "[-0.6,-0.01]\n");
    // The reply holds a NUL before its newline. The length of 6 is needed, as a plain C string
    // would end at the NUL.
    EXPECT_EQ(reply(instrument, "smu1 get error"), QByteArray("true\0\n", 6));
    // Compliance belongs to one channel: smu1 at its limit leaves smu2 alone.
    EXPECT_EQ(reply(instrument, "smu2 get error"), QByteArray("false\n"));
    // The error is not latched; it clears once the voltage no longer asks for more than the limit.
    instrument.execute("smu1 set voltage 0");
    EXPECT_EQ(reply(instrument, "smu1 get error"), QByteArray("false\n"));
}

TEST(InstrumentTest, NonOhmicSampleAndFailedLimitChangeTheCurrentOnly) {
    SimOptions o;
    o.currentExponent = 2;
    Instrument squared(o); // 60 ohm loop, I = V|V| / 60
    squared.execute("smu1 set limiti 1");
    // 3 V gives 9 / 60 = 0.15 A, under the limit of 1 A; the sign of the current follows the
    // voltage although it is squared.
    EXPECT_EQ(numbers(reply(squared, "smu1 oneshot 3"))[1], 9.0 / 60);
    EXPECT_EQ(numbers(reply(squared, "smu1 oneshot -3"))[1], -9.0 / 60);
    // Limited at 60 mA, the terminals sag to the voltage that drives it.
    squared.execute("smu1 set limiti 0.06");
    EXPECT_NEAR(numbers(reply(squared, "smu1 oneshot 3"))[0], std::sqrt(0.06 * 60), 1e-12);

    // The limit is accepted but has no effect: 6 V over 60 ohms gives the full 0.1 A, where a
    // working limit of 0.01 A would hold the terminals at 0.6 V.
    SimOptions unlimited;
    unlimited.noCurrentLimit = true;
    Instrument failed(unlimited);
    failed.execute("smu1 set limiti 0.01");
    EXPECT_EQ(reply(failed, "smu1 oneshot 6"), "[6.0,0.1]\n");
}

TEST(InstrumentTest, R860ChannelsAreOffUntilEnabled) {
    SimOptions o;
    o.model = "R-860";
    Instrument instrument(o);
    EXPECT_EQ(reply(instrument, "smu1 oneshot 0.6"), "[0.0,0.0]\n");
    EXPECT_EQ(reply(instrument, "vsense1 measure"), "[0.0]\n");
    instrument.execute("smu1 set enabled 1");
    instrument.execute("vsense1 set enabled 1");
    // No new voltage is sent: the 0.6 V of the oneshot was kept while the output was off and
    // appears once it is on.
    EXPECT_EQ(reply(instrument, "smu1 measure"), "[0.6,0.01]\n");
    EXPECT_NE(reply(instrument, "vsense1 measure"), "[0.0]\n");
    instrument.execute("smu1 set enabled 0");
    EXPECT_EQ(reply(instrument, "smu1 measure"), "[0.0,0.0]\n");
}

TEST(InstrumentTest, R740KnowsNoErrorQueryNorOutputSwitch) {
    Instrument instrument{SimOptions{}};
    EXPECT_EQ(reply(instrument, "smu1 get error"), "<none>");
    // This model does not act on the switch, so the oneshot still drives its 10 mA.
    instrument.execute("smu1 set enabled 0");
    EXPECT_EQ(reply(instrument, "smu1 oneshot 0.6"), "[0.6,0.01]\n");
}

TEST(InstrumentTest, DigitalOutputFollowsWrites) {
    Instrument instrument{SimOptions{}};
    EXPECT_EQ(reply(instrument, "io digital write 54 1"), "<none>");
    EXPECT_EQ(instrument.digitalLine(54), 1);
    instrument.execute("io digital write 54 0");
    EXPECT_EQ(instrument.digitalLine(54), 0);
    // The line is at 0 beforehand, so taking any non-zero number as high would show.
    instrument.execute("io digital write 54 7"); // not a level
    EXPECT_EQ(instrument.digitalLine(54), 0);
}

TEST(InstrumentTest, InvalidSettingsAreIgnored) {
    Instrument instrument{SimOptions{}};
    for (const char* bad : {"smu1 set range 6", "smu1 set range x", "smu1 set osr 0",
                            "smu1 set osr 10", "smu1 set voltage abc", "vsense1 set osr 12"}) {
        EXPECT_EQ(reply(instrument, bad), "<none>") << bad;
    }
    // The missing replies alone prove little, since a valid digital write gives none either. The
    // values read back here show that each setting kept its default.
    EXPECT_EQ(reply(instrument, "smu1 get range"), "1\n");
    EXPECT_EQ(reply(instrument, "smu1 get osr"), "5\n");
    EXPECT_EQ(reply(instrument, "vsense1 get osr"), "5\n");
    EXPECT_EQ(reply(instrument, "smu1 measure"), "[0.0,0.0]\n");
}

TEST(InstrumentTest, ReadingTimeScalesWithOversampling) {
    SimOptions o;
    o.readingTime = 0.1;
    Instrument instrument(o);
    // The time given holds at the default osr of 5, and each step up doubles it: osr 7 takes 0.1 *
    // 2^2 = 0.4 s, osr 3 takes 0.1 / 2^2 = 0.025 s.
    EXPECT_DOUBLE_EQ(instrument.execute("smu1 measure")->busySeconds, 0.1);
    instrument.execute("smu1 set osr 7");
    EXPECT_DOUBLE_EQ(instrument.execute("smu1 oneshot 1")->busySeconds, 0.4);
    // smu1 is at 7 by now; vsense2 goes by its own osr.
    instrument.execute("vsense2 set osr 3");
    EXPECT_DOUBLE_EQ(instrument.execute("vsense2 measure")->busySeconds, 0.025);
    EXPECT_DOUBLE_EQ(instrument.execute("smu1 get osr")->busySeconds, 0.0);
}

TEST(InstrumentTest, NoiseIsReproducibleForASeed) {
    // Builds a new instrument for each call, so the noise starts afresh from the seed. The list
    // alternates: even places hold smu1 replies, odd ones vsense1.
    auto readings = [](std::uint64_t seed) {
        SimOptions o;
        o.noise = 1e-3;
        o.seed = seed;
        Instrument instrument(o);
        instrument.execute("smu1 set voltage 0.3");
        QList<QByteArray> out;
        for (int k = 0; k < 5; ++k) {
            out << reply(instrument, "smu1 measure") << reply(instrument, "vsense1 measure");
        }
        return out;
    };
    const auto first = readings(7);
    EXPECT_EQ(first, readings(7));
    EXPECT_NE(first, readings(8));
    for (const QByteArray& r : first) {
        EXPECT_TRUE(hostAccepts(r)) << r.constData();
    }
    // Noise is on voltages only; the current stays exact.
    EXPECT_TRUE(first[0].endsWith(",0.005]\n")) << first[0].constData();
    // Places 0 and 2 are successive smu1 readings at one voltage, so the noise is drawn anew for
    // each reading.
    EXPECT_NE(first[0], first[2]);
}

// The EMF is in volts; the asymmetry is the fraction of the inner voltage lost in the negative
// direction.
struct ContactFault {
    const char* name;
    double emf, asymmetry;
};

class ContactFaultTest : public ::testing::TestWithParam<ContactFault> {};

// 100 ohm/sq, factor 1, a 60 ohm loop: +-0.6 V drives +-10 mA, and the ohmic
// inner voltage is K = 10 mA * 100 * ln 2 / pi. The EMF adds to both
// directions while current flows; the rectifying contact takes its fraction
// off the negative direction only.
TEST_P(ContactFaultTest, InnerVoltageOfEachDirection) {
    const ContactFault f = GetParam();
    SimOptions o;
    o.thermalEmf = f.emf;
    o.contactAsymmetry = f.asymmetry;
    Instrument instrument(o);
    // K is 0.2206 V. In the case "Both", +0.6 V must read 0.2206 + 0.001 = 0.2216 V, and -0.6 V
    // must read -0.9 * 0.2206 + 0.001 = -0.1976 V.
    const double k = 0.01 * 100 * std::numbers::ln2 / std::numbers::pi;
    instrument.execute("smu1 oneshot 0");
    EXPECT_EQ(numbers(reply(instrument, "vsense1 measure"))[0], 0.0);
    EXPECT_EQ(numbers(reply(instrument, "smu1 oneshot 0.6"))[1], 0.01);
    EXPECT_NEAR(numbers(reply(instrument, "vsense1 measure"))[0], k + f.emf, 1e-15);
    EXPECT_EQ(numbers(reply(instrument, "smu1 oneshot -0.6"))[1], -0.01);
    EXPECT_NEAR(numbers(reply(instrument, "vsense1 measure"))[0], -(1 - f.asymmetry) * k + f.emf,
                1e-15);
    // Back at no current the reading is exactly 0 again: neither fault leaves anything behind.
    instrument.execute("smu1 oneshot 0");
    EXPECT_EQ(numbers(reply(instrument, "vsense1 measure"))[0], 0.0);
}

// The last argument names each case after its name field; GoogleTest wants such names unique and
// made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Faults, ContactFaultTest,
                         ::testing::Values(ContactFault{"ThermalEmf", 0.002, 0},
                                           ContactFault{"NegativeEmf", -0.0005, 0},
                                           ContactFault{"RectifyingContact", 0, 0.02},
                                           ContactFault{"Both", 0.001, 0.1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// What the EMF does to a host's result, by hand: a forward reading against
// the 0 V reference is off by F * pi / ln 2 * E / I = pi / ln 2 * 2 mV / 10 mA
// = 0.906 ohm/sq; the half-difference of +V and -V is the true 100.
TEST(InstrumentTest, ThermalEmfSurvivesTheZeroReferenceAndCancelsOnReversal) {
    SimOptions o;
    o.thermalEmf = 0.002;
    Instrument instrument(o);
    // Read before any voltage is set: without current the EMF does not show, so this reference
    // cannot remove it.
    const double v0 = numbers(reply(instrument, "vsense1 measure"))[0];
    const double iPlus = numbers(reply(instrument, "smu1 oneshot 0.6"))[1];
    const double vPlus = numbers(reply(instrument, "vsense1 measure"))[0];
    const double iMinus = numbers(reply(instrument, "smu1 oneshot -0.6"))[1];
    const double vMinus = numbers(reply(instrument, "vsense1 measure"))[0];
    const double perOhm = std::numbers::pi / std::numbers::ln2;
    EXPECT_NEAR(perOhm * (vPlus - v0) / iPlus, 100 + 0.9064720284, 1e-9);
    // The EMF has the same sign in both readings and drops out of their difference, 0.44127 V over
    // 20 mA, which gives 100.
    EXPECT_NEAR(perOhm * (vPlus - vMinus) / (iPlus - iMinus), 100, 1e-9);
}

TEST(InstrumentTest, EepromSetsSerialNumberLowByteLast) {
    SimOptions o;
    o.serialNumber = 0x0102030405A6ULL;
    Instrument instrument(o);
    EXPECT_EQ(reply(instrument, "serial"), "0102030405A6\n");
    // The number fills bytes 16378 to 16383, highest first: 16383 holds A6 and becomes FF (255),
    // 16378 holds 01 and becomes AB (171).
    instrument.execute("eeprom set 16383 255");
    instrument.execute("eeprom set 16378 171");
    EXPECT_EQ(reply(instrument, "serial"), "AB02030405FF\n");
    EXPECT_EQ(reply(instrument, "eeprom get 16382"), "5\n");
    // An address outside those six bytes stores its value and leaves the serial number as it was.
    instrument.execute("eeprom set 100 7");
    EXPECT_EQ(reply(instrument, "eeprom get 100"), "7\n");
    EXPECT_EQ(reply(instrument, "serial"), "AB02030405FF\n");
}

} // namespace
