// Statistical tests and correlation against scipy.stats. The samples are drawn
// in Python as float32 (so both sides see the same numbers) and printed one per
// line; the references are computed in double from those values. Our routines
// sum in float, hence ~1e-5 relative.

#include "foundation/numerics/statistics.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A 1-based float array (element 0 unused).
std::vector<float> oneBased(const std::vector<double>& v)
{
    // One slot more than v, so sample i lands in a[i + 1] and the count to pass on is size() - 1.
    std::vector<float> a(v.size() + 1, 0.0f);
    for (std::size_t i = 0; i < v.size(); ++i)
        a[i + 1] = static_cast<float>(v[i]);
    return a;
}

// The seed is fixed, so the order of the draws in a script decides its data: inserting a sample()
// call changes the ones after it. Each out() prints one line, flattened, and repr keeps every
// digit of the double; the tests count and index these lines.
const QString kHeader = QStringLiteral(
    "import numpy as np, scipy.stats as st\n"
    "rng = np.random.default_rng(7)\n"
    "def out(*v): print(' '.join(repr(float(x)) for x in np.ravel(np.array(v, dtype=np.float64))))\n"
    "def sample(n, loc, scale): return rng.normal(loc, scale, n).astype(np.float32).astype(np.float64)\n");

// The added 1e-6 keeps a reference near zero from demanding an exact match. With ref 2 and rel
// 1e-5 the allowed difference is 2.1e-5.
void expectRel(double got, double ref, double rel, const char* what)
{
    EXPECT_NEAR(got, ref, rel * std::fabs(ref) + 1e-6) << what;
}

TEST(Statistics, TwoSampleTMatchesScipyPooledAndWelch)
{
    const auto lines = referenceLines(kHeader + "a = sample(13, 1.0, 2.0); b = sample(21, 2.2, 0.7)\n"
                                                "out(a); out(b)\n"
                                                "out(st.ttest_ind(a, b).statistic, st.ttest_ind(a, b, equal_var=False).statistic,"
                                                "    a.mean(), a.var(ddof=1))\n");
    // The two samples, then one row with pooled t, Welch t, mean and variance in that order.
    ASSERT_EQ(lines.size(), 3u);
    auto a = oneBased(lines[0]);
    auto b = oneBased(lines[1]);
    // prob starts at -7, which no probability can be, so a write by ttest would show.
    float t = 0.0f, prob = -7.0f, ave = 0.0f, var = 0.0f;
    nr::ttest(a.data(), 13, b.data(), 21, &t, &prob);
    expectRel(t, lines[2][0], 1e-5, "pooled t");
    EXPECT_EQ(prob, -7.0f);  // not written
    nr::tutest(a.data(), 13, b.data(), 21, &t, &prob);
    expectRel(t, lines[2][1], 1e-5, "Welch t");
    nr::avevar(a.data(), 13, &ave, &var);
    expectRel(ave, lines[2][2], 1e-6, "mean");
    expectRel(var, lines[2][3], 1e-5, "variance");

    // Worked by hand: the mean of 1..4 is 2.5, the squared deviations add up to 2.25 + 0.25 + 0.25
    // + 2.25 = 5, and dividing by n - 1 = 3 gives 5/3.
    const float one[] = {0, 1, 2, 3, 4};
    nr::avevar(one, 4, &ave, &var);
    EXPECT_FLOAT_EQ(ave, 2.5f);
    EXPECT_FLOAT_EQ(var, 5.0f / 3.0f);
    // Equal constant samples have no mean difference and no variance, so the plain formula would
    // be 0/0; t must come out as 0, not NaN.
    const float c[] = {0, 3, 3, 3};
    nr::ttest(c, 3, c, 3, &t, &prob);
    EXPECT_EQ(t, 0.0f);
    nr::tutest(c, 3, c, 3, &t, &prob);
    EXPECT_EQ(t, 0.0f);
}

TEST(Statistics, PearsonAndRunningSumsMatchScipy)
{
    const auto lines = referenceLines(kHeader + "x = sample(40, 0, 1); y = (0.6 * x + sample(40, 3, 1)).astype(np.float32)\n"
                                                "out(x); out(y)\n"
                                                "r, p = st.pearsonr(x, y); lr = st.linregress(x, y)\n"
                                                "out(r, p, lr.intercept, lr.slope, y.mean())\n");
    ASSERT_EQ(lines.size(), 3u);
    const auto x = oneBased(lines[0]);
    const auto y = oneBased(lines[1]);
    // Order: r, p, intercept, slope, mean of y.
    const auto& ref = lines[2];
    float r = 0.0f, prob = -7.0f, z = -7.0f;
    // pearsn sets r alone; pearsn_prob below also sets prob, and with enough points both leave z
    // at its marker of -7.
    nr::pearsn(x.data(), y.data(), 40, &r, &prob, &z);
    expectRel(r, ref[0], 1e-5, "pearsn r");
    EXPECT_EQ(prob, -7.0f);
    EXPECT_EQ(z, -7.0f);
    nr::pearsn_prob(x.data(), y.data(), 40, &r, &prob, &z);
    expectRel(r, ref[0], 1e-5, "pearsn_prob r");
    expectRel(prob, ref[1], 1e-4, "pearsn_prob p");  // p of a float r: ~dp/dr * 1e-6
    EXPECT_EQ(z, -7.0f);

    // Each routine has its own count and sums, all starting at zero, so neither sees the other's
    // updates. The loop never changes n itself: pearsn_inc advances it, which is why it must read
    // 40 afterwards.
    unsigned long n = 0;
    float sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0, ri = 0, a = 0, b = 0, ybar = 0;
    unsigned long n2 = 0;
    float tx = 0, ty = 0, txx = 0, tyy = 0, txy = 0;
    for (int i = 1; i <= 40; ++i) {
        nr::pearsn_inc(x[i], y[i], n, sx, sy, sxx, syy, sxy, ri);
        nr::regr_inc(x[i], y[i], n2, tx, ty, txx, tyy, txy, a, b, ybar);
    }
    EXPECT_EQ(n, 40u);
    // The running sums are exact sums of deviations, so they end at the batch values.
    expectRel(ri, ref[0], 1e-5, "running r");
    expectRel(a, ref[2], 1e-5, "running intercept");
    expectRel(b, ref[3], 1e-5, "running slope");
    expectRel(ybar, ref[4], 1e-6, "running mean");

    // cx is constant, so its variance is zero and r is defined as 0 instead of 0/0. ly is 2 * lx +
    // 1, an exact rising line, so r is 1.
    const float cx[] = {0, 2, 2, 2, 2}, cy[] = {0, 1, 5, 2, 4}, lx[] = {0, 1, 2, 3, 4}, ly[] = {0, 3, 5, 7, 9};
    nr::pearsn(cx, cy, 4, &r, &prob, &z);
    EXPECT_EQ(r, 0.0f);
    nr::pearsn(lx, ly, 4, &r, &prob, &z);
    EXPECT_FLOAT_EQ(r, 1.0f);

    // Created just before the call it watches, so the log compared below holds that call's
    // message.
    RecordingFeedback rec;
    // Two points are below the minimum of three: r becomes 0 although they lie on a line, prob
    // becomes 1, and here z is written too.
    nr::pearsn_prob(lx, ly, 2, &r, &prob, &z);
    EXPECT_EQ(r, 0.0f);
    EXPECT_EQ(prob, 1.0f);
    EXPECT_EQ(z, 0.0f);
    EXPECT_EQ(rec.logLines,
              QStringList{"// ERROR: can not compute \"r\" and \"p\" because there are less than 3 data points"});
}

TEST(Statistics, SpearmanUsesMidRanksLikeScipy)
{
    // Rounded samples so that both have ties.
    const auto lines = referenceLines(kHeader + "x = np.round(sample(30, 0, 2)); y = np.round(x + sample(30, 0, 2))\n"
                                                "out(x); out(y)\n"
                                                "d = np.sum((st.rankdata(x) - st.rankdata(y)) ** 2)\n"
                                                "out(st.spearmanr(x, y).correlation, d)\n");
    ASSERT_EQ(lines.size(), 3u);
    const auto x = oneBased(lines[0]);
    const auto y = oneBased(lines[1]);
    float d = 0, zd = 0, probd = 0, rs = 0, probrs = -7.0f;
    nr::spear(x.data(), y.data(), 30, &d, &zd, &probd, &rs, &probrs);
    expectRel(rs, lines[2][0], 1e-5, "rs");
    expectRel(d, lines[2][1], 1e-6, "d");
    // The expected value is built from the returned zd, so this checks that the two outputs agree:
    // probd is the two-sided normal tail, about 0.05 for a zd of 1.96.
    EXPECT_NEAR(probd, std::erfc(std::fabs(zd) / std::sqrt(2.0)), 1e-6);
    EXPECT_EQ(probrs, -7.0f);  // not written
    EXPECT_EQ(x[1], static_cast<float>(lines[0][0]));  // inputs untouched

    // crank takes sorted values and overwrites them with ranks. The two 2s share places 2 and 3,
    // so both get 2.5; s sums t^3 - t over the tie groups, here 8 - 2 = 6.
    float w[] = {0, 1, 2, 2, 3};
    float s = 0;
    nr::crank(4, w, &s);
    EXPECT_EQ(std::vector<float>(w + 1, w + 5), (std::vector<float>{1, 2.5f, 2.5f, 4}));
    EXPECT_EQ(s, 6.0f);

    // With every value tied there is no rank variance, so rs is 0. On this path probrs is written
    // as 0, unlike the call above.
    const float c1[] = {0, 4, 4, 4, 4}, c2[] = {0, 1, 1, 1, 1};
    nr::spear(c1, c2, 4, &d, &zd, &probd, &rs, &probrs);
    EXPECT_EQ(rs, 0.0f);
    EXPECT_EQ(probrs, 0.0f);
}

TEST(Statistics, KolmogorovSmirnovDistanceMatchesScipy)
{
    const auto lines = referenceLines(kHeader + "a = sample(25, 0, 1); b = sample(37, 0.5, 1.5)\n"
                                                "out(a); out(b); out(st.ks_2samp(a, b).statistic)\n");
    ASSERT_EQ(lines.size(), 3u);
    // Not const: kstwo sorts both samples in place, as the is_sorted check on a shows.
    auto a = oneBased(lines[0]);
    auto b = oneBased(lines[1]);
    float d = 0, prob = -7.0f;
    nr::kstwo(a.data(), 25, b.data(), 37, &d, &prob);
    expectRel(d, lines[2][0], 1e-6, "D");
    EXPECT_TRUE(std::is_sorted(a.begin() + 1, a.end()));
    EXPECT_EQ(prob, -7.0f);

    // All of s1 lies below s2, so at 2 one distribution has reached 1 and the other is still 0,
    // giving distance 1. s3 holds the values of s4 in reverse, so its distance of 0 depends on the
    // sorting.
    float s1[] = {0, 1, 2}, s2[] = {0, 3, 4}, s3[] = {0, 2, 1};
    nr::kstwo(s1, 2, s2, 2, &d, &prob);
    EXPECT_EQ(d, 1.0f);
    float s4[] = {0, 1, 2};
    nr::kstwo(s3, 2, s4, 2, &d, &prob);
    EXPECT_EQ(d, 0.0f);
}

TEST(Statistics, StraightLineFitMatchesScipyWithAndWithoutWeights)
{
    const auto lines = referenceLines(
        kHeader + "x = np.arange(1, 16, dtype=np.float64) * 0.7; sig = (0.2 + rng.random(15)).astype(np.float32).astype(float)\n"
                  "y = (2.0 - 0.8 * x + sig * rng.normal(0, 1, 15)).astype(np.float32).astype(float)\n"
                  "out(x); out(y); out(sig)\n"
                  "lr = st.linregress(x, y); res = y - lr.intercept - lr.slope * x\n"
                  "out(lr.intercept, lr.slope, lr.intercept_stderr, lr.stderr, np.sum(res ** 2))\n"
                  "(b, a), cov = np.polyfit(x, y, 1, w=1 / sig, cov='unscaled')\n"
                  "chi2 = np.sum(((y - a - b * x) / sig) ** 2)\n"
                  "out(a, b, np.sqrt(cov[1, 1]), np.sqrt(cov[0, 0]), chi2, st.chi2.sf(chi2, 13))\n");
    // x, y and sig, then the unweighted and the weighted references, which is why the loop picks
    // row 3 + mwt.
    ASSERT_EQ(lines.size(), 5u);
    const auto x = oneBased(lines[0]);
    const auto y = oneBased(lines[1]);
    const auto sig = oneBased(lines[2]);
    // Same order as out[] and the columns of both reference rows.
    const char* names[] = {"a", "b", "siga", "sigb", "chi2", "q"};
    for (int mwt : {0, 1}) {
        SCOPED_TRACE(mwt ? "weighted" : "unweighted");
        float out[6];
        nr::fit(x.data(), y.data(), 15, sig.data(), mwt, &out[0], &out[1], &out[2], &out[3], &out[4], &out[5]);
        const auto& ref = lines[3 + mwt];
        // Stops before q because the unweighted row has just five values. q is checked separately:
        // 1 without weights, else the chi-square tail with 15 - 2 = 13 degrees of freedom.
        for (int i = 0; i < 5; ++i)
            expectRel(out[i], ref[i], 2e-5, names[i]);
        expectRel(out[5], mwt ? ref[5] : 1.0, 2e-5, names[5]);
    }

    // The points lie exactly on y = 3 + 2 * x, so the residuals, chi2 and both errors are zero.
    // With mwt 0, sig may be null.
    const float cx[] = {0, 1, 2, 3}, cy[] = {0, 5, 7, 9};
    float a, b, siga, sigb, chi2, q;
    nr::fit(cx, cy, 3, nullptr, 0, &a, &b, &siga, &sigb, &chi2, &q);
    EXPECT_FLOAT_EQ(a, 3.0f);
    EXPECT_FLOAT_EQ(b, 2.0f);
    EXPECT_EQ(chi2, 0.0f);
    EXPECT_EQ(q, 1.0f);
    EXPECT_EQ(siga, 0.0f);
    EXPECT_EQ(sigb, 0.0f);

    // Weighted with two points leaves no degrees of freedom: q is NaN, not an exit.
    RecordingFeedback rec;
    // Uses just the first two points, (1, 5) and (2, 7), so the slope is still 2 even though q
    // cannot be computed.
    const float s[] = {0, 1, 1};
    nr::fit(cx, cy, 2, s, 1, &a, &b, &siga, &sigb, &chi2, &q);
    EXPECT_FLOAT_EQ(b, 2.0f);
    EXPECT_TRUE(std::isnan(q));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: Invalid arguments in routine gammq"));
}

}  // namespace
