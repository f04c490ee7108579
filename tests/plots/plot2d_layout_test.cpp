// Layout numbers and y-range rules of the curve plot drawing.
#include "plots/plot2d_drawing.h"

#include "plots/plot2d_data.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(Plot2DLayout, MarginsFollowTheCanvasSize)
{
    // For an 800 x 600 canvas the bottom margin is 60 and the top 46. The last two font checks pin
    // the limits of the size factor: 200 gives the size for 50, and 0 gives the size for 4.
    const Plot2DLayout l = plot2DLayout(800, 600);
    EXPECT_EQ(l.r, 7);
    EXPECT_EQ(l.b, 60);
    EXPECT_EQ(l.top, 46);
    EXPECT_EQ(l.t, 15);
    EXPECT_EQ(plot2DFontPointSize(800, 600, 13.0f), 21);
    EXPECT_EQ(plot2DLayout(50, 20).t, 2);                   // at least two rows
    EXPECT_EQ(plot2DFontPointSize(800, 600, 200.0f), 80);   // factor limited to 50
    EXPECT_EQ(plot2DFontPointSize(800, 600, 0.0f), 6);      // and to at least 4
}

Plot2DData oneCurve(std::vector<float> values, std::vector<float> errors = {})
{
    Plot2DData d;
    d.NrOfCurves = 1;
    // Both counts are taken from the argument before it is moved into the curve array; after the
    // move its size can no longer be relied on.
    d.NrOfCurveDataPoints[0] = static_cast<int>(values.size());
    d.totalNrOfDataPoints = static_cast<int>(values.size());
    d.curveValues = {std::move(values)};
    if (!errors.empty())
        d.curveErrors = {std::move(errors)};
    d.initCurves();
    return d;
}

struct RangeCase
{
    const char* name;
    std::vector<float> values;
    bool locked;
    float lockMin, lockMax;
    int wantLo, wantHi, wantT;
};

class Plot2DYRangeRule : public testing::TestWithParam<RangeCase>
{
};

TEST_P(Plot2DYRangeRule, GivesRangeAndRows)
{
    const RangeCase& c = GetParam();
    Plot2DData d = oneCurve(c.values);
    d.lockYAxisRange = c.locked;
    d.yAxisMin = c.lockMin;
    d.yAxisMax = c.lockMax;
    const Plot2DYRange r = plot2DYRange(d, d.shownCurves(), 15);
    ASSERT_TRUE(r.valid);
    EXPECT_EQ(r.lo, c.wantLo);
    EXPECT_EQ(r.hi, c.wantHi);
    EXPECT_EQ(r.t, c.wantT);
}

// A span of up to 9 units gets one row per unit: 2.2 to 7.6 widens to 1..9, which is 9 rows. The
// even span 0..14 is halved to 14 / 2 + 1 = 8 rows. Wide fitted ranges grow until the 14 steps
// between 15 rows are whole numbers: 10..94 has steps of 6, and -16..96 has steps of 8. A locked
// range keeps its limits.
INSTANTIATE_TEST_SUITE_P(
    Plot2D, Plot2DYRangeRule,
    testing::Values(RangeCase{"FittedSmall", {2.2f, 7.6f, 5.0f}, false, 0, 5, 1, 9, 9},
                    RangeCase{"FittedWide", {13.0f, 87.0f}, false, 0, 5, 10, 94, 15},
                    RangeCase{"FittedWideNegative", {-13.0f, 87.0f}, false, 0, 5, -16, 96, 15},
                    RangeCase{"FittedEvenSpanHalved", {1.0f, 13.0f}, false, 0, 5, 0, 14, 8},
                    RangeCase{"FittedFlat", {5.0f, 5.0f}, false, 0, 5, 4, 6, 3},
                    RangeCase{"LockedNine", {100.0f}, true, -2, 6, -2, 6, 9},
                    RangeCase{"LockedWideKeepsRows", {100.0f}, true, -4, 20, -4, 20, 15},
                    RangeCase{"LockedReference", {0.0f}, true, -1, 1, -1, 1, 3},
                    // rounds to one value: still two rows, no division by zero
                    RangeCase{"LockedBelowOneUnit", {0.0f}, true, 0.2f, 0.4f, 0, 0, 2},
                    // lock ignored when max is not above min
                    RangeCase{"LockedReversedFits", {2.2f, 7.6f}, true, 6, -2, 1, 9, 9}),
    [](const testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(Plot2DYRangeRule, ErrorBarsWidenTheFittedRangeOnlyWhereShown)
{
    // One point at 5 with an error of 3 reaches from 2 to 8, and the fit adds one unit at each
    // end, giving 1..9. With the bars off, the same point gives 4..6.
    Plot2DData d = oneCurve({5.0f}, {3.0f});
    Plot2DYRange r = plot2DYRange(d, d.shownCurves(), 15);
    EXPECT_EQ(r.lo, 4);  // error bars off: 5 .. 5
    d.ShowErrorBars[0] = 1;
    r = plot2DYRange(d, d.shownCurves(), 15);
    EXPECT_EQ(r.lo, 1);
    EXPECT_EQ(r.hi, 9);
}

TEST(Plot2DYRangeRule, NoShownCurveAndNoLockGivesNoRange)
{
    Plot2DData d = oneCurve({1.0f});
    // Hiding the single curve empties the list from shownCurves, so an unlocked range has nothing
    // to fit.
    d.ShowCurveProperty[0] = 0;
    EXPECT_FALSE(plot2DYRange(d, d.shownCurves(), 15).valid);
}

TEST(Plot2DYRangeRule, NonFiniteValuesGiveABoundedRange)
{
    Plot2DData d = oneCurve({1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()});
    const Plot2DYRange r = plot2DYRange(d, d.shownCurves(), 15);
    EXPECT_TRUE(r.valid);
    // The exact limits are left open; what matters is that the integer range is not empty, since
    // the drawing scales by it.
    EXPECT_LT(r.lo, r.hi);
}

TEST(Plot2DData, ShownCurvesSkipEntriesThatNameNoCurve)
{
    Plot2DData d = oneCurve({1.0f});
    d.ShowSelectedCurves[0] = 7;  // names no curve
    EXPECT_TRUE(d.shownCurves().empty());
    // The stated count is 50 but the array holds one value, so pointCount must answer with the
    // smaller number, or loops over the points would read past the end.
    d.NrOfCurveDataPoints[0] = 50;  // more than the array holds
    EXPECT_EQ(d.pointCount(0), 1);
}

}  // namespace
