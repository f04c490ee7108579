// The region details report with stubbed map lookups: statistic lines,
// extremes by magnitude, the p format switch, several maps, a rectangle
// region without pixel lists, and rejected locations kept out of the sums.
#include "plots/roi_details_report.h"
#include "plots/time_course_plot_data.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

namespace {

// Builds small plot records and lookup callbacks, hands them to roiDetailsReport through
// RoiDetailsInput, and compares the returned text with golden strings or fragments. The source
// kind, the anatomical flag and the pixel lists decide which locations are listed. For each
// location a callback fills a statistic and a p value, and its return value tells whether they
// count. The input holds pointers to the plot and the regions, so both must outlive the call.
TEST(RoiDetailsReport, StatisticTypeLines)
{
    // Two degrees of freedom turn type 1 into F. For type 3, df2 alone decides between LAG and RC.
    // The last row has df2 without df1, a combination that yields no line.
    struct Case {
        int type, df1, df2;
        bool rfx;
        int subjects;
        const char* line;
    } cases[] = {
        {1, 0, 0, false, 0, "TypeOfStatistic:       t\n\n"},
        {1, 48, 0, false, 0, "TypeOfStatistic:       t(48)\n\n"},
        {1, 48, 0, true, 12, "TypeOfStatistic:       t(11)\n\n"},
        {1, 2, 30, false, 0, "TypeOfStatistic:       F(2,30)\n\n"},
        {2, 0, 0, false, 0, "TypeOfStatistic:       r\n\n"},
        {2, 98, 0, false, 0, "TypeOfStatistic:       r(98)\n\n"},
        {3, 0, 0, false, 0, "TypeOfStatistic:       LAG\n\n"},
        {3, 0, 1, false, 0, "TypeOfStatistic:       RC\n\n"},
        {4, 3, 40, false, 0, "TypeOfStatistic:       F(3,40)\n\n"},
        {4, 0, 0, false, 0, "TypeOfStatistic:       F\n\n"},
        {1, 0, 5, false, 0, ""},
    };
    for (const Case& c : cases) {
        RoiReportMapInfo m;
        m.hasMap = true;
        m.mapType = c.type;
        m.df1 = c.df1;
        m.df2 = c.df2;
        // With random effects the degrees of freedom are the subjects minus one: 12 subjects print
        // t(11), and the 48 in df1 is ignored.
        m.isRFX = c.rfx;
        m.rfxNrOfSubjects = c.subjects;
        EXPECT_EQ(statisticTypeLine(m), QString::fromLatin1(c.line)) << c.type << " " << c.df1 << " " << c.df2;
    }
    // As a float this is just below one millionth and gets the exponent form; the slightly larger
    // value on the next line is printed with six decimals.
    EXPECT_EQ(pValueText(0.000001f), QStringLiteral("1.0000e-06"));
    EXPECT_EQ(pValueText(0.0000011f), QStringLiteral("0.000001"));
}

TEST(RoiDetailsReport, AnatomicalRegionWithThreeVoxelsAndOneMap)
{
    TimeCoursePlotData plot;
    plot.sourceKind = kTimeCourseSourceVTC;
    plot.nrOfCurves = 1;
    // Curve 0 shows entry 0 of the regions list below.
    plot.regionIndices[0] = 0;
    const std::vector<std::vector<ClusterVoxel>> regions = {{{10, 20, 30, 0}, {11, 20, 30, 0}, {12, 20, 30, 0}}};
    RoiDetailsInput in;
    in.plot = &plot;
    in.anatomical = true;
    // In order: map present, type, df1, df2, random effects, subjects, number of maps.
    in.map = {true, 1, 48, 0, true, 12, 1};
    in.regions = &regions;
    // Keyed by x. The statistics sum to -3 + 1 + 2 = 0 and the p values to 0.510001, which gives
    // the averages 0 and 0.17.
    const std::map<int, std::pair<float, float>> values = {{10, {-3.0f, 0.01f}}, {11, {1.0f, 0.000001f}}, {12, {2.0f, 0.5f}}};
    // Returning 1 marks the values as usable. An x outside the table would throw from at() and
    // fail the test.
    in.vmp = [&](int x, int, int, int, float& s, float& p) {
        s = values.at(x).first;
        p = values.at(x).second;
        return 1;
    };
    // Minimum and maximum go by magnitude, hence 1 and -3 with the sign kept. The rows print z, x,
    // y, so voxel (10, 20, 30) appears as 30 10 20.
    const QString expected =
        "\n                ROI DETAILS\n\n"
        "RandomEffectsAnalysis: Yes\n\n"
        "TypeOfStatistic:       t(11)\n\n"
        "NrOfVoxels:            3\n\n"
        "StatMinValue:          1.000000\n"
        "StatMaxValue:          -3.000000\n\n"
        "AvgStatValue:          0.000000\n"
        "AvgPValue:             0.170000\n\n"
        "StatWeightedMass:      0.000000\n"
        "PWeightedMass:         0.510001\n\n"
        "ListOfVOIVoxels:\n\n"
        " x   y   z   subROI   StatValue     p\n"
        "----------------------------------------------\n"
        " 30  10  20     1    -3.000000  0.010000\n"
        " 30  11  20     1     1.000000  1.0000e-06\n"
        " 30  12  20     1     2.000000  0.500000\n";
    EXPECT_EQ(roiDetailsReport(in), expected);
}

TEST(RoiDetailsReport, ThreeMapsWidenTheHeaderAndEveryRow)
{
    TimeCoursePlotData plot;
    plot.sourceKind = kTimeCourseSourceVTC;
    plot.nrOfCurves = 2;
    // -1 means no region for this curve. The single voxel belongs to the second curve, so its
    // subROI column reads 2.
    plot.regionIndices[0] = -1;
    plot.regionIndices[1] = 0;
    const std::vector<std::vector<ClusterVoxel>> regions = {{{1, 2, 3, 0}}};
    RoiDetailsInput in;
    in.plot = &plot;
    in.anatomical = true;
    in.map = {true, 1, 0, 0, false, 0, 3};
    in.regions = &regions;
    // The map index counts from 0; adding 1 gives each column its own value, so swapped columns
    // would show.
    in.vmp = [](int, int, int, int map, float& s, float& p) {
        s = static_cast<float>(map + 1);
        p = 0.25f;
        return 1;
    };
    const QString report = roiDetailsReport(in);
    EXPECT_TRUE(report.contains("Summary statistics for VMP 1:\n\n"));
    EXPECT_TRUE(report.contains(" x   y   z   subROI   StatValue 1   p         StatValue 2   p         StatValue 3   p\n"));
    // The rule is 46 dashes for one map plus 21 for each further one, 88 here.
    EXPECT_TRUE(report.contains("\n" + QString(46 + 2 * 21, '-') + "\n"));
    EXPECT_TRUE(report.endsWith("  3   1   2     2     1.000000  0.250000    2.000000  0.250000    3.000000  0.250000\n"));
}

TEST(RoiDetailsReport, RectangleRegionWithoutMapListsItsPixels)
{
    TimeCoursePlotData plot;
    plot.sourceKind = kTimeCourseSourceSlices;
    plot.voxelCounts[0] = 4;
    // For slice data the region index is the slice number as shown to the user, counted from 1.
    plot.regionIndices[0] = 3;
    // Corners are inclusive and count from 1, while the report lists positions from 0: 5 .. 6
    // becomes 4 and 5. x runs fastest, and the 2 x 2 pixels agree with the count of 4.
    plot.regionX1[0] = 5;
    plot.regionX2[0] = 6;
    plot.regionY1[0] = 10;
    plot.regionY2[0] = 11;
    RoiDetailsInput in;
    in.plot = &plot;
    const QString expected =
        "\n                ROI DETAILS\n\n"
        "NoStatisticAvailable\n\n"
        "NrOfVoxels:            4\n\n"
        "ListOfROIPixels:\n\n"
        "  x   y  slice subROI   StatValue     p\n"
        "----------------------------------------------\n"
        "  4   9    3      1     0.000000  0.0000e+00\n"
        "  5   9    3      1     0.000000  0.0000e+00\n"
        "  4  10    3      1     0.000000  0.0000e+00\n"
        "  5  10    3      1     0.000000  0.0000e+00\n";
    EXPECT_EQ(roiDetailsReport(in), expected);
}

TEST(RoiDetailsReport, RejectedPixelsStayOutOfTheSums)
{
    TimeCoursePlotData plot;
    plot.sourceKind = kTimeCourseSourceSlices;
    plot.voxelCounts[0] = 3;
    plot.regionIndices[0] = 1;
    // Filled pixel lists take the place of the rectangle corners.
    plot.roiPixelsX = {0, 99, 2};
    plot.roiPixelsY = {0, 0, 0};
    RoiDetailsInput in;
    in.plot = &plot;
    in.map = {true, 1, 10, 0, false, 0, 0};
    // A value the lookup cannot deliver, so the check below also proves that the callback ran.
    int seenSlice = -5;
    in.fmr = [&](int x, int, int slice, float& s, float& p) {
        seenSlice = slice;
        if (x > 10)
            return 0;   // outside the slice
        s = 4.0f;
        p = 0.5f;
        return 1;
    };
    const QString report = roiDetailsReport(in);
    EXPECT_EQ(seenSlice, 0);   // the window keeps slices from 1
    // Two accepted pixels sum to 8, and the average divides by 2. Counting the rejected one would
    // give 2.67.
    EXPECT_TRUE(report.contains("AvgStatValue:          4.000000\n")) << report.toStdString();
    EXPECT_TRUE(report.contains("StatWeightedMass:      8.000000\n"));
    // A rejected pixel is still listed, with zeros for both values.
    EXPECT_TRUE(report.contains(" 99   0    1      1     0.000000  0.0000e+00\n"));
}

TEST(RoiDetailsReport, MeshWindowsAndEmptyRegions)
{
    TimeCoursePlotData plot;
    plot.sourceKind = kTimeCourseSourceMTC;
    RoiDetailsInput in;
    in.plot = &plot;
    // Mesh windows have no report at all, not even the title.
    EXPECT_TRUE(roiDetailsReport(in).isEmpty());
    plot.sourceKind = kTimeCourseSourceSlices;
    // With no voxels the text stops after the count, so no average is formed from an empty sum.
    plot.voxelCounts[0] = 0;
    in.map = {true, 2, 0, 0, false, 0, 0};
    EXPECT_EQ(roiDetailsReport(in), QStringLiteral("\n                ROI DETAILS\n\nRandomEffectsAnalysis: No\n\n"
                                                   "TypeOfStatistic:       r\n\nNrOfVoxels:            0\n\n"));
}

}  // namespace
