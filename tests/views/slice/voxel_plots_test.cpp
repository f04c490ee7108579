// The curve plots of the slice view: beta plot sizes and ranges, the beta
// values of a voxel or pixel against numpy indexing of the result maps, the
// plot settings of each kind, and the HRF plot against scipy.stats.gamma.

#include "views/slice/voxel_plots.h"

#include "glm/glm_state.h"
#include "plots/plot2d_data.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Leaves the separate-predictor and random-effects fields as GLMState sets them. Such a design
// plots one curve with a point per predictor that is not a confound, so 6 predictors with 2
// confounds give 4 points.
GLMState commonDesign(int predictors, int confounds)
{
    GLMState g;
    g.NrOfPredictors = predictors;
    g.NrOfStudies = 1;
    g.NrOfConfoundsSet = confounds;
    return g;
}

// The predictor total is kept equal to subjects times predictors per subject, so 12 subjects of 5
// give 60. With rfx set, each subject becomes a curve with one point fewer than its predictors;
// without it the same design must be refused.
GLMState rfxDesign(int subjects, int subjectPredictors, bool rfx)
{
    GLMState g;
    g.glmSeparatePredictors = 2;
    g.glmRFX = rfx;
    g.glmNrOfSubjects = subjects;
    g.glmNrOfSubjectPredictors = subjectPredictors;
    g.NrOfPredictors = subjects * subjectPredictors;
    return g;
}

TEST(BetaPlot, ShapeFollowsTheDesign)
{
    // For refused designs curves and points are placeholders that are not compared. The
    // 150-subject case pins the cap: 101 curves come out, while the points stay at 3 - 1 = 2.
    struct Case {
        const char* what;
        GLMState glm;
        bool made;
        int curves, points;
        bool subjects;
    } cases[] = {
        {"single study, 6 predictors, 2 confounds", commonDesign(6, 2), true, 1, 4, false},
        {"random effects, 12 subjects of 5 predictors", rfxDesign(12, 5, true), true, 12, 4, true},
        {"separate predictors without random effects", rfxDesign(12, 5, false), false, 0, 0, false},
        {"only confounds", commonDesign(2, 2), false, 0, 0, false},
        {"more subjects than a plot holds", rfxDesign(150, 3, true), true, 101, 2, true},
    };
    for (const Case& c : cases) {
        BetaPlotShape s;
        ASSERT_EQ(betaPlotShape(c.glm, s), c.made) << c.what;
        if (c.made) {
            EXPECT_EQ(std::make_tuple(s.curves, s.points, s.subjects), std::make_tuple(c.curves, c.points, c.subjects))
                << c.what;
        }
    }
    // Explicitly set confounds count when they fit the design.
    GLMState g = commonDesign(6, 1);
    // Replaces the 1 set by the helper, so 6 - 3 = 3 points are expected; a count still based on
    // the old value would give 5.
    g.NrOfConfoundsSet = 3;
    BetaPlotShape s;
    ASSERT_TRUE(betaPlotShape(g, s));
    EXPECT_EQ(s.points, 3);
}

TEST(BetaPlot, RangeFollowsTheTransformation)
{
    struct Case {
        bool psc;
        int z;
        float low, high;
    } cases[] = {{true, 0, -2, 6}, {true, 1, -2, 6}, {false, 0, -4, 20}, {false, 1, -2, 4}, {false, 2, -2, 4}};
    // The percent signal change flag wins over the z setting: both rows with psc true expect
    // -2..6. Without it, z values 1 and 2 share one range.
    for (const Case& c : cases) {
        GLMState g;
        g.glmPSCTransformation = c.psc;
        g.glmZTransformation = c.z;
        // No expected bound is 0, so an output that was never written fails the comparison.
        float low = 0, high = 0;
        betaPlotYRange(g, low, high);
        EXPECT_EQ(std::make_pair(low, high), std::make_pair(c.low, c.high)) << c.psc << " " << c.z;
    }
}

TEST(VoxelPlots, EachKindIsSetUpAsItsTableSays)
{
    // The transformation fields stay untouched, and the range expected below, -4..20, is the one
    // the range test lists for no transformation at all.
    GLMState glm = rfxDesign(12, 5, true);
    glm.glmPredictorColorsR = {10, 20, 30};   // shorter than the points: the rest white
    glm.glmPredictorColorsG = {11, 21, 31};
    glm.glmPredictorColorsB = {12, 22, 32};
    Plot2DData beta;
    configureVoxelPlot(beta, VoxelPlotKind::Beta, 12, 4, true, &glm);
    EXPECT_EQ(beta.plotWindowTitle, QStringLiteral(" Voxel Beta Plot"));
    EXPECT_EQ(beta.title, QStringLiteral("Voxel Beta Plot"));
    EXPECT_FALSE(beta.showTitle);
    EXPECT_EQ(beta.xAxisLabel, QStringLiteral("Conditions"));
    EXPECT_TRUE(beta.showXAxisLabel);
    EXPECT_EQ(beta.xAxisSepSteps, 0);   // 4 points / 10
    EXPECT_EQ(std::make_tuple(beta.yAxisMin, beta.yAxisMax, beta.lockYAxisRange), std::make_tuple(-4.0f, 20.0f, true));
    EXPECT_EQ(beta.NrOfCurves, 12);
    EXPECT_EQ(beta.totalNrOfDataPoints, 48);
    EXPECT_EQ(beta.curveNames.first(), QStringLiteral("Subject 1: "));
    EXPECT_EQ(beta.curveNames.last(), QStringLiteral("Subject 12: "));
    EXPECT_EQ(beta.curveValues[11], std::vector<float>(4, 0.0f));
    EXPECT_EQ(beta.ShowCurveSymbol[5], 1);
    EXPECT_EQ(beta.m_SymbolSize[11], 6);
    ASSERT_EQ(beta.curvePointColors.size(), 12u);
    // Colours are packed as 0xAARRGGBB with full alpha: the first point takes 10, 11, 12 from the
    // three tables, giving 0xFF0A0B0C. The fourth point has no table entry and falls back to
    // white.
    EXPECT_EQ(beta.curvePointColors[3], (std::vector<quint32>{0xFF0A0B0Cu, 0xFF141516u, 0xFF1E1F20u, 0xFFFFFFFFu}));
    EXPECT_TRUE(beta.overPlotMode);
    EXPECT_FALSE(beta.horizontalPlotMode);
    EXPECT_TRUE(beta.highlightReferenceLine);
    EXPECT_EQ(std::make_tuple(beta.referenceLineValue, beta.referenceLineColorR, beta.referenceLineColorB),
              std::make_tuple(0, 255, 255));

    Plot2DData hrf;
    // No GLM is passed, so this kind must be set up without a design. Its separator step is 2,
    // whereas the points / 10 rule of the beta plot would give 3 for 32 points.
    configureVoxelPlot(hrf, VoxelPlotKind::HRF, 1, 32, false);
    EXPECT_EQ(hrf.plotWindowTitle, QStringLiteral(" HRF Plot"));
    EXPECT_EQ(hrf.xAxisLabel, QStringLiteral("Time"));
    EXPECT_EQ(hrf.xAxisSepSteps, 2);
    EXPECT_EQ(std::make_pair(hrf.yAxisMin, hrf.yAxisMax), std::make_pair(-1.0f, 1.0f));
    EXPECT_EQ(hrf.curveNames, QStringList{QStringLiteral("Curve 1: ")});
    EXPECT_EQ(std::make_tuple(hrf.TimeCourseColorR[0], hrf.TimeCourseColorG[0], hrf.TimeCourseColorB[0]),
              std::make_tuple(255, 255, 0));
    EXPECT_EQ(hrf.ShowCurveSymbol[0], 0);
    EXPECT_TRUE(hrf.curvePointColors.empty());

    Plot2DData ic;
    configureVoxelPlot(ic, VoxelPlotKind::ICFingerprint, 1, 7, false);
    EXPECT_EQ(ic.plotType, 3);
    EXPECT_TRUE(ic.showTitle);
    EXPECT_FALSE(ic.showXAxisLabel);
    EXPECT_EQ(ic.NrOfCurveDataPoints[0], 7);
    EXPECT_EQ(std::make_pair(ic.yAxisMin, ic.yAxisMax), std::make_pair(0.0f, 1.0f));
    EXPECT_EQ(std::make_tuple(ic.TimeCourseColorR[0], ic.TimeCourseColorG[0], ic.TimeCourseColorB[0]),
              std::make_tuple(150, 150, 120));
}

// Result maps with value 1000 * map + index (index 0 of a voxel replaced by
// 0 where the test wants an empty voxel), checked against numpy's reshape.
MapValues numberedMaps(int maps, size_t perMap)
{
    // The + 1 keeps the first value of map 0 from being 0, which would mark that voxel as empty.
    // Map 2, index 5 holds 2006. With fewer than 1000 values per map every number is unique, and
    // all are small enough for a float to hold exactly.
    MapValues m(size_t(maps) * perMap);
    for (size_t i = 0; i < m.size(); ++i)
        m[i] = float(1000 * (i / perMap) + (i % perMap) + 1);
    return m;
}

TEST(BetaValues, VoxelsIndexTheBoxGridLikeNumpy)
{
    // An asymmetric box: 5 x 4 x 3 functional voxels of 3 anatomical voxels.
    GLMState common = commonDesign(6, 2);
    // The extents 15, 12 and 9 divided by the resolution 3 give the 5 x 4 x 3 cells, 60 values per
    // map. Different sizes per axis expose swapped indices.
    common.GLMBox = VolumeBox{10, 25, 20, 32, 30, 39, 3};
    // The betas start at map 2, after two other maps, which is why the reference reads
    // common[2:6].
    common.glmBetaMaps = numberedMaps(2 + 4, 5 * 4 * 3);
    GLMState rfx = rfxDesign(3, 4, true);
    rfx.GLMBox = common.GLMBox;
    // One map comes first, then four per subject, of which the first three are plotted: subject g
    // uses maps 1 + 4g to 3 + 4g.
    rfx.glmBetaMaps = numberedMaps(3 * 4 + 1, 5 * 4 * 3);

    // Offsets are rounded to the nearest cell, not truncated: z = 35 lies 5 / 3 = 1.67 cells in
    // and lands in cell 2. The third voxel reaches the last cell, (4, 3, 2).
    const int voxels[][3] = {{10, 20, 30}, {11, 21, 31}, {23, 30, 37}, {17, 26, 35}, {22, 21, 36}};
    QStringList args;
    for (const auto& v : voxels)
        args << QStringLiteral("%1,%2,%3").arg(v[0]).arg(v[1]).arg(v[2]);
    // One line per voxel: the common design's 4 betas, then the 3 subjects' 3 betas.
    const auto ref = referenceLines(QStringLiteral(
        "import sys, numpy as np\n"
        "xs, ys, zs, xe, ye, ze, r = 10, 20, 30, 25, 32, 39, 3\n"
        "nx, ny, nz = (xe - xs) // r, (ye - ys) // r, (ze - zs) // r\n"
        "def maps(k): return (1000 * np.arange(k)[:, None] + np.arange(nx * ny * nz) + 1).reshape(k, nz, ny, nx)\n"
        "common, rfx = maps(6), maps(13)\n"
        "for a in sys.argv[1:]:\n"
        "    x, y, z = map(int, a.split(','))\n"
        "    ix, iy, iz = (int(np.floor((v - s) / r + 0.5)) for v, s in ((x, xs), (y, ys), (z, zs)))\n"
        "    row = list(common[2:6, iz, iy, ix])\n"
        "    for g in range(3): row += list(rfx[1 + 4 * g: 1 + 4 * g + 3, iz, iy, ix])\n"
        "    print(' '.join(str(int(v)) for v in row))\n"),
        args);
    ASSERT_EQ(ref.size(), std::size(voxels));
    for (size_t k = 0; k < ref.size(); ++k) {
        const auto& v = voxels[k];
        std::vector<std::vector<float>> a, b;
        ASSERT_TRUE(voxelBetaValues(common, v[0], v[1], v[2], a)) << k;
        ASSERT_TRUE(voxelBetaValues(rfx, v[0], v[1], v[2], b)) << k;
        // Joined in the order of the reference row: 4 common betas, then 3 for each of the 3
        // subjects, 13 numbers in all.
        std::vector<double> got(a[0].begin(), a[0].end());
        ASSERT_EQ(b.size(), 3u);
        for (const auto& curve : b)
            got.insert(got.end(), curve.begin(), curve.end());
        EXPECT_EQ(got, ref[k]) << "voxel " << k;
    }

    // Outside the box, rounded past the grid (x 25 -> cell 5 of 5), or an
    // empty first map: nothing.
    std::vector<std::vector<float>> none{{42.0f}};
    // One voxel below the start would round to cell 0, since -1 / 3 is -0.33, so the box limit
    // itself has to be tested and not just the cell index.
    EXPECT_FALSE(voxelBetaValues(common, 9, 20, 30, none));
    EXPECT_FALSE(voxelBetaValues(common, 25, 20, 30, none));
    GLMState empty = common;
    // Entry 0 is cell (0, 0, 0) of the first map, the cell that voxel (10, 20, 30) falls into.
    empty.glmBetaMaps[0] = 0.0f;
    EXPECT_FALSE(voxelBetaValues(empty, 10, 20, 30, none));
    GLMState separate = rfxDesign(3, 4, false);
    separate.GLMBox = common.GLMBox;
    // These maps are accepted for the random-effects design above, so the missing flag alone
    // causes the refusal.
    separate.glmBetaMaps = rfx.glmBetaMaps;
    EXPECT_FALSE(voxelBetaValues(separate, 10, 20, 30, none));
    // Maps shorter than the design: refused, not read past.
    GLMState shortMaps = common;
    // Keeps five of the six maps. The last beta of voxel (23, 30, 37) would sit at 5 * 60 + 59 =
    // 359, beyond the 300 values left.
    shortMaps.glmBetaMaps.resize(5 * 60);
    EXPECT_FALSE(voxelBetaValues(shortMaps, 23, 30, 37, none));
    // The marker value survives all the refused calls: a failing lookup leaves the caller's curves
    // as they were.
    EXPECT_EQ(none, (std::vector<std::vector<float>>{{42.0f}}));
}

TEST(BetaValues, PixelsIndexSliceRowColumn)
{
    GLMState g = commonDesign(5, 1);
    const int w = 6, h = 4, slices = 3;
    g.glmBetaMaps = numberedMaps(2 + 4, size_t(w * h * slices));
    const auto ref = referenceNumbers(QStringLiteral(
        "import numpy as np\n"
        "m = (1000 * np.arange(6)[:, None] + np.arange(6 * 4 * 3) + 1).reshape(6, 3, 4, 6)\n"
        "print(' '.join(str(int(v)) for v in m[2:6, 2, 1, 5]))\n"));
    std::vector<std::vector<float>> got;
    // The arguments after the sizes are slice 2, column 5, row 1, while numpy indexes slice, row,
    // column. The offset is (2 * 4 + 1) * 6 + 5 = 59, so the first beta, in map 2, is 2060.
    ASSERT_TRUE(pixelBetaValues(g, w, h, slices, 2, 5, 1, got));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(std::vector<double>(got[0].begin(), got[0].end()), ref);
    // Slice 3 and column 6 are each one past the end; an unchecked column 6 would silently read
    // the start of the next row.
    EXPECT_FALSE(pixelBetaValues(g, w, h, slices, 3, 0, 0, got));
    EXPECT_FALSE(pixelBetaValues(g, w, h, slices, 0, 6, 0, got));

    // Values reach the plot up to its point count.
    Plot2DData plot;
    // The plot has room for 2 points while the voxel has 4 betas, so the copy must stop at the
    // plot's count.
    configureVoxelPlot(plot, VoxelPlotKind::Beta, 1, 2, false, &g);
    copyBetaValues(got, plot);
    EXPECT_EQ(plot.curveValues[0], (std::vector<float>{got[0][0], got[0][1]}));
}

TEST(HrfPlot, SamplesTheTwoGammaResponseLikeScipy)
{
    struct Case {
        const char* what;
        std::array<float, 7> p;
        size_t count;
    } cases[] = {
        {"window 40: the first 32 of 41", {6, 16, 1, 1, 6, 0, 40}, 32},
        {"window 20: all 21", {5, 14, 0.9f, 1.2f, 4, 1.5f, 20}, 21},
    };
    for (const Case& c : cases) {
        QStringList args;
        // Nine significant digits bring a float back exactly, so scipy computes with the same 0.9f
        // and 1.2f as the code under test.
        for (float v : c.p)
            args << QString::number(v, 'g', 9);
        // The curve is scaled by its largest magnitude over the whole window and cut to 32 samples
        // afterwards. A window of 40 covers t = 0..40, hence 41 samples before the cut.
        const std::vector<double> ref = referenceNumbers(QStringLiteral(
            "import sys, numpy as np, scipy.stats as st\n"
            "p = [float(v) for v in sys.argv[1:]]\n"
            "t = np.arange(int(p[6]) + 1) - p[5]\n"
            "c = st.gamma.pdf(t, p[0] / p[2], scale=p[2]) - st.gamma.pdf(t, p[1] / p[3], scale=p[3]) / p[4]\n"
            "print(' '.join(repr(float(v)) for v in (c / np.abs(c).max())[:32]))\n"),
            args);
        const std::vector<float> got = hrfPlotValues(c.p);
        ASSERT_EQ(got.size(), c.count) << c.what;
        ASSERT_EQ(ref.size(), c.count) << c.what;
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], ref[i], 2e-6) << c.what << " sample " << i;
    }
    // A window that is negative or not a number yields no samples. NaN needs catching before any
    // conversion to an integer count, because that conversion is undefined in C++.
    EXPECT_TRUE(hrfPlotValues({6, 16, 1, 1, 6, 0, -3}).empty());
    EXPECT_TRUE(hrfPlotValues({6, 16, 1, 1, 6, 0, std::nanf("")}).empty());
}

}  // namespace
