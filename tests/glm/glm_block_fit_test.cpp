// The GLM fit of a block of time courses, without a document: five courses
// of 17 points on a boxcar, a drift and the constant, checked against
// statsmodels OLS (R, sums of squares, betas, residuals and their lag-1
// correlation); a course below the intensity threshold and one not read get
// zero maps.

#include "glm/glm_block_fit.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kT = 17, kP = 3, kE = 5;
constexpr int kBelow = 1, kUnread = 3;

// X: T x P row after row (boxcar, drift, constant).
std::vector<float> design()
{
    std::vector<float> X(size_t(kT) * kP);
    for (int t = 0; t < kT; ++t) {
        X[size_t(t) * kP] = (t / 3) % 2 ? 1.0f : 0.0f;
        X[size_t(t) * kP + 1] = float(t) / (kT - 1) - 0.5f;
        X[size_t(t) * kP + 2] = 1.0f;
    }
    return X;
}

std::vector<float> courses()
{
    const std::vector<float> X = design();
    std::vector<float> y(size_t(kE) * kT);
    std::uint32_t s = 4242u;
    for (int e = 0; e < kE; ++e)
        for (int t = 0; t < kT; ++t) {
            s = s * 1664525u + 1013904223u;
            const float noise = float(s >> 8) / float(1 << 24) * 9.0f - 4.5f;
            const float base = e == kBelow ? 30.0f : 400.0f + 50.0f * e;
            y[size_t(e) * kT + t] =
                base + (12.0f - 5.0f * e) * X[size_t(t) * kP] + 20.0f * e * X[size_t(t) * kP + 1] + noise;
        }
    return y;
}

struct BlockRun {
    GlmRunMaps run;
    std::vector<std::int16_t> residuals = std::vector<std::int16_t>(size_t(kE) * kT, -7);
};

BlockRun fit(int threads, bool ar1Estimate, bool passedWhenRead = false)
{
    const std::vector<float> X = design(), y = courses();
    GlmFitDesign d;
    EXPECT_TRUE(prepareGlmFitDesign(d, X.data(), kT, kP, false));
    GlmFitOptions o;
    o.intensityThreshold = 100.0f;
    o.estimateAR1 = ar1Estimate;
    BlockRun r;
    EXPECT_TRUE(allocateGlmRunMaps(r.run, glmMapCount(kP, false), kE, ar1Estimate, false));
    WorkerPool pool(threads);
    // Two blocks, so the second writes at its own offset.
    for (const auto& [first, count] : {std::pair<int, int>{0, 2}, std::pair<int, int>{2, kE - 2}}) {
        GlmBlock b;
        b.first = first;
        b.count = count;
        b.read = [&, first = first](int i, float* v) {
            if (first + i == kUnread)
                return false;
            std::copy(y.begin() + (first + i) * kT, y.begin() + (first + i + 1) * kT, v);
            return true;
        };
        b.residuals = r.residuals.data() + size_t(first) * kT;
        b.passedWhenRead = passedWhenRead;
        fitGlmBlock(d, o, b, r.run, pool);
    }
    return r;
}

TEST(GlmBlockFit, MapsAndResidualsMatchStatsmodels)
{
    SKIP_WITHOUT_PYTHON("numpy", "statsmodels");
    const std::vector<float> X = design(), y = courses();
    QString xs, ys;
    for (float v : X)
        xs += QString::number(double(v), 'g', 9) + ',';
    for (float v : y)
        ys += QString::number(double(v), 'g', 9) + ',';
    xs.chop(1);
    ys.chop(1);
    // Per fitted element: R, the centred total SS, betas, X'y, mean, lag-1 r of
    // the residuals, then the residuals.
    const auto want = referenceLines(QStringLiteral(R"(
import sys, numpy as np, statsmodels.api as sm
T, P, E = 17, 3, 5
X = np.array([float(v) for v in sys.argv[1].split(',')]).reshape(T, P)
Y = np.array([float(v) for v in sys.argv[2].split(',')]).reshape(E, T)
for e in (0, 2, 4):
    f = sm.OLS(Y[e], X).fit(); r = f.resid
    print(np.sqrt(f.rsquared), f.centered_tss, *f.params, *(X.T @ Y[e]), Y[e].mean(), np.corrcoef(r[:-1], r[1:])[0, 1])
    print(*r)
)"),
                                        {xs, ys});
    ASSERT_EQ(want.size(), 6u);
    const BlockRun a = fit(1, true);
    const GlmRunMaps& run = a.run;
    const int M = glmMapCount(kP, false);
    ASSERT_EQ(M, 2 * kP + 3);
    const int fitted[3] = {0, 2, 4};
    for (int k = 0; k < 3; ++k) {
        const int e = fitted[k];
        const std::vector<double>& w = want[size_t(2 * k)];
        const std::vector<double>& res = want[size_t(2 * k + 1)];
        ASSERT_EQ(w.size(), size_t(M + 1));
        ASSERT_EQ(res.size(), size_t(kT));
        const auto map = [&](int m) { return double(run.maps[size_t(m) * kE + e]); };
        EXPECT_NEAR(map(0), w[0], 1e-5) << e;
        EXPECT_NEAR(map(1), w[1], 1e-4 * w[1]) << e;   // float sums of squares of ~400-valued data
        for (int j = 0; j < kP; ++j) {
            EXPECT_NEAR(map(2 + j), w[size_t(2 + j)], 2e-3) << e << " beta " << j;
            EXPECT_NEAR(map(kP + 2 + j), w[size_t(kP + 2 + j)], 1e-6 * std::fabs(w[size_t(kP + 2 + j)]) + 1e-3);
        }
        EXPECT_NEAR(map(2 * kP + 2), w[size_t(2 * kP + 2)], 1e-3) << e;
        EXPECT_NEAR(run.rBefore[size_t(e)], w[size_t(M)], 1e-3) << e;
        EXPECT_EQ(run.passed[size_t(e)], 1);
        // Residuals are stored truncated toward zero; near an integer either side is right.
        for (int t = 0; t < kT; ++t) {
            const double r = res[size_t(t)];
            const std::int16_t got = a.residuals[size_t(e) * kT + t];
            if (std::fabs(r - std::round(r)) > 1e-3) {
                EXPECT_EQ(got, std::int16_t(std::trunc(r))) << e << " t " << t;
            } else {
                EXPECT_NEAR(got, r, 1.0) << e << " t " << t;
            }
        }
    }
    // Below the threshold and unread: maps, residuals 0, not in the mask, no estimate.
    for (int e : {kBelow, kUnread}) {
        for (int m = 0; m < M; ++m)
            EXPECT_EQ(run.maps[size_t(m) * kE + e], 0.0f) << e;
        for (int t = 0; t < kT; ++t)
            EXPECT_EQ(a.residuals[size_t(e) * kT + t], 0) << e;
        EXPECT_EQ(run.passed[size_t(e)], 0);
        EXPECT_TRUE(std::isnan(run.rBefore[size_t(e)])) << e;
    }
    EXPECT_TRUE(run.rAfter.empty());
    // Any thread count gives the same maps.
    const BlockRun b = fit(4, true);
    EXPECT_TRUE(std::equal(run.maps.begin(), run.maps.end(), b.run.maps.begin()));
    EXPECT_EQ(b.residuals, a.residuals);
}

TEST(GlmBlockFit, ReadElementsCountWhenTheReaderTestedThem)
{
    // With passedWhenRead every element read is in the mask, the one below the
    // fit's own threshold included (its maps stay 0); the unread one is not.
    const BlockRun r = fit(2, false, true);
    EXPECT_EQ(r.run.passed, (std::vector<char>{1, 1, 1, 0, 1}));
    EXPECT_EQ(r.run.maps[size_t(kBelow)], 0.0f);
    EXPECT_TRUE(r.run.rBefore.empty());
}

}  // namespace
