// The correlation of a block of time courses with a reference, without a
// document: six courses of 30 points against a boxcar whose first two and
// last points are left out (-1), checked against scipy on the used points.

#include "glm/correlation_map.h"
#include "maps/lag_codec.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cstdint>
#include <vector>

namespace {

constexpr int kT = 30, kE = 6;
// Elements: 0 follows the reference, 1 opposes it, 2 is below the intensity
// threshold, 3 is constant, 4 is not read, 5 follows the reference two points later.
constexpr int kBelow = 2, kConstant = 3, kUnread = 4;

std::vector<float> referenceColumn()
{
    std::vector<float> c(kT);
    for (int t = 0; t < kT; ++t)
        c[size_t(t)] = (t / 4) % 2 ? 1.0f : 0.0f;
    c[0] = c[1] = c[kT - 1] = -1.0f;
    return c;
}

// Element e's full course (kT points); seeded noise keeps r away from 1.
std::vector<float> courses()
{
    std::vector<float> y(size_t(kE) * kT);
    std::uint32_t s = 777u;
    for (int e = 0; e < kE; ++e)
        for (int t = 0; t < kT; ++t) {
            s = s * 1664525u + 1013904223u;
            const float noise = float(s >> 8) / float(1 << 24) * 6.0f - 3.0f;
            const float box = (t / 4) % 2 ? 1.0f : 0.0f, later = t >= 2 && ((t - 2) / 4) % 2 ? 1.0f : 0.0f;
            float v = 200.0f + noise;
            if (e == 0)
                v += 10.0f * box;
            else if (e == 1)
                v -= 8.0f * box;
            else if (e == kBelow)
                v = 40.0f + noise;
            else if (e == kConstant)
                v = 300.0f;
            else if (e == 5)
                v += 12.0f * later;
            y[size_t(e) * kT + t] = v;
        }
    return y;
}

struct CorrelationRun {
    std::vector<float> values = std::vector<float>(kE, -5.0f);
    int counted = 0;
};

CorrelationRun correlate(const CorrelationParams& p, int threads)
{
    const CorrelationReference ref = correlationReference(referenceColumn(), kT);
    const std::vector<float> y = courses();
    WorkerPool pool(threads);
    CorrelationRun r;
    r.counted = correlateBlock(
        ref, p, kE,
        [&](int i, float* d) {
            if (i == kUnread)
                return false;
            for (int k = 0; k < ref.size(); ++k)
                d[k] = y[size_t(i) * kT + size_t(ref.points[size_t(k)])];
            return true;
        },
        r.values.data(), pool);
    return r;
}

TEST(CorrelationMap, ReferenceLeavesOutTheMarkedPoints)
{
    const CorrelationReference ref = correlationReference(referenceColumn(), kT);
    ASSERT_EQ(ref.size(), kT - 3);
    EXPECT_EQ(ref.points.front(), 2);
    EXPECT_EQ(ref.points.back(), kT - 2);
    // A column shorter than T gives what it has.
    EXPECT_EQ(correlationReference({1.0f, -1.0f, 2.0f}, kT).points, (std::vector<int>{0, 2}));
}

TEST(CorrelationMap, BlockMatchesScipyOnTheUsedPoints)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const std::vector<float> y = courses();
    QString ys;
    for (float v : y)
        ys += QString::number(double(v), 'g', 9) + ',';
    ys.chop(1);
    // Per element: pearson, spearman, then the best positive lag 0..3 of
    // pearson against the reference rolled to later times and its r.
    const auto want = referenceLines(QStringLiteral(R"(
import sys, numpy as np, scipy.stats as st
T, E = 30, 6
c = np.array([1.0 if (t // 4) % 2 else 0.0 for t in range(T)]); used = np.arange(2, T - 1)
ref = c[used]
y = np.array([float(v) for v in sys.argv[1].split(',')]).reshape(E, T)
for e in (0, 1, 5):
    d = y[e, used]
    lagged = [st.pearsonr(d, np.roll(ref, lag))[0] for lag in range(4)]
    best = int(np.argmax(lagged))
    print(st.pearsonr(d, ref)[0], st.spearmanr(d, ref)[0], best, lagged[best])
)"),
                                        {ys});
    ASSERT_EQ(want.size(), 3u);
    const int element[3] = {0, 1, 5};

    CorrelationParams plain;
    plain.intensityThreshold = 100.0f;
    CorrelationParams rank = plain;
    rank.spearman = true;
    CorrelationParams folded = plain;
    folded.sliceFold = true;
    CorrelationParams lagged = plain;
    lagged.lags = 4;
    const CorrelationRun a = correlate(plain, 1), s = correlate(rank, 3), f = correlate(folded, 2),
                         l = correlate(lagged, 4);
    for (int k = 0; k < 3; ++k) {
        const int e = element[k];
        const std::vector<double>& w = want[size_t(k)];
        ASSERT_EQ(w.size(), 4u);
        EXPECT_NEAR(a.values[size_t(e)], w[0], 1e-5) << e;
        EXPECT_NEAR(s.values[size_t(e)], w[1], 1e-5) << e;
        EXPECT_NEAR(f.values[size_t(e)], foldSliceR(float(w[0])), 1e-5) << e;
        if (w[3] > 0.0) {
            EXPECT_NEAR(l.values[size_t(e)], encodeLagValue(int(w[2]), float(w[3]), 1, false), 1e-5) << e;
        } else {
            EXPECT_EQ(l.values[size_t(e)], 0.0f) << e;   // no positive r at any lag
        }
    }
    EXPECT_TRUE(l.values[5] >= 2.0f && l.values[5] < 3.0f) << l.values[5];   // lag 2
    // Below the threshold and unread: 0 in every map. The constant course
    // has r 0, which the slice fold stores as 1.
    for (const CorrelationRun* r : {&a, &s, &f, &l})
        for (int e : {kBelow, kUnread})
            EXPECT_EQ(r->values[size_t(e)], 0.0f) << e;
    EXPECT_EQ(a.values[kConstant], 0.0f);
    EXPECT_EQ(f.values[kConstant], 1.0f);
    // Counted: the positive values without lags, every non-zero one with them.
    int positive = 0, positiveRank = 0;
    for (const std::vector<double>& w : want)
        positive += w[0] > 0.0, positiveRank += w[1] > 0.0;
    EXPECT_EQ(a.counted, positive);
    EXPECT_EQ(s.counted, positiveRank);
    int nonZero = 0;
    for (float v : l.values)
        nonZero += v != 0.0f;
    EXPECT_EQ(l.counted, nonZero);
    // The thread count does not change the map.
    EXPECT_EQ(correlate(plain, 5).values, a.values);
}

}  // namespace
