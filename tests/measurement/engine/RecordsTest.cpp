// SPDX-License-Identifier: MIT
// The three records of a finished run, byte for byte as they reach the files.
#include "measurement/SheetResistivity.h"
#include "measurement/files/CsvFile.h"
#include "tests/measurement/engine/SignalRecorder.h"

#include <gtest/gtest.h>

namespace {

// The fields a completed run leaves behind.
void finishedRun(SheetResistivity& sr, const QString& geometry, double thicknessUm) {
    sr.set_conn(QStringLiteral("Ethernet"), QStringLiteral("127.0.0.1"));
    sr.set_range(4);
    sr.set_osr(4);
    sr.set_spacing(1.27);
    sr.i_target = 10 * 1e-06; // converted by the run
    sr.set_v_max(-2);
    sr.set_v_inc(0.01);
    sr.set_repeats(2);
    sr.set_thickness(thicknessUm);
    sr.set_geometry(geometry);
    sr.set_diameter(25);
    sr.set_length(20);
    sr.set_width(15);
    sr.smu_V_array = {0.0, -0.01};
    sr.smu_I_array = {0.0, -1.5e-06};
    sr.Vsense_array = {0.0, -0.0001};
    sr.smu_I_res_array = {-1.5e-06, -1.5e-06};
    sr.Vsense_res_array = {-0.0001, -0.00010000000000000002};
    sr.sheet_res_array = {300.0, 0.0};
    sr.factor = 0.9313;
    sr.factor_by_rule = false;
    sr.thick_fact = 1;
    sr.thick_fact_by_rule = true;
}

TEST(Records, RectangularRunWithoutThickness) {
    SheetResistivity sr;
    finishedRun(sr, QStringLiteral("Rectangular"), 0);
    SignalRecorder rec(sr);
    sr.create_save_data();

    EXPECT_EQ(rec.events, (QStringList{"disable false", "savedata"}));
    EXPECT_EQ(
        CsvFile::encode(rec.iv),
        QByteArray(
            "Applied outer voltage (V),Measured outer current (A),Measured inner voltage (V)\r\n"
            "0.0,0.0,0.0\r\n"
            "-0.01,-1.5e-06,-0.0001\r\n"));
    EXPECT_EQ(CsvFile::encode(rec.records),
              QByteArray("Applied outer current (A),Measured inner voltage (V),Sheet resistance "
                         "(Ohms per square)\r\n"
                         "-1.5e-06,-0.0001,300.0\r\n"
                         "-1.5e-06,-0.00010000000000000002,0.0\r\n"));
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
    SheetResistivity sr;
    finishedRun(sr, QStringLiteral("Circular"), 1);
    sr.thick_fact_by_rule = false;
    sr.thick_fact = 0.9995;
    sr.factor_by_rule = true; // a rule set it: written as the integer 1
    sr.factor = 1;
    SignalRecorder rec(sr);
    sr.create_save_data();

    EXPECT_EQ(
        CsvFile::encode(rec.records),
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
    EXPECT_EQ(rec.settings.size(), 13u);
}

} // namespace
