// Overlay maps of an ANCOVA result: for every design and test the values, map
// type, degrees of freedom and thresholds; a contrast that does not fit falls
// back to test 1; an error below 0.001 gives 0; contrast t values against
// numpy; the surface FDR threshold against statsmodels' fdr_bh.

#include "ancova/ancova_design.h"
#include "ancova/ancova_overlay.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

// A result of two voxels: voxel 0 holds map k = k + 2, voxel 1 only 0.0005.
ANCOVAState resultOf(int code, int a, int b, int c, int G, int C)
{
    // The test name is left at its default, which the name checks further down rely on.
    ANCOVAState s;
    s.ancovaDesignType = code;
    s.ancovaNrOfSubjects = 8;
    s.ancovaNrOfLevels = {a, b, c};
    s.ancovaNrOfGroups = {G, 0};
    s.ancovaNrOfCovariates = C;
    const std::int64_t maps = nrOfMapsFor(code, a, b, c, G, C);
    // Maps follow one another with both voxels side by side: map m fills entries 2m and 2m + 1.
    // Map 3, for example, puts 5 at entry 6 and 0.0005 at entry 7.
    for (int m = 0; m < maps; ++m) {
        s.ancovaMaps.push_back(float(m + 2));
        s.ancovaMaps.push_back(0.0005f);
    }
    // Only the regression designs need it. The group contrast in the cases below uses the entry
    // 0.125 and the covariate t the entry 0.02; being different, they show which one was taken.
    s.ancovaInverseXtX = {{0.125f, 0, 0}, {0, 0.125f, 0.01f}, {0, 0.01f, 0.02f}};
    return s;
}

TEST(AncovaOverlay, EveryDesignAndTestGivesItsMapTypeDfAndThresholds)
{
    // test is what the block asks for and testMade what the overlay reports; they differ where a
    // contrast doesn't fit and test 1 is made instead. The value is worked out by hand from the
    // map numbers.
    struct Case {
        const char* name;
        int code, a, b, c, G, C;
        int test;
        std::vector<float> contrast;
        int covariate;
        bool surface;
        int testMade, type, df1, df2;
        float lower, upper;
        double value;   // at voxel 0
    };
    // The number of subjects behind each mean in the within design; the designs with two groups
    // divide by 4 instead.
    const double m8 = 8.0;
    // For one within factor, maps 0 and 1 (2 and 3) give F = 2 / 3 with df 2 and 2 * 7 = 14, and
    // the means start at map 2 with 4. A mixed contrast inside a group uses the A x S/G error with
    // 12 df; across groups it pools both errors by their df, (6 * 3 + 12 * 6) / 18. On a surface
    // the t of codes 1 and 6 starts at 2 instead of 3, but that of codes 8 and 9 doesn't.
    // Covariate index 5 of two falls to the last map, 3.0.
    const Case cases[] = {
        {"one within F", 1, 3, 0, 0, 0, 0, 1, {}, 0, false, 1, 4, 2, 14, 8, 16, 2.0 / 3},
        {"one within, contrast of a - 1 weights", 1, 3, 0, 0, 0, 0, 0, {1, -1}, 0, false, 1, 4, 2, 14, 8, 16, 2.0 / 3},
        {"one within contrast t on a surface", 1, 3, 0, 0, 0, 0, 0, {1, 0, -1}, 0, true, 0, 1, 14, 0, 2, 6,
         (4.0 - 6.0) / std::sqrt(3.0 * 2 / m8)},
        {"two within A x B", 2, 3, 2, 0, 0, 0, 3, {}, 0, false, 3, 4, 2, 14, 8, 16, 4.0 / 7},
        {"two within, empty contrast", 2, 3, 2, 0, 0, 0, 0, {}, 0, false, 1, 4, 2, 14, 8, 16, 2.0 / 5},
        {"three within A x B x C", 5, 3, 2, 2, 0, 0, 7, {}, 0, false, 7, 4, 2, 14, 8, 16, 8.0 / 15},
        {"mixed G", 3, 3, 0, 0, 2, 0, 2, {}, 0, false, 2, 4, 1, 6, 8, 16, 4.0 / 3},
        {"mixed contrast within a group", 3, 3, 0, 0, 2, 0, 0, {1, -1, 0, 0, 0, 0}, 0, false, 0, 1, 12, 0, 3, 8,
         (7.0 - 8.0) / std::sqrt(6.0 * 2 / 4)},
        {"mixed contrast across groups", 3, 3, 0, 0, 2, 0, 0, {1, 0, 0, -1, 0, 0}, 0, false, 0, 1, 18, 0, 3, 8,
         (7.0 - 10.0) / std::sqrt((6.0 * 3 + 12.0 * 6) / 18 * 2 / 4)},
        {"two within one between G x B", 9, 2, 2, 0, 2, 0, 6, {}, 0, false, 6, 4, 1, 6, 8, 16, 9.0 / 7},
        {"two within one between, contrast at one level of A", 9, 2, 2, 0, 2, 0, 0, {1, 0, -1, 0, 0, 0, 0, 0}, 0,
         false, 0, 1, 6, 0, 3, 8, (13.0 - 15.0) / std::sqrt(7.0 * 2 / 4)},
        {"two within one between, contrast across groups", 9, 2, 2, 0, 2, 0, 0, {1, 0, 0, 0, -1, 0, 0, 0}, 0, true,
         0, 1, 24, 0, 3, 8,
         (13.0 - 17.0) / std::sqrt((6.0 * 3 + 6.0 * 5 + 6.0 * 7 + 6.0 * 11) / 24 * 2 / 4)},
        {"one between F", 6, 0, 0, 0, 2, 0, 1, {}, 0, false, 1, 4, 1, 6, 8, 16, 2.0 / 3},
        {"one between contrast on a surface", 6, 0, 0, 0, 2, 0, 0, {1, -1}, 0, true, 0, 1, 6, 0, 2, 6,
         (4.0 - 5.0) / std::sqrt(3.0 * 2 / 4)},
        {"regression slopes", 11, 0, 0, 0, 2, 1, 50, {1, -1}, 0, false, 50, 4, 1, 4, 8, 16, 7.0 / 8},
        {"regression group contrast", 11, 0, 0, 0, 2, 1, 0, {1, -1}, 0, false, 0, 1, 5, 0, 3, 8,
         2.0 * 5 / std::sqrt(3.0 * 4 * 0.125)},
        {"regression covariate", 11, 0, 0, 0, 2, 1, -1, {1, -1}, 0, false, -1, 1, 5, 0, 3, 8,
         6.0 / std::sqrt(3.0 * 0.02)},
        {"covariate correlation, index beyond", 4, 0, 0, 0, 0, 2, 1, {}, 5, false, 1, 2, 6, 0, 0.8f, 1.0f, 3.0},
        {"contrast t of the values", 8, 0, 0, 0, 0, 0, 1, {}, 0, true, 1, 1, 7, 0, 3, 8, 2.0},
    };
    // Each case gets a block of its own, so nothing that one test writes reaches the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ANCOVAState s = resultOf(k.code, k.a, k.b, k.c, k.G, k.C);
        s.ancovaTestType = k.test;
        s.ancovaContrast = k.contrast;
        s.ancovaCovariateIndex = k.covariate;
        // The 2 is the number of voxels, which is how the overlay finds where one map ends and the
        // next begins.
        const AncovaOverlay o = buildAncovaOverlay(s, 2, k.surface);
        EXPECT_EQ(o.testType, k.testMade);
        EXPECT_EQ(o.mapType, k.type);
        EXPECT_EQ(o.df1, k.df1);
        EXPECT_EQ(o.df2, k.df2);
        EXPECT_EQ(o.lower, k.lower);
        EXPECT_EQ(o.upper, k.upper);
        ASSERT_EQ(o.values.size(), 2u);
        EXPECT_NEAR(o.values[0], k.value, 1e-5 * std::fabs(k.value));
        // Codes 4 and 8 store the statistic itself, so there is no error term to test and 0.0005
        // isn't set to 0.
        if (k.code != 4 && k.code != 8)
            EXPECT_EQ(o.values[1], 0.0f) << "an error below 0.001 gives 0";
    }
    ANCOVAState s = resultOf(8, 0, 0, 0, 0, 0);
    // Without a test name the overlay takes a name in angle brackets that depends on the design
    // code.
    EXPECT_EQ(buildAncovaOverlay(s, 2, false).name, "<RFX CONTRAST T TEST>");
    s.ancovaDesignType = 1;
    EXPECT_EQ(buildAncovaOverlay(resultOf(1, 2, 0, 0, 0, 0), 2, false).name, "<ANCOVA>");
    EXPECT_EQ(buildAncovaOverlay(resultOf(4, 0, 0, 0, 0, 1), 2, false).name, "<COVARIATE CORRELATION>");
}

// The surface FDR threshold is the statistic of the last value statsmodels'
// fdr_bh rejects (zeros and NaN are no tests), so every rejected value is
// shown and no other: a t map, and an F(2, 60) map of 150 strong effects at
// q 0.01 and 0.001 (where a single-precision search showed none of them).
TEST(AncovaOverlay, SurfaceFDRThresholdMatchesBenjaminiHochberg)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "statsmodels");
    // Fixed seed for repeatable runs. Standard libraries may draw different numbers from it, which
    // does no harm: python reads the same values from the files.
    std::mt19937 rng(5);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<float> t(400);
    // The first 60 of 400 values are shifted by 4, so some are rejected while most stay noise.
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = float(z(rng) + (i < 60 ? 4.0 : 0.0));
    // This and the NaN below lie among the shifted values, so counting them as tests would change
    // the rank of the others; 398 tests remain.
    t[7] = 0.0f;   // left out
    t[9] = std::numeric_limits<float>::quiet_NaN();
    // F(2, 60) noise, 150 effects far out (p 1e-12 to 1e-40), zeros and NaN outside.
    std::chi_squared_distribution<double> c2(2.0), c60(60.0);
    // Far above what F(2, 60) noise reaches, so their p values are tiny and the search must still
    // tell them apart.
    std::uniform_real_distribution<double> strong(40.0, 400.0);
    std::vector<float> F(20000);
    // Noise is the ratio of two chi-squared values, each divided by its df, which is how F is
    // defined.
    for (size_t i = 0; i < F.size(); ++i)
        F[i] = i < 150 ? float(strong(rng)) : float((c2(rng) / 2.0) / (c60(rng) / 60.0));
    // 500 zeros and 500 NaN, so 19000 of the 20000 values count as tests.
    for (size_t i = 15000; i < 16000; ++i)
        F[i] = i % 2 ? 0.0f : std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const std::vector<float>* values;
        int type, df1, df2;
        float q;
        // True keeps q as it is; false divides it by ln(m) + 0.5772 for m tests. With m = 19000
        // that is about 10.43, so q 0.01 becomes about 0.00096.
        bool cvOne;
    };
    const Case cases[] = {
        {&t, 1, 20, 0, 0.05f, true}, {&F, 4, 2, 60, 0.01f, true},  {&F, 4, 2, 60, 0.001f, true},
        {&F, 4, 2, 60, 0.01f, false}, {&F, 4, 2, 60, 0.001f, false},
    };
    QTemporaryDir dir;
    QStringList files;
    // The file is local to the loop body, so its destructor closes it before python starts.
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        QFile f(dir.filePath(QStringLiteral("case%1.txt").arg(k)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The first line carries the settings, and the script skips it when it loads the values.
        QByteArray text = QStringLiteral("%1 %2 %3 %4 %5\n").arg(c.type).arg(c.df1).arg(c.df2).arg(double(c.q)).arg(c.cvOne ? 1 : 0).toLatin1();
        // Nine digits keep each float32 exact; the equality check on the threshold depends on
        // that.
        for (float v : *c.values)
            text += QByteArray::number(double(v), 'g', 9) + '\n';
        f.write(text);
        files << f.fileName();
    }
    // Per case: the number rejected and the smallest strength among them.
    const auto ref = referenceLines(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
from statsmodels.stats.multitest import multipletests
for name in sys.argv[1:]:
    head = open(name).readline().split()
    kind, d1, d2, q, cv_one = int(head[0]), int(head[1]), int(head[2]), float(head[3]), head[4] == '1'
    v = np.loadtxt(name, skiprows=1).astype(np.float32).astype(np.float64)
    v = v[np.isfinite(v) & (v != 0)]
    s = v if kind == 4 else np.abs(v)
    p = stats.f.sf(v, d1, d2) if kind == 4 else 2 * stats.t.sf(s, d1)
    c = 1.0 if cv_one else np.log(len(p)) + 0.5772
    rej = multipletests(p, alpha=q / c, method='fdr_bh')[0]
    print(rej.sum(), s[rej].min() if rej.any() else -1)
)"),
                                    files);
    ASSERT_EQ(ref.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(testing::Message() << "case " << k << " q " << c.q);
        float threshold = 0;
        ASSERT_TRUE(ancovaSurfaceFDRThreshold(*c.values, c.type, c.df1, c.df2, c.q, c.cvOne, threshold));
        ASSERT_EQ(ref[k].size(), 2u);
        // The script prints -1 as the smallest strength when nothing is rejected, so that case
        // must be ruled out before the comparison.
        ASSERT_GT(ref[k][0], 0);
        // Exact equality is meant: the threshold is itself one of the map's values, not a point
        // between two of them.
        EXPECT_EQ(threshold, float(ref[k][1]));
        // Counts as the display does: F by value, t by size without sign. NaN compares false and
        // drops out, and zeros are left out explicitly.
        const auto shown = std::count_if(c.values->begin(), c.values->end(), [&](float v) {
            return v != 0.0f && (c.type == 4 ? v : std::fabs(v)) >= threshold;
        });
        EXPECT_EQ(shown, long(ref[k][0]));
        // Holds for each q and both divisors, so none of the 150 strong effects may be lost.
        if (c.type == 4)
            EXPECT_GE(shown, 150);
    }

    // Nothing passes: a threshold above every value; r maps take p of |r|.
    const int df = 20;
    float threshold = 0;
    // With 20 df none of these comes near significance. The call still succeeds, and its threshold
    // must lie above the largest size, 0.2.
    const std::vector<float> weak{0.1f, -0.2f, 0.05f};
    ASSERT_TRUE(ancovaSurfaceFDRThreshold(weak, 1, df, 0, 0.05f, true, threshold));
    EXPECT_GT(threshold, 0.2f);
    // With 10 df an r of 0.9 is a t of about 6.5 and 0.1 is far from significant. The threshold
    // thus lies between them, and the negative values count by their size.
    const std::vector<float> r{-0.95f, -0.9f, 0.92f, 0.1f};
    ASSERT_TRUE(ancovaSurfaceFDRThreshold(r, 2, 10, 0, 0.05f, true, threshold));
    EXPECT_GT(threshold, 0.1f);
    EXPECT_LE(threshold, 0.9f + 1e-4f);
    // A map of zeros has no tests left, which is reported as a failure rather than as a threshold.
    EXPECT_FALSE(ancovaSurfaceFDRThreshold(std::vector<float>(3, 0.0f), 1, df, 0, 0.05f, true, threshold));
    EXPECT_FALSE(ancovaSurfaceFDRThreshold(t, 4, 2, 0, 0.05f, true, threshold));   // F without df2
}

} // namespace
