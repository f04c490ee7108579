// The per-subject estimates of a random-effects GLM, without a document:
// three studies on 3 x 2 x 2 grids (subject 0: two studies, the second
// without predictor B; subject 1: one study), each fitted with the block
// fit, gathered over a 2 x 2 x 1 box at offset (1, 0, 1). The reference
// takes the studies' betas from numpy least squares and indexes the grids
// by numpy's own (z, y, x) layout.

#include "glm/glm_block_fit.h"
#include "glm/rfx_estimates.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

constexpr int kSx = 3, kSy = 2, kSz = 2, kNs = kSx * kSy * kSz;   // study grids
constexpr int kNx = 2, kNy = 2, kNz = 1, kN = kNx * kNy * kNz;    // the run's box
constexpr int kOx = 1, kOy = 0, kOz = 1;
constexpr int kDimStudy = 1, kDimElement = 2;   // study 1 is below the threshold at run element 2

struct Study {
    int T = 0, P = 0;
    std::vector<float> X, Y;   // T x P row after row; kNs courses of T
};

Study makeStudy(int index, int T, bool withB)
{
    Study s;
    s.T = T;
    s.P = withB ? 3 : 2;
    s.X.assign(size_t(T) * s.P, 1.0f);
    for (int t = 0; t < T; ++t) {
        s.X[size_t(t) * s.P] = (t / 4) % 2 ? 1.0f : 0.0f;
        if (withB)
            s.X[size_t(t) * s.P + 1] = (t / 3) % 3 == 1 ? 1.0f : 0.0f;
    }
    // The run element at (i, j, 0) is study element (i + 1, j, 1).
    const int dim = (kDimElement % kNx + kOx) + kSx * ((kDimElement / kNx + kOy) + kSy * kOz);
    s.Y.resize(size_t(kNs) * T);
    std::uint32_t seed = 31u + 7u * std::uint32_t(index);
    for (int q = 0; q < kNs; ++q)
        for (int t = 0; t < T; ++t) {
            seed = seed * 1664525u + 1013904223u;
            const float noise = float(seed >> 8) / float(1 << 24) * 6.0f - 3.0f;
            float v = 200.0f + 10.0f * q + 3.0f * index + (8.0f + q) * s.X[size_t(t) * s.P] + noise;
            if (withB)
                v += (5.0f - q) * s.X[size_t(t) * s.P + 1];
            if (index == kDimStudy && q == dim)
                v = 30.0f + noise;
            s.Y[size_t(q) * T + t] = v;
        }
    return s;
}

std::vector<Study> studies() { return {makeStudy(0, 20, true), makeStudy(1, 16, false), makeStudy(2, 18, true)}; }

MapValues fitStudy(const Study& s, WorkerPool& pool)
{
    GlmFitDesign d;
    EXPECT_TRUE(prepareGlmFitDesign(d, s.X.data(), s.T, s.P, false));
    GlmRunMaps run;
    EXPECT_TRUE(allocateGlmRunMaps(run, glmMapCount(s.P, false), kNs, false, false));
    GlmBlock b;
    b.count = kNs;
    b.read = [&](int i, float* y) {
        std::copy(s.Y.begin() + i * s.T, s.Y.begin() + (i + 1) * s.T, y);
        return true;
    };
    fitGlmBlock(d, GlmFitOptions{}, b, run, pool);
    return std::move(run.maps);
}

RfxEstimates estimates(bool untransformed, int threads)
{
    WorkerPool pool(threads);
    const std::vector<Study> all = studies();
    const int subjectOf[3] = {0, 0, 1};
    RfxEstimates r;
    EXPECT_TRUE(allocateRfxEstimates(r, kN, 2, 2));
    std::vector<std::vector<int>> named(2, std::vector<int>(2, 0));
    for (int s = 0; s < 3; ++s) {
        const MapValues maps = fitStudy(all[size_t(s)], pool);
        RfxStudyMaps m;
        m.maps = maps.data();
        m.Ns = kNs;
        m.P = all[size_t(s)].P;
        m.mapped =
            m.P == 3 ? std::vector<std::pair<int, int>>{{0, 0}, {1, 1}} : std::vector<std::pair<int, int>>{{0, 0}};
        for (const auto& [i, g] : m.mapped)
            ++named[size_t(subjectOf[s])][size_t(g)];
        m.volume = true;
        m.nx = kNx, m.ny = kNy;
        m.ox = kOx, m.oy = kOy, m.oz = kOz, m.nxs = kSx, m.nys = kSy;
        m.untransformed = untransformed;
        addRfxStudy(r, subjectOf[s], m, &pool);
    }
    finishRfxSubject(r, 0, 2, named[0], untransformed, &pool);
    finishRfxSubject(r, 1, 1, named[1], untransformed, &pool);
    setRfxValidity(r);
    return r;
}

QString numbers(const std::vector<float>& v)
{
    QString s;
    for (float x : v)
        s += QString::number(double(x), 'g', 9) + ',';
    s.chop(1);
    return s;
}

TEST(RfxEstimates, SubjectMeansMatchNumpyLeastSquares)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const std::vector<Study> all = studies();
    QStringList args;
    for (const Study& s : all)
        args << QString::number(s.T) << QString::number(s.P) << numbers(s.X) << numbers(s.Y);
    // Per mode (untransformed, then normalised) one line per run element:
    // validity, then per subject A, B and the constant.
    const auto want = referenceLines(QStringLiteral(R"(
import sys, numpy as np
a = sys.argv[1:]
fits = []
for k in range(3):
    T, P = int(a[4 * k]), int(a[4 * k + 1])
    X = np.array([float(v) for v in a[4 * k + 2].split(',')]).reshape(T, P)
    Y = np.array([float(v) for v in a[4 * k + 3].split(',')]).reshape(2, 2, 3, T)   # z, y, x, t
    B = np.linalg.lstsq(X, Y.reshape(-1, T).T, rcond=None)[0].T.reshape(2, 2, 3, P)
    low = (Y[..., T // 2] + Y[..., T - 1]) / 2 <= 100
    fits.append((B, low, P))
subjects = [[0, 1], [2]]
for untransformed in (True, False):
    for e in range(4):
        i, j = e % 2, e // 2
        row, valid = [], True
        for studies in subjects:
            if any(fits[s][1][1, j, i + 1] for s in studies):
                row += [0.0, 0.0, -999.999]; valid = False; continue
            c = np.mean([fits[s][0][1, j, i + 1, -1] for s in studies])
            vals = []
            for g in range(2):
                got = [fits[s][0][1, j, i + 1, g] / (fits[s][0][1, j, i + 1, -1] if untransformed else 1.0)
                       for s in studies if g < fits[s][2] - 1]
                v = np.mean(got) if got else 0.0
                vals.append(v * c if untransformed else v)
            row += vals + [c]
        print(1.0 if valid else 0.0, *row)
)"),
                                        args);
    ASSERT_EQ(want.size(), size_t(2 * kN));
    for (int mode = 0; mode < 2; ++mode) {
        RfxEstimates r = estimates(mode == 0, 1 + 2 * mode);
        for (int e = 0; e < kN; ++e) {
            const std::vector<double>& w = want[size_t(mode * kN + e)];
            ASSERT_EQ(w.size(), 7u);
            EXPECT_EQ(r.at(0, e), float(w[0])) << "mode " << mode << " element " << e;
            for (int h = 0; h < 2; ++h)
                for (int g = 0; g < 3; ++g) {
                    const double ref = w[size_t(1 + 3 * h + g)];
                    // Float fits of values near 200-300; ratios to the constant scaled back.
                    EXPECT_NEAR(r.at(rfxMapIndex(h, g, 3), e), ref, 2e-3 * std::max(1.0, std::fabs(ref)))
                        << "mode " << mode << " element " << e << " subject " << h << " map " << g;
                }
        }
    }
    EXPECT_EQ(estimates(true, 1).at(0, kDimElement), 0.0f);   // the dim study's subject is invalid there
}

}  // namespace
