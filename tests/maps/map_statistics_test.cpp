// Statistics and p values of map values, FDR thresholds and threshold
// clamps, against scipy.stats and numpy.
#include "document/cerebrix_zn_doc.h"
#include "foundation/numerics/special_functions.h"
#include "foundation/recording_feedback.h"
#include "maps/fdr.h"
#include "maps/lag_codec.h"
#include "maps/map_statistics.h"
#include "tests/support/python_reference.h"

#include <cmath>

#include <gtest/gtest.h>

TEST(MapStatistics, PValuesOfEveryTypeMatchScipy)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "no python3";
    const struct {
        float stat;
        int type, df1, df2;
        const char* label;
    } rows[] = {
        {2.1f, 1, 30, 0, "t"},  {-3.7f, 1, 12, 0, "t"},  {0.45f, 2, 40, 0, "r"}, {-0.3f, 2, 18, 0, "r"},
        {4.35f, 3, 25, 0, "r"}, {6.2f, 4, 3, 60, "F"},   {1.5f, 4, 1, 9, "F"},   {2.5f, 5, 0, 0, "z"},
        {-1.2f, 5, 0, 0, "z"},  {3.0f, 11, 0, 0, "PSC"}, {3.0f, 14, 5, 0, "unknown"}, {3.0f, 1, 10, 4, "unknown"},
    };
    QString script = QStringLiteral("import numpy as np\nfrom scipy import stats\n");
    for (const auto& r : rows) {
        const double s = r.stat;
        switch (r.type) {
        case 1:
            script += r.df2 == 0 ? QStringLiteral("print(2*stats.t.sf(abs(%1), %2))\n").arg(s, 0, 'g', 9).arg(r.df1)
                                 : QStringLiteral("print(0)\n");
            break;
        case 2:
        case 3:
            script += QStringLiteral("r=%1-int(%1)\nt=r*np.sqrt(%2/(1-r*r))\nprint(2*stats.t.sf(abs(t), %2))\n")
                          .arg(s, 0, 'g', 9)
                          .arg(r.df1);
            break;
        case 4:
            script += QStringLiteral("print(stats.f.sf(%1, %2, %3))\n").arg(s, 0, 'g', 9).arg(r.df1).arg(r.df2);
            break;
        case 5:
            script += QStringLiteral("print(2*stats.norm.sf(abs(%1)))\n").arg(s, 0, 'g', 9);
            break;
        default:
            script += QStringLiteral("print(0)\n");
        }
    }
    const std::vector<double> expected = referenceNumbers(script);
    ASSERT_EQ(expected.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        float p = -1.0f;
        QString label;
        pForStatValue(rows[i].stat, rows[i].type, rows[i].df1, rows[i].df2, p, label);
        EXPECT_EQ(label, QLatin1String(rows[i].label));
        // Single-precision incomplete beta: a few units in the fifth digit.
        EXPECT_NEAR(p, expected[i], 2e-5 + 1e-4 * expected[i]);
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
    doc.allocateVMPMemory1(1);
    doc.allocateVMPMemory2(1);
    doc.sliceMaps.assign(2, {});
    doc.sliceMaps[1].assign(6, 0.0f);
    const float r62 = nr::r_to_p(0.62, 20);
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
         nr::r_to_p(0.25, 20)},
        {"t read as F with the map's df2", 4.0f, 1, false, 1, 2, 30, 15, 0, 4.0f, nr::F_to_p(4.0f, 2, 30)},
        {"slice t", -2.5f, 1, true, 1, 0, 0, 15, 0, -2.5f, nr::t_to_p(-2.5f, 15)},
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

TEST(MapStatistics, FdrSearchesMatchNumpy)
{
    // The worked example: the walk stops at the first failure, the table takes the last pass.
    const float example[] = {0.01f, 0.03f, 0.035f, 0.04f};
    EXPECT_EQ(fdrWalkIndex(example, 4, 0.05f, 1.0f), 0);
    EXPECT_EQ(fdrStepUpIndex(example, 4, 0.05f, 1.0f), 3);
    const float none[] = {0.5f, 0.6f};
    EXPECT_EQ(fdrWalkIndex(none, 2, 0.05f, 1.0f), -1);
    EXPECT_EQ(fdrStepUpIndex(none, 2, 0.05f, 1.0f), -1);
    if (!pythonAvailable())
        GTEST_SKIP() << "no python3";
    const auto lines = referenceLines(QStringLiteral(R"(
import numpy as np
rng = np.random.default_rng(7)
p = np.sort(np.concatenate([rng.uniform(0, 1, 900), rng.uniform(0, 0.002, 100)]).astype(np.float32))
V = len(p)
print(' '.join('%.9g' % v for v in p))
for c in (np.float32(1.0), np.float32(np.log(V) + 0.5772)):
    for q in (0.1, 0.05, 0.04, 0.03, 0.02, 0.01, 0.005, 0.001):
        line = (np.arange(1, V + 1, dtype=np.float32) / np.float32(V)) * (np.float32(q) / c)
        ok = line > p
        up = np.nonzero(ok)[0].max() if ok.any() else -1
        fail = p > line
        walk = (np.argmax(fail) if fail.any() else V) - 1
        print(up, walk)
)"));
    ASSERT_EQ(lines.size(), 17u);
    std::vector<float> p(lines[0].begin(), lines[0].end());
    int row = 1;
    for (const bool independent : {true, false}) {
        const float c = fdrConstant(p.size(), independent);
        for (const float q : kFdrTableLevels) {
            SCOPED_TRACE(QStringLiteral("c %1 q %2").arg(c).arg(q).toStdString());
            EXPECT_EQ(fdrStepUpIndex(p.data(), p.size(), q, c), long(lines[size_t(row)][0]));
            EXPECT_EQ(fdrWalkIndex(p.data(), p.size(), q, c), long(lines[size_t(row)][1]));
            ++row;
        }
    }
}

TEST(MapStatistics, FdrTableOfANativeMapAndTheCurrentThreshold)
{
    if (!pythonAvailable())
        GTEST_SKIP() << "no python3";
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    doc.cmpXStart = 0, doc.cmpXEnd = 30, doc.cmpYStart = 0, doc.cmpYEnd = 30, doc.cmpZStart = 0, doc.cmpZEnd = 30;
    doc.cmpResolution = 3;
    doc.allocateCMPsMemory1(1, 0, 0);
    doc.allocateCMPsMemory2();
    VolumeMapNR& m = doc.CMPs[0];
    ASSERT_EQ(m.cmpData.size(), 1000u);
    for (size_t i = 0; i < m.cmpData.size(); ++i)   // a few strong values, zeros skipped
        m.cmpData[i] = i % 10 == 0 ? 0.0f : float(std::sin(double(i) * 1.7) * (i % 97 == 1 ? 5.0 : 2.0));
    m.cmpDF1 = 40;
    float strongest = 0.0f;
    for (float v : m.cmpData)
        strongest = std::max(strongest, std::fabs(v));
    ASSERT_TRUE(doc.computeFDRThresholdTableCMP(0));
    ASSERT_EQ(m.cmpFDRTable.size(), 24u);
    EXPECT_EQ(m.cmpFDRNrOfLevels, 8);
    EXPECT_EQ(m.cmpFDRNrOfPValues, 900);
    EXPECT_EQ(doc.fdrPValues.size(), 900u);
    QString values;
    for (float v : m.cmpData)
        values += QString::number(double(v), 'g', 9) + QLatin1Char(' ');
    const auto expected = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
v = np.array([float(x) for x in sys.argv[1].split()], dtype=np.float32)
v = v[v != 0]
p = np.sort((2 * stats.t.sf(np.abs(v.astype(np.float64)), 40)).astype(np.float32))
V = len(p)
for c in (np.float32(1.0), np.float32(np.log(V) + 0.5772)):
    for q in (0.1, 0.05, 0.04, 0.03, 0.02, 0.01, 0.005, 0.001):
        line = (np.arange(1, V + 1, dtype=np.float32) / np.float32(V)) * (np.float32(q) / c)
        ok = np.nonzero(line > p)[0]
        print(stats.t.isf(p[ok.max()] / 2, 40) if len(ok) else -1)
)"),
                                         {values});
    ASSERT_EQ(expected.size(), 16u);
    int passing = 0;
    for (const auto& e : expected)
        passing += e[0] > 0 ? 1 : 0;
    EXPECT_GE(passing, 6);   // the table holds both kinds of level
    EXPECT_LT(passing, 16);
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < 8; ++r) {
            SCOPED_TRACE(pass * 10 + r);
            EXPECT_EQ(m.cmpFDRTable[size_t(3 * r)], kFdrTableLevels[r]);
            const double t = expected[size_t(pass * 8 + r)][0];
            const float got = m.cmpFDRTable[size_t(3 * r + 1 + pass)];
            if (t < 0)   // nothing survives: above the largest |t|
                EXPECT_GT(got, strongest);
            else
                EXPECT_NEAR(got, t, 2e-3 * t);
        }

    // The current threshold walks the same table; nothing passing lies above every value.
    doc.currentMapType = 1;
    doc.currentDF1 = 40;
    doc.fdrIndependent = true;
    doc.fdrPValues = {0.2f, 0.5f, 0.9f};
    const float above = doc.getThresholdFromFDR(3.0f * 0.01f);
    EXPECT_FLOAT_EQ(doc.fdrQ, 0.03f);
    EXPECT_GT(above, float(nr::p_to_t(0.2, 40)));
    EXPECT_TRUE(rec.hasMessageContaining("No value survives"));
    doc.fdrPValues = {0.01f, 0.03f, 0.035f, 0.04f};
    EXPECT_NEAR(doc.getThresholdFromFDR(0.05f), nr::p_to_t(0.01, 40), 1e-4);
    EXPECT_EQ(doc.getThresholdFromFDR(3.0f), doc.getThresholdFromFDR(1.0f));
    EXPECT_EQ(doc.fdrQ, 1.0f);

    // Nothing to convert, and an F map without df2: no table.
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
    doc.allocateVMPMemory1(2);
    doc.vmpShownMaps[0] = 1;
    doc.vmpNrOfShownMaps = 1;
    doc.currentMapType = 1;
    doc.currentThreshMin = 3.0f;
    doc.currentThreshMax = 1.0f;
    doc.checkConfThreshMinMax();
    EXPECT_EQ(doc.VMPs[1].vmpThreshMax, 5.0f);
    EXPECT_EQ(doc.VMPs[0].vmpThreshMax, 8.0f);
}
