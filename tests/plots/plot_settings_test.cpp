// Axis rounding, scrolling, zoom and the matrix plot's pure rules.
#include "plots/plot_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Plain value tests for the plot arithmetic, with no widget or event loop involved. Each AxisCase
// row reaches AdjustAxis through GetParam(), and adjustAxis rewrites the range in place. The later
// tests build on that rounding: scrolling moves by the step it implies, and fitting to curves
// widens the data range before rounding it. The matrix rules at the end are free functions that
// map a value or a dimension to a table index or a tick count.
struct AxisCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters, digits or underscores.
    const char* name;
    double min, max;
    double wantMin, wantMax;
    int wantTicks;
};

class AdjustAxis : public testing::TestWithParam<AxisCase>
{
};

TEST_P(AdjustAxis, RoundsToStepOfOneTwoOrFive)
{
    const AxisCase& c = GetParam();
    // Copies, because adjustAxis writes its results through these arguments while the parameter
    // itself is const.
    double min = c.min, max = c.max;
    int ticks = 0;
    AxisSettings::adjustAxis(min, max, ticks);
    EXPECT_DOUBLE_EQ(min, c.wantMin);
    EXPECT_DOUBLE_EQ(max, c.wantMax);
    EXPECT_EQ(ticks, c.wantTicks);
}

// The step is the wanted range divided by the wanted ticks: WidenedData gives 14 / 7 = 2,
// ZeroToThree 3 / 6 = 0.5. Both ends move outwards to a multiple of it, so -1.5 becomes -2 and
// 11.5 becomes 12.
INSTANTIATE_TEST_SUITE_P(
    PlotSettings, AdjustAxis,
    testing::Values(AxisCase{"ZeroToTen", 0, 10, 0, 10, 5}, AxisCase{"ZeroToThree", 0, 3, 0, 3, 6},
                    AxisCase{"TwoPointThreeToSevenPointNine", 2.3, 7.9, 2, 8, 6},
                    AxisCase{"WidenedData", -1.5, 11.5, -2, 12, 7},
                    // fewer than four intervals are raised to four
                    AxisCase{"NarrowRange", 0, 0.9, 0, 1.0, 5}, AxisCase{"NegativeRange", -7, -3, -7, -3, 4},
                    // ranges without a width get a usable one instead of NaN
                    AxisCase{"EmptyRange", 5, 5, 4, 6, 10}, AxisCase{"ReversedNoData", 1e6, -1e6, 0, 10, 5}),
    [](const testing::TestParamInfo<AxisCase>& info) { return std::string(info.param.name); });

TEST(PlotSettings, DefaultsMatchTheRecord)
{
    PlotSettings s;
    EXPECT_EQ(s.minX, 0);
    EXPECT_EQ(s.maxX, 10);
    EXPECT_EQ(s.numXTicks, 5);
    EXPECT_EQ(s.dataMaxX, 10);
    EXPECT_EQ(s.dataMaxY, 1);  // 1, not 10
    CurveSettings cs;
    EXPECT_TRUE(cs.drawLine);
    EXPECT_FALSE(cs.drawDisk);
    EXPECT_EQ(cs.color, QColor(Qt::white));
    EXPECT_EQ(cs.diskRadius, 3);
}

TEST(PlotSettings, ScrollMovesByWholeTickSteps)
{
    PlotSettings s;  // 0 .. 10 in 5 intervals: step 2
    // One step of 2 is added to x and two are taken from y, so both spans stay 10.
    s.scroll(1, -2);
    EXPECT_DOUBLE_EQ(s.minX, 2);
    EXPECT_DOUBLE_EQ(s.maxX, 12);
    EXPECT_DOUBLE_EQ(s.minY, -4);
    EXPECT_DOUBLE_EQ(s.maxY, 6);
}

TEST(PlotSettings, FitToCurvesWidensAndRounds)
{
    PlotSettings s;
    CurveMap curves;
    // The bounds are collected over both curves. The data fields keep the raw 0 .. 10, while the
    // axis is widened by 1.5 at each end to -1.5 .. 11.5 and then rounded to -2 .. 12.
    curves[3] = {{0, 1}, {10, 4}};
    curves[1] = {{5, 2.5}};
    fitSettingsToCurves(s, curves);
    EXPECT_DOUBLE_EQ(s.dataMinX, 0);
    EXPECT_DOUBLE_EQ(s.dataMaxX, 10);
    EXPECT_DOUBLE_EQ(s.dataMinY, 1);
    EXPECT_DOUBLE_EQ(s.dataMaxY, 4);
    EXPECT_DOUBLE_EQ(s.minX, -2);
    EXPECT_DOUBLE_EQ(s.maxX, 12);
    EXPECT_EQ(s.numXTicks, 7);
    EXPECT_DOUBLE_EQ(s.minY, -1);  // -0.5 .. 5.5, step 1
    EXPECT_DOUBLE_EQ(s.maxY, 6);
}

TEST(PlotSettings, ZoomedLevelFollowsTheBand)
{
    PlotSettings prev;                        // 0 .. 10 both ways
    const QRect plot(40, 20, 100, 50);        // 100 x 50 pixels
    // Corners given as points are inclusive, so the edges are exactly 90 and 45. Relative to the
    // plot's corner the band covers 20 .. 50 and 10 .. 25 pixels; y grows downwards on screen, so
    // its lower edge yields minY.
    const QRect band(QPoint(60, 30), QPoint(90, 45));
    const AxisSettings z = zoomedSettings(prev, band, plot);
    // x: 0.1 per pixel -> 2 .. 5; y: 0.2 per pixel -> 10 - 5 = 5 .. 10 - 2 = 8
    EXPECT_DOUBLE_EQ(z.minX, 2);
    EXPECT_DOUBLE_EQ(z.maxX, 5);
    EXPECT_DOUBLE_EQ(z.minY, 5);
    EXPECT_DOUBLE_EQ(z.maxY, 8);
    EXPECT_DOUBLE_EQ(z.dataMaxY, 1);  // data fields at their defaults
}

TEST(PlotSettings, TickLabelsUseSixSignificantDigits)
{
    EXPECT_EQ(tickLabelText(2.5), "2.5");
    EXPECT_EQ(tickLabelText(1234567), "1.23457e+06");
    // The sum is slightly above 0.3 in binary; six digits hide the difference.
    EXPECT_EQ(tickLabelText(0.1 + 0.2), "0.3");
    EXPECT_EQ(tickLabelText(-4), "-4");
}

TEST(MatrixPlotRules, TickCountPerDimension)
{
    EXPECT_EQ(matrixTickCount(3), 3);
    EXPECT_EQ(matrixTickCount(20), 20);
    EXPECT_EQ(matrixTickCount(40), 2);
    EXPECT_EQ(matrixTickCount(41), 1);
}

TEST(MatrixPlotRules, LookUpTableIndexByScaledValue)
{
    // Positive values use entries 0 .. 9 and negative ones 10 .. 19, rising with the magnitude
    // relative to m. Zero and NaN both land on 10, which keeps the index inside the table.
    const double m = 4.0;
    struct
    {
        double v;
        int want;
    } cases[] = {{m, 9}, {m / 2, 4}, {-m, 19}, {0.0, 10}, {m / 10, 0}, {-m / 2, 14},
                 {std::numeric_limits<double>::quiet_NaN(), 10}};
    for (const auto& c : cases)
        EXPECT_EQ(matrixLutIndex(c.v, m), c.want) << c.v;
}

TEST(MatrixPlotRules, BuiltInTableRunsRedToYellowAndBlueToCyan)
{
    // Flat list of three bytes per entry, so entry k starts at 3 * k: entry 9 at 27, entry 10 at
    // 30, entry 19 at 57.
    const auto lut = builtInMatrixLut();
    EXPECT_EQ(lut[0], 255);
    EXPECT_EQ(lut[1], 75);
    EXPECT_EQ(lut[2], 0);
    EXPECT_EQ(lut[27 + 1], 255);  // entry 9: 255, 255, 0
    EXPECT_EQ(lut[30], 0);        // entry 10: 0, 75, 255
    EXPECT_EQ(lut[31], 75);
    EXPECT_EQ(lut[32], 255);
    EXPECT_EQ(lut[57 + 2], 75);   // entry 19: 0, 255, 75
}

}  // namespace
