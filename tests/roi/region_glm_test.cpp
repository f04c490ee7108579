// The region GLM engine against numpy, scipy and statsmodels: the plain fit
// (betas, sums of squares, R, adjusted R, F, se, t, p, contrasts, the model
// beyond the confounds, contribution tests) of a two-study design, a design
// whose B is 2 A refused by name (numpy's rank 5 of 6), the AR(1) refit against a lagged
// corrcoef and a numpy refit, the time-course transformations, the t tests
// over subjects and the per-subject fit against lstsq.
#include "roi/region_glm.h"
#include "roi/region_glm_report.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

void expectNear(double got, double want, const char* what, int index)
{
    const double tol = 1e-4 * std::max(1.0, std::fabs(want));
    EXPECT_NEAR(got, want, tol) << what << " " << index;
}

// Two studies (60 and 50 points): conditions A and B as boxcars, a linear
// drift per study as confounds with the two constants; AR(1) noise.
struct Fixture {
    // The columns are A, B, drift 1, drift 2, constant 1 and constant 2. The last c = 4 are the
    // confounds, which is where the fit and the python reference expect them.
    int n = 110, p = 6, c = 4;
    // X is stored row by row, p values per time point.
    std::vector<float> X, y;
    std::vector<int> points{60, 50};
    Fixture(bool singular = false)
    {
        // The seed is fixed, but the standard leaves the algorithm of normal_distribution open, so
        // the noise can differ between standard libraries. The references are computed from the
        // written data and follow it.
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 1.0f);
        X.assign(size_t(n) * p, 0.0f);
        y.resize(static_cast<size_t>(n));
        float prev = 0.0f;
        for (int t = 0; t < n; ++t) {
            // local restarts at 0 with the second study. Blocks of 10 points run rest, A, B and
            // repeat: t = 75 is local 15, block 1, so A is on.
            const int s = t < 60 ? 0 : 1;
            const int local = s == 0 ? t : t - 60;
            float* row = X.data() + size_t(t) * p;
            row[0] = (local / 10) % 3 == 1 ? 1.0f : 0.0f;
            row[1] = (local / 10) % 3 == 2 ? 1.0f : 0.0f;
            if (singular)
                row[1] = 2.0f * row[0];
            // Drift and constant of the other study keep the 0 from the assign above, so each of
            // these columns acts within one study.
            row[2 + s] = float(local) / 50.0f - 0.5f;
            row[4 + s] = 1.0f;
            // The noise carries on over the join at t = 60 and does not restart, so the series is
            // one AR(1) process with coefficient 0.4.
            prev = 0.4f * prev + noise(rng);
            // y is built from the row after the singular change, so in that design too it follows
            // the columns that are written out.
            y[size_t(t)] = 100.0f + 3.0f * row[0] + 1.5f * row[1] + 2.0f * row[2 + s] + 5.0f * s + prev;
        }
    }
    // Writes one line per time point, y first and then the p design values, the layout that the
    // python side splits into d[:, 0] and d[:, 1:].
    QString write(const QTemporaryDir& dir) const
    {
        const QString path = dir.filePath("xy.txt");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream out(&f);
        // Nine significant digits are enough to bring a float back exactly, so numpy fits the same
        // numbers as the engine.
        out.setRealNumberPrecision(9);
        for (int t = 0; t < n; ++t) {
            out << y[size_t(t)];
            for (int j = 0; j < p; ++j)
                out << ' ' << X[size_t(t) * p + j];
            out << '\n';
        }
        // The stream is destroyed before the file because it was declared after it. Its text is
        // flushed and the file closed by the time the caller hands the path to python.
        return path;
    }
};

// The order must match the rows of W in kFit, since results are compared line by line. "A + B"
// gives two weights where W has six: the missing ones have to count as 0. "A - B" has a negative
// weight and therefore gets no contribution test.
const std::vector<RegionGlmContrast> kContrasts = {
    {"A - B", {1, -1, 0, 0, 0, 0}}, {"A + B", {1, 1}}, {"B", {0, 1, 0, 0, 0, 0}}, {"all", {1, 1, 1, 1, 1, 1}}};

// The statistics of one model printed line by line in the order compared.
const char* kFit = R"PY(
import sys
import numpy as np
from scipy import stats
d = np.loadtxt(sys.argv[1]); c = 4
W = np.array([[1,-1,0,0,0,0],[1,1,0,0,0,0],[0,1,0,0,0,0],[1,1,1,1,1,1]], float)
def ssr_of(y, X):
    if X.shape[1] == 0: return 0.0
    b = np.linalg.pinv(X.T @ X, rcond=1e-6) @ (X.T @ y); f = X @ b
    return max(0.0, f @ f - f.sum()**2 / len(y))
def model(y, X):
    n, p = X.shape
    Ai = np.linalg.pinv(X.T @ X, rcond=1e-6); b = Ai @ (X.T @ y); f = X @ b; e = y - f
    sst = y @ y - y.sum()**2 / n; ssr = max(0.0, f @ f - f.sum()**2 / n); sse = sst - ssr; mse = sse / (n - p)
    R = np.sqrt(ssr / sst); adj = np.sqrt(max(0.0, 1 - (1 - R*R) * (n - 1) / (n - p)))
    F = (ssr / (p - 1)) / (sse / (n - p))
    print(ssr, sse, sst, mse, R, adj, F, stats.f.sf(F, p - 1, n - p))
    ssrc = ssr_of(y, X[:, p - c:]); smc = ssr - ssrc; fmc = (smc / (p - c)) / (sse / (n - p))
    rmc = np.sqrt(smc / (sst - ssrc))
    print(ssrc, smc, fmc, stats.f.sf(fmc, p - c, n - p), rmc, np.sqrt(max(0, 1 - (1 - rmc*rmc) * (n - 1) / (n - p))))
    se = np.sqrt(mse * np.diag(Ai)); t = np.where(se > 0, b / np.where(se > 0, se, 1), 0)
    print(*b); print(*se); print(*t); print(*(2 * stats.t.sf(abs(t), n - p)))
    for w in W:
        v = w @ b; s = np.sqrt(mse * (w @ Ai @ w)); tt = v / s if s > 0 else 0
        print(v, s, tt, 2 * stats.t.sf(abs(tt), n - p))
    for w in W:
        if (w < 0).any() or not (w > 0).any(): continue
        ss = ssr - ssr_of(y, X[:, w == 0]); df = max(1, p - int((w == 0).sum())); F = (ss / df) / (sse / (n - p))
        print(df, ss, ss / df, F, stats.f.sf(F, df, n - p))
    return e
y, X = d[:, 0], d[:, 1:]
e = model(y, X)
if sys.argv[2] == "ar":
    L = min(len(y) // 4, 40)
    acf = [1.0] + [np.corrcoef(e[k:], e[:-k])[0, 1] for k in range(1, L + 1)]
    print(*acf)
    rho = np.float32(acf[1])
    ys = (y[1:] - rho * y[:-1]).astype(np.float32).astype(float)
    Xs = (X[1:] - rho * X[:-1]).astype(np.float32).astype(float)
    es = model(ys, Xs)
    print(*[1.0] + [np.corrcoef(es[k:], es[:-k])[0, 1] for k in range(1, L + 1)])
)PY";

// Consumes the lines that model() in kFit prints, in its print order, and moves line past them so
// that the caller can go on with what follows. A failed ASSERT leaves this function but not the
// calling test.
void compareModel(const RegionGlmModel& m, const std::vector<std::vector<double>>& ref, size_t& line)
{
    const auto& a = ref[line++];
    ASSERT_EQ(a.size(), 8u);
    // The order is that of the first print in model(): sums of squares, mean square, R, adjusted
    // R, F and its p.
    const double got[] = {m.ssr, m.sse, m.sst, m.mse, m.R, m.adjR, m.F, m.pF};
    for (int i = 0; i < 8; ++i)
        expectNear(got[i], a[size_t(i)], "anova", i);
    const auto& mc = ref[line++];
    const double gotMc[] = {m.ssrConfounds, m.ssBeyond, m.fBeyond, m.pBeyond, m.rBeyond, m.adjRBeyond};
    for (int i = 0; i < 6; ++i)
        expectNear(gotMc[i], mc[size_t(i)], "beyond confounds", i);
    // Python prints four lines with one statistic each for all predictors, while the engine keeps
    // the four together per predictor, so k picks the field. The failure index is k * 10 + j: 23
    // is the t of predictor 3.
    for (int k = 0; k < 4; ++k) {
        const auto& v = ref[line++];
        ASSERT_EQ(v.size(), size_t(m.p));
        for (int j = 0; j < m.p; ++j) {
            const RegionGlmStat& s = m.predictors[size_t(j)];
            const double g = k == 0 ? s.value : k == 1 ? s.se : k == 2 ? s.t : s.p;
            expectNear(g, v[size_t(j)], "predictor stat", k * 10 + j);
        }
    }
    // A contrast is one line of value, se, t and p, the other way round from the predictors above.
    for (size_t k = 0; k < m.contrasts.size(); ++k) {
        const auto& v = ref[line++];
        const RegionGlmStat& s = m.contrasts[k];
        const double g[] = {s.value, s.se, s.t, s.p};
        for (int i = 0; i < 4; ++i)
            expectNear(g[i], v[size_t(i)], "contrast", int(k) * 10 + i);
    }
    // The engine's list sets how many lines are read, so the caller checks its length first.
    for (const RegionGlmContribution& ct : m.contributions) {
        const auto& v = ref[line++];
        const double g[] = {double(ct.df), ct.ss, ct.ms, ct.F, ct.p};
        for (int i = 0; i < 5; ++i)
            expectNear(g[i], v[size_t(i)], "contribution", ct.contrast * 10 + i);
    }
}

// The regular design is compared through both fits. The singular one has to be refused, with a
// message that names the dependent predictor.
TEST(RegionGlm, FitAndAr1RefitMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    for (bool singular : {false, true}) {
        SCOPED_TRACE(singular ? "singular design" : "regular design");
        RecordingFeedback feedback;
        Fixture fx(singular);
        QTemporaryDir dir;
        if (singular) {
            // Fitted by its columns, this design's F was half statsmodels' at its rank: refused by name.
            const auto rank = referenceLines("import sys, numpy as np\n"
                                             "print(np.linalg.matrix_rank(np.loadtxt(sys.argv[1])[:, 1:]))",
                                             {fx.write(dir)});
            ASSERT_EQ(rank.size(), 1u);
            ASSERT_EQ(rank[0].size(), 1u);
            // B = 2 A costs one rank: 5 of 6 columns are independent.
            EXPECT_EQ(rank[0][0], fx.p - 1);
            // The names are handed in here because the refusal quotes them; the regular fit below
            // does without them.
            RegionGlmResult r;
            QString error;
            EXPECT_FALSE(fitRegionGlm(fx.y.data(), fx.X.data(), fx.n, fx.p, fx.c, kContrasts, r, error,
                                      {"A", "B", "Drift 1", "Drift 2", "Constant 1", "Constant 2"}));
            EXPECT_EQ(error, QStringLiteral("ERROR: Predictor \"B\" is a linear combination of \"A\"."));
            EXPECT_FALSE(feedback.hasMessageContaining("singular"));
            // A refused design has no numbers to compare.
            continue;
        }
        // With "ar" the script prints the first model, its autocorrelation, the refitted model and
        // the autocorrelation of the refit, in that order.
        const auto ref = referenceLines(kFit, {fx.write(dir), "ar"});
        RegionGlmResult r;
        QString error;
        ASSERT_TRUE(fitRegionGlm(fx.y.data(), fx.X.data(), fx.n, fx.p, fx.c, kContrasts, r, error)) << error.toStdString();
        // Contributions: "A + B" and "B" and "all" (no negative weight).
        ASSERT_EQ(r.ols.contributions.size(), 3u);
        // A model takes 13 lines: 2 for the analysis of variance, 4 for the predictors, 4
        // contrasts and 3 contributions. Two models and two autocorrelation lines make 28.
        ASSERT_EQ(ref.size(), 2u * (6 + 4 + 3) + 2u);
        size_t line = 0;
        compareModel(r.ols, ref, line);
        const auto& acf = ref[line++];
        // The reference holds lag 0 and then lags up to min(110 / 4, 40) = 27, so 28 values. The
        // refit is printed with the same number of lags although it has one point less.
        ASSERT_EQ(acf.size(), r.acf.size());
        for (size_t k = 0; k < acf.size(); ++k)
            expectNear(r.acf[k], acf[k], "acf", int(k));
        ASSERT_TRUE(r.arFitted);
        // The refit loses one point in all, not one per study, because the lagged difference also
        // runs across the join: 109 points and 109 - 6 = 103 residual degrees of freedom.
        EXPECT_EQ(r.ar.n, fx.n - 1);
        EXPECT_EQ(r.ar.dfResidual, fx.n - 1 - fx.p);
        compareModel(r.ar, ref, line);
        // The store of an engine-mode fit: 4 values per reported predictor.
        const RegionGlmStore store = regionFitStore(r, fx.p - fx.c, true, {"A", "B"}, -1, 2, {}, {0, 1});
        // Two predictors of interest at 4 values each make 8. Index 5 is 1 * 4 + 1, the se of the
        // second predictor, and it comes from the refit rather than from the first fit.
        ASSERT_EQ(store.roiGLMResults.size(), size_t(4 * (fx.p - fx.c)));
        EXPECT_EQ(store.roiGLMResults[5], r.ar.predictors[1].se);
        EXPECT_EQ(store.roiGLMNrOfConstantBetas, 2);
        const auto& acf2 = ref[line++];
        ASSERT_EQ(acf2.size(), r.acfCorrected.size());
        for (size_t k = 0; k < acf2.size(); ++k)
            expectNear(r.acfCorrected[k], acf2[k], "corrected acf", int(k));
    }
}

// The small designs lie on both sides of the limit for the plain fit and for the refit.
TEST(RegionGlm, RefusesDesignsWithoutResidualDegreesOfFreedom)
{
    RecordingFeedback feedback;
    // n, p, whether the fit runs, whether the AR(1) refit ran (n - 1 - p must stay positive; under 4 points it is skipped).
    struct Case { int n, p; bool ok, ar; } cases[] = {{3, 3, false, false}, {2, 3, false, false}, {3, 2, true, false},
                                                       {4, 3, false, false}, {5, 3, true, true}, {4, 4, false, false}};
    // 4 points with 3 predictors leave 1 degree of freedom to the plain fit but 4 - 1 - 3 = 0 to
    // the refit, and the whole fit is refused. 3 points with 2 predictors pass because the refit
    // is skipped there.
    for (const Case& k : cases) {
        // The last column is the constant, matching the 1 passed below as the number of confounds.
        std::vector<float> X(static_cast<size_t>(k.n * k.p)), y(static_cast<size_t>(k.n));
        for (int t = 0; t < k.n; ++t) {
            y[size_t(t)] = float(t * t % 7);
            for (int j = 0; j < k.p; ++j)
                X[size_t(t) * k.p + j] = j == k.p - 1 ? 1.0f : float((t + 1) * (j + 2) % 5);
        }
        RegionGlmResult r;
        QString error;
        EXPECT_EQ(fitRegionGlm(y.data(), X.data(), k.n, k.p, 1, {}, r, error), k.ok) << k.n << " " << k.p;
        // A refusal must give a text and a success must give none.
        EXPECT_EQ(error.isEmpty(), k.ok) << k.n << " " << k.p;
        if (k.ok) {
            EXPECT_EQ(r.arFitted, k.ar) << k.n << " " << k.p;
            EXPECT_EQ(r.ols.dfResidual, k.n - k.p);
            // Without a refit rho stays 0.
            if (!k.ar) {
                EXPECT_EQ(r.rho, 0.0f);
            }
        }
    }
}

// Runs the z, percent and baseline z transformations, which work within each study, against numpy
// on the two parts.
TEST(RegionGlm, TransformationsMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback feedback;
    // Two studies of 20 and 15 points; column 0 is the condition, then two constants.
    const std::vector<int> points{20, 15};
    const int n = 35, p = 3;
    std::vector<float> X(size_t(n) * p, 0.0f), y(static_cast<size_t>(n));
    for (int t = 0; t < n; ++t) {
        const int s = t < 20 ? 0 : 1;
        X[size_t(t) * p + 1 + s] = 1.0f;
        // The values are whole numbers. The first study has mean 55 and the second 0.6, so the
        // second is still scaled to percent, where a value of 6 becomes 1000.
        y[size_t(t)] = (s == 0 ? 50.0f : -4.0f) + float((t * 37) % 11);
    }
    // Returns the design with the condition at 0 for the first perStudy points of each study and
    // at 1 afterwards. With 0 no baseline point is left.
    auto baselinePoints = [&](int perStudy) {
        std::vector<float> Xb = X;
        for (int t = 0; t < n; ++t) {
            const int local = t < 20 ? t : t - 20;
            Xb[size_t(t) * p] = local < perStudy ? 0.0f : 1.0f;
        }
        return Xb;
    };
    QString ys;
    // The default six digits of QString::number lose nothing here because the values are small
    // whole numbers.
    for (float v : y)
        ys += QString::number(double(v)) + ",";
    ys.chop(1);
    const auto ref = referenceLines(R"PY(
import sys
import numpy as np
y = np.array([float(v) for v in sys.argv[1].split(',')]); parts = [y[:20], y[20:]]
z = lambda a, m: (a - a[m].mean()) / a[m].std(ddof=0)
print(*np.concatenate([z(a, np.ones(len(a), bool)) for a in parts]))
print(*np.concatenate([a / a.mean() * 100 if a.mean() > 0 else a for a in parts]))
print(*np.concatenate([z(a, np.arange(len(a)) < 10) for a in parts]))
)PY", {ys});
    ASSERT_EQ(ref.size(), 3u);
    struct Case { int z; bool psc; int baseline; int line; int used; } cases[] = {
        {1, false, 0, 0, 1}, {0, true, 0, 1, 0}, {2, false, 10, 2, 2}, {2, false, 9, 0, 1}};
    for (const Case& k : cases) {
        // Log lines are counted per case, so those of the case before must go.
        feedback.logLines.clear();
        // The transformation works in place, so each case starts from a fresh copy of y.
        std::vector<float> v = y;
        const std::vector<float> Xb = baselinePoints(k.baseline);
        RegionTransformOptions o;
        o.zTransformation = k.z;
        o.psc = k.psc;
        o.baselineThreshold = 0.0f;
        EXPECT_EQ(transformRegionTimeCourses(v, points, Xb.data(), p, 2, o), k.used);
        // The fallback from mode 2 to mode 1 is the one case that must leave a log line.
        EXPECT_EQ(feedback.logLines.size(), k.z == 2 && k.used == 1 ? 1 : 0);
        for (int t = 0; t < n; ++t)
            expectNear(v[size_t(t)], ref[size_t(k.line)][size_t(t)], "transformed", k.z * 100 + t);
    }
}

// Checks hand-computed examples first, then scipy on irregular values, then values whose spread is
// small against their size, and at the end the refusals.
TEST(RegionGlm, TTestsMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // The worked examples, a group of one subject's neighbours and a subject in no group.
    const std::vector<float> one{1, 2, 3}, two{1, 2, 3, 4, 5, 6}, mixed{0.3f, -1.2f, 2.5f, 0.9f, 1.7f, -0.4f, 3.3f};
    // Group 0 means no group. In the mixed example 2.5 is left out and three subjects remain per
    // group, so df is 3 + 3 - 2 = 4.
    const std::vector<int> groups{1, 1, 1, 2, 2, 2}, groupsMixed{1, 2, 0, 1, 2, 1, 2};
    RegionRfxTest r;
    QString error;
    // Values 1, 2, 3 have mean 2 and standard deviation 1, so se = 1 / sqrt(3) = 0.577 and t = 2 /
    // 0.577 = 3.464.
    ASSERT_TRUE(regionOneSampleTTest(one, r, error));
    EXPECT_EQ(r.df, 2);
    EXPECT_NEAR(r.mean1, 2.0f, 1e-6);
    EXPECT_NEAR(r.se, 0.577f, 5e-4);
    EXPECT_NEAR(r.t, 3.464f, 5e-4);
    // The group means are 2 and 5 with a pooled variance of 1, so se = sqrt(1/3 + 1/3) = 0.816.
    // The difference is group 1 minus group 2, which makes t = -3 / 0.816 = -3.674.
    ASSERT_TRUE(regionTwoGroupTTest(two, groups, r, error));
    EXPECT_EQ(r.df, 4);
    EXPECT_NEAR(r.se, 0.816f, 5e-4);
    EXPECT_NEAR(r.t, -3.674f, 5e-4);
    const auto ref = referenceLines(R"PY(
from scipy import stats
m = [0.3, -1.2, 2.5, 0.9, 1.7, -0.4, 3.3]; g = [1, 2, 0, 1, 2, 1, 2]
r = stats.ttest_1samp(m, 0); print(r.statistic, r.pvalue)
a = [x for x, k in zip(m, g) if k == 1]; b = [x for x, k in zip(m, g) if k == 2]
r = stats.ttest_ind(a, b, equal_var=True); print(r.statistic, r.pvalue, len(a) + len(b) - 2)
r = stats.ttest_ind([1, 2, 3], [4, 5, 6], equal_var=True); print(r.statistic, r.pvalue)
)PY");
    ASSERT_EQ(ref.size(), 3u);
    ASSERT_TRUE(regionOneSampleTTest(mixed, r, error));
    expectNear(r.t, ref[0][0], "one-sample t", 0);
    expectNear(r.p, ref[0][1], "one-sample p", 0);
    ASSERT_TRUE(regionTwoGroupTTest(mixed, groupsMixed, r, error));
    expectNear(r.t, ref[1][0], "two-group t", 0);
    expectNear(r.p, ref[1][1], "two-group p", 0);
    EXPECT_EQ(r.df, int(ref[1][2]));
    ASSERT_TRUE(regionTwoGroupTTest(two, groups, r, error));
    expectNear(r.p, ref[2][1], "two-group p", 1);
    // Values near 10,000 with a spread of about 3: sums of squares in single precision lost the spread.
    const auto nearRef = referenceLines(R"PY(
import numpy as np
from scipy import stats
v = (10000 + 3 * np.sin(np.arange(12) * 1.7)).astype(np.float32)
print(*[repr(float(x)) for x in v])
x = v.astype(np.float64); print(stats.sem(x), x.mean())
r = stats.ttest_ind(x[0::2], x[1::2], equal_var=True); print(r.statistic, r.pvalue)
)PY");
    ASSERT_EQ(nearRef.size(), 3u);
    // Python prints each float32 value in full digits, so narrowing back to float restores the
    // values that scipy used.
    const std::vector<float> near(nearRef[0].begin(), nearRef[0].end());
    ASSERT_EQ(near.size(), 12u);
    ASSERT_TRUE(regionOneSampleTTest(near, r, error));
    // The tolerance is relative to the se, which is below 1 here; an absolute one would be looser.
    EXPECT_NEAR(r.se, nearRef[1][0], 1e-4 * nearRef[1][0]);
    EXPECT_NEAR(r.mean1, nearRef[1][1], 1e-3);
    // Labels 1, 2, 1, 2 and so on pick the same halves as x[0::2] and x[1::2] in the script.
    std::vector<int> alternate;
    for (int i = 0; i < 12; ++i)
        alternate.push_back(1 + i % 2);
    ASSERT_TRUE(regionTwoGroupTTest(near, alternate, r, error));
    EXPECT_NEAR(r.t, nearRef[2][0], 1e-4 * std::max(1.0, std::fabs(nearRef[2][0])));
    EXPECT_NEAR(r.p, nearRef[2][1], 1e-4);
    // Constant values: t 0; refusals.
    ASSERT_TRUE(regionOneSampleTTest({2, 2, 2}, r, error));
    // Equal values have no spread, so there is no standard error to divide by, and t is defined as
    // 0 even though the mean is 2.
    EXPECT_EQ(r.t, 0.0f);
    // One subject leaves no degree of freedom.
    EXPECT_FALSE(regionOneSampleTTest({1}, r, error));
    // Three labels for six values are refused, and so below is a grouping that leaves group 2
    // empty.
    EXPECT_FALSE(regionTwoGroupTTest(two, {1, 1, 2}, r, error));
    EXPECT_FALSE(regionTwoGroupTTest(two, {1, 1, 1, 1, 1, 0}, r, error));
}

// Fits the studies one by one, averages the betas per subject and compares both ways of averaging
// with numpy.
TEST(RegionGlm, PerSubjectFitMatchesLstsq)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Subject 1: two studies (the second lacks predictor "B" and has no
    // constant column); subject 2: one study; subject 3: one study with constant 0.
    auto study = [](int N, int seed, bool withB, bool constant, float level) {
        RegionSubjectStudy s;
        // The seed differs from study to study, so their noise differs too.
        std::mt19937 rng{static_cast<unsigned>(seed)};
        std::normal_distribution<float> noise(0.0f, 1.0f);
        s.y.resize(static_cast<size_t>(N));
        std::vector<std::vector<float>> cols;
        std::vector<float> a(static_cast<size_t>(N)), b(static_cast<size_t>(N));
        for (int t = 0; t < N; ++t) {
            // A switches every 5 points. B is on in the last 3 of every 9 points, so the two
            // columns are not copies of each other.
            a[size_t(t)] = (t / 5) % 2 ? 1.0f : 0.0f;
            b[size_t(t)] = (t / 3) % 3 == 2 ? 1.0f : 0.0f;
            // A study without B gets no B effect in its data either, so nothing unmodelled is left
            // beside the noise.
            s.y[size_t(t)] = level + 2.0f * a[size_t(t)] + (withB ? 1.0f : 0.0f) * b[size_t(t)] + noise(rng);
        }
        cols.push_back(a);
        s.predictorNames << "A";
        if (withB) {
            cols.push_back(b);
            s.predictorNames << "B";
        }
        // This count is taken before the constant is added, so the constant is not among the
        // predictors of interest.
        s.nrOfPredictorsOfInterest = int(cols.size());
        if (constant) {
            cols.push_back(std::vector<float>(size_t(N), 1.0f));
            s.predictorNames << "Constant";
        }
        s.includesConstant = constant;
        s.nrOfPredictors = int(cols.size());
        // The design is stored column by column here, unlike the row order that fitRegionGlm
        // takes: predictor j at time t is at j * N + t.
        for (const auto& c : cols)
            s.designValues.insert(s.designValues.end(), c.begin(), c.end());
        return s;
    };
    std::vector<std::vector<RegionSubjectStudy>> subjects = {
        {study(30, 1, true, true, 10.0f), study(24, 2, false, false, 12.0f)}, {study(28, 3, true, true, 8.0f)}};
    // The data travel as one argument: blanks between values, ";" after a time point, "|" after a
    // study and "#" after a subject. Each separator also ends the last item, which is why the
    // script drops the empty last piece of each split.
    QString arg;
    for (const auto& sub : subjects) {
        for (const auto& st : sub) {
            const int N = int(st.y.size());
            for (int t = 0; t < N; ++t) {
                arg += QString::number(double(st.y[size_t(t)]));
                for (int j = 0; j < st.nrOfPredictors; ++j)
                    arg += " " + QString::number(double(st.designValues[size_t(j) * N + t]));
                // The reference fits a column of ones where the study brings none, so the engine
                // has to add a constant of its own to agree.
                if (!st.includesConstant)
                    arg += " 1";
                arg += ";";
            }
            arg += "|";
        }
        arg += "#";
    }
    const auto ref = referenceLines(R"PY(
import sys
import numpy as np
for sub in sys.argv[1].split('#')[:-1]:
    fits = []
    for st in sub.split('|')[:-1]:
        d = np.array([[float(v) for v in r.split()] for r in st.split(';')[:-1]])
        b = np.linalg.lstsq(d[:, 1:], d[:, 0], rcond=None)[0]
        fits.append(b)
    # (A, B) of interest; the constant last; the second study of subject 1 has no B.
    for plain in (True, False):
        c = np.mean([f[-1] for f in fits])
        A = np.mean([f[0] / (f[-1] if plain else 1) for f in fits])
        B = np.mean([f[1] / (f[-1] if plain else 1) for f in fits if len(f) == 3])
        print(A * (c if plain else 1), B * (c if plain else 1), c)
)PY", {arg});
    // Two lines per subject: first with plain true, then with plain false.
    ASSERT_EQ(ref.size(), 4u);
    const QStringList names{"A", "B"};
    // With plain true each study's betas are divided by its own constant, averaged and multiplied
    // by the mean constant. Betas of 2 with constants 10 and 12 give (0.2 + 0.1667) / 2 * 11 =
    // 2.017, where a plain average gives 2. B is averaged over the studies that have it, so the
    // second study of subject 1 does not pull it down.
    for (bool plain : {true, false}) {
        std::vector<float> out{42.0f};
        QString error;
        ASSERT_TRUE(fitRegionSubjects(names, subjects, plain, out, error)) << error.toStdString();
        // Two subjects with A, B and the constant; the 42 must have been replaced.
        ASSERT_EQ(out.size(), 6u);
        for (int s = 0; s < 2; ++s)
            for (int q = 0; q < 3; ++q)
                expectNear(out[size_t(s * 3 + q)], ref[size_t(s * 2 + (plain ? 0 : 1))][size_t(q)], "subject value",
                           s * 10 + q);
    }
    // No subject, a broken study: refused, out unchanged.
    std::vector<float> out{42.0f};
    QString error;
    EXPECT_FALSE(fitRegionSubjects(names, {}, true, out, error));
    auto broken = subjects;
    // One value less and the design no longer holds rows times columns. The first subject is still
    // intact, so the check on out also shows that no partial result is written.
    broken[1][0].designValues.pop_back();
    EXPECT_FALSE(fitRegionSubjects(names, broken, true, out, error));
    EXPECT_EQ(out, std::vector<float>{42.0f});
    // A single study whose constant is 0 without transformation gives values 0.
    std::vector<std::vector<RegionSubjectStudy>> zero = {{study(30, 4, true, true, 0.0f)}};
    for (float& v : zero[0][0].y)
        v = 0.0f;
    zero[0][0].y[3] = 1.0f;
    ASSERT_TRUE(fitRegionSubjects(names, zero, true, out, error));
    EXPECT_EQ(out.size(), 3u);
}

// Parses an HTML page: "balanced" or the first unbalanced tag, then every
// table row of td cells, cells separated by tabs.
const char* kParse = R"PY(
import sys
from html.parser import HTMLParser
class P(HTMLParser):
    def __init__(s):
        super().__init__(); s.stack = []; s.bad = None; s.rows = []; s.row = None; s.cell = None
    def handle_starttag(s, tag, a):
        if tag in ('meta', 'br'): return
        s.stack.append(tag)
        if tag == 'tr': s.row = []
        if tag in ('td', 'th'): s.cell = ''
    def handle_startendtag(s, tag, a):
        pass
    def handle_endtag(s, tag):
        if not s.stack or s.stack[-1] != tag:
            s.bad = s.bad or tag; return
        s.stack.pop()
        if tag == 'td': s.row.append(s.cell.strip()); s.cell = None
        if tag == 'th': s.cell = None; s.row = None
        if tag == 'tr' and s.row: s.rows.append(s.row)
    def handle_data(s, d):
        if s.cell is not None: s.cell += d
p = P(); p.feed(open(sys.argv[1], encoding='latin-1').read())
print('balanced' if p.bad is None and not p.stack else 'unbalanced ' + str(p.bad) + str(p.stack))
for r in p.rows: print('\t'.join(r))
)PY";

// Writes the page, has python parse it and returns the table rows without the leading "balanced"
// line. The checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
QStringList parsedRows(const QString& html, const QTemporaryDir& dir)
{
    const QString path = dir.filePath("page.html");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    // The script opens the page as latin-1, so the non-breaking spaces of the report survive as
    // single bytes.
    f.write(html.toLatin1());
    f.close();
    QString out;
    EXPECT_TRUE(runPython(kParse, out, {path})) << out.toStdString();
    QStringList lines = out.split('\n', Qt::SkipEmptyParts);
    EXPECT_FALSE(lines.isEmpty());
    // value(0) gives an empty string for an empty list, so missing output fails the check and does
    // not index out of range.
    EXPECT_EQ(lines.value(0), QStringLiteral("balanced"));
    return lines.mid(1);
}

// Equal texts, or numbers that differ by at most one unit of the last
// printed place (a value at a rounding boundary).
void expectSameCells(const QStringList& rows, const QStringList& want)
{
    // Both lists are indexed together below, so a different number of rows ends the comparison.
    ASSERT_EQ(rows.size(), want.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList a = rows[i].split('\t'), b = want[i].split('\t');
        ASSERT_EQ(a.size(), b.size()) << rows[i].toStdString();
        for (int k = 0; k < a.size(); ++k) {
            bool okA = false, okB = false;
            const double x = a[k].toDouble(&okA), y = b[k].toDouble(&okB);
            // The wanted text sets the precision: "3.142" has three places, so 0.001 is allowed,
            // and the factor 1.01 covers the error of the subtraction. Whole numbers such as
            // degrees of freedom have no point and must match as text.
            const int dot = b[k].indexOf('.');
            if (okA && okB && dot >= 0)
                EXPECT_LE(std::fabs(x - y), 1.01 * std::pow(10.0, -(b[k].size() - dot - 1)))
                    << rows[i].toStdString() << " / " << want[i].toStdString();
            else
                EXPECT_EQ(a[k].toStdString(), b[k].toStdString());
        }
    }
}

// The width in the format pads short numbers with blanks. The parser strips its cells, so the
// blanks go here too.
QString f3(double v) { return QString::asprintf("%6.3f", v).trimmed(); }
QString f6(double v) { return QString::asprintf("%8.6f", v).trimmed(); }

// The expected td rows of one model from the numpy lines of kFit.
void expectedRows(const std::vector<std::vector<double>>& ref, size_t& line, int n, int p, int c, double ar1,
                  const QStringList& names, QStringList& rows)
{
    // Reads the same lines in the same order as compareModel and leaves line behind the model. The
    // row order built here is the order on the page.
    const auto& a = ref[line++];
    const auto& mc = ref[line++];
    rows << QStringList{"Regression", QString::number(p - 1), f3(a[0]), f3(a[0] / (p - 1)), f3(a[6]), f6(a[7])}.join('\t');
    rows << QStringList{"Model | Confounds", QString::number(p - c), f3(mc[1]), f3(mc[1] / (p - c)), f3(mc[2]), f6(mc[3])}
                .join('\t');
    // Residual and total rows have no F or p, but their empty cells are still there and count as
    // cells.
    rows << QStringList{"Residual", QString::number(n - p), f3(a[1]), f3(a[3]), "", ""}.join('\t');
    rows << QStringList{"Total", QString::number(n - 1), f3(a[2]), f3(a[2] / (n - 1)), "", ""}.join('\t');
    rows << QString::asprintf("data points = %i \u00a0 \u00a0 Model | confounds: R = %4.3f \u00a0 adj.R = %4.3f \u00a0 "
                              "\u00a0 AR(1) = %4.3f", n, mc[4], mc[5], ar1);
    // A page row takes one value from each of the four statistic lines, so all four are read
    // before the first row is built.
    std::vector<std::vector<double>> pred(4);
    for (int k = 0; k < 4; ++k)
        pred[size_t(k)] = ref[line++];
    // The page lists the predictors of interest and leaves out the confounds, so the loop stops at
    // p - c = 2.
    for (int j = 0; j < p - c; ++j)
        rows << QStringList{names[j], f3(pred[0][size_t(j)]), f3(pred[1][size_t(j)]), f3(pred[2][size_t(j)]),
                            f6(pred[3][size_t(j)])}.join('\t');
    for (const RegionGlmContrast& k : kContrasts) {
        const auto& v = ref[line++];
        rows << QStringList{k.name, f3(v[0]), f3(v[1]), f3(v[2]), f6(v[3])}.join('\t');
    }
    // Starts at 1 because "A - B" has a negative weight and the script prints no contribution line
    // for it.
    for (int i = 1; i < 4; ++i) {
        const auto& v = ref[line++];
        rows << QStringList{kContrasts[size_t(i)].name, QString::number(int(v[0])), f3(v[1]), f3(v[2]), f3(v[3]), f6(v[4])}
                    .join('\t');
    }
}

// Builds the expected rows from the numpy numbers and compares them with the cells parsed from the
// page.
TEST(RegionGlm, ReportCellsMatchNumpyAndDesignTextLoads)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    Fixture fx;
    QTemporaryDir dir;
    const auto ref = referenceLines(kFit, {fx.write(dir), "ar"});
    RegionGlmResult r;
    QString error;
    ASSERT_TRUE(fitRegionGlm(fx.y.data(), fx.X.data(), fx.n, fx.p, fx.c, kContrasts, r, error));
    const QStringList names{"A", "B", "drift 1", "drift 2", "Constant 1", "Constant 2"};
    RegionGlmReportOptions o;
    o.nrOfStudies = 2;
    // With this set the page shows the model before and after the correction, so two blocks of
    // rows are expected.
    o.afterCorrection = true;
    const QStringList rows = parsedRows(regionGlmReportHtml(r, names, kContrasts, o), dir);
    QStringList want;
    size_t line = 0;
    const size_t acfLine = 2 + 4 + 4 + 3;
    expectedRows(ref, line, fx.n, fx.p, fx.c, ref[acfLine][1], names, want);
    line = acfLine + 1;
    expectedRows(ref, line, fx.n - 1, fx.p, fx.c, ref[line + 13][1], names, want);
    expectSameCells(rows, want);

    // The design text, read back by numpy.loadtxt.
    const QString design = dir.filePath("DesignMatrixROI.txt");
    ASSERT_TRUE(writeRegionDesignText(design, fx.X.data(), fx.n, fx.p, error)) << error.toStdString();
    const auto back = referenceLines("import sys, numpy as np\nd = np.loadtxt(sys.argv[1])\nprint(*d.shape)\n"
                                     "print(*d.ravel())\n", {design});
    // The first line is the shape and the second all values row by row, the order in which X is
    // stored.
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0], (std::vector<double>{double(fx.n), double(fx.p)}));
    // 5e-7 is half a unit of the sixth decimal.
    for (size_t i = 0; i < fx.X.size(); ++i)
        ASSERT_NEAR(back[1][i], fx.X[i], 5e-7) << i;
}

// The page is built once with a test over all subjects and once with a comparison of two groups.
TEST(RegionGlm, RfxPageCellsMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Four subjects, two predictors each, the constant last.
    RegionGlmStore store;
    store.kind = RegionGlmStore::Kind::PerSubject;
    store.roiGLMNrOfSubjects = 4;
    store.roiGLMNrOfConstantBetas = 4;
    store.roiGLMPredictorNames = {"A", "B"};
    store.roiGLMSubjectIDs = {"s1", "s2", "s3"};   // the fourth has no ID
    // Three values per subject: A, B and the constant. A - B gives 1 - 0.5 = 0.5, then 1.8, 0.3
    // and 2.9, the numbers typed into the script below.
    store.roiGLMResults = {1.0f, 0.5f, 100.f, 2.5f, 0.7f, 90.f, 1.9f, 1.6f, 95.f, 3.1f, 0.2f, 99.f};
    std::vector<float> w;
    // A contrast here needs the weights for each subject in turn, 4 * 2 = 8 values.
    for (int s = 0; s < 4; ++s)
        w.insert(w.end(), {1.0f, -1.0f});
    const std::vector<RegionGlmContrast> contrasts{{"A - B", w}};
    const auto ref = referenceLines(R"PY(
from scipy import stats
x = [0.5, 1.8, 0.3, 2.9]
r = stats.ttest_1samp(x, 0); print(r.statistic, r.pvalue)
r = stats.ttest_ind([0.5, 0.3], [1.8, 2.9], equal_var=True); print(r.statistic, r.pvalue)
)PY");
    ASSERT_EQ(ref.size(), 2u);
    QTemporaryDir dir;
    for (bool groups : {false, true}) {
        QString html, error;
        // Subjects 1 and 3 form group 1, subjects 2 and 4 group 2, which matches the two lists
        // given to ttest_ind.
        const std::vector<int> groupOf{1, 2, 1, 2};
        ASSERT_TRUE(regionRfxGlmPageHtml(store, "RFX GLM Results", contrasts, groups, groupOf, html, error))
            << error.toStdString();
        const QStringList rows = parsedRows(html, dir);
        // Four subjects with three rows each make 12. Then comes one test row, or with groups two
        // rows that list the members and one test row.
        ASSERT_EQ(rows.size(), 12 + (groups ? 3 : 1));
        EXPECT_EQ(rows[0], QStringLiteral("Subject 1 [s1]: Baseline\t100.000"));
        // Row 9 is the first row of the fourth subject. It has no ID, so the row starts directly
        // with "Baseline".
        EXPECT_EQ(rows[9], QStringLiteral("Baseline\t99.000"));
        const QStringList cells = rows.last().split('\t');
        const auto& want = ref[groups ? 1 : 0];
        if (groups) {
            EXPECT_EQ(rows[12], QStringLiteral("1\tS1 S3"));
            ASSERT_EQ(cells.size(), 7);
            // Two groups of two subjects leave 4 - 2 = 2 degrees of freedom; the single test over
            // four subjects has 3.
            EXPECT_EQ(cells[1], "2");
            expectSameCells({cells[5]}, {f3(want[0])});
            expectSameCells({cells[6]}, {f6(want[1])});
        } else {
            ASSERT_EQ(cells.size(), 6);
            EXPECT_EQ(cells[1], "3");
            expectSameCells({cells[4]}, {f3(want[0])});
            expectSameCells({cells[5]}, {f6(want[1])});
        }
    }
    // Contrasts or a store that do not fit are refused.
    QString html, error;
    // Two weights do not cover the four subjects; they would need eight.
    EXPECT_FALSE(regionRfxGlmPageHtml(store, "x", {{"short", {1, -1}}}, false, {}, html, error));
    // Two group labels for four subjects are refused.
    EXPECT_FALSE(regionRfxGlmPageHtml(store, "x", contrasts, true, {1, 2}, html, error));
    RegionGlmStore odd = store;
    // Eleven values no longer divide into four subjects of three.
    odd.roiGLMResults.pop_back();
    EXPECT_FALSE(regionRfxGlmPageHtml(odd, "x", contrasts, false, {}, html, error));
}

}  // namespace
