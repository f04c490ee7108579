// Special functions and p-value conversions against scipy.special / scipy.stats
// (Debian's python3-scipy 1.10). Each Python script prints rows "arguments...
// reference"; the grids reach into the tails. Routines that end in single
// precision (betai, gammq, the t/F/r/chi-square conversions) converge to
// 3e-7 and return floats, so they are held to ~2e-5 relative; the double
// routines (gammln, erf family, z) to 1e-9 or tighter.

#include "foundation/numerics/special_functions.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"
#include "tests/support/tail_roots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// Rows of `columns` numbers printed by the script.
std::vector<std::vector<double>> referenceRows(const QString& script, int columns)
{
    std::vector<std::vector<double>> rows;
    const std::vector<double> v = referenceNumbers(script);
    EXPECT_EQ(v.size() % columns, 0u);
    for (std::size_t i = 0; i + columns <= v.size(); i += columns)
        rows.emplace_back(v.begin() + i, v.begin() + i + columns);
    EXPECT_FALSE(rows.empty());
    return rows;
}

// Compares the last column with ours(row) within rel * |ref| + abs.
void expectRowsClose(const std::vector<std::vector<double>>& rows, double rel, double abs,
                     const std::function<double(const std::vector<double>&)>& ours)
{
    for (const auto& row : rows) {
        const double ref = row.back();
        const double got = ours(row);
        std::ostringstream args;
        for (std::size_t i = 0; i + 1 < row.size(); ++i)
            args << row[i] << ' ';
        EXPECT_NEAR(got, ref, rel * std::fabs(ref) + abs) << "arguments " << args.str();
    }
}

const QString kHeader = QStringLiteral("import numpy as np, scipy.special as sp, scipy.stats as st\n"
                                       "def out(*r): print(' '.join(repr(float(v)) for v in r))\n");

TEST(SpecialFunctions, GammlnMatchesScipyOverSixDecades)
{
    const auto rows = referenceRows(kHeader + "for x in [1e-3, 0.1, 0.5, 1, 1.5, 2, 3.7, 10, 57.3, 1e3, 1e5, 1e6]:\n"
                                              "    out(x, sp.gammaln(x))\n",
                                    2);
    // Lanczos with six terms: |error| < 2e-10 in ln gamma.
    expectRowsClose(rows, 1e-10, 2e-10, [](const auto& r) { return nr::gammln(r[0]); });
}

TEST(SpecialFunctions, IncompleteGammaMatchesScipyIncludingTails)
{
    const auto rows = referenceRows(
        kHeader + "for a in [0.5, 1, 3, 10, 40]:\n"
                  "    for x in [1e-3, 0.5, a * 0.5, a, a + 1.5, 2 * a + 5, 5 * a + 30]:\n"
                  "        out(a, x, sp.gammainc(a, x), sp.gammaincc(a, x))\n",
        4);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "a " << r[0] << " x " << r[1]);
        const float p = nr::gammp(float(r[0]), float(r[1]));
        const float q = nr::gammq(float(r[0]), float(r[1]));
        // Float results; the one computed as 1 - other carries an absolute 1e-7.
        EXPECT_NEAR(p, r[2], 2e-5 * r[2] + 2e-7);
        EXPECT_NEAR(q, r[3], 2e-5 * r[3] + 2e-7);
    }
}

TEST(SpecialFunctions, IncompleteGammaFailuresAreLoggedAsNaNNotExit)
{
    RecordingFeedback rec;
    EXPECT_TRUE(std::isnan(nr::gammq(0.0f, 1.0f)));
    EXPECT_TRUE(std::isnan(nr::gammp(2.0f, -1.0f)));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: Invalid arguments in routine gammq"));
    // The series needs more than 100 terms for a = 500 near its mean.
    EXPECT_TRUE(std::isnan(nr::X2_to_p(1000.0f, 1000)));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: a too large, ITMAX too small in routine gser"));
    rec.clear();
    float g = 0.0f, gln = 0.0f;
    nr::gcf(&g, 1.0e5f, 1.0e5f + 2.0f, &gln);
    EXPECT_TRUE(std::isnan(g));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: a too large, ITMAX too small in gcf"));
}

TEST(SpecialFunctions, IncompleteBetaMatchesScipy)
{
    const auto rows =
        referenceRows(kHeader + "for a in [0.5, 1, 2.5, 10, 60]:\n"
                                "    for b in [0.5, 3, 25, 150]:\n"
                                "        for x in [1e-4, 0.02, 0.3, 0.5, 0.9, 0.9995]:\n"
                                "            out(a, b, x, sp.betainc(a, b, x))\n",
                      4);
    expectRowsClose(rows, 2e-5, 2e-7,
                    [](const auto& r) { return nr::betai(float(r[0]), float(r[1]), float(r[2])); });

    RecordingFeedback rec;
    EXPECT_EQ(nr::betai(2.0f, 3.0f, 1.5f), 0.0f);
    EXPECT_EQ(nr::betai(2.0f, 3.0f, -0.5f), 0.0f);
    EXPECT_EQ(nr::betai(2.0f, 3.0f, 0.0f), 0.0f);
    EXPECT_EQ(nr::betai(2.0f, 3.0f, 1.0f), 1.0f);
    EXPECT_TRUE(rec.logLines.isEmpty());
    EXPECT_TRUE(std::isnan(nr::betai(0.0f, 3.0f, 0.5f)));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: Bad a or b in routine betai"));
}

TEST(SpecialFunctions, InverseIncompleteBetaMatchesScipy)
{
    const auto rows =
        referenceRows(kHeader + "for a, b in [(1, 1), (0.5, 0.5), (0.5, 4), (3, 0.7), (2.5, 6), (15, 0.5), (40, 90)]:\n"
                                "    for p in [1e-8, 1e-3, 0.05, 0.5, 0.95, 0.9999]:\n"
                                "        out(p, a, b, sp.betaincinv(a, b, p))\n",
                      4);
    // Newton on a float betai: x is good to about single precision (plus 1e-9 near 0).
    expectRowsClose(rows, 2e-5, 1e-9, [](const auto& r) { return nr::invbetai(r[0], r[1], r[2]); });
    EXPECT_EQ(nr::invbetai(0.0, 2.0, 3.0), 0.0);
    EXPECT_EQ(nr::invbetai(-1.0, 2.0, 3.0), 0.0);
    EXPECT_EQ(nr::invbetai(1.0, 2.0, 3.0), 1.0);
}

TEST(SpecialFunctions, ErrorFunctionFamilyMatchesScipy)
{
    const auto rows = referenceRows(
        kHeader + "for x in [-6, -2.5, -1, -1e-3, 0, 1e-4, 0.3, 1, 2, 4.5, 9, 26]:\n"
                  "    out(x, sp.erf(x), sp.erfc(x), st.norm.pdf(x, 1.5, 2), st.norm.cdf(x, 1.5, 2))\n",
        5);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "x " << r[0]);
        // erf = 1 - erfc near 0: an absolute 1e-16 is the formula's floor.
        EXPECT_NEAR(nr::erf(r[0]), r[1], 1e-14 * std::fabs(r[1]) + 4e-16);
        EXPECT_NEAR(nr::erfc(r[0]), r[2], 1e-13 * r[2]);
        // Float polynomial (1.2e-7) and exp of a float argument near -x^2 (6e-8 x^2).
        if (r[2] > 1e-37) {
            EXPECT_NEAR(nr::erfcc(float(r[0])), r[2], 2e-7 * (1 + r[0] * r[0]) * r[2]);
        }
        // The density squares the standardised value in float: ~1e-7 z^2 relative.
        EXPECT_NEAR(nr::normaldist_p(r[0], 1.5, 2.0), r[3], 1e-6 * r[3]);
        EXPECT_NEAR(nr::normaldist_cdf(r[0], 1.5, 2.0), r[4], 1e-13 * r[4] + 1e-300);
    }
    EXPECT_DOUBLE_EQ(nr::erfc(0.0), 1.0);
    EXPECT_EQ(nr::erf(-0.7), -nr::erf(0.7));
    RecordingFeedback rec;
    EXPECT_TRUE(std::isnan(nr::erfccheb(-1.0)));
    EXPECT_EQ(rec.logLines, QStringList{"// ERROR: function erfccheb requires nonnegative argument"});
}

TEST(SpecialFunctions, InverseErrorFunctionsMatchScipy)
{
    const auto rows = referenceRows(
        kHeader + "for p in [1e-300, 1e-40, 1e-12, 1e-4, 0.05, 0.5, 0.999, 1.0, 1.3, 1.95, 2 - 1e-10]:\n"
                  "    out(p, sp.erfcinv(p), st.norm.ppf(p / 2.0, 0.5, 3))\n",
        3);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "p " << r[0]);
        // Two Newton steps from a four-digit start.
        EXPECT_NEAR(nr::inverfc(r[0]), r[1], 1e-10 * std::fabs(r[1]) + 1e-14);
        EXPECT_NEAR(nr::normaldist_invcdf(r[0] / 2.0, 0.5, 3.0), r[2], 1e-9 * std::fabs(r[2]) + 1e-12);
    }
    EXPECT_NEAR(nr::inverfc(1.0), 0.0, 1e-15);
    EXPECT_EQ(nr::inverfc(0.0), 100.0);
    EXPECT_EQ(nr::inverfc(2.0), -100.0);
    EXPECT_NEAR(nr::inverf(nr::erf(0.42)), 0.42, 1e-12);
    RecordingFeedback rec;
    EXPECT_TRUE(std::isnan(nr::normaldist_invcdf(1.0, 0.0, 1.0)));
    EXPECT_TRUE(std::isnan(nr::normaldist_p(0.0, 0.0, 0.0)));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: bad p value in function: normaldist_invcdr"));
    EXPECT_TRUE(rec.logLines.contains("// ERROR: bad sigma in function: normaldist_p"));
}

TEST(SpecialFunctions, StatisticToPMatchesScipy)
{
    // kind: 0 z, 1 t, 2 F, 3 r, 4 chi-square; two-tailed for z, t and r.
    const auto rows = referenceRows(
        kHeader +
            "for z in [0, 0.4, 1.959964, -3, 7, 12]: out(0, z, 0, 0, 2 * st.norm.sf(abs(z)))\n"
            "for df in [2, 3, 7, 30, 250]:\n"
            "    for t in [0, 0.006, 0.5, -2.1, 4, 9, 25]: out(1, t, df, 0, 2 * st.t.sf(abs(t), df))\n"
            "for d1, d2 in [(1, 5), (3, 20), (12, 4), (40, 200)]:\n"
            "    for f in [0.0004, 0.2, 1, 3.5, 12, 60]: out(2, f, d1, d2, st.f.sf(f, d1, d2))\n"
            "for df in [1, 4, 18, 120]:\n"
            "    for r in [0.0015, 0.05, -0.3, 0.6, 0.93, -0.999]:\n"
            "        t = r * np.sqrt(df / (1 - r * r)); out(3, r, df, 0, 2 * st.t.sf(abs(t), df))\n"
            "for df in [1, 2, 9, 60]:\n"
            "    for c in [0.01, 0.8, df, 3 * df + 10, 150]: out(4, c, df, 0, st.chi2.sf(c, df))\n",
        5);
    RecordingFeedback rec;
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r[0] << " value " << r[1] << " df " << r[2] << " " << r[3]);
        const auto df1 = static_cast<std::uint32_t>(r[2]);
        const auto df2 = static_cast<std::uint32_t>(r[3]);
        switch (static_cast<int>(r[0])) {
        case 0: EXPECT_NEAR(nr::z_to_p(r[1]), r[4], 1e-12 * r[4]); break;
        // t, F and r in double, also near p = 1, where the float tail was 3e-5 off.
        case 1: EXPECT_NEAR(nr::t_to_p(r[1], df1), r[4], 1e-10 * r[4]); break;
        case 2: EXPECT_NEAR(nr::F_to_p(r[1], df1, df2), r[4], 1e-10 * r[4]); break;
        case 3: EXPECT_NEAR(nr::r_to_p(r[1], df1), r[4], 1e-10 * r[4]); break;
        case 4: EXPECT_NEAR(nr::X2_to_p(float(r[1]), df1), r[4], 2e-5 * r[4] + 2e-7); break;
        }
    }
    EXPECT_TRUE(rec.logLines.isEmpty());
    EXPECT_EQ(nr::z_to_p(-1.5), nr::z_to_p(1.5));
    EXPECT_EQ(nr::r_to_p(0.0, 10), 1.0f);
    EXPECT_EQ(nr::r_to_p(1.0, 10), 0.0f);
    EXPECT_EQ(nr::r_to_p(1.2, 10), 0.0f);
    EXPECT_EQ(nr::r_to_p(-0.4, 10), nr::r_to_p(0.4, 10));
    EXPECT_EQ(nr::F_to_p(-2.0f, 3, 4), 1.0f);
    EXPECT_EQ(nr::t_to_p(0.0f, 12), 1.0f);
}

TEST(SpecialFunctions, PToStatisticMatchesScipy)
{
    // kind: 0 z, 1 t, 2 F, 3 r; the reference is the statistic.
    const auto rows = referenceRows(
        kHeader +
            "for p in [1e-12, 1e-5, 0.001, 0.05, 0.5, 0.97]:\n"
            "    out(0, p, 0, 0, st.norm.isf(p / 2))\n"
            "    for df in [2, 5, 30, 400]:\n"
            "        t = st.t.isf(p / 2, df); out(1, p, df, 0, t)\n"
            "        out(3, p, df, 0, t / np.sqrt(df + t * t))\n"
            "    for d1, d2 in [(1, 10), (4, 36), (20, 3)]: out(2, p, d1, d2, st.f.isf(p, d1, d2))\n",
        5);
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << r[0] << " p " << r[1] << " df " << r[2] << " " << r[3]);
        switch (static_cast<int>(r[0])) {
        case 0: EXPECT_NEAR(nr::p_to_z(r[1]), r[4], 1e-9 * r[4]); break;
        // Newton on a float betai: the statistic is good to about 1e-5 relative. Above
        // p = 0.5, 1 - x ~ t^2/df falls below float resolution, so those are not held to it.
        case 1:
            if (r[1] <= 0.5) {
                EXPECT_NEAR(nr::p_to_t(r[1], r[2]), r[4], 3e-5 * r[4]);
            }
            break;
        case 2: EXPECT_NEAR(nr::p_to_F(r[1], r[2], r[3]), r[4], 3e-5 * r[4]); break;
        // The 25-step search halves its step only on a change of direction: ~1e-4.
        case 3: EXPECT_NEAR(nr::p_to_r(float(r[1]), std::uint32_t(r[2])), r[4], 1e-4); break;
        }
    }
    EXPECT_NEAR(nr::p_to_r(nr::r_to_p(0.5, 20), 20), 0.5f, 1e-4);
    for (double p : {0.0, 1.0, -0.5, 2.0}) {
        EXPECT_EQ(nr::p_to_z(p), 0.0);
        EXPECT_EQ(nr::p_to_t(p, 10), 0.0);
        EXPECT_EQ(nr::p_to_F(p, 2, 10), 1.0);
    }
}

// Against the roots in 50-digit arithmetic (mpmath): the inverse t, F, r and
// z keep their relative precision from p 0.5 down to the smallest p a map
// holds, and past 0.5 up to 0.99.
TEST(SpecialFunctions, InversesHoldTheirDigitsDownToTinyP)
{
    SKIP_WITHOUT_PYTHON("mpmath");
    std::vector<TailRoot> queries;
    for (double p : {0.99, 0.9, 0.5, 0.1, 0.05, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-10, 1e-12, 1e-15,
                     1e-20, 1e-25, 1e-30}) {
        queries.push_back({TailRoot::Z, p});
        for (double df : {1, 2, 15, 60, 157, 475}) {
            queries.push_back({TailRoot::T, p, df});
            queries.push_back({TailRoot::R, double(float(p)), df});   // p_to_r takes a float p
        }
        for (const auto& [df1, df2] : std::initializer_list<std::pair<double, double>>{
                 {1, 20}, {2, 15}, {2, 60}, {2, 157}, {2, 475}, {3, 30}, {4, 100}})
            queries.push_back({TailRoot::F, p, df1, df2});
    }
    const std::vector<double> roots = tailRoots(queries);
    ASSERT_EQ(roots.size(), queries.size());
    for (size_t i = 0; i < queries.size(); ++i) {
        const TailRoot& q = queries[i];
        SCOPED_TRACE(testing::Message() << "kind " << q.kind << " p " << q.p << " df " << q.df1 << " " << q.df2);
        double ours = 0.0;
        switch (q.kind) {
        case TailRoot::Z: ours = nr::p_to_z(q.p); break;
        case TailRoot::T: ours = nr::p_to_t(q.p, q.df1); break;
        case TailRoot::F: ours = nr::p_to_F(q.p, q.df1, q.df2); break;
        case TailRoot::R: ours = nr::p_to_r(float(q.p), std::uint32_t(q.df1)); break;   // a float r
        }
        EXPECT_NEAR(ours, roots[i], 1e-6 * roots[i]);
    }
}

TEST(SpecialFunctions, ConversionsWithTooFewDegreesOfFreedomLogAndReturnOne)
{
    struct Case {
        std::function<float()> call;
        const char* log;
    };
    const Case cases[] = {
        {[] { return nr::t_to_p(3.0f, 1); }, "// ERROR - Can not compute \"p\" value for \"t\" value because df < 2."},
        {[] { return nr::t_to_p(3.0f, 0); }, "// ERROR - Can not compute \"p\" value for \"t\" value because df < 2."},
        {[] { return nr::F_to_p(3.0f, 2, 0); }, "// ERROR - Can not compute \"p\" value for \"F\" value because df < 1."},
        {[] { return nr::F_to_p(3.0f, 0, 5); }, "// ERROR - Can not compute \"p\" value for \"F\" value because df < 1."},
        {[] { return nr::r_to_p(0.3, 0); },
         "// ERROR - Can not compute \"p\" value from correlation value because n < 3."},
        {[] { return nr::X2_to_p(3.0f, 0); }, "// ERROR - Can not compute \"p\" value for \"X2\" value because df < 1."},
    };
    for (const Case& c : cases) {
        RecordingFeedback rec;
        EXPECT_EQ(c.call(), 1.0f) << c.log;
        EXPECT_EQ(rec.logLines, QStringList{QString::fromLatin1(c.log)});
    }
}

TEST(SpecialFunctions, KolmogorovSmirnovTailMatchesScipy)
{
    const auto rows =
        referenceRows(kHeader + "for l in [0.3, 0.5, 0.8, 1.36, 2, 3]: out(l, st.kstwobign.sf(l))\n", 2);
    // Float sum of alternating terms.
    expectRowsClose(rows, 1e-5, 1e-7, [](const auto& r) { return nr::probks(float(r[0])); });
    EXPECT_EQ(nr::probks(0.0f), 1.0f);
}

}  // namespace
