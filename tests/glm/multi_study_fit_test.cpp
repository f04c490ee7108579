// The fixed-effects fit of two stacked studies (24 and 30 points; a boxcar
// and one constant per study), without a document: z per study, z on each
// study's baseline points and percent signal change per study, checked
// against numpy least squares on the same normalisation; a course one of
// whose studies is below the intensity threshold and one not read stay out.

#include "glm/multi_study_fit.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kT0 = 24, kT1 = 30, kT = kT0 + kT1, kP = 3, kE = 3;
constexpr int kDim = 1, kUnread = 2;   // element 1: its second study is dim

std::vector<float> design()
{
    std::vector<float> X(size_t(kT) * kP, 0.0f);
    for (int t = 0; t < kT; ++t) {
        const int local = t < kT0 ? t : t - kT0;
        X[size_t(t) * kP] = (local / 3) % 2 ? 1.0f : 0.0f;
        X[size_t(t) * kP + (t < kT0 ? 1 : 2)] = 1.0f;
    }
    return X;
}

std::vector<float> courses()
{
    const std::vector<float> X = design();
    std::vector<float> y(size_t(kE) * kT);
    std::uint32_t s = 99u;
    for (int e = 0; e < kE; ++e)
        for (int t = 0; t < kT; ++t) {
            s = s * 1664525u + 1013904223u;
            const float noise = float(s >> 8) / float(1 << 24) * 8.0f - 4.0f;
            const float base = t < kT0 ? 300.0f : (e == kDim ? 60.0f : 520.0f);
            y[size_t(e) * kT + t] = base + (t < kT0 ? 15.0f : 25.0f) * X[size_t(t) * kP] + noise;
        }
    return y;
}

GlmRunMaps fit(const StudyNormalisation& norm, int threads)
{
    const std::vector<float> X = design(), y = courses();
    GlmFitDesign d;
    EXPECT_TRUE(prepareGlmFitDesign(d, X.data(), kT, kP, false));
    GlmFitOptions o;
    o.intensityThreshold = -1e30f;   // the per-study test decides
    GlmRunMaps run;
    EXPECT_TRUE(allocateGlmRunMaps(run, glmMapCount(kP, false), kE, false, false));
    WorkerPool pool(threads);
    GlmBlock b;
    b.count = kE;
    b.read = [&](int i, float* v) {
        if (i == kUnread)
            return false;
        std::copy(y.begin() + i * kT, y.begin() + (i + 1) * kT, v);
        return true;
    };
    fitMultiStudyBlock(d, o, norm, 100.0f, b, run, pool);
    return run;
}

TEST(MultiStudyFit, NormalisedStackedFitsMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const std::vector<float> X = design(), y = courses();
    QString ys;
    for (int t = 0; t < kT; ++t)
        ys += QString::number(double(y[size_t(t)]), 'g', 9) + ',';
    ys.chop(1);
    // Betas of element 0 under z, z on the baseline (boxcar 0), percent signal change.
    const auto want = referenceLines(QStringLiteral(R"(
import sys, numpy as np
T0, T1 = 24, 30
y = np.array([float(v) for v in sys.argv[1].split(',')])
local = np.r_[np.arange(T0), np.arange(T1)]
box = ((local // 3) % 2).astype(float)
X = np.c_[box, np.r_[np.ones(T0), np.zeros(T1)], np.r_[np.zeros(T0), np.ones(T1)]]
parts = [slice(0, T0), slice(T0, T0 + T1)]
def z(v, use): return (v - v[use].mean()) / v[use].std()
for mode in ('z', 'base', 'psc'):
    w = y.copy()
    for p in parts:
        if mode == 'z': w[p] = z(y[p], np.ones(len(y[p]), bool))
        if mode == 'base': w[p] = z(y[p], box[p] == 0)
        if mode == 'psc': w[p] = (y[p] / y[p].mean() - 1) * 100 + 100
    print(*np.linalg.lstsq(X, w, rcond=None)[0])
)"),
                                        {ys});
    ASSERT_EQ(want.size(), 3u);
    struct Case {
        const char* name;
        int zMode;
        bool psc;
        // Relative to max(1, |beta|): float fits; the baseline sd (about 2 on
        // values near 300) comes from one-pass single-precision squares.
        double tolerance;
    };
    const Case cases[3] = {{"z", 1, false, 1e-4}, {"baseline z", 2, false, 5e-4}, {"psc", 0, true, 2e-3}};
    for (int c = 0; c < 3; ++c) {
        const StudyNormalisation norm =
            studyNormalisation({{kT0, kT1}, cases[c].zMode, cases[c].psc, false}, X.data(), kT, kP, 0.1f);
        EXPECT_EQ(norm.zMode, cases[c].zMode) << cases[c].name;   // 12 and 15 baseline points: kept
        const GlmRunMaps run = fit(norm, 1 + c);
        ASSERT_EQ(want[size_t(c)].size(), size_t(kP));
        for (int j = 0; j < kP; ++j)
            EXPECT_NEAR(run.maps[size_t(2 + j) * kE], want[size_t(c)][size_t(j)],
                        cases[c].tolerance * std::max(1.0, std::fabs(want[size_t(c)][size_t(j)])))
                << cases[c].name << " beta " << j;
        // The dim and the unread course: maps 0 and out of the mask.
        EXPECT_EQ(run.passed, (std::vector<char>{1, 0, 0})) << cases[c].name;
        for (int m = 0; m < run.M; ++m)
            for (int e : {kDim, kUnread})
                EXPECT_EQ(run.maps[size_t(m) * kE + size_t(e)], 0.0f) << cases[c].name;
    }
}

TEST(MultiStudyFit, BaselineZNeedsTenBaselinePointsInEveryStudy)
{
    // A study of 18 points has 9 with the boxcar off: z over the whole study instead.
    std::vector<float> X(size_t(18 + kT1) * kP, 0.0f);
    for (int t = 0; t < 18 + kT1; ++t)
        X[size_t(t) * kP] = ((t < 18 ? t : t - 18) / 3) % 2 ? 1.0f : 0.0f;
    const StudyNormalisation few = studyNormalisation({{18, kT1}, 2, false, false}, X.data(), 18 + kT1, kP, 0.1f);
    EXPECT_EQ(few.zMode, 1);
    EXPECT_TRUE(few.baseline.empty());
    const StudyNormalisation enough = studyNormalisation({{kT0, kT1}, 2, false, false}, design().data(), kT, kP, 0.1f);
    ASSERT_EQ(enough.baseline.size(), size_t(kT));
    EXPECT_EQ(enough.first, (std::vector<int>{0, kT0}));
    EXPECT_EQ(enough.baseline[3], 0);
    EXPECT_EQ(enough.baseline[kT0], 1);
}

}  // namespace
