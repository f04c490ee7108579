// The pure rules of the time-course plots: geometry, ranges, ticks,
// protocol bands, the condition under the mouse, colour schemes, the
// percent axis and the averages, with numpy and scipy as references.
#include "foundation/recording_feedback.h"
#include "plots/time_course_plot_data.h"
#include "plots/time_course_plot_math.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Checks the arithmetic behind the time-course plots without opening a window. Tables of canvas
// sizes, value ranges and protocol intervals go through free functions, and the geometry computed
// first is what the tick, band and mouse checks work on. The averages and the correlation run on
// small hand-made curves, and where a hand calculation would be long, a short Python script gets
// the same input as text and prints the expected numbers. Every test builds its own data, so the
// order of the tests does not matter.
struct GeometryCase {
    int w, h;
    int B, L, T, K, nY;
};

TEST(TimeCourseGeometry, MarginsScaleWithTheCanvas)
{
    const GeometryCase cases[] = {
        {484, 195, 30, 36, 15, 5, 5},
        {968, 390, 60, 71, 30, 10, 10},
    };
    for (const GeometryCase& c : cases) {
        // Doubling both sides doubles B, T, K and nY, but L goes from 36 to 71 and not to 72.
        // Margins are whole pixels worked out anew for each size, so those of a large canvas can't
        // be had by multiplying those of a small one.
        const TimeCourseGeometry g = timeCourseGeometry(c.w, c.h, 1, 100);
        EXPECT_EQ(g.B, c.B) << c.w;
        EXPECT_EQ(g.L, c.L) << c.w;
        EXPECT_EQ(g.T, c.T) << c.w;
        EXPECT_EQ(g.K, c.K) << c.w;
        EXPECT_EQ(g.nY, c.nY) << c.w;
    }
}

TEST(TimeCourseGeometry, HundredPointsOn484PixelsTicksEveryTwentyAndGridEveryTen)
{
    // The step is what the left margin and K leave over, shared among the points: (484 - 36 - 5) /
    // 100 = 4.43 pixels. The first point sits at 36 + 5 = 41.
    const TimeCourseGeometry g = timeCourseGeometry(484, 195, 1, 100);
    EXPECT_NEAR(g.xStep, 4.43f, 1e-6);
    EXPECT_EQ(g.x0, 41);
    EXPECT_EQ(g.xEnd, 484);
    std::vector<int> labels;
    for (const TimeTick& t : timeTicks(g, 10, 0, 1))
        labels.push_back(t.label);
    // Labels are one-based volume numbers, so the zero-based points 0, 20, 40, 60 and 80 read 1,
    // 21, 41, 61 and 81.
    EXPECT_EQ(labels, (std::vector<int>{1, 21, 41, 61, 81}));
    EXPECT_EQ(gridLines(g, 10, 0).size(), 9u);   // i = 10 .. 90
    // Time points 99 and 100 fall at and beyond the limit 474.
    EXPECT_EQ(g.xOf(98), 475);
    // Positions are rounded, not cut: 41 + 99 * 4.43 = 479.57 gives 480, while 41 + 98 * 4.43 =
    // 475.14 gives 475.
    EXPECT_EQ(g.xOf(99), 480);
}

TEST(TimeCourseGeometry, SimplePlotTicksLabelOneTwentyOne)
{
    const SimpleTimeCourseGeometry g = simpleTimeCourseGeometry(565, 145, 100);
    EXPECT_EQ(g.b, 30);
    EXPECT_EQ(g.l, 36);
    EXPECT_EQ(g.t, 15);
    EXPECT_EQ(g.k, 5);
    EXPECT_EQ(g.nY, 5);
}

struct RangeCase {
    float lo, hi;
    float expectLo, expectHi;
};

TEST(TimeCourseRange, RoundsOutwardToTensAboveTen)
{
    // Flat input must not end as an empty range, or scaling by hi - lo would divide by zero:
    // 500..500 becomes 500..501, 0..0 becomes 0..1 and 5..5 opens to 0..10. A small range such as
    // 2.3..7.8 stays as it is.
    const RangeCase cases[] = {
        {101, 149, 100, 150}, {2.3f, 7.8f, 2.3f, 7.8f}, {500, 500, 500, 501},
        {0, 0, 0, 1},         {5, 5, 0, 10},           {-13, 27, -11, 30},   // the remainder keeps the sign of -12
    };
    for (const RangeCase& c : cases) {
        float lo = c.lo, hi = c.hi;
        // Both bounds are changed in place, so the case is copied first and the failure text can
        // still show the input.
        roundTimeCourseRange(lo, hi);
        EXPECT_FLOAT_EQ(lo, c.expectLo) << c.lo << ".." << c.hi;
        EXPECT_FLOAT_EQ(hi, c.expectHi) << c.lo << ".." << c.hi;
    }
}

TEST(TimeCourseRange, ReferenceRangesOfBoxcarAndSmallCurves)
{
    // A 0/1 boxcar gets room on both sides (-0.1..2.0), -0.3..0.4 widens to halves, and 0.5..3.0
    // already fits and is kept.
    const RangeCase cases[] = {{0, 1, -0.1f, 2.0f}, {-0.3f, 0.4f, -0.5f, 0.5f}, {0.5f, 3.0f, 0.5f, 3.0f}};
    for (const RangeCase& c : cases) {
        float lo = c.lo, hi = c.hi;
        roundReferenceRange(lo, hi);
        EXPECT_FLOAT_EQ(lo, c.expectLo);
        EXPECT_FLOAT_EQ(hi, c.expectHi);
    }
}

TEST(TimeCourseProtocol, MillisecondBandsConvertToVolumesBeforeTheFirstTimeIsTaken)
{
    // Volumes 11 .. 20 of a run timed in volumes and the same interval in ms
    // (TR 2000: 20000 .. 40000 ms covers positions 10 .. 20) must coincide.
    for (int first : {1, 5}) {
        const TimeCourseGeometry g = timeCourseGeometry(484, 195, first, 100);
        const BandEdges v = protocolBandEdges(g, 11, 20, 1, 2000);
        const BandEdges ms = protocolBandEdges(g, 20000, 40000, 2, 2000);
        EXPECT_EQ(v.xa, ms.xa) << first;
        EXPECT_EQ(v.xb, ms.xb) << first;
    }
}

TEST(TimeCourseProtocol, ConditionUnderTheMouse)
{
    ProtocolCondition rest;
    rest.from = {1};
    rest.to = {9};
    ProtocolCondition task;
    task.from = {10};
    task.to = {20};
    const std::vector<ProtocolCondition> volumes{rest, task};
    ProtocolCondition msTask;
    msTask.from = {10000};
    msTask.to = {20000};
    const std::vector<ProtocolCondition> ms{msTask};
    // The pointer's volume is first + index. Volume intervals include both ends: first 1 and index
    // 19 is volume 20, still in 10..20, and index 20 is outside. At TR 2000 the interval
    // 10000..20000 ms covers positions 5 up to but not including 10, so index 9 hits and index 10
    // misses. Row -1 means no condition.
    struct Case {
        int first;
        int index;      // pointer's index from the first shown point
        const std::vector<ProtocolCondition>* conditions;
        int unit;
        int row;
    } cases[] = {
        {1, 9, &volumes, 1, 1},  {1, 19, &volumes, 1, 1}, {1, 8, &volumes, 1, 0}, {1, 20, &volumes, 1, -1},
        {1, 5, &ms, 2, 0},       {1, 9, &ms, 2, 0},       {1, 10, &ms, 2, -1},    {1, 4, &ms, 2, -1},
        {6, 4, &volumes, 1, 1},  {6, 3, &volumes, 1, 0},  {6, 0, &ms, 2, 0},
    };
    for (const Case& c : cases) {
        const TimeCourseGeometry g = timeCourseGeometry(484, 195, c.first, 100);
        // The index goes through xOf to a pixel and must come back unchanged, so this also checks
        // that the two directions agree on rounding.
        EXPECT_EQ(conditionRowAt(g, g.xOf(static_cast<float>(c.index)), *c.conditions, c.unit, 2000), c.row)
            << "first " << c.first << " index " << c.index << " unit " << c.unit;
    }
}

TEST(TimeCourseColours, SchemesByWindowCount)
{
    struct Case {
        int scheme;
        std::array<int, 3> curve0, curve1;
    } cases[] = {
        {0, {0, 255, 0}, {0, 235, 0}},     {1, {0, 0, 255}, {0, 0, 235}},   {2, {255, 0, 0}, {235, 0, 0}},
        {3, {0, 255, 255}, {0, 235, 235}}, {4, {255, 0, 255}, {235, 0, 235}}, {5, {255, 255, 0}, {235, 235, 0}},
        {7, {255, 255, 255}, {235, 235, 235}},
    };
    for (const Case& c : cases) {
        // A fresh store per scheme keeps colours of the previous case from leaking in. The second
        // curve has each lit channel 20 lower, 235 after 255, and curve 9 must still not be black.
        TimeCoursePlotData d;
        d.setPlotROIColor(c.scheme);
        EXPECT_EQ((std::array<int, 3>{d.curveRed[0], d.curveGreen[0], d.curveBlue[0]}), c.curve0) << c.scheme;
        EXPECT_EQ((std::array<int, 3>{d.curveRed[1], d.curveGreen[1], d.curveBlue[1]}), c.curve1) << c.scheme;
        EXPECT_EQ(d.curveRed[9] + d.curveGreen[9] + d.curveBlue[9] > 0, true);
        EXPECT_EQ(d.curveRed[10], 255);   // curves 10 .. 100 keep their colour
    }
}

TEST(TimeCoursePercentAxis, TwoPercentAboveBaselineGivesThreeTicks)
{
    // The ten points with reference 0 form the baseline, 1000. The ten with reference 1 average
    // 1020, which is (1020 - 1000) / 1000 = 2 percent.
    std::vector<float> values(20, 1000.0f);
    std::vector<float> ref(20, 0.0f);
    for (int t = 10; t < 20; ++t) {
        values[t] = 1020.0f;
        ref[t] = 1.0f;
    }
    const PercentAxis a = percentAxis(values, ref, 1000.0f, 1020.0f, 5);
    ASSERT_TRUE(a.enabled);
    EXPECT_FLOAT_EQ(a.baseline, 1000.0f);
    EXPECT_EQ(a.up, 2);
    EXPECT_EQ(a.down, 0);
    // The five ticks passed in give way to one per whole percent: 2 up, 0 down and the zero line
    // make 3.
    EXPECT_EQ(a.nY, 3);
    EXPECT_TRUE(a.hasMean);
    // The format pads to five characters, hence two blanks before 2.00.
    EXPECT_EQ(QString::asprintf("mean = %5.2f%%", double(a.meanPercent)), QStringLiteral("mean =  2.00%"));
    EXPECT_EQ(percentLabel(1020.0f, a.baseline), QStringLiteral("2.0"));
    EXPECT_EQ(percentLabel(1000.0f, a.baseline), QStringLiteral("0.0"));
    // Fewer than two baseline points switch the axis off.
    std::vector<float> oneBase(20, 1.0f);
    oneBase[0] = 0.0f;
    EXPECT_FALSE(percentAxis(values, oneBase, 1000.0f, 1020.0f, 5).enabled);
}

TEST(TimeCourseAverage, WeightedMeanKeepsNegativeAndFractionalValues)
{
    TimeCoursePlotData d;
    ASSERT_TRUE(d.sizeCurves(3, 2));
    d.voxelCounts[0] = 10;
    d.voxelCounts[1] = 20;
    d.voxelCounts[2] = 30;
    // Weights are the voxel counts. The first point gives (-55 + 40 - 30) / 60 = -0.75, which
    // would be lost if the sum were cut to an integer or limited to zero.
    const float values[3][2] = {{-5.5f, 1.0f}, {2.0f, 1.25f}, {-1.0f, 3.0f}};
    for (int c = 0; c < 3; ++c)
        for (int t = 0; t < 2; ++t)
            d.setTCValue(c, t, values[c][t]);
    const std::vector<float> avg = weightedAverage(d);
    EXPECT_NEAR(avg[0], (10 * -5.5 + 20 * 2.0 + 30 * -1.0) / 60.0, 1e-6);
    EXPECT_NEAR(avg[1], (10 * 1.0 + 20 * 1.25 + 30 * 3.0) / 60.0, 1e-6);
}

TEST(TimeCourseAverage, VersionOneAverageMatchesNumpy)
{
    std::vector<float> curve(60);
    for (int t = 0; t < 60; ++t)
        curve[t] = static_cast<float>((t * 37) % 23) - 4.5f;
    // Event positions are one-based. Event 50 reaches the end of the 60 points at t = 10, so from
    // t = 11 on the mean rests on event 1 alone.
    const std::vector<float> avg = versionOneAverage(curve, {1, 50}, 20);
    QString values;
    for (float v : curve)
        values += QString::number(double(v)) + " ";
    const std::vector<double> ref = referenceNumbers(
        "import sys, numpy as np\n"
        "c = np.array([float(v) for v in sys.argv[1].split()])\n"
        "for t in range(20):\n"
        "    idx = [e + t - 1 for e in (1, 50) if 0 <= e + t - 1 < len(c)]\n"
        "    print(c[idx].mean())\n",
        {values});
    ASSERT_EQ(ref.size(), 20u);
    for (int t = 0; t < 20; ++t)
        EXPECT_NEAR(avg[t], ref[t], 1e-5) << t;
    // A point no event reaches is 0, not 0/0.
    const std::vector<float> none = versionOneAverage(curve, {100}, 3);
    for (float v : none)
        EXPECT_EQ(v, 0.0f);
}

TEST(TimeCourseCorrelation, MatchesScipyOnPointsWithNonNegativeReference)
{
    RecordingFeedback rec;
    std::vector<float> curve(30);
    std::vector<float> ref(30);
    QString cs, rs;
    for (int t = 0; t < 30; ++t) {
        curve[t] = 100.0f + static_cast<float>((t * 13) % 7) + (t % 10 < 5 ? 3.0f : 0.0f);
        // Every tenth point has reference -1 and has to be left out of the correlation, which
        // leaves 27 of the 30 pairs. The script's mask f >= 0 applies the same rule.
        ref[t] = t % 10 < 5 ? 1.0f : (t % 10 == 9 ? -1.0f : 0.0f);
        cs += QString::number(double(curve[t])) + " ";
        rs += QString::number(double(ref[t])) + " ";
    }
    float r = 0, p = 0;
    ASSERT_TRUE(correlationWithReference(curve, ref, r, p));
    const std::vector<double> expected = referenceNumbers(
        "import sys, numpy as np\nfrom scipy.stats import pearsonr\n"
        "c = np.array(sys.argv[1].split(), float); f = np.array(sys.argv[2].split(), float)\n"
        "m = f >= 0\nres = pearsonr(c[m], f[m])\nprint(res[0], res[1])\n",
        {cs, rs});
    ASSERT_EQ(expected.size(), 2u);
    EXPECT_NEAR(r, expected[0], 1e-5);
    // The tolerance grows with p, since p can span many orders of magnitude.
    EXPECT_NEAR(p, expected[1], 1e-4 + 1e-3 * expected[1]);
    // A reference one point shorter than the curve is refused.
    EXPECT_FALSE(correlationWithReference(curve, std::vector<float>(29, 0.0f), r, p));
}

TEST(TimeCourseCurves, AddingCurvesNeedsTheSameLength)
{
    TimeCoursePlotData d;
    TimeCourseRegionCurve a;
    a.values = {1, 2, 3};
    a.voxelCount = 4;
    a.regionIndex = 2;
    a.sourceFile = "/data/run1.fmr";
    QString why;
    ASSERT_TRUE(d.addRegionCurve(a, true, why));
    TimeCourseRegionCurve b = a;
    b.values = {4, 5, 6};
    ASSERT_TRUE(d.addRegionCurve(b, false, why));
    EXPECT_EQ(d.nrOfCurves, 2);
    EXPECT_EQ(d.getTCValue(1, 2), 6.0f);
    EXPECT_EQ(d.sourceFileNames.size(), 2);
    TimeCourseRegionCurve c = a;
    // Two values against the three already stored: the curve is refused with a message, and the
    // store keeps its 2 * 3 = 6 values. A partial append would break the rule that all curves
    // share one length.
    c.values = {1, 2};
    EXPECT_FALSE(d.addRegionCurve(c, false, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: RTCs have different number of time points!"));
    EXPECT_EQ(d.nrOfCurves, 2);
    EXPECT_EQ(d.timeCourses.size(), 6u);
    // Reads and writes outside the store are ignored.
    d.setTCValue(5, 0, 9.0f);
    d.setTCValue(0, 3, 9.0f);
    EXPECT_EQ(d.getTCValue(5, 0), 0.0f);
}

}  // namespace
