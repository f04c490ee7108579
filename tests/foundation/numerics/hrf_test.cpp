// The two-gamma response against scipy.stats.gamma.pdf: shape peak/dispersion,
// scale dispersion, positive density minus undershoot density / ratio, sampled
// at the output interval and scaled to a largest magnitude of 1. Shapes are
// float quotients, so ~1e-6 relative.

#include "foundation/numerics/hrf.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

struct HrfCase
{
    const char* name;
    float dt;
    int nover;
    float p[7];
};

std::vector<double> twoGamma(const HrfCase& c)
{
    std::vector<double> out(static_cast<std::size_t>(c.p[6] / c.dt) + 1, -99.0);
    EXPECT_EQ(nr::twogammaHRF(c.dt, c.p, c.nover, out.data()), 1);
    return out;
}

TEST(TwoGammaHrf, MatchesDifferenceOfScipyGammaDensities)
{
    const HrfCase cases[] = {
        {"defaults, 2 s", 2.0f, 16, {6, 16, 1, 1, 6, 0, 32}},
        {"defaults, 0.5 s", 0.5f, 4, {6, 16, 1, 1, 6, 0, 32}},
        {"wider, with onset", 1.5f, 10, {5, 14, 0.9f, 1.3f, 3, 2.5f, 30}},
        {"milliseconds", 100.0f, 20, {6000, 16000, 1000, 1000, 6, 0, 32000}},
        {"no undershoot ratio", 1.0f, 8, {6, 16, 1, 1, 0.0005f, 0, 32}},
    };
    for (const HrfCase& c : cases) {
        SCOPED_TRACE(c.name);
        QString script = QStringLiteral(
            "import sys, numpy as np, scipy.stats as st\n"
            "dt, p = float(sys.argv[1]), [float(v) for v in sys.argv[2:]]\n"
            "t = np.arange(int(np.float32(p[6]) / np.float32(dt)) + 1) * dt - p[5]\n"
            "g1 = st.gamma.pdf(t, p[0] / p[2], scale=p[2]); g2 = st.gamma.pdf(t, p[1] / p[3], scale=p[3])\n"
            "c = g1 - g2 / p[4] if p[4] >= 0.001 else -g2\n"
            "print(' '.join(repr(float(v)) for v in c / np.abs(c).max()))\n");
        QStringList args{QString::number(c.dt, 'g', 9)};
        for (float v : c.p)
            args << QString::number(v, 'g', 9);
        const std::vector<double> ref = referenceNumbers(script, args);
        const std::vector<double> got = twoGamma(c);
        ASSERT_EQ(got.size(), ref.size());
        for (std::size_t k = 0; k < ref.size(); ++k)
            EXPECT_NEAR(got[k], ref[k], 2e-6) << "sample " << k;
    }
}

TEST(TwoGammaHrf, DefaultShapeAndEdgeCases)
{
    const std::vector<double> h = twoGamma({"", 2.0f, 16, {6, 16, 1, 1, 6, 0, 32}});
    ASSERT_EQ(h.size(), 17u);
    EXPECT_EQ(h[0], 0.0);
    EXPECT_NEAR(h[3], 1.0, 1e-7);  // 6 s; the scale is rounded to float

    EXPECT_EQ(std::max_element(h.begin(), h.end()) - h.begin(), 3);
    EXPECT_EQ(std::min_element(h.begin(), h.end()) - h.begin(), 8);  // 16 s
    for (std::size_t k = 7; k < h.size(); ++k)
        EXPECT_LT(h[k], 0.0) << k;

    const std::vector<double> undershoot = twoGamma({"", 2.0f, 16, {6, 16, 1, 1, 0.0f, 0, 32}});
    EXPECT_NEAR(*std::min_element(undershoot.begin(), undershoot.end()), -1.0, 1e-7);

    const std::vector<double> onset = twoGamma({"", 1.0f, 8, {6, 16, 1, 1, 6, 4, 32}});
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(onset[k], 0.0) << k;

    const std::vector<double> shortWindow = twoGamma({"", 2.0f, 16, {6, 16, 1, 1, 6, 0, 1.5f}});
    EXPECT_EQ(shortWindow, std::vector<double>{0.0});

    // Onset beyond the window: every value is (nearly) 0 and nothing is rescaled.
    const std::vector<double> late = twoGamma({"", 2.0f, 16, {6, 16, 1, 1, 6, 40, 32}});
    EXPECT_EQ(late, std::vector<double>(17, 0.0));

    // Onset just before the window's end: only the last sample is non-zero, far
    // below 0.0001, and it stays unscaled (rescaling would make it 1).
    const std::vector<double> tiny = twoGamma({"", 2.0f, 16, {6, 16, 1, 1, 6, 31.75f, 32}});
    for (std::size_t k = 0; k + 1 < tiny.size(); ++k)
        EXPECT_EQ(tiny[k], 0.0) << k;
    EXPECT_GT(tiny.back(), 0.0);
    EXPECT_LT(tiny.back(), 1e-4);
}

TEST(TwoGammaHrf, RefusesAZeroSamplingIntervalWithoutTouchingTheOutput)
{
    RecordingFeedback rec;
    const float p[7] = {6, 16, 1, 1, 6, 0, 32};
    double out[2] = {7.0, 7.0};
    EXPECT_EQ(nr::twogammaHRF(0.0f, p, 16, out), 0);
    EXPECT_EQ(nr::twogammaHRF(2.0f, p, 0, out), 0);
    EXPECT_EQ(out[0], 7.0);
    EXPECT_FALSE(rec.logLines.isEmpty());
}

}  // namespace
