// The map combination engine on small seeded maps against numpy and scipy,
// the result settings per operation and container, and the refusals.
#include "foundation/recording_feedback.h"
#include "maps/map_combination.h"
#include "maps/map_combiner.h"
#include "maps/map_type.h"
#include "surface/maps/surface_map_block.h"
#include "tests/maps/map_test_document.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <tuple>

namespace {

// 7 x 5 x 3 gives 105 values per map, addressed by one flat index. The native store test further
// down reuses kN, so a change here has to fit the box set there as well.
constexpr int kNx = 7, kNy = 5, kNz = 3, kN = kNx * kNy * kNz;
// Maps 0 to 2 serve as group 1 and maps 3 to 5 as group 2. The reference script reshapes its input
// to 6 rows with a literal 6, so both have to change together.
constexpr int kMaps = 6;

// Six maps: values 0..4 zero everywhere, 5..9 constant within each group
// (2 in maps 0..2, 1 in maps 3..5), the rest seeded normals.
std::vector<std::vector<float>> seededMaps()
{
    // The fixed seed repeats the same maps on each run. Mean 0.5 and deviation 1.5 put values on
    // both sides of the limits used below (1.0, -0.5 and the range 0 to 0.5).
    std::mt19937 rng(52);
    std::normal_distribution<float> normal(0.5f, 1.5f);
    std::vector<std::vector<float>> maps(kMaps, std::vector<float>(kN));
    for (int m = 0; m < kMaps; ++m) {
        for (int i = 0; i < kN; ++i) {
            // These ten positions are the groups without variance: a t there is 0/0 for the zeros
            // and a mean over 0 for the constants. Both are expected to come out as 0.
            if (i < 5)
                maps[size_t(m)][size_t(i)] = 0.0f;
            else if (i < 10)
                maps[size_t(m)][size_t(i)] = m < 3 ? 2.0f : 1.0f;
            else
                maps[size_t(m)][size_t(i)] = normal(rng);
        }
    }
    return maps;
}

class MapCombination : public ::testing::Test
{
protected:
    // The data go to two places, the document and a raw file, so the combiner and the Python
    // script start from identical floats. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        makeShownMapDocument(doc, kNx, kNy, kNz, kMaps);
        maps = seededMaps();
        for (int m = 0; m < kMaps; ++m)
            doc.VMPs[size_t(m)].vmpData = maps[size_t(m)];
        ASSERT_TRUE(dir.isValid());
        // The maps are written back to back as raw floats in memory order, while the script reads
        // little-endian 4-byte floats, so the host has to be little-endian too. The file is
        // flushed and closed when f leaves scope, before the script opens it.
        QFile f(dir.filePath("maps.f32"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        for (const auto& m : maps)
            f.write(reinterpret_cast<const char*>(m.data()), qint64(m.size() * sizeof(float)));
    }

    // Runs one operation and returns a copy of the map it appended. Results pile up in doc over
    // repeated calls, but they go to the end, so indices 0 to 5 still name the seeded maps. The
    // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
    std::vector<float> run(CombineOp op, std::vector<int> g1, std::vector<int> g2, const CombineInputs& in = {})
    {
        VolumeStoreMaps store(doc, false);
        const int before = doc.vmpNrOfMaps;
        EXPECT_TRUE(MapCombiner(store).run(op, g1, g2, in));
        EXPECT_EQ(doc.vmpNrOfMaps, before + 1);
        return doc.VMPs.back().vmpData;
    }

    CerebrixZnDoc doc;
    // It is not passed to the combiner, yet tests below read the messages of such an object after
    // a run, so it has to be alive while the combiner works.
    RecordingFeedback feedback;
    std::vector<std::vector<float>> maps;
    QTemporaryDir dir;
};

// The tolerance is absolute up to a magnitude of 1 and relative above: with tol 1e-6 a wanted 50
// may be off by 5e-5. The size check comes first because the loop indexes both vectors; when it
// fails only this function returns, and the caller goes on.
void expectNear(const std::vector<float>& got, const std::vector<double>& want, double tol, const char* what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); ++i)
        EXPECT_NEAR(got[i], want[i], tol * std::max(1.0, std::fabs(want[i]))) << what << " at " << i;
}

}  // namespace

TEST_F(MapCombination, OperationsMatchNumpyAndScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Each out() call prints one line and becomes one entry of ref, so the order of the calls
    // fixes the indices used below. The script works in float64, and finite() turns the NaN and
    // infinite t values of the constant positions into 0.
    const auto ref = referenceLines(R"(
import sys, numpy as np, scipy.stats as st
m = np.fromfile(sys.argv[1], dtype='<f4').reshape(6, -1).astype(np.float64)
def out(a): print(' '.join(repr(float(v)) for v in a))
def finite(a): return np.where(np.isfinite(a), a, 0.0)
out(m[0] + m[1] + m[2])
out(m[0:3].mean(axis=0))
out(m[0] * m[1])
out(np.where(m[0] > 1.0, m[0], m[0] + 2.5))
out(np.where(m[1] < -0.5, m[1], m[1] * -1.5))
out(np.where((m[2] >= 0.0) & (m[2] <= 0.5), 9.0, m[2]))
out(finite(st.ttest_1samp(m[0:3], 0.0, axis=0).statistic))
out(finite(st.ttest_ind(m[0:3], m[3:6], axis=0, equal_var=True).statistic))
r = np.array([np.corrcoef(m[0:3, i], m[3:6, i])[0, 1] if np.ptp(m[0:3, i]) > 0 and np.ptp(m[3:6, i]) > 0 else 0.0
              for i in range(m.shape[1])])
out(r)
out(np.where((m[0] > 1.0) | (m[4] < 0.0), 0.0, m[0] - m[4]))
)",
                                    {dir.filePath("maps.f32")});
    // Stops here if the script printed fewer lines, since ref[0] to ref[9] are read without
    // further checks.
    ASSERT_EQ(ref.size(), 10u);
    CombineInputs in;
    expectNear(run(CombineOp::Sum, {0, 1, 2}, {}), ref[0], 1e-6, "sum");
    expectNear(run(CombineOp::Average, {0, 1, 2}, {}), ref[1], 1e-6, "average");
    expectNear(run(CombineOp::Product, {0, 1}, {}), ref[2], 1e-6, "product");
    in.value = 2.5f;
    // Values above the limit pass through unchanged instead of becoming 0: 2.0 stays 2.0, while
    // 0.4 becomes 2.9.
    in.group1.above = {true, 1.0f};
    expectNear(run(CombineOp::AddValue, {0}, {}, in), ref[3], 1e-6, "add");
    in = {};
    // The inputs were reset just before, otherwise the limit above 1.0 from the addition would
    // still exclude values here. With the new limit -0.8 stays, and 1.0 becomes -1.5.
    in.value = -1.5f;
    in.group1.below = {true, -0.5f};
    expectNear(run(CombineOp::MultiplyValue, {1}, {}, in), ref[4], 1e-6, "multiply");
    in = {};
    // Both ends belong to the range, so the five positions that are exactly 0.0 become 9 too.
    in.rangeFrom = 0.0f, in.rangeTo = 0.5f, in.setTo = 9.0f;
    expectNear(run(CombineOp::SetRange, {2}, {}, in), ref[5], 1e-6, "set to");
    expectNear(run(CombineOp::OneGroupT, {0, 1, 2}, {}), ref[6], 1e-5, "one-group t");
    expectNear(run(CombineOp::TwoGroupT, {0, 1, 2}, {3, 4, 5}), ref[7], 1e-5, "two-group t");
    // Maps are paired by their place in the groups, 0 with 3, 1 with 4 and 2 with 5, so the order
    // of the indices matters here, unlike in the t-tests.
    expectNear(run(CombineOp::Correlation, {0, 1, 2}, {3, 4, 5}), ref[8], 1e-4, "correlation");
    in = {};
    // For a difference, a value excluded in either map gives 0, not the first map's value. With
    // 1.4 in map 0 and 0.2 in map 4 the result is 0; with 0.5 and 0.2 it is 0.3.
    in.group1.above = {true, 1.0f};
    in.group2.below = {true, 0.0f};
    expectNear(run(CombineOp::Difference, {0}, {4}, in), ref[9], 1e-6, "difference");
}

TEST(MapStatistics, SmallAndConstantValues)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Mean-diffusivity-sized values vary far below any absolute floor.
    const std::vector<float> a{0.001f, 0.0011f, 0.0015f}, b{0.0009f, 0.0008f, 0.001f};
    // The variance of a is 7e-8, so a fixed cut-off larger than that would return 0 in place of a
    // t of about 7.86. For the same reason the tolerances below are relative to the reference.
    const auto ref = referenceNumbers(R"(
import scipy.stats as st
a = [0.001, 0.0011, 0.0015]; b = [0.0009, 0.0008, 0.001]
print(st.ttest_1samp(a, 0.0).statistic, st.ttest_ind(a, b, equal_var=True).statistic)
)");
    ASSERT_EQ(ref.size(), 2u);
    // Each pointer stands for one map that holds a single value, which is why the count passed
    // below is 1.
    std::vector<const float*> pa, pb;
    for (size_t k = 0; k < 3; ++k)
        pa.push_back(&a[k]), pb.push_back(&b[k]);
    float t = 0.0f;
    oneGroupT(pa, &t, 1);
    EXPECT_NEAR(t, ref[0], 1e-3 * std::fabs(ref[0]));
    twoGroupT(pa, pb, &t, 1);
    EXPECT_NEAR(t, ref[1], 1e-3 * std::fabs(ref[1]));

    // An empty g2 selects the one-group test.
    struct Case {
        std::vector<float> g1, g2;
        float t;
    };
    // No variance: 0, not the difference of the means.
    for (const Case& c : std::vector<Case>{{{2, 2, 2}, {}, 0.0f},
                                           {{0.1f, 0.1f, 0.1f}, {}, 0.0f},
                                           {{100, 100}, {50, 50}, 0.0f},
                                           {{1, 2, 3}, {}, float(2.0 / std::sqrt(1.0 / 3.0))},
                                           {{1, 2, 3}, {4, 5, 6}, float(-3.0 / std::sqrt(2.0 / 3.0))}}) {
        std::vector<const float*> p1, p2;
        // The loop variable has to be a reference: its address must point into the case's vector,
        // not to a copy that is gone after the step.
        for (const float& v : c.g1)
            p1.push_back(&v);
        for (const float& v : c.g2)
            p2.push_back(&v);
        // Starting at -1 makes the cases that want 0 fail if the function leaves its output
        // unwritten.
        float out = -1.0f;
        // For 1, 2, 3 the mean is 2 and the variance 1, so t = 2 / sqrt(1/3), about 3.46. Against
        // 4, 5, 6 the pooled variance is 1 and t = -3 / sqrt(2/3), about -3.67. The 0.1 case has
        // no exact binary form, so any rounding residue in its variance must still count as none.
        if (c.g2.empty())
            oneGroupT(p1, &out, 1);
        else
            twoGroupT(p1, p2, &out, 1);
        EXPECT_NEAR(out, c.t, 1e-4) << c.g1.size() << " " << c.g2.size();
    }
}

TEST(MapStatistics, CircularLagMeanAtBothScales)
{
    struct Case {
        std::vector<int> lags;
        int nrOfLags;
        int scale;
        float code;
    };
    // Lags 9 and 1 of 10 lie on either side of 0, so their mean is 0 and not 5. The mean 2.5 of
    // lags 2 and 3 rounds up to 3 at scale 1 and stays 2500 at scale 1000. Lags 0, 0, 1 of 4
    // average to about 0.3, which rounds to 0.
    const std::vector<Case> cases = {
        {{9, 1}, 10, 1, 0.0f},    {{2, 4}, 10, 1, 3.0f},     {{2, 3}, 10, 1, 3.0f},
        {{9, 1}, 10, 1000, 0.0f}, {{2, 4}, 10, 1000, 3000.0f}, {{2, 3}, 10, 1000, 2500.0f},
        {{0, 0, 1}, 4, 1, 0.0f},
    };
    for (const Case& c : cases) {
        // Each lag becomes an angle, a full turn being nrOfLags, and the function receives only
        // the summed cosines and sines with the number of lags.
        double cs = 0.0, sn = 0.0;
        for (int lag : c.lags) {
            cs += std::cos(2.0 * M_PI * lag / c.nrOfLags);
            sn += std::sin(2.0 * M_PI * lag / c.nrOfLags);
        }
        EXPECT_EQ(circularMeanLagCode(cs, sn, int(c.lags.size()), c.nrOfLags, c.scale), c.code)
            << c.lags.front() << " " << c.lags.back() << " scale " << c.scale;
    }

    // The skip stands after the table so that those cases are checked even where the reference
    // cannot run.
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Seeded lag sets through the packed average against circmean.
    std::mt19937 rng(7);
    // Both ends are included, which gives 12 different lags and matches high=12 in the script and
    // the 12 passed to reduceMaps.
    std::uniform_int_distribution<int> lag(0, 11);
    // Keeping r within 0.9 of zero leaves the fraction clear of the next lag code.
    std::uniform_real_distribution<float> r(-0.9f, 0.9f);
    std::vector<std::vector<float>> volume(4, std::vector<float>(40)), surface(4, std::vector<float>(40));
    // The text is filled value by value with the four maps inside, the row order that reshape(40,
    // 4) expects.
    QString lagsText;
    for (int i = 0; i < 40; ++i) {
        for (int m = 0; m < 4; ++m) {
            const int g = lag(rng);
            const float c = r(rng);
            // The whole part holds the lag, the fraction the size of r, and the sign of the number
            // is the sign of r. Lag 3 with r 0.4 is packed as 3.4 and with r -0.4 as -3.4; the
            // surface form is 3000.4 and -3000.4.
            volume[size_t(m)][size_t(i)] = c >= 0 ? float(g) + c : -(float(g) - c);
            surface[size_t(m)][size_t(i)] = c >= 0 ? float(g * 1000) + c : -(float(g * 1000) - c);
            lagsText += QString::number(g) + QLatin1Char(' ');
        }
    }
    // The small amounts added before floor keep a half that came out slightly too low from being
    // rounded down. A mean that rounds up to 12 is the same lag as 0 and is wrapped.
    const auto ref = referenceLines(R"(
import sys, numpy as np, scipy.stats as st
g = np.array(sys.argv[1].split(), dtype=float).reshape(40, 4)
m = st.circmean(g, high=12, low=0, axis=1)
whole = np.floor(m + 0.5 + 1e-7); whole[whole >= 12] = 0   # exact halves go up
thousandth = np.floor(m * 1000 + 0.5 + 1e-6); thousandth[thousandth >= 12000] = 0
print(' '.join(str(v) for v in whole)); print(' '.join(str(v) for v in thousandth))
)",
                                    {lagsText});
    ASSERT_EQ(ref.size(), 2u);
    const std::vector<int> types(4, 3);
    std::vector<float> outV(40), outS(40);
    std::vector<const float*> pv, ps;
    for (int m = 0; m < 4; ++m)
        pv.push_back(volume[size_t(m)].data()), ps.push_back(surface[size_t(m)].data());
    // The same lags and r values go through both scales, so the two results differ only in how
    // finely the mean lag is kept.
    reduceMaps(pv, types, outV.data(), 40, MapReduction::Average, 3, 12, 1);
    reduceMaps(ps, types, outS.data(), 40, MapReduction::Average, 3, 12, 1000);
    for (int i = 0; i < 40; ++i) {
        // The expected r is a plain mean, taken apart from the circular mean of the lags. Removing
        // the whole part keeps the sign: 3.4 and -5.2 contribute 0.4 and -0.2.
        double rMean = 0.0;
        for (int m = 0; m < 4; ++m)
            rMean += volume[size_t(m)][size_t(i)] - std::trunc(volume[size_t(m)][size_t(i)]);
        rMean /= 4.0;
        // The sign of the packed result belongs to r, so it is dropped before the lag codes are
        // compared. Whole lags have to match exactly; the surface codes may differ by one
        // thousandth of a lag.
        EXPECT_EQ(std::fabs(std::trunc(outV[size_t(i)])), float(ref[0][size_t(i)])) << i;
        EXPECT_NEAR(std::fabs(std::trunc(outS[size_t(i)])), ref[1][size_t(i)], 1.0) << i;
        EXPECT_NEAR(outV[size_t(i)] - std::trunc(outV[size_t(i)]), rMean, 1e-5) << i;
    }
}

TEST(MapStatistics, TypeAwareValuesKeepLagCodes)
{
    struct Case {
        int type;
        float value;
        bool multiply;
        float x;
        Exclusion ex;
        float want;
    };
    const Exclusion none;
    Exclusion above05;
    above05.above = {true, 0.5f};
    // On type 3 the factor acts on r alone: 3000.4 times 2 has r 0.8 and gives 3000.8. Times 3 r
    // would be 1.2, which is limited so that the code stays 3000. Type 2 is cut at 1, so 0.9 + 0.3
    // gives 1.0, and type 1 has no limit.
    const std::vector<Case> cases = {
        {2, 0.9f, false, 0.3f, none, 1.0f},          // r maps stay within [-1, 1]
        {2, -0.5f, false, 0.3f, none, -0.2f},
        {3, 3000.4f, true, 2.0f, none, 3000.8f},     // surface maps: lag x 1000 + r
        {3, 3000.4f, true, 3.0f, none, 3001.0f},     // r limited just below the next code
        {3, 3000.4f, true, -1.0f, none, -3000.4f},
        {3, 2000.6f, false, 1.0f, above05, 2000.6f}, // r tested, not the packed value
        {3, 3.4f, true, 2.0f, none, 3.8f},           // volume maps: lag + r
        {3, 3.4f, true, 3.0f, none, 4.0f},
        {1, 3.0f, true, 2.0f, none, 6.0f},
    };
    for (const Case& c : cases) {
        float out = 0.0f;
        addOrMultiplyValue(&c.value, &out, 1, c.type, c.x, c.multiply, c.ex);
        EXPECT_NEAR(out, c.want, 1e-3) << c.value << " x " << c.x;
        // The tolerance above would accept exactly 3001.0, which already reads as the next code.
        // Comparing the whole parts rules that out.
        if (c.type == 3)
            EXPECT_EQ(std::fabs(std::trunc(out)), std::trunc(c.value)) << c.value << " x " << c.x;   // the lag code stays
    }
    // Set to on lag maps: the target's sign decides, each keeps its lag code.
    const std::vector<float> in{4000.3f, -2000.2f, 1000.7f};
    std::vector<float> out(3);
    // 4000.3 has r 0.3, inside the range, and becomes 4000.0. -2000.2 has r -0.2 and turns
    // positive because the target 0 is not negative. 1000.7 lies outside and is not touched.
    setRangeToValue(in.data(), out.data(), 3, 3, -0.5f, 0.5f, 0.0f);
    EXPECT_EQ(out, (std::vector<float>{4000.0f, 2000.0f, 1000.7f}));
    // Plain maps: both bounds inclusive.
    const std::vector<float> plain{0.0f, 0.5f, -0.1f};
    // A range from 0 to 0 matches just the exact zero, which works only because both ends are
    // included.
    setRangeToValue(plain.data(), out.data(), 3, 1, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(out, (std::vector<float>{1.0f, 0.5f, -0.1f}));
}

TEST(MapCombinerSettings, ResultTablePerContainer)
{
    // ar keeps the default traits; the other two change just the fields set here, so differences
    // between their rows in the table come from those fields.
    MapContainerTraits ar, nr, mesh;
    nr.oneGroupTThresholds = false;
    mesh.noun = "SMP", mesh.lagScale = 1000, mesh.surface = true, mesh.hasSignCode = false;
    struct Case {
        CombineOp op;
        const MapContainerTraits* traits;
        // An empty optional means that the operation does not set this field, and the new map then
        // keeps the value of its source.
        std::optional<int> type, df1, sign;
        std::optional<float> lo, hi;
        bool defaultLUT;
        const char* name;
    };
    // The degrees of freedom follow from three maps per group: 3 - 1 = 2 for one group, 3 + 3 - 2
    // = 4 for two groups and 3 - 2 = 1 for a correlation.
    const std::vector<Case> cases = {
        {CombineOp::AddValue, &ar, {}, {}, {}, {}, {}, false, "<value added>"},
        {CombineOp::AddValue, &mesh, {}, {}, {}, {}, {}, false, "<value 2.5 added>"},
        {CombineOp::MultiplyValue, &ar, {}, {}, {}, {}, {}, false, "<multiplied with value>"},
        {CombineOp::MultiplyValue, &mesh, {}, {}, {}, {}, {}, false, "<multiplied with 2.5>"},
        {CombineOp::SetRange, &nr, {}, {}, {}, {}, {}, false, "<values in range changed>"},
        {CombineOp::Average, &ar, {}, {}, {}, {}, {}, true, "<averaged>"},
        {CombineOp::OneGroupT, &ar, 1, 2, 3, 3.0f, 8.0f, true, "[comparison: group mean > 0]"},
        {CombineOp::OneGroupT, &nr, 1, 2, 3, {}, {}, true, "[comparison: group mean > 0]"},
        {CombineOp::OneGroupT, &mesh, 1, 2, {}, 3.0f, 8.0f, true, "<comparison: group mean > 0 >"},
        {CombineOp::TwoGroupT, &ar, 1, 4, 3, {}, {}, true, "<comparison of two groups>"},
        {CombineOp::TwoGroupT, &mesh, 1, 4, {}, 3.0f, 8.0f, true, "<comparison of two groups>"},
        {CombineOp::Correlation, &nr, 2, 1, 1, 0.3f, 0.8f, true, "<correlation between two groups>"},
        {CombineOp::Correlation, &mesh, 2, 1, {}, 0.3f, 0.8f, true, "<correlation between two groups>"},
        {CombineOp::Difference, &ar, {}, {}, {}, {}, {}, true, "<subtraction result>"},
    };
    for (const Case& c : cases) {
        const int n1 = c.op == CombineOp::Correlation ? 3 : 3, n2 = 3;
        // The value 2.5 shows up only in the mesh names for adding and multiplying; the other
        // names are fixed texts.
        const ResultSpec s = resultSpecFor(c.op, *c.traits, n1, n2, 2.5f);
        EXPECT_EQ(s.name, QString::fromLatin1(c.name));
        EXPECT_EQ(s.type, c.type) << c.name;
        EXPECT_EQ(s.df1, c.df1) << c.name;
        EXPECT_EQ(s.signCode, c.sign) << c.name;
        EXPECT_EQ(s.threshMin, c.lo) << c.name;
        EXPECT_EQ(s.threshMax, c.hi) << c.name;
        EXPECT_EQ(s.defaultLUT, c.defaultLUT) << c.name;
    }
}

TEST(MapCombinerSettings, RefusalsLeaveTheStoreAlone)
{
    CerebrixZnDoc doc;
    makeShownMapDocument(doc, 3, 2, 2, 4);
    // Map 3 becomes a lag map and map 1 gets another type than maps 0 and 2, so a selection can
    // trigger the lag refusal or the type question as needed.
    doc.VMPs[3].vmpMapType = 3;
    doc.VMPs[1].vmpMapType = 4;
    for (int m = 0; m < 4; ++m)
        doc.VMPs[size_t(m)].vmpData.assign(12, float(m + 1));
    // A full copy, to compare the data with after all refused runs.
    const auto before = doc.VMPs;
    RecordingFeedback feedback;
    feedback.defaultAnswer = false;   // the type question answered No
    struct Case {
        CombineOp op;
        std::vector<int> g1, g2;
        const char* message;   // empty: the type question
    };
    // Counts are checked before types: the correlation of 0, 2, 1 with 0, 2 contains map 1 of
    // another type and still reports only the unequal group sizes.
    const std::vector<Case> cases = {
        {CombineOp::AddValue, {}, {}, "INFO - One or more volume maps need to be selected for this function!"},
        {CombineOp::SetRange, {}, {}, "INFO - One or more VMPs need to be selected for this function!"},
        {CombineOp::Sum, {3}, {}, "INFO - This function is not supported for lag correlation maps."},
        {CombineOp::Average, {0}, {}, "INFO - At least two VMPs needed for this function!"},
        {CombineOp::OneGroupT, {0, 3}, {}, "INFO - Cross-correlation maps not supported."},
        {CombineOp::TwoGroupT, {0, 2}, {1}, "INFO - Please select at least two VMPs in group 2 for t-Test."},
        {CombineOp::Correlation, {0, 2, 1}, {0, 2}, "INFO - Please select the same number of VMPs in group 1 and "
                                                    "group 2 for correlation test."},
        {CombineOp::Difference, {0}, {1, 2}, "INFO - There must be exactly one VMP per group selected for subtraction!"},
        {CombineOp::Difference, {0}, {3}, ""},                                           // types differ: No
        {CombineOp::Average, {0, 1}, {}, ""},
    };
    VolumeStoreMaps store(doc, false);
    for (const Case& c : cases) {
        // Each case must produce exactly one message, so those of the case before have to go
        // first.
        feedback.clear();
        EXPECT_FALSE(MapCombiner(store).run(c.op, c.g1, c.g2, {}));
        EXPECT_EQ(doc.vmpNrOfMaps, 4);
        ASSERT_EQ(feedback.messages.size(), 1u);
        if (*c.message)
            EXPECT_EQ(feedback.messages[0].text, QString::fromLatin1(c.message));
        else
            EXPECT_TRUE(feedback.messages[0].text.startsWith("INFO - You are using maps of different types"));
    }
    // The sizes are compared first because the loop reads both lists by the same index.
    ASSERT_EQ(doc.VMPs.size(), before.size());
    for (size_t m = 0; m < before.size(); ++m)
        EXPECT_EQ(doc.VMPs[m].vmpData, before[m].vmpData);

    // Answered Yes the difference of a lag map is still refused.
    feedback.clear();
    // The Yes gets past the type question, so the run reaches the later check that refuses lag
    // maps.
    feedback.defaultAnswer = true;
    EXPECT_FALSE(MapCombiner(store).run(CombineOp::Difference, {0}, {3}, {}));
    EXPECT_EQ(feedback.lastMessageText(), "INFO - Cross-correlation maps not supported.");
}

TEST(MapCombinerSettings, NativeStoreAndMeshGrowByTheirOwnRules)
{
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    doc.cmpResolution = 3;
    // At resolution 3 the box has 21/3 x 15/3 x 9/3 = 7 x 5 x 3 cells, the kN values assigned to
    // each map below.
    doc.cmpXStart = 0, doc.cmpXEnd = 21, doc.cmpYStart = 0, doc.cmpYEnd = 15, doc.cmpZStart = 0, doc.cmpZEnd = 9;
    EXPECT_TRUE(doc.allocateCMPsMemory1(3, 0, 0));
    doc.allocateCMPsMemory2();
    for (int m = 0; m < 3; ++m)
        doc.CMPs[size_t(m)].cmpData.assign(size_t(kN), float(m));
    // A one-group t sets no thresholds in this store, so 1.5 has to reappear in the result. It
    // serves as a marker for the copy from the first selected map.
    doc.CMPs[0].cmpThreshMin = 1.5f;
    // The flag chooses the list the store works on, true for doc.CMPs and false for doc.VMPs.
    VolumeStoreMaps native(doc, true);
    EXPECT_TRUE(MapCombiner(native).run(CombineOp::OneGroupT, {0, 1, 2}, {}, {}));
    EXPECT_EQ(doc.cmpNrOfMaps, 4);
    EXPECT_EQ(doc.CMPs[3].cmpThreshMin, 1.5f);   // copied in this store
    EXPECT_EQ(doc.CMPs[3].cmpDF1, 2);
    EXPECT_EQ(doc.vmpNrOfMaps, 0);                // the other store is untouched

    SurfaceMesh mesh;
    mesh.nrOfVertices = 4;
    appendSurfaceMaps(mesh, newSurfaceMaps(0, 2, false, 4));
    surfaceMapsOf(mesh)->maps[0].smpData = {1, 2, 3, 4};
    surfaceMapsOf(mesh)->maps[1].smpData = {2, 2, 2, 2};
    // The refusal below selects just this lag map, and the message is still the one about the
    // count, so the count is checked first here too.
    surfaceMapsOf(mesh)->maps[1].smpType = 3;
    surfaceMapsOf(mesh)->smpShownMaps = {0};
    SurfaceMeshMaps surface(mesh);
    EXPECT_FALSE(MapCombiner(surface).run(CombineOp::OneGroupT, {1}, {}, {}));
    EXPECT_EQ(feedback.lastMessageText(), "INFO - At least two SMPs needed for this function.");
    // The inputs are filled by position: after the first number, which has no effect here, come
    // the range 2 to 3 and the target 7. The vertices 1, 2, 3, 4 therefore become 1, 7, 7, 4.
    EXPECT_TRUE(MapCombiner(surface).run(CombineOp::SetRange, {0}, {}, {2.0f, 2.0f, 3.0f, 7.0f, {}, {}}));
    ASSERT_EQ(nrOfSurfaceMaps(mesh), 3);
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[2].smpData, (std::vector<float>{1, 7, 7, 4}));
    // The new map is appended without being added to the shown ones.
    EXPECT_EQ(surfaceMapsOf(mesh)->smpShownMaps, std::vector<int>{0});
}

// The settings of a volume map of either store, as one record.
struct MapSettings {
    // A new setting has to be added here and at the same place in all three tied() functions. Two
    // fields of the same type in the wrong order would still compile and pair the wrong settings.
    int type, df1, df2, sign, lags, lagMin, lagMax, ccOverlay, clusterSize, includeAboveMax, fdrPValues;
    bool clusterCheck, ownColors;
    float lo, hi, opacity;
    MapColor posMin, posMax, negMin, negMax;
    QString lut, name;
};

// The record's fields and those of a map of each store, in one order, to be
// compared and assigned as a whole.
auto tied(const MapSettings& s)
{
    // The record is taken as const, so its tuple can be read and compared but not assigned to.
    return std::tie(s.type, s.df1, s.df2, s.sign, s.lags, s.lagMin, s.lagMax, s.ccOverlay, s.clusterSize,
                    s.includeAboveMax, s.fdrPValues, s.clusterCheck, s.ownColors, s.lo, s.hi, s.opacity, s.posMin,
                    s.posMax, s.negMin, s.negMax, s.lut, s.name);
}

auto tied(VolumeMapNR& m)
{
    // The map is taken as non-const so that assigning to the returned tuple writes through its
    // references into the map.
    return std::tie(m.cmpMapType, m.cmpDF1, m.cmpDF2, m.cmpShowPosNeg, m.cmpNrOfLags, m.cmpLagMin, m.cmpLagMax,
                    m.cmpCCOverlay, m.cmpClusterSize, m.cmpIncludeValuesGreaterMax, m.cmpFDRNrOfPValues,
                    m.cmpClusterCheck, m.cmpUseMapColors, m.cmpThreshMin, m.cmpThreshMax, m.cmpOpacity, m.cmpColorPosMin,
                    m.cmpColorPosMax, m.cmpColorNegMin, m.cmpColorNegMax, m.cmpLUTFileName, m.cmpMapName);
}

auto tied(VolumeMapAR& m)
{
    return std::tie(m.vmpMapType, m.vmpDF1, m.vmpDF2, m.vmpShowPosNeg, m.vmpNrOfLags, m.vmpLagMin, m.vmpLagMax,
                    m.vmpCCOverlay, m.vmpClusterSize, m.vmpIncludeValuesGreaterMax, m.vmpFDRNrOfPValues,
                    m.vmpClusterCheck, m.vmpUseMapColors, m.vmpThreshMin, m.vmpThreshMax, m.vmpOpacity, m.vmpColorPosMin,
                    m.vmpColorPosMax, m.vmpColorNegMin, m.vmpColorNegMax, m.vmpLUTFileName, m.vmpMapName);
}

// A source unlike the defaults of a new map in every setting.
const MapSettings kSource{kMapTypeT, 7, 9, 2, 3, 4, 6, 1, 33, 0, 500, true, true, 2.5f, 6.5f, 0.4f,
                          {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {}, {}};

TEST(MapCombinerSettings, ResultMapsTakeTheirSourceSettingsInBothStores)
{
    RecordingFeedback feedback;
    // A copy is taken because the table file and the name are empty in the constant and are filled
    // in here.
    MapSettings source = kSource;
    source.lut = QStringLiteral("/maps/own.olt");
    source.name = QStringLiteral("source");
    // Adding a value keeps everything but the name; a correlation of three
    // pairs is an r map with n - 2 = 1 df, positive values, the default table
    // and no own colours.
    MapSettings added = source;
    added.name = QStringLiteral("<value added>");
    MapSettings correlation = source;
    // Whatever is not assigned in this block, such as the lags, the cluster size of 33 and the
    // opacity of 0.4, is expected to come through from the source unchanged.
    correlation.type = kMapTypeR, correlation.df1 = 1, correlation.df2 = 0, correlation.sign = 1;
    correlation.lo = 0.3f, correlation.hi = 0.8f, correlation.ownColors = false;
    correlation.lut = QStringLiteral("<default>");
    correlation.name = QStringLiteral("<correlation between two groups>");
    struct Case {
        bool native;
        CombineOp op;
        std::vector<int> g1, g2;
        const MapSettings* want;
    };
    const std::vector<Case> cases = {
        {false, CombineOp::AddValue, {0}, {}, &added},
        {true, CombineOp::AddValue, {0}, {}, &added},
        {false, CombineOp::Correlation, {0, 1, 2}, {3, 4, 5}, &correlation},
        {true, CombineOp::Correlation, {0, 1, 2}, {3, 4, 5}, &correlation},
    };
    for (const Case& c : cases) {
        CerebrixZnDoc doc;
        makeShownMapDocument(doc, 3, 2, 2, 6);
        doc.cmpResolution = 1;
        // 3 x 2 x 2 cells at resolution 1 give 12 values, the same as in the other store, so both
        // can take the same data.
        doc.cmpXStart = 0, doc.cmpXEnd = 3, doc.cmpYStart = 0, doc.cmpYEnd = 2, doc.cmpZStart = 0, doc.cmpZEnd = 2;
        EXPECT_TRUE(doc.allocateCMPsMemory1(6, 0, 0));
        doc.allocateCMPsMemory2();
        for (int m = 0; m < 6; ++m) {
            std::vector<float> values(12);
            // The step differs from map to map, so the groups vary at most positions; value 4 of
            // map 1, for example, is 4 * 3 % 7 = 5.
            for (int i = 0; i < 12; ++i)
                values[size_t(i)] = float((i * (m + 2)) % 7);
            doc.VMPs[size_t(m)].vmpData = values;
            doc.CMPs[size_t(m)].cmpData = values;
        }
        // Only map 0 gets these settings. It is the first map of group 1 in each case, so the
        // match below shows that the result is based on the first selected map and not on a later
        // one.
        tied(doc.VMPs[0]) = tied(source);
        tied(doc.CMPs[0]) = tied(source);
        VolumeStoreMaps store(doc, c.native);
        // Both this and the count are ASSERT because index 6 is read next and exists only if a map
        // was appended.
        ASSERT_TRUE(MapCombiner(store).run(c.op, c.g1, c.g2, {})) << int(c.op);
        ASSERT_EQ(store.count(), 7);
        const bool same = c.native ? tied(doc.CMPs[6]) == tied(*c.want) : tied(doc.VMPs[6]) == tied(*c.want);
        const QString& name = c.native ? doc.CMPs[6].cmpMapName : doc.VMPs[6].vmpMapName;
        EXPECT_TRUE(same) << "native " << c.native << ", operation " << int(c.op) << ", name " << name.toStdString();
    }
}

TEST(MapCombinerSettings, ListEntries)
{
    // Entries count from 1 while indices count from 0, so index 2 is shown as 3.
    EXPECT_EQ(mapListEntry("VMP", 2, "t: a"), "VMP 3: t: a");
    // The name has a colon of its own, so the number has to be read from the start of the entry,
    // directly after the noun.
    EXPECT_EQ(mapIndexOfEntry("VMP 3: t: a", "VMP"), 2);
    EXPECT_EQ(mapIndexOfEntry("SMP 12: x", "SMP"), 11);
    // An entry that does not begin with the noun is no map and gives -1, which callers have to
    // check before using it as an index.
    EXPECT_EQ(mapIndexOfEntry("New Item", "VMP"), -1);
}
