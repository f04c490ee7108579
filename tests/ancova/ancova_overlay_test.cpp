// Overlay maps of an ANCOVA result: for every design and test the values, map
// type, degrees of freedom and thresholds; a contrast that does not fit falls
// back to test 1; an error below 0.001 gives 0; contrast t values against
// numpy; the surface FDR threshold against statsmodels' fdr_bh.

#include "ancova/ancova_design.h"
#include "ancova/ancova_overlay.h"
#include "foundation/numerics/special_functions.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// A result of two voxels: voxel 0 holds map k = k + 2, voxel 1 only 0.0005.
ANCOVAState resultOf(int code, int a, int b, int c, int G, int C)
{
    ANCOVAState s;
    s.ancovaDesignType = code;
    s.ancovaNrOfSubjects = 8;
    s.ancovaNrOfLevels = {a, b, c};
    s.ancovaNrOfGroups = {G, 0};
    s.ancovaNrOfCovariates = C;
    const std::int64_t maps = nrOfMapsFor(code, a, b, c, G, C);
    for (int m = 0; m < maps; ++m) {
        s.ancovaMaps.push_back(float(m + 2));
        s.ancovaMaps.push_back(0.0005f);
    }
    s.ancovaInverseXtX = {{0.125f, 0, 0}, {0, 0.125f, 0.01f}, {0, 0.01f, 0.02f}};
    return s;
}

TEST(AncovaOverlay, EveryDesignAndTestGivesItsMapTypeDfAndThresholds)
{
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
    const double m8 = 8.0;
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
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ANCOVAState s = resultOf(k.code, k.a, k.b, k.c, k.G, k.C);
        s.ancovaTestType = k.test;
        s.ancovaContrast = k.contrast;
        s.ancovaCovariateIndex = k.covariate;
        const AncovaOverlay o = buildAncovaOverlay(s, 2, k.surface);
        EXPECT_EQ(o.testType, k.testMade);
        EXPECT_EQ(o.mapType, k.type);
        EXPECT_EQ(o.df1, k.df1);
        EXPECT_EQ(o.df2, k.df2);
        EXPECT_EQ(o.lower, k.lower);
        EXPECT_EQ(o.upper, k.upper);
        ASSERT_EQ(o.values.size(), 2u);
        EXPECT_NEAR(o.values[0], k.value, 1e-5 * std::fabs(k.value));
        if (k.code != 4 && k.code != 8)
            EXPECT_EQ(o.values[1], 0.0f) << "an error below 0.001 gives 0";
    }
    ANCOVAState s = resultOf(8, 0, 0, 0, 0, 0);
    EXPECT_EQ(buildAncovaOverlay(s, 2, false).name, "<RFX CONTRAST T TEST>");
    s.ancovaDesignType = 1;
    EXPECT_EQ(buildAncovaOverlay(resultOf(1, 2, 0, 0, 0, 0), 2, false).name, "<ANCOVA>");
    EXPECT_EQ(buildAncovaOverlay(resultOf(4, 0, 0, 0, 0, 1), 2, false).name, "<COVARIATE CORRELATION>");
}

TEST(AncovaOverlay, SurfaceFDRThresholdMatchesBenjaminiHochberg)
{
    SKIP_WITHOUT_PYTHON("numpy", "statsmodels");
    std::mt19937 rng(5);
    std::normal_distribution<double> z(0.0, 1.0);
    std::vector<float> t(400);
    for (size_t i = 0; i < t.size(); ++i)
        t[i] = float(z(rng) + (i < 60 ? 4.0 : 0.0));
    t[7] = 0.0f;   // left out
    const int df = 20;
    float threshold = 0;
    ASSERT_TRUE(ancovaSurfaceFDRThreshold(t, 1, df, 0, 0.05f, true, threshold));
    QString values;
    for (float v : t)
        values += QString::number(double(v), 'g', 9) + ' ';
    const auto ref = referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
from scipy import stats
from statsmodels.stats.multitest import multipletests
t = np.array([float(x) for x in sys.argv[1].split()])
t = t[t != 0]
p = 2 * stats.t.sf(np.abs(t), 20)
reject = multipletests(p, 0.05, method="fdr_bh")[0]
print(np.abs(t[reject]).min())
)"),
                                      {values});
    ASSERT_EQ(ref.size(), 1u);
    // The threshold lies at the smallest |t| that passes (p_to_t of its p).
    EXPECT_NEAR(threshold, ref[0], 1e-3 * ref[0]);

    // Nothing passes: a threshold above every value; r maps take p of |r|.
    const std::vector<float> weak{0.1f, -0.2f, 0.05f};
    ASSERT_TRUE(ancovaSurfaceFDRThreshold(weak, 1, df, 0, 0.05f, true, threshold));
    EXPECT_GT(threshold, 0.2f);
    const std::vector<float> r{-0.95f, -0.9f, 0.92f, 0.1f};
    ASSERT_TRUE(ancovaSurfaceFDRThreshold(r, 2, 10, 0, 0.05f, true, threshold));
    EXPECT_GT(threshold, 0.1f);
    EXPECT_LE(threshold, 0.9f + 1e-4f);
    EXPECT_FALSE(ancovaSurfaceFDRThreshold(std::vector<float>(3, 0.0f), 1, df, 0, 0.05f, true, threshold));
    EXPECT_FALSE(ancovaSurfaceFDRThreshold(t, 4, 2, 0, 0.05f, true, threshold));   // F without df2
}

} // namespace
