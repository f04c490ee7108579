// Cubic splines against scipy.interpolate.CubicSpline ('natural' and clamped
// first derivatives), with the table abscissas at the index positions 0..n-1.
// The recurrences run in float: ~1e-5 relative to the data's scale.

#include "foundation/numerics/spline.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Both boundary kinds go through the same steps: spline_rg computes the second derivatives, which
// are checked knot by knot, then splint_rg interpolates from them at each probe.
TEST(Spline, NaturalAndClampedMatchScipyCubicSpline)
{
    // Rows: kind (0 natural, 1 clamped), then y[0..n-1], then scipy's second
    // derivatives at the knots, then values at the probe positions.
    const QString script = QStringLiteral(
        "import numpy as np\n"
        "from scipy.interpolate import CubicSpline\n"
        "rng = np.random.default_rng(5)\n"
        "x = np.arange(9.0); y = np.sin(x * 0.7).astype(np.float32) * 3 + rng.normal(0, 0.2, 9).astype(np.float32)\n"
        "y = y.astype(np.float64); probes = [0, 0.25, 1.5, 3.999, 4, 6.3, 7.75, 8]\n"
        "for bc in ['natural', ((1, -0.4), (1, 2.5))]:\n"
        "    s = CubicSpline(x, y, bc_type=bc)\n"
        "    for row in [y, s(x, 2), s(probes)]: print(' '.join(repr(float(v)) for v in row))\n");
    const auto lines = referenceLines(script);
    // Two kinds times three rows: y, second derivatives, probe values. The clamped case therefore
    // reads rows 3, 4 and 5.
    ASSERT_EQ(lines.size(), 6u);
    // Same positions in the same order as the script's probes, since results are paired by index.
    const float probes[] = {0, 0.25f, 1.5f, 3.999f, 4, 6.3f, 7.75f, 8};
    // A slope of 1e30 at an end requests the natural condition there; the clamped pair repeats the
    // script's -0.4 and 2.5.
    const float ends[2][2] = {{1e30f, 1e30f}, {-0.4f, 2.5f}};
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind ? "clamped" : "natural");
        const auto& ys = lines[3 * kind];
        const int n = static_cast<int>(ys.size());
        std::vector<float> x(n), y(n), y2(n);
        for (int i = 0; i < n; ++i) {
            x[i] = static_cast<float>(i);
            y[i] = static_cast<float>(ys[i]);
        }
        ASSERT_TRUE(nr::spline_rg(x.data(), y.data(), n, ends[kind][0], ends[kind][1], y2.data()));
        for (int i = 0; i < n; ++i)
            EXPECT_NEAR(y2[i], lines[3 * kind + 1][i], 2e-5) << "knot " << i;
        for (int p = 0; p < 8; ++p) {
            // A value far from the data, so a call that leaves v unwritten fails the comparison.
            float v = -99.0f;
            nr::splint_rg(x.data(), y.data(), y2.data(), n, probes[p], &v);
            EXPECT_NEAR(v, lines[3 * kind + 2][p], 1e-5) << "at " << probes[p];
        }
        // Natural ends must be exactly zero, not just within the tolerance above.
        if (kind == 0) {
            EXPECT_EQ(y2[0], 0.0f);
            EXPECT_EQ(y2[n - 1], 0.0f);
        }
    }
}

TEST(Spline, LastTablePointGivesItsValueAndOutsideGivesZero)
{
    const float x[] = {0, 1, 2, 3}, y[] = {1, 4, 2, 5};
    float y2[4];
    ASSERT_TRUE(nr::spline_rg(x, y, 4, 1e30f, 1e30f, y2));
    struct Probe { float at; float expected; };
    // None of the table values is 0, so a 0 can only mean "outside". The last knot, 3, still gives
    // 5, while 3.5 is not extrapolated.
    for (const Probe p : {Probe{0, 1}, Probe{1, 4}, Probe{3, 5}, Probe{3.5f, 0}, Probe{4, 0}, Probe{-1.5f, 0},
                          Probe{NAN, 0}, Probe{1e20f, 0}}) {
        float v = -99.0f;
        nr::splint_rg(x, y, y2, 4, p.at, &v);
        EXPECT_FLOAT_EQ(v, p.expected) << "at " << p.at;
    }
}

TEST(Spline, StraightLineIsReproducedWithZeroCurvature)
{
    // y = 2 + 0.5 * x, so a probe at 2.9 must give 3.45.
    const float x[] = {0, 1, 2, 3, 4}, y[] = {2, 2.5f, 3, 3.5f, 4};
    float y2[5];
    ASSERT_TRUE(nr::spline_rg(x, y, 5, 1e30f, 1e30f, y2));
    for (float c : y2)
        EXPECT_NEAR(c, 0.0f, 1e-6f);
    for (float at : {0.0f, 0.3f, 2.9f, 4.0f}) {
        float v;
        nr::splint_rg(x, y, y2, 5, at, &v);
        EXPECT_NEAR(v, 2.0f + 0.5f * at, 1e-6f);
    }
}

}  // namespace
