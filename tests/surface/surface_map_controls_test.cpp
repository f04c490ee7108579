// The value-control rules of the surface maps dialog: per-type labels and
// ranges, threshold and lag corrections, FDR thresholds (the worked
// example, none surviving, no conversion), and thresholds from p values
// against scipy.stats.

#include "surface/maps/surface_map_controls.h"
#include "surface/maps/surface_probability_map.h"
#include "surface/mesh/surface_mesh.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

TEST(SurfaceMapControls, TypeLabels)
{
    struct Case {
        int type, df1, df2;
        const char *typeText, *dfText;
        double maximum, step;
        const char* title;
    };
    // The two lag rows differ only in df2: a non-zero df2 gives the text R followed by df2 (98),
    // while df2 = 0 gives CC followed by df1 (40). The steps are written as double(0.1f) because
    // they are compared exactly, and 0.1f widened to double is not equal to the double 0.1.
    const Case cases[] = {
        {kSmpTypeT, 12, 0, " t", " 12", 1000, double(0.1f), "Confidence range"},
        {kSmpTypeR, 30, 0, " r", " 30", 1, double(0.01f), "Correlation range"},
        {kSmpTypeLags, 40, 98, " R", " 98", 1, double(0.01f), "MaxCrossCorr range"},
        {kSmpTypeLags, 40, 0, " CC", " 40", 1, double(0.01f), "MaxCrossCorr range"},
        {kSmpTypeF, 3, 120, " F", " 3 / 120", 1000, double(0.1f), "Confidence range"},
        {kSmpTypeZ, 5, 0, " z", "", 1000, double(0.1f), "Confidence range"},
        {kSmpTypeChiSquare, 2, 0, " X2", " 2", 1000, double(0.1f), "Confidence range"},
        {kSmpTypeBeta, 2, 0, " b", "", 1000, double(0.1f), "Confidence range"},
        {kSmpTypeProbability, 10, 0, " PM [%]", " 10", 100, 10, "Confidence range"},
    };
    for (const Case& c : cases) {
        SurfaceMap m;
        m.smpType = c.type;
        m.smpDF1 = c.df1;
        m.smpDF2 = c.df2;
        const SurfaceMapTypeLabels l = surfaceMapTypeLabels(m);
        EXPECT_TRUE(l.known);
        EXPECT_EQ(l.typeText, QLatin1String(c.typeText)) << c.type;
        EXPECT_EQ(l.dfText, QLatin1String(c.dfText)) << c.type;
        EXPECT_EQ(l.maximum, c.maximum) << c.type;
        EXPECT_EQ(l.step, c.step) << c.type;
        EXPECT_EQ(l.rangeTitle, QLatin1String(c.title)) << c.type;
    }
    // An unlisted type is reported as unknown but still gets the default range title, so a caller
    // that ignores the known flag has a title to show.
    SurfaceMap thickness;
    thickness.smpType = kSmpTypeThickness;
    EXPECT_FALSE(surfaceMapTypeLabels(thickness).known);
    EXPECT_EQ(surfaceMapTypeLabels(thickness).rangeTitle, QLatin1String("Confidence range"));
}

TEST(SurfaceMapControls, ThresholdAndLagCorrections)
{
    struct Case {
        int type;
        float mn, mx, wantMin, wantMax;
    };
    // A maximum that does not exceed the minimum is replaced by a value that depends on the type:
    // minimum + 2 for t (10 gives 12) and z, minimum + 4 for F (5 gives 9), and 1 for r and lags.
    // The minimum is corrected first: z at -1 becomes 0 and only then gets its maximum of 2, and a
    // lag minimum of 1.5 drops to 0.999 so that it stays below 1. The reversed probability pair
    // 50, 20 is left alone, as is the valid pair 2, 8.
    const Case cases[] = {
        {kSmpTypeT, 10, 3, 10, 12},        {kSmpTypeR, 0.95f, 0.5f, 0.95f, 1},
        {kSmpTypeLags, 1.5f, 0.2f, 0.999f, 1}, {kSmpTypeF, 5, 5, 5, 9},
        {kSmpTypeZ, -1, -3, 0, 2},         {kSmpTypeProbability, 50, 20, 50, 20},
        {kSmpTypeT, 2, 8, 2, 8},
    };
    for (const Case& c : cases) {
        SurfaceMap m;
        m.smpType = c.type;
        m.smpThreshMin = c.mn;
        m.smpThreshMax = c.mx;
        checkMapControlThresholds(m);
        EXPECT_FLOAT_EQ(m.smpThreshMin, c.wantMin) << c.type << ' ' << c.mn;
        EXPECT_FLOAT_EQ(m.smpThreshMax, c.wantMax) << c.type << ' ' << c.mn;
    }
    struct Lags {
        int lags, mn, mx, wantMin, wantMax;
    };
    // Valid lags run from 0 to lags - 1, and without lags both ends become -1. With 10 lags, -3
    // and 20 are clamped to 0 and 9, and the reversed pair 6, 2 has its maximum raised to the
    // minimum. With 4 lags, 7 and 8 both end at 3.
    for (const Lags& c : {Lags{0, 2, 5, -1, -1}, Lags{10, -3, 20, 0, 9}, Lags{10, 6, 2, 6, 6}, Lags{4, 7, 8, 3, 3}}) {
        SurfaceMap m;
        m.smpType = kSmpTypeLags;
        m.smpNrOfLags = c.lags;
        m.smpMinLag = c.mn;
        m.smpMaxLag = c.mx;
        checkLagValues(m);
        EXPECT_EQ(m.smpMinLag, c.wantMin) << c.lags << ' ' << c.mn;
        EXPECT_EQ(m.smpMaxLag, c.wantMax) << c.lags << ' ' << c.mn;
    }
}

TEST(SurfaceMapControls, FdrThresholds)
{
    SKIP_WITHOUT_PYTHON("scipy");
    // The p values are two-sided, so the z reference takes half of each: 0.001 for the cut at p =
    // 0.002, and 0.25 for 0.5, the smallest p of the second list.
    const auto ref = referenceNumbers(QStringLiteral("from scipy.stats import norm; print(norm.isf(0.001), norm.isf(0.25))"));
    ASSERT_EQ(ref.size(), 2u);
    SurfaceMap m;
    m.smpType = kSmpTypeZ;
    m.smpSortedPValues = {0.001f, 0.002f, 0.2f, 0.9f};
    m.smpNrOfPValues = 4;
    m.smpFDRQ = 0.05f;
    m.smpFDRcVIsOne = 1;
    m.smpThreshMax = 8;
    // Bounds 0.0125, 0.025, 0.0375, 0.05: k = 1, p = 0.002.
    EXPECT_EQ(recomputeFDRThreshFromPValues(m), FdrThresholdOutcome::Applied);
    EXPECT_NEAR(m.smpThreshMin, ref[0], 1e-4);
    EXPECT_EQ(m.smpThreshFromFDR, 1);

    // Every p at or above its bound: the threshold lies above the strongest value.
    m.smpSortedPValues = {0.5f, 0.6f, 0.7f, 0.9f};
    // Cleared so that the check below proves the flag is set again even when no value survives.
    m.smpThreshFromFDR = 0;
    EXPECT_EQ(recomputeFDRThreshFromPValues(m), FdrThresholdOutcome::NoneSurvives);
    EXPECT_GT(m.smpThreshMin, float(ref[1]));
    EXPECT_EQ(m.smpThreshFromFDR, 1);

    // No conversion from p (chi-square, beta, probability...): refused, map unchanged.
    for (int type : {kSmpTypeThickness, kSmpTypeChiSquare, kSmpTypeBeta, kSmpTypeProbability}) {
        // The copy keeps usable p values, so a refusal can only come from the type. The threshold
        // 3 and the cleared flag are markers that show whether the call wrote anything.
        SurfaceMap x = m;
        x.smpType = type;
        x.smpThreshMin = 3.0f;
        x.smpThreshFromFDR = 0;
        EXPECT_EQ(recomputeFDRThreshFromPValues(x), FdrThresholdOutcome::NoConversion) << type;
        EXPECT_EQ(x.smpThreshMin, 3.0f);
        EXPECT_EQ(x.smpThreshFromFDR, 0);
    }
    SurfaceMap none;
    EXPECT_EQ(recomputeFDRThreshFromPValues(none), FdrThresholdOutcome::NoPValues);
}

TEST(SurfaceMapControls, ThresholdFromPMatchesScipy)
{
    SKIP_WITHOUT_PYTHON("scipy");
    // A Bonferroni value of 0 falls back to the vertex count, and a count of 0 means no
    // correction.
    EXPECT_EQ(bonferroniCount(true, 0, 40962), 40962.0);
    EXPECT_EQ(bonferroniCount(true, 100, 40962), 100.0);
    EXPECT_EQ(bonferroniCount(false, 100, 40962), 0.0);
    struct Case {
        int type, df1, df2;
        float p;
        bool bonferroni;
        int bonferroniValue;
    };
    // The rows must stay in the order in which the script prints its numbers. For t and z, p is
    // divided by the test count and then halved for two tails: 0.05 / 1000 / 2 in the second row,
    // and 0.05 / 40962 / 2 in the fifth, where the value 0 selects the vertex count. F uses the
    // whole p in its upper tail, and r is derived from t as t / sqrt(t² + df).
    const Case cases[] = {
        {kSmpTypeT, 20, 0, 0.001f, false, 0}, {kSmpTypeT, 120, 0, 0.05f, true, 1000},
        {kSmpTypeF, 3, 120, 0.01f, false, 0}, {kSmpTypeZ, 0, 0, 0.00001f, false, 0},
        {kSmpTypeZ, 0, 0, 0.05f, true, 0},    {kSmpTypeR, 30, 0, 0.01f, false, 0},
    };
    const auto ref = referenceNumbers(QStringLiteral(R"(
from scipy.stats import t, f, norm
import math
r_t = t.isf(0.005, 30)
print(t.isf(0.0005, 20), t.isf(0.05 / 1000 / 2, 120), f.isf(0.01, 3, 120), norm.isf(0.000005),
      norm.isf(0.05 / 40962 / 2), r_t / math.sqrt(r_t * r_t + 30))
)"));
    ASSERT_EQ(ref.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SurfaceMap m;
        m.smpType = c.type;
        m.smpDF1 = c.df1;
        m.smpDF2 = c.df2;
        m.smpBonferroniValue = c.bonferroniValue;
        // The maximum starts below any expected threshold and the FDR flag starts set, so the call
        // has to raise the one and clear the other.
        m.smpThreshMax = 0;
        m.smpThreshFromFDR = 1;
        ASSERT_TRUE(applyThreshFromP(m, c.p, c.bonferroni, 40962)) << k;
        EXPECT_NEAR(m.smpThreshMin, ref[k], 2e-3 * std::max(1.0, ref[k])) << k;
        EXPECT_GT(m.smpThreshMax, m.smpThreshMin) << k;
        EXPECT_EQ(m.smpThreshFromFDR, 0) << k;
    }
    // Without degrees of freedom or a conversion the map stays as it was.
    for (auto [type, df1, df2] : {std::tuple{kSmpTypeT, 0, 0}, std::tuple{kSmpTypeF, 10, 0}, std::tuple{kSmpTypeR, 0, 0},
                                  std::tuple{kSmpTypeChiSquare, 5, 0}, std::tuple{kSmpTypeProbability, 5, 0}}) {
        SurfaceMap m;
        m.smpType = type;
        m.smpDF1 = df1;
        m.smpDF2 = df2;
        // A marker value that must survive the refusal. F is refused although df1 is 10, because
        // df2 is 0 as well as needed; chi-square and probability are refused despite their df of
        // 5.
        m.smpThreshMin = 3.0f;
        EXPECT_FALSE(applyThreshFromP(m, 0.01f, false, 100)) << type;
        EXPECT_EQ(m.smpThreshMin, 3.0f);
    }
}

TEST(SurfaceProbabilityMap, PercentagesAndSourceRemoval)
{
    // Each inner vector is one map and must hold three values, one per vertex. All maps share the
    // threshold 3, and the mesh has no geometry because only the map values matter here.
    auto meshWith = [](const std::vector<std::vector<float>>& maps) {
        SurfaceMesh mesh;
        mesh.nrOfVertices = 3;
        std::vector<SurfaceMap> made = newSurfaceMaps(0, int(maps.size()), false, 3);
        for (size_t k = 0; k < maps.size(); ++k) {
            made[k].smpData = maps[k];
            made[k].smpThreshMin = 3.0f;
        }
        appendSurfaceMaps(mesh, std::move(made));
        return mesh;
    };
    SurfaceMesh none;
    none.nrOfVertices = 3;
    EXPECT_EQ(createSurfaceProbabilityMap(none, false), -1);

    // Vertex 0: 4, 2, -5 -> one of three; vertex 1: equal to the threshold does not count.
    SurfaceMesh mesh = meshWith({{4, 3, 9}, {2, 3, 9}, {-5, 3.0001f, 1}});
    // The result is the index of the new map, which is appended behind its three sources.
    ASSERT_EQ(createSurfaceProbabilityMap(mesh, false), 3);
    const SurfaceMapSet& set = *surfaceMapsOf(mesh);
    ASSERT_EQ(set.smpNrOfMaps(), 4);
    // This reference points into the map vector, so it is read only before the next creation
    // changes that vector; later checks fetch the maps again.
    const SurfaceMap& pm = set.maps[3];
    // The comparison is exact, so the order of the float operations counts: 1 / (3 / 100) gives
    // 33.333336, whereas 100 / 3 would round to 33.333332. The -5 at this vertex does not count,
    // since values are compared with their sign.
    EXPECT_EQ(pm.smpData[0], 33.333336f);
    EXPECT_EQ(pm.smpData[0], 1.0f / (3.0f / 100.0f));
    EXPECT_EQ(pm.smpData[1], 1.0f / (3.0f / 100.0f));
    EXPECT_EQ(pm.smpData[2], 2.0f / (3.0f / 100.0f));
    EXPECT_EQ(pm.smpType, kSmpTypeProbability);
    EXPECT_EQ(pm.smpDF1, 3);
    EXPECT_EQ(pm.smpMapName, QLatin1String("Probability Map"));
    EXPECT_EQ(pm.smpThreshMin, 0.1f);
    EXPECT_EQ(pm.smpColorPosMin, (MapColor{0, 100, 0}));
    EXPECT_EQ(set.maps[0].smpData, (std::vector<float>{4, 3, 9}));

    // A second one counts the first probability map (values above 0.1).
    ASSERT_EQ(createSurfaceProbabilityMap(mesh, true), 0);
    ASSERT_EQ(surfaceMapsOf(mesh)->smpNrOfMaps(), 1);
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpDF1, 4);
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpData[0], 2.0f / (4.0f / 100.0f));

    // With a single source each vertex is either 100 or 0; the last value equals the threshold and
    // therefore gives 0.
    SurfaceMesh one = meshWith({{4, 1, 3}});
    ASSERT_EQ(createSurfaceProbabilityMap(one, false), 1);
    EXPECT_EQ(surfaceMapsOf(one)->maps[1].smpData, (std::vector<float>{100, 0, 0}));
    EXPECT_EQ(surfaceMapsOf(one)->maps[1].smpDF1, 1);
}
