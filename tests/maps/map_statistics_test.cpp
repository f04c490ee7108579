// Statistics and p values of map values, FDR thresholds and threshold
// clamps, against scipy.stats and numpy.
#include "document/cerebrix_zn_doc.h"
#include "foundation/numerics/special_functions.h"
#include "foundation/recording_feedback.h"
#include "glm/glm_contrast_maps.h"
#include "maps/fdr.h"
#include "maps/lag_codec.h"
#include "maps/map_statistics.h"
#include "surface/maps/surface_clusters.h"
#include "tests/support/python_reference.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

// p of every map type against scipy in double: the single-precision p of the
// overlay and the double-precision p of the FDR searches, which must stay
// right far below the single-precision range (|t| 17 to 33 with 475 df).
TEST(MapStatistics, PValuesOfEveryTypeMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const struct {
        float stat;
        int type, df1, df2;
        const char* label;
    } rows[] = {
        {2.1f, 1, 30, 0, "t"},   {-3.7f, 1, 12, 0, "t"},     {0.45f, 2, 40, 0, "r"},  {-0.3f, 2, 18, 0, "r"},
        {4.35f, 3, 25, 0, "r"},  {6.2f, 4, 3, 60, "F"},      {1.5f, 4, 1, 9, "F"},    {2.5f, 5, 0, 0, "z"},
        {-1.2f, 5, 0, 0, "z"},   {8.0f, 1, 475, 0, "t"},     {-17.0f, 1, 475, 0, "t"}, {33.0f, 1, 475, 0, "t"},
        {25.0f, 1, 20000, 0, "t"}, {0.93f, 2, 400, 0, "r"}, {-0.999f, 2, 60, 0, "r"}, {7.62f, 3, 300, 0, "r"},
        {300.0f, 4, 3, 400, "F"}, {12.0f, 5, 0, 0, "z"},    {3.0f, 11, 0, 0, "PSC"}, {3.0f, 14, 5, 0, "unknown"},
        {3.0f, 1, 10, 4, "unknown"}, {3.0f, 12, 0, 0, "z_ica"}, {3.0f, 13, 0, 0, "TH"}, {3.0f, 15, 4, 0, "beta"},
        {3.0f, 16, 0, 0, "PM"},      {3.0f, 21, 0, 0, "unknown"},
    };
    QString script = QStringLiteral("import numpy as np\nfrom scipy import stats\nout = []\n");
    for (const auto& r : rows) {
        const QString s = QString::number(double(r.stat), 'g', 17);
        switch (r.type) {
        case 1:
            script += r.df2 == 0 ? QStringLiteral("out.append(2*stats.t.sf(abs(%1), %2))\n").arg(s).arg(r.df1)
                                 : QStringLiteral("out.append(0)\n");
            break;
        case 2:
        case 3:   // the fraction of a lag value is r
            script += QStringLiteral("r=%1-int(%1)\nout.append(2*stats.t.sf(abs(r)*np.sqrt(%2/((1-abs(r))*(1+abs(r)))), "
                                     "%2))\n")
                          .arg(s)
                          .arg(r.df1);
            break;
        case 4:
            script += QStringLiteral("out.append(stats.f.sf(%1, %2, %3))\n").arg(s).arg(r.df1).arg(r.df2);
            break;
        case 5:
            script += QStringLiteral("out.append(2*stats.norm.sf(abs(%1)))\n").arg(s);
            break;
        default:
            script += QStringLiteral("out.append(0)\n");
        }
    }
    script += QStringLiteral("assert all(np.isfinite(out)) and all(0 <= x <= 1 for x in out)\n"
                             "print(' '.join(repr(float(x)) for x in out))\n");
    const std::vector<double> expected = referenceNumbers(script);
    ASSERT_EQ(expected.size(), std::size(rows));
    int belowFloat = 0;
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const auto& r = rows[i];
        const double want = expected[i];
        ASSERT_TRUE(std::isfinite(want));
        float p = -1.0f;
        QString label;
        pForStatValue(r.stat, r.type, r.df1, r.df2, p, label);
        EXPECT_EQ(label, QLatin1String(r.label));
        if (want == 0.0) {
            EXPECT_EQ(p, 0.0f);
            continue;
        }
        // Single precision: a few units in the fifth digit while p is a normal float.
        if (want > double(std::numeric_limits<float>::min()))
            EXPECT_NEAR(p / want, 1.0, 1e-4) << p << " against " << want;
        else
            ++belowFloat;
        // The FDR searches' p in double, relative to scipy.
        const double d = fdrPOfStatistic(r.type == 3 ? double(decodeLagValue(r.stat).r) : double(r.stat), r.type,
                                         r.df1, r.df2);
        EXPECT_NEAR(d / want, 1.0, 1e-9) << d << " against " << want;
    }
    EXPECT_GE(belowFloat, 3);   // the rows that single precision cannot hold
}

// t and F values of volume and slice maps, fixed and random effects (the
// subjects' df, one or two groups), against scipy.
TEST(MapStatistics, RandomEffectsValuesTakeTheSubjectsDf)
{
    SKIP_WITHOUT_PYTHON("scipy");
    const struct {
        const char* what;
        bool slice;
        int type, currentDF1, currentDF2, mapDF1, mapDF2, rfx;
        bool twoGroups;
        int subjects;
        float v;
        const char* scipy;   // p of v
    } rows[] = {
        {"volume t, fixed", false, 1, 20, 0, 0, 0, 0, false, 0, -2.3f, "2*stats.t.sf(2.3, 20)"},
        {"volume t, one group", false, 1, 20, 0, 0, 0, 1, false, 12, 2.3f, "2*stats.t.sf(2.3, 11)"},
        {"slice t, two groups", true, 1, 20, 0, 0, 0, 1, true, 12, 3.1f, "2*stats.t.sf(3.1, 10)"},
        {"slice t without df", true, 1, 0, 0, 0, 0, 0, false, 0, 3.1f, "0"},
        {"volume F, fixed", false, 4, 0, 0, 3, 40, 0, false, 0, 2.9f, "stats.f.sf(2.9, 3, 40)"},
        {"volume F, one group", false, 4, 0, 0, 3, 40, 1, false, 9, 5.5f, "stats.f.sf(5.5, 1, 8)"},
        {"slice F, two groups", true, 4, 2, 30, 0, 0, 1, true, 14, 4.2f, "stats.f.sf(4.2, 1, 12)"},
        {"slice F, fixed", true, 4, 2, 30, 0, 0, 0, false, 0, 4.2f, "stats.f.sf(4.2, 2, 30)"},
    };
    QString script = QStringLiteral("from scipy import stats\nimport math\nout = [");
    for (const auto& r : rows)
        script += QLatin1String(r.scipy) + QLatin1Char(',');
    script += QStringLiteral("]\nassert all(math.isfinite(x) and 0 <= x <= 1 for x in out)\n"
                             "print(' '.join(repr(float(x)) for x in out))\n");
    const std::vector<double> expected = referenceNumbers(script);
    ASSERT_EQ(expected.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        const auto& r = rows[i];
        SCOPED_TRACE(r.what);
        ASSERT_TRUE(std::isfinite(expected[i]));
        OverlayStatState s;
        s.currentMapType = r.type, s.currentDF1 = r.currentDF1, s.currentDF2 = r.currentDF2;
        s.rfxMaps = r.rfx, s.rfxTwoGroups = r.twoGroups, s.glmNrOfSubjects = r.subjects;
        const StatAndP got = r.slice ? statAndPOfSliceValue(r.v, s) : statAndPOfVolumeValue(r.v, s, r.mapDF1, r.mapDF2);
        EXPECT_EQ(got.stat, r.v);
        if (expected[i] == 0.0)
            EXPECT_EQ(got.p, 0.0f);
        else
            EXPECT_NEAR(got.p / expected[i], 1.0, 1e-4) << got.p << " against " << expected[i];
    }
}

TEST(MapStatistics, VoxelQueriesAndTheLagCodecReadTheSameValue)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.ResolutionX = 3, doc.ResolutionY = 2;
    doc.vmpXStart = 10, doc.vmpXEnd = 12, doc.vmpYStart = 5, doc.vmpYEnd = 6, doc.vmpZStart = 7, doc.vmpZEnd = 7;
    doc.vmpResolution = 1;
    doc.vmpNrOfMaps = 1;
    EXPECT_TRUE(doc.allocateVMPMemory1(1));
    doc.allocateVMPMemory2(1);
    doc.sliceMaps.assign(2, {});
    doc.sliceMaps[1].assign(6, 0.0f);
    const float r62 = float(nr::r_to_p(0.62, 20));
    const struct {
        const char* what;
        float value;
        int scale;
        bool sliceFold;
        int currentType, mapDF1, mapDF2, currentDF1, currentDF2;
        float stat, p;
    } rows[] = {
        {"volume lag + r", 2.62f, 1, false, 3, 20, 0, 0, 0, 2.0f, r62},
        {"surface lag x 1000 + r", 2000.62f, 1000, false, 3, 20, 0, 0, 0, 2.0f, r62},
        {"slice lag + folded r", 2.38f, 1, true, 3, 0, 0, 20, 0, 2.0f, r62},
        {"volume relative contribution", 3.25f, 1, false, 3, 20, 4, 0, 0, (3 - 9.5f) / 9.5f,
         float(nr::r_to_p(0.25, 20))},
        {"t read as F with the map's df2", 4.0f, 1, false, 1, 2, 30, 15, 0, 4.0f, float(nr::F_to_p(4.0f, 2, 30))},
        {"slice t", -2.5f, 1, true, 1, 0, 0, 15, 0, -2.5f, float(nr::t_to_p(-2.5f, 15))},
        {"volume z", 1.96f, 1, false, 5, 0, 0, 0, 0, 1.96f, float(nr::z_to_p(1.96))},
        {"chi-square has no p", 3.0f, 1, false, 14, 3, 0, 3, 0, 0.0f, 0.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        const LagValue c = decodeLagValue(r.value, r.scale, r.sliceFold);
        if (r.currentType == 3) {
            EXPECT_EQ(c.lag, r.value > 3 && r.scale == 1 && !r.sliceFold ? 3 : 2);
            EXPECT_NEAR(c.r, r.value > 3 && r.scale == 1 && !r.sliceFold ? 0.25f : 0.62f, 1e-4f);
            EXPECT_NEAR(encodeLagValue(c.lag, c.r, r.scale, r.sliceFold), r.value, 1e-3f);
        }
        doc.currentMapType = r.currentType;
        doc.currentDF1 = r.currentDF1;
        doc.currentDF2 = r.currentDF2;
        float stat = -9.0f, p = -9.0f;
        if (r.sliceFold) {
            doc.sliceMaps[1][4] = r.value;   // row 1, column 1
            ASSERT_TRUE(doc.getStatAndPValueFMR(1, 1, 1, stat, p));
        } else if (r.scale == 1) {
            doc.VMPs[0].vmpDF1 = r.mapDF1;
            doc.VMPs[0].vmpDF2 = r.mapDF2;
            doc.VMPs[0].vmpData[1 * 3 + 2] = r.value;   // x 12, y 6
            ASSERT_TRUE(doc.getStatAndPValueVMP(12, 6, 7, 0, stat, p));
        } else {
            continue;
        }
        EXPECT_NEAR(stat, r.stat, 1e-5f);
        EXPECT_NEAR(p, r.p, 1e-6f);
    }
    float stat = -9.0f, p = -9.0f;
    EXPECT_FALSE(doc.getStatAndPValueVMP(13, 6, 7, 0, stat, p));   // outside the box
    EXPECT_FALSE(doc.getStatAndPValueVMP(12, 6, 7, 1, stat, p));   // no such map
    EXPECT_FALSE(doc.getStatAndPValueFMR(3, 0, 1, stat, p));       // outside the slice
    EXPECT_EQ(stat, -9.0f);
    EXPECT_TRUE(doc.getStatAndPValueFMR(0, 0, 0, stat, p));        // a slice without a map reads 0
    EXPECT_EQ(stat, 0.0f);
}

// The step-up search over a p table in double against statsmodels, with p
// exactly on the line, p far below the single-precision range and p of 0.
TEST(MapStatistics, FdrSearchesMatchNumpy)
{
    // The worked example: the last p that passes decides, though 0.03 lies above its line.
    const FdrTable example{0.01, 0.03, 0.035, 0.04};
    EXPECT_EQ(fdrStepUpIndex(example, 0.05, 1.0), 3);
    const FdrTable none{0.5, 0.6};
    EXPECT_EQ(fdrStepUpIndex(none, 0.05, 1.0), -1);
    // A p on the line passes: 0.05 = 3 / 3 * 0.05.
    EXPECT_EQ(fdrStepUpIndex(FdrTable{0.01, 0.04, 0.05}, 0.05, 1.0), 2);
    EXPECT_EQ(fdrLevel(0.05f), 0.05);
    EXPECT_EQ(fdrLevel(0.001f), 0.001);
    SKIP_WITHOUT_PYTHON("numpy", "statsmodels");
    const auto lines = referenceLines(QStringLiteral(R"(
import numpy as np
from statsmodels.stats.multitest import multipletests
rng = np.random.default_rng(7)
p = np.concatenate([rng.uniform(0, 1, 900), rng.uniform(0, 0.002, 90), 10.0 ** -rng.uniform(40, 300, 8), [0.0, 0.0]])
p = np.sort(p)
V = len(p)
p[120] = (121 / V) * 0.05      # exactly on the line at q = 0.05
print(' '.join(repr(float(v)) for v in p))
for c in (1.0, np.log(V) + 0.5772):
    for q in (0.1, 0.05, 0.04, 0.03, 0.02, 0.01, 0.005, 0.001):
        rej = multipletests(p, alpha=q / c, method='fdr_bh', is_sorted=True)[0]
        up = np.nonzero(rej)[0].max() if rej.any() else -1
        assert rej.sum() == up + 1
        by = multipletests(p, alpha=q, method='fdr_by', is_sorted=True)[0].sum() if c != 1.0 else rej.sum()
        print(up, by)
)"));
    ASSERT_EQ(lines.size(), 17u);
    FdrTable p;
    p.p = lines[0];
    ASSERT_EQ(p.size(), 1000u);
    for (double v : p.p)
        ASSERT_TRUE(std::isfinite(v));
    int row = 1;
    for (const bool independent : {true, false}) {
        const double c = fdrConstant(p.size(), independent);
        for (const float q : kFdrTableLevels) {
            SCOPED_TRACE(QStringLiteral("c %1 q %2").arg(c).arg(q).toStdString());
            const std::vector<double>& want = lines[size_t(row++)];
            ASSERT_EQ(want.size(), 2u);
            const long up = fdrStepUpIndex(p, fdrLevel(q), c);
            EXPECT_EQ(up, long(want[0]));
            EXPECT_EQ(up + 1, long(want[1]));   // c(V) = ln V + 0.5772 against the harmonic sum
            if (independent && q == 0.05f) {
                EXPECT_EQ(up, 120);   // the p that lies on its line passes
            }
        }
    }
}

// The FDR table of a native-resolution map, the current threshold and the
// surface FDR against statsmodels in double: a fixed-effects map (475 df)
// whose strongest voxels have p below the single-precision range, where a
// search in float found threshold 0 and let every voxel pass, a weak map
// where some levels let nothing pass, and a brain of 3200 voxels in a grid of
// NaN, whose NaN are no tests (statsmodels on the finite values). Maps of
// tied values: every voxel t = 2.5, ten distinct values, and one voxel 6.0
// among 2.5, where a walk that stops at the first p above the line kept 0,
// 0 and 1 voxels; the current threshold is the table's at every level.
TEST(MapStatistics, FdrTableOfANativeMapAndTheCurrentThreshold)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "statsmodels");
    const QString script = QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
from statsmodels.stats.multitest import multipletests
kind, df = sys.argv[1], int(sys.argv[2])
rng = np.random.default_rng(108)
n = 20 ** 3
v = rng.standard_normal(n)
i = rng.permutation(n)
if kind == 'strong':
    v[i[:230]] = rng.uniform(17, 33, 230) * rng.choice([-1, 1], 230)
    v[i[230:530]] = rng.uniform(2.5, 4, 300) * rng.choice([-1, 1], 300)
elif kind == 'weak':
    v[i[:4]] = rng.uniform(4.6, 5.2, 4)
elif kind == 'outside':
    v[i[:150]] = rng.uniform(3, 6, 150) * rng.choice([-1, 1], 150)
    v[i[3200:]] = np.nan
elif kind == 'tied':
    v[:] = 2.5
elif kind == 'ten':
    v = rng.choice(np.linspace(0.5, 5.0, 10), n) * rng.choice([-1, 1], n)
else:
    v[:] = 2.5
    v[i[0]] = 6.0
v[i[530:1330]] = 0
v = v.astype(np.float32)
print(' '.join('%.9g' % x if np.isfinite(x) else '1e30' for x in v))   # 1e30 stands for NaN
a = np.abs(v[np.isfinite(v) & (v != 0)].astype(np.float64))
p = 2 * stats.t.sf(a, df)
assert np.all(np.isfinite(p))
V = len(p)
for c in (1.0, np.log(V) + 0.5772):
    for q in (0.1, 0.05, 0.04, 0.03, 0.02, 0.01, 0.005, 0.001):
        rej = multipletests(p, alpha=q / c, method='fdr_bh')[0]
        by = multipletests(p, alpha=q, method='fdr_by')[0].sum() if c != 1.0 else rej.sum()
        print(rej.sum(), a[rej].min() if rej.any() else -1, by)
)");
    const struct {
        const char* kind;
        int df;
        int levelsWithin;   // levels whose cut lies among p below the float range
        bool someLevelEmpty;
    } fixtures[] = {{"strong", 475, 4, false}, {"weak", 40, 0, true}, {"outside", 60, 0, false},
                    {"tied", 100, 0, true},     {"ten", 60, 0, false},  {"spike", 100, 0, true}};
    for (const auto& f : fixtures) {
        SCOPED_TRACE(f.kind);
        const auto ref = referenceLines(script, {QString::fromLatin1(f.kind), QString::number(f.df)});
        ASSERT_EQ(ref.size(), 17u);
        RecordingFeedback rec;
        CerebrixZnDoc doc;
        doc.cmpXStart = 0, doc.cmpXEnd = 60, doc.cmpYStart = 0, doc.cmpYEnd = 60, doc.cmpZStart = 0, doc.cmpZEnd = 60;
        doc.cmpResolution = 3;
        EXPECT_TRUE(doc.allocateCMPsMemory1(1, 0, 0));
        doc.allocateCMPsMemory2();
        VolumeMapNR& m = doc.CMPs[0];
        ASSERT_EQ(m.cmpData.size(), ref[0].size());
        float strongest = 0.0f;
        int nonZero = 0;
        for (size_t i = 0; i < m.cmpData.size(); ++i) {
            m.cmpData[i] = ref[0][i] == 1e30 ? std::numeric_limits<float>::quiet_NaN() : float(ref[0][i]);
            if (std::isnan(m.cmpData[i]))
                continue;
            strongest = std::max(strongest, std::fabs(m.cmpData[i]));
            nonZero += m.cmpData[i] != 0.0f ? 1 : 0;
        }
        m.cmpDF1 = f.df;
        ASSERT_TRUE(doc.computeFDRThresholdTableCMP(0));
        ASSERT_EQ(m.cmpFDRTable.size(), 24u);
        EXPECT_EQ(m.cmpFDRNrOfLevels, 8);
        EXPECT_EQ(m.cmpFDRNrOfPValues, nonZero);
        EXPECT_EQ(doc.fdrPValues.size(), size_t(nonZero));
        // How many voxels a threshold lets through (the overlay shows |v| >= threshold).
        const auto passing = [&](float threshold) {
            return std::count_if(m.cmpData.begin(), m.cmpData.end(),
                                 [&](float v) { return v != 0.0f && std::fabs(v) >= threshold; });
        };
        int within = 0, nothing = 0;
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 0; r < 8; ++r) {
                const std::vector<double>& want = ref[size_t(1 + pass * 8 + r)];
                SCOPED_TRACE(QStringLiteral("c(V) %1 q %2").arg(pass).arg(kFdrTableLevels[r]).toStdString());
                ASSERT_EQ(want.size(), 3u);
                for (double x : want)
                    ASSERT_TRUE(std::isfinite(x));
                EXPECT_EQ(m.cmpFDRTable[size_t(3 * r)], kFdrTableLevels[r]);
                const float got = m.cmpFDRTable[size_t(3 * r + 1 + pass)];
                EXPECT_EQ(want[0], want[2]);   // c(V) against fdr_by's harmonic sum: the same voxels
                // The current threshold: the table's, by the same rule.
                doc.fdrIndependent = pass == 0;
                doc.currentMapType = 1;
                doc.currentDF1 = f.df;
                const float current = doc.getThresholdFromFDR(kFdrTableLevels[r]);
                if (want[0] == 0) {   // nothing passes: above the largest |t|
                    EXPECT_GT(got, strongest);
                    EXPECT_GT(current, strongest);
                    ++nothing;
                    continue;
                }
                EXPECT_GT(got, 0.0f);
                EXPECT_EQ(got, float(want[1]));   // the |t| of the last voxel that passes
                EXPECT_EQ(passing(got), long(want[0]));
                EXPECT_EQ(current, got);
                within += got >= 17.0f ? 1 : 0;
            }
        EXPECT_EQ(within, f.levelsWithin);
        EXPECT_EQ(nothing > 0, f.someLevelEmpty);

        // The slice-map path: the same search over the values, its table kept for the current threshold.
        for (const float q : {0.05f, 0.001f}) {
            float threshold = 0.0f;
            int V = 0;
            doc.fdrPValues.clear();
            const bool survives = glmFdrThreshold(m.cmpData.data(), std::int64_t(m.cmpData.size()), 1, f.df, 0, q, true,
                                                  false, threshold, V, &doc.fdrPValues);
            const int r = q == 0.05f ? 1 : 7;
            EXPECT_EQ(V, nonZero);
            EXPECT_EQ(survives, ref[size_t(1 + r)][0] > 0);
            EXPECT_EQ(threshold, m.cmpFDRTable[size_t(3 * r + 1)]);
            EXPECT_EQ(doc.fdrPValues.size(), size_t(nonZero));
            doc.fdrIndependent = true;
            if (ref[size_t(1 + r)][0] > 0) {
                EXPECT_EQ(doc.getThresholdFromFDR(q), float(ref[size_t(1 + r)][1]));
            }
        }

        // The surface FDR over the same values on a surface map.
        SurfaceMap sm;
        sm.smpType = kSmpTypeT;
        sm.smpDF1 = f.df;
        sm.smpData = m.cmpData;
        ASSERT_TRUE(recomputeSortedPValuesForFDR(sm));
        EXPECT_EQ(sm.smpNrOfPValues, nonZero);
        for (int pass = 0; pass < 2; ++pass)
            for (int r = 0; r < 8; ++r) {
                const std::vector<double>& want = ref[size_t(1 + pass * 8 + r)];
                SCOPED_TRACE(QStringLiteral("surface, c(V) %1 q %2").arg(pass).arg(kFdrTableLevels[r]).toStdString());
                sm.smpFDRcVIsOne = pass == 0 ? 1 : 0;
                bool none = false;
                const float t = getThresholdFromFDR(sm, kFdrTableLevels[r], none);
                EXPECT_EQ(none, want[0] == 0);
                if (want[0] == 0)
                    EXPECT_GT(t, strongest);
                else
                    EXPECT_EQ(t, float(want[1]));
            }
    }
}

// The current threshold on a table of p alone, q clamped, and the maps that get no table.
TEST(MapStatistics, CurrentThresholdOfAPTableAndMapsWithoutATable)
{
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.currentMapType = 1;
    doc.currentDF1 = 40;
    doc.fdrIndependent = true;
    doc.fdrPValues = {0.2f, 0.5f, 0.9f};
    const float above = doc.getThresholdFromFDR(3.0f * 0.01f);
    EXPECT_FLOAT_EQ(doc.fdrQ, 0.03f);
    EXPECT_GT(above, float(nr::p_to_t(0.2, 40)));
    EXPECT_TRUE(rec.hasMessageContaining("No value survives"));
    doc.fdrPValues = {0.01f, 0.03f, 0.035f, 0.04f};   // the last p passes: 0.04 <= 4 / 4 * 0.05
    EXPECT_NEAR(doc.getThresholdFromFDR(0.05f), nr::p_to_t(0.04, 40), 1e-4);
    EXPECT_EQ(doc.getThresholdFromFDR(3.0f), doc.getThresholdFromFDR(1.0f));
    EXPECT_EQ(doc.fdrQ, 1.0f);

    // Nothing to convert, and an F map without df2: no table.
    doc.cmpXStart = 0, doc.cmpXEnd = 30, doc.cmpYStart = 0, doc.cmpYEnd = 30, doc.cmpZStart = 0, doc.cmpZEnd = 30;
    doc.cmpResolution = 3;
    EXPECT_TRUE(doc.allocateCMPsMemory1(1, 0, 0));
    doc.allocateCMPsMemory2();
    VolumeMapNR& m = doc.CMPs[0];
    m.cmpDF1 = 40;
    std::fill(m.cmpData.begin(), m.cmpData.end(), 0.0f);
    m.cmpUseFDR = true;
    EXPECT_FALSE(doc.computeFDRThresholdTableCMP(0));
    EXPECT_TRUE(m.cmpFDRTable.empty());
    EXPECT_FALSE(m.cmpUseFDR);
    doc.fdrPValues = {0.5f};
    m.cmpMapType = 4;
    m.cmpDF2 = 0;
    EXPECT_FALSE(doc.computeFDRThresholdTableCMP(0));
    EXPECT_EQ(doc.fdrPValues.size(), 1u);
}

TEST(MapStatistics, ThresholdClampsSeparateTheTwoThresholds)
{
    const struct {
        int type;
        float lo, hi;
        float mapLo, mapHi;   // per-map clamp
        float curLo, curHi;   // current pair
    } rows[] = {
        {1, 3.0f, 1.0f, 3.0f, 5.0f, 3.0f, 5.0f},     // lo + step, also for the current pair
        {4, 5.0f, 3.0f, 5.0f, 9.0f, 5.0f, 9.0f},
        {2, 0.95f, 0.9f, 0.95f, 1.0f, 0.95f, 1.0f},
        {3, 1.0f, 0.5f, 0.999f, 1.0f, 0.999f, 1.0f},
        {1, -2.0f, -1.0f, 0.0f, 2.0f, 0.0f, 2.0f},   // the current upper is not raised to 0 first
        {11, 2.0f, 1.0f, 2.0f, 1.0f, 2.0f, 3.0f},    // percent maps: only the current pair steps
        {16, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f, 4.0f},
        {1, 2.0f, 6.0f, 2.0f, 6.0f, 2.0f, 6.0f},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type * 100 + int(r.lo * 10));
        float lo = r.lo, hi = r.hi;
        clampMapThresholds(r.type, lo, hi);
        EXPECT_FLOAT_EQ(lo, r.mapLo);
        EXPECT_FLOAT_EQ(hi, r.mapHi);
        lo = r.lo, hi = r.hi;
        clampCurrentThresholds(r.type, lo, hi);
        EXPECT_FLOAT_EQ(lo, r.curLo);
        EXPECT_FLOAT_EQ(hi, r.curHi);
    }
    CerebrixZnDoc doc;
    doc.vmpXEnd = doc.vmpYEnd = doc.vmpZEnd = 0;
    doc.vmpXStart = doc.vmpYStart = doc.vmpZStart = 0;
    doc.vmpNrOfMaps = 2;
    EXPECT_TRUE(doc.allocateVMPMemory1(2));
    doc.vmpShownMaps[0] = 1;
    doc.vmpNrOfShownMaps = 1;
    doc.currentMapType = 1;
    doc.currentThreshMin = 3.0f;
    doc.currentThreshMax = 1.0f;
    doc.checkConfThreshMinMax();
    EXPECT_EQ(doc.VMPs[1].vmpThreshMax, 5.0f);
    EXPECT_EQ(doc.VMPs[0].vmpThreshMax, 8.0f);
}
