// SPDX-License-Identifier: MIT
// The results fields as the measurement's list of sheet resistances and the
// thickness arrive.
#include "WindowTest.h"

#include <QPushButton>
#include <vector>

namespace {

// Drives the window's results display with fixed numbers, no instrument involved, and compares the
// exact text of the fields, the warning box, the log and the state of the save button. One
// parameterised test runs once per table row: it clears the window, passes the row's list and
// thickness to display_results, then reads everything back. A separate test fills plots, fields
// and warning and checks that clear_results undoes them. Both need openWindow first, since the
// widgets are read through the open window.
struct ResultsCase {
    // Becomes the suffix of the generated test name, so it must be unique among the rows and hold
    // only letters, digits or underscores.
    const char* name;
    std::vector<double> sheetResistances;
    // In metres; 0 means no thickness was given, and the resistivity and conductivity fields then
    // keep their "-" placeholders.
    double thickness;
    // UTF-8 text, in the same order as the shown array the test compares it with.
    const char* texts[6]; // sheet, ±, resistivity, ±, conductivity, ±
    bool conductivityWarning;
};

// WindowTest is also used with plain TEST_F, so the parameter is mixed in here through
// WithParamInterface.
class ResultsDisplay : public WindowTest, public ::testing::WithParamInterface<ResultsCase> {};

// Deviations are over the population: 90 and 110 give 10, not 14.14. Conductivity is averaged per
// repeat, not taken from the mean resistivity: 200 and 400 at 1e-06 m give 5000 and 2500 S/m, so
// 3.75 kS/m ± 1.25, where 1 / 300e-6 would give 3.33.
TEST_P(ResultsDisplay, ShowsMeanAndDeviationWithTheirUnits) {
    const ResultsCase& c = GetParam();
    openWindow();
    // Starts from a disabled save button and an empty warning box, so that what is seen later
    // comes from display_results.
    window->clear_results();
    window->print_warning(QString());
    ASSERT_FALSE(gui().savebtn->isEnabled());

    window->display_results(QVector<double>(c.sheetResistances.begin(), c.sheetResistances.end()),
                            c.thickness);

    const QString shown[6] = {gui().sheetresult->text(),   gui().sheetstand->text(),
                              gui().resistresult->text(),  gui().resiststand->text(),
                              gui().conductresult->text(), gui().conductstand->text()};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown[i], QString::fromUtf8(c.texts[i])) << "field " << i;
    // Holds even for the empty list, whose mean and deviation show as nan.
    EXPECT_TRUE(gui().savebtn->isEnabled());

    const QStringList lines = log().lines();
    const int sheetLine = log().indexOf(QStringLiteral("Calculating sheet resistance"));
    ASSERT_GE(sheetLine, 0);
    EXPECT_EQ(log().contains(QStringLiteral("Calculating resistivity and conductivity")),
              c.thickness != 0);

    // Uses the ohm sign U+2126, while the fields use the Greek omega U+03A9; the two compare as
    // different characters.
    const QString warning =
        QStringLiteral("Could not calculate conductivity as resistiviy is 0 \u2126m");
    const QString detail =
        warning +
        QStringLiteral(". This may be because your sample is too conductive for a change in "
                       "voltage to to be measured, or something is causing a short between the "
                       "inner probes.");
    // With resistivity 0 its inverse is not finite, so conductivity stays "-" and the window
    // warns. The box gets the short text only; the longer explanation goes to the log.
    if (c.conductivityWarning) {
        EXPECT_EQ(gui().warningbox->text(), warning);
        EXPECT_EQ(log().colourOf(warning), QStringLiteral("r"));
        EXPECT_EQ(log().colourOf(detail), QStringLiteral("r"));
        // The detail begins with the warning's own text; a strictly greater index shows they are
        // two separate entries, short one first.
        EXPECT_GT(log().indexOf(detail), log().indexOf(warning));
    } else {
        EXPECT_TRUE(gui().warningbox->text().isEmpty());
        EXPECT_FALSE(log().contains(warning));
    }
}

// Ω U+03A9, ± U+00B1, micro U+00B5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResultsDisplay,
    ::testing::Values(ResultsCase{"NoThickness",
                                  {90, 110},
                                  0,
                                  {"100 \u03A9/square", "\u00B1 10 \u03A9/square", "- \u03A9.m",
                                   "\u00B1 - \u03A9.m", "- S/m", "\u00B1 - S/m"},
                                  false},
                      ResultsCase{"WithThickness",
                                  {200, 400},
                                  1e-06,
                                  {"300 \u03A9/square", "\u00B1 100 \u03A9/square",
                                   "300 \u00B5\u03A9.m", "\u00B1 100 \u00B5\u03A9.m", "3.75 kS/m",
                                   "\u00B1 1.25 kS/m"},
                                  false},
                      ResultsCase{"AllZeroWithThickness",
                                  {0, 0, 0},
                                  2e-06,
                                  {"0 \u03A9/square", "\u00B1 0 \u03A9/square", "0 \u03A9.m",
                                   "\u00B1 0 \u03A9.m", "- S/m", "\u00B1 - S/m"},
                                  true},
                      ResultsCase{"SingleRepeat",
                                  {1234.56},
                                  0,
                                  {"1.235 k\u03A9/square", "\u00B1 0 \u03A9/square", "- \u03A9.m",
                                   "\u00B1 - \u03A9.m", "- S/m", "\u00B1 - S/m"},
                                  false},
                      ResultsCase{"EmptyList",
                                  {},
                                  0,
                                  {"nan \u03A9/square", "\u00B1 nan \u03A9/square", "- \u03A9.m",
                                   "\u00B1 - \u03A9.m", "- S/m", "\u00B1 - S/m"},
                                  false}),
    [](const ::testing::TestParamInfo<ResultsCase>& param) { return param.param.name; });

TEST_F(WindowTest, ClearingResultsRestoresPlaceholdersAndEmptiesPlots) {
    openWindow();
    // The last argument picks the plot: 0 I-V, 1 inner voltage, 2 sheet resistance. The lengths 3,
    // 2 and 1 differ so that a mix-up would show.
    window->plot_results({0, 1, 2}, {0, 1, 4}, 0);
    window->plot_results({0, 1}, {0, 1}, 1);
    window->plot_results({1}, {47.5}, 2);
    window->plot_results({1, 2}, {3, 4}, 3); // no such plot: ignored
    EXPECT_EQ(gui().ivcurve->data()->size(), 3);
    EXPECT_EQ(gui().innercurve->data()->size(), 2);
    EXPECT_EQ(gui().sheetcurve->data()->size(), 1);
    // A non-zero thickness fills the resistivity and conductivity fields too, giving the clear
    // something to reset there.
    window->display_results({47.5}, 1e-06);
    window->print_warning(QStringLiteral("something"));

    window->clear_results();

    // Placeholders return to the unprefixed units, also where a scaled value such as 47.5 µΩ.m
    // stood before.
    EXPECT_EQ(gui().sheetresult->text(), QString::fromUtf8("- \u03A9/square"));
    EXPECT_EQ(gui().sheetstand->text(), QString::fromUtf8("\u00B1 - \u03A9/square"));
    EXPECT_EQ(gui().resistresult->text(), QString::fromUtf8("- \u03A9.m"));
    EXPECT_EQ(gui().conductstand->text(), QString::fromUtf8("\u00B1 - S/m"));
    EXPECT_TRUE(gui().warningbox->text().isEmpty());
    EXPECT_TRUE(gui().warningbox->toolTip().isEmpty());
    EXPECT_FALSE(gui().savebtn->isEnabled());
    EXPECT_EQ(gui().ivcurve->data()->size(), 0);
    EXPECT_EQ(gui().innercurve->data()->size(), 0);
    EXPECT_EQ(gui().sheetcurve->data()->size(), 0);
}

} // namespace
