// SPDX-License-Identifier: MIT
// The three records of a finished run, byte for byte as they reach the files.
#include "measurement/RunRecords.h"
#include "measurement/files/CsvFile.h"

#include <gtest/gtest.h>

namespace {

// The result a completed run hands out.
RunResult finishedRun(const QString& geometry, double thicknessUm) {
    // Filled in by hand, without a run, so the records depend on nothing but these values.
    // Currents are in amperes and the thickness in metres, as in a real result.
    RunResult r;
    r.outcome = RunOutcome::Completed;
    r.settings.conntype = QStringLiteral("Ethernet");
    r.settings.R740addr = QStringLiteral("127.0.0.1");
    r.settings.range_ = 5;
    // The instrument's setting, not a sample count: the record writes 5 as 2048 samples per point.
    r.settings.osr = 5;
    r.settings.spacing = 1.27;
    r.settings.v_max = -2;
    r.settings.v_inc = 0.01;
    r.settings.repeats = 2;
    r.settings.thickness = thicknessUm * 1e-06;
    r.settings.geometry = geometry;
    r.settings.diameter = 25;
    r.settings.length = 20;
    r.settings.width = 15;
    // Multiplied out on purpose: the product is 9.999999999999999e-06 in binary floating point,
    // and the settings record is expected to show exactly that. A literal 1e-05 would give another
    // text.
    r.targetCurrent = 10 * 1e-06;
    r.smuV = {0.0, -0.01};
    r.smuI = {0.0, -1.5e-06};
    r.vsenseV = {0.0, -0.0001};
    r.repeatI = {-1.5e-06, -1.5e-06};
    // The second voltage differs from the first in its last digits only, so the results record
    // must write enough digits to tell them apart.
    r.repeatV = {-0.0001, -0.00010000000000000002};
    // The zero leads to a division by zero in the conductivity of the run with a thickness, which
    // is to be written as inf.
    r.sheetResistances = {300.0, 0.0};
    // The flag decides how a factor is written: with false as the decimal number, with true as the
    // integer 1.
    r.factor = {0.9313, false};
    r.thicknessFactor = {1, true};
    return r;
}

TEST(Records, RectangularRunWithoutThickness) {
    // Without a thickness there is no resistivity to work out: the results keep three columns,
    // under a heading that says "Ohms per square".
    const RunRecords rec = RunRecords::build(finishedRun(QStringLiteral("Rectangular"), 0));

    EXPECT_EQ(
        CsvFile::encode(rec.iv),
        QByteArray(
            "Applied outer voltage (V),Measured outer current (A),Measured inner voltage (V)\r\n"
            "0.0,0.0,0.0\r\n"
            "-0.01,-1.5e-06,-0.0001\r\n"));
    EXPECT_EQ(CsvFile::encode(rec.results),
              QByteArray("Applied outer current (A),Measured inner voltage (V),Sheet resistance "
                         "(Ohms per square)\r\n"
                         "-1.5e-06,-0.0001,300.0\r\n"
                         "-1.5e-06,-0.00010000000000000002,0.0\r\n"));
    // Measured quantities keep a decimal even when whole (20.0), while counts such as the repeats
    // do not (2).
    EXPECT_EQ(CsvFile::encode(rec.settings),
              QByteArray("Connection Type,Ethernet\r\n"
                         "Range,5\r\n"
                         "Sample per Point,2048\r\n"
                         "Probe Spacing (mm),1.27\r\n"
                         "Target Current (A),9.999999999999999e-06\r\n"
                         "Maximum Voltage (V),-2.0\r\n"
                         "Voltage Increment (V),0.01\r\n"
                         "Repeats,2\r\n"
                         "Geometry,Rectangular\r\n"
                         "Long Side (mm),20.0\r\n"
                         "Short Side (mm),15.0\r\n"
                         "Thickness (m),0.0\r\n"
                         "Correction Factor,0.9313\r\n"
                         "Thickness Correction Factor,1\r\n"));
}

TEST(Records, CircularRunWithThicknessAddsResistivityAndConductivity) {
    RunResult run = finishedRun(QStringLiteral("Circular"), 1);
    run.thicknessFactor = {0.9995, false};
    run.factor = {1, true}; // a rule set it: written as the integer 1
    const RunRecords rec = RunRecords::build(run);

    // The resistivity is the sheet resistance times the thickness, 300 x 1e-06 = 0.0003, and the
    // conductivity its inverse, 3333.33. With a thickness the heading reads "Ohms/square".
    EXPECT_EQ(
        CsvFile::encode(rec.results),
        QByteArray(
            "Applied outer current (A),Measured inner voltage (V),Sheet resistance (Ohms/square),"
            "Resistivity (Ohm.m),Conductivity (S/m)\r\n"
            "-1.5e-06,-0.0001,300.0,0.0003,3333.3333333333335\r\n"
            "-1.5e-06,-0.00010000000000000002,0.0,0.0,inf\r\n"));
    const QByteArray settings = CsvFile::encode(rec.settings);
    EXPECT_TRUE(
        settings.contains("Geometry,Circular\r\nDiameter (mm),25.0\r\nThickness (m),1e-06\r\n"
                          "Correction Factor,1\r\nThickness Correction Factor,0.9995\r\n"))
        << settings.toStdString();
    // One fewer than the rectangle's 14 rows, as a single diameter row replaces the two sides.
    EXPECT_EQ(rec.settings.size(), 13u);
}

} // namespace
