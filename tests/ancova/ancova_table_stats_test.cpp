// The table statistics of the ANCOVA dialog against statsmodels and scipy on
// float32 tables of 1000 + N(0, 1), the worked numbers, the error floors and
// the refusals.

#include "ancova/ancova_table_stats.h"
#include "foundation/recording_feedback.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>

namespace {

// One row of a test table, turned into a full design by designFor. The rows are filled by position
// in braces, so a new field belongs at the end with a default value, or existing rows shift their
// meaning.
struct TableCase {
    const char* name;
    int W;
    // The first W entries are used; the rest are written as 1. {3, 2, 1} with W = 2 gives 3 x 2 =
    // 6 values per subject.
    std::array<int, 3> levels;
    int n;
    std::vector<int> groups;   // 1-based; empty: no between factor
    int C = 0;
    // The covariates in the units a lab keeps them in: a plain score, an
    // age in days, a brain volume in mm^3 (the first covariate; a second one
    // is then the other of the two).
    enum Units { Score, Days, CubicMillimetres } units = Score;
};

// Makes a covariate that follows the dependent value (dy is its offset from 1000) plus noise z.
// With dy = 1 and z = 0 a score is 20.8, an age 365.25 x 51 = 18627.75, rounded to 18628 days, and
// a volume 1230000. The rounded units are whole numbers far below 2^24, so float holds them
// exactly.
float covariateIn(TableCase::Units units, double dy, double z)
{
    switch (units) {
    case TableCase::Days: return float(std::round(365.25 * (45.0 + 6.0 * dy + 10.0 * z)));
    case TableCase::CubicMillimetres: return float(std::round(1.2e6 + 3e4 * dy + 6e4 * z));
    default: return float(20.0 + 0.8 * dy + z);
    }
}

// Builds a reproducible design from a case and a seed. The random draws are taken in a fixed
// order: per subject the intercept, then the cells, and after all subjects the covariates. A draw
// added in between changes all data after it. The references are computed from the same design, so
// the tests do not depend on particular random values.
AncovaDesign designFor(const TableCase& k, unsigned seed)
{
    AncovaDesign d;
    d.nrOfWithinFactors = k.W;
    d.nrOfLevels = k.levels;
    d.nrOfSubjects = k.n;
    d.withinFactorNames = {QStringLiteral("Time"), QStringLiteral("Side"), QStringLiteral("Task")};
    // Without within factors this stays 1, which gives each subject a single dependent value.
    int cells = 1;
    for (int i = 0; i < k.W; ++i) {
        cells *= k.levels[size_t(i)];
        for (int l = 0; l < k.levels[size_t(i)]; ++l)
            d.levelNames[size_t(i)] << QStringLiteral("L%1").arg(l + 1);
    }
    if (!k.groups.empty()) {
        d.nrOfBetweenFactors = 1;
        // The group count is the highest id in use, so ids made here are in range by construction.
        // A test that wants an empty group or an id out of range overwrites nrOfGroups afterwards.
        d.nrOfGroups[0] = *std::max_element(k.groups.begin(), k.groups.end());
        d.betweenFactorNames[0] = QStringLiteral("Group");
        for (int g = 0; g < d.nrOfGroups[0]; ++g)
            d.groupNames[0] << QStringLiteral("G%1").arg(g + 1);
        d.groupingMatrix = QVector<int>(k.groups.begin(), k.groups.end());
    }
    std::mt19937 rng(seed);
    std::normal_distribution<double> z(0.0, 1.0);
    for (int s = 0; s < k.n; ++s) {
        // Drawn once per subject and added to all its cells, so the cells of one subject are
        // correlated. That makes the error between subjects differ from the error within subjects.
        const double subject = 2.0 * z(rng);   // a random subject intercept
        // Cells are appended subject by subject. Before the random parts, the second cell of a
        // subject in group 2 is 1000 + 0.4 + 1.0 = 1001.4.
        for (int c = 0; c < cells; ++c)
            d.dependentDataMatrix.push_back(
                float(1000.0 + 0.4 * c + (k.groups.empty() ? 0.0 : 0.5 * k.groups[size_t(s)]) + subject + z(rng)));
    }
    d.nrOfCovariates = k.C;
    for (int c = 0; c < k.C; ++c)
        d.covariateNames << QStringLiteral("Cov%1").arg(c + 1);
    // Covariates are stored subject by subject too: covariate c of subject s is at s * C + c, and
    // tests that overwrite single values rely on this.
    for (int s = 0; s < k.n; ++s)
        for (int c = 0; c < k.C; ++c) {   // related to the dependent value
            // In a Days case the first covariate is in days and the second in mm^3, so one model
            // holds columns of very different size. Score applies to all covariates.
            const TableCase::Units units =
                c == 0 || k.units == TableCase::Score
                    ? k.units
                    : (k.units == TableCase::Days ? TableCase::CubicMillimetres : TableCase::Days);
            // Index s picks the value of subject s only if there is one cell per subject. The
            // cases with covariates therefore have W = 0.
            d.covariatesMatrix.push_back(covariateIn(units, d.dependentDataMatrix[s] - 1000.0, z(rng)));
        }
    return d;
}


// The tolerance is relative for references above 1 in size and absolute below that: a reference of
// 500 allows 5e-4, one of 0.02 allows 1e-6. Without the lower bound a reference close to 0 would
// demand an impossible match.
void near(double ours, double ref, const char* what, double rel = 1e-6)
{
    EXPECT_NEAR(ours, ref, rel * std::max(1.0, std::fabs(ref))) << what;
}

// p in double: 1e-7 of p, however close to 1 (a float tail was 3e-5 off there).
void nearP(double ours, double ref, const char* what) { EXPECT_NEAR(ours, ref, 1e-7 * std::max(ref, 1e-3)) << what; }

// Finds a row by its label, so a check does not depend on the row order. The first match wins, and
// the returned reference lives as long as the vector passed in.
const AncovaTableRow& byLabel(const std::vector<AncovaTableRow>& rows, const QString& label)
{
    for (const AncovaTableRow& r : rows)
        if (r.label == label)
            return r;
    // A fatal assertion needs a function returning void, so this records a failure and goes on
    // with the first row. The rows must not be empty, as front() has nothing to return then.
    ADD_FAILURE() << "no row " << label.toStdString();
    return rows.front();
}

} // namespace

// Compares designs of one, two and three within factors. An effect exists for each factor and each
// combination of factors: 1, 3 and 7 effects.
TEST(AncovaTableStats, RepeatedMeasuresMatchAnovaRM)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "pandas", "statsmodels");
    const TableCase cases[] = {
        {"one within", 1, {3, 1, 1}, 5, {}},
        {"two within", 2, {3, 2, 1}, 5, {}},
        {"three within", 3, {3, 2, 2}, 5, {}},
    };
    QTemporaryDir dir;
    std::vector<std::pair<QString, AncovaDesign>> designs;
    for (const TableCase& k : cases)
        designs.push_back({QStringLiteral("rm"), designFor(k, 3 + unsigned(k.W))});
    // All designs go out in one call and the references come back in the same order, so refs[c],
    // designs[c] and cases[c] belong together.
    const auto refs = tableReferences(designs, dir);
    for (size_t c = 0; c < std::size(cases); ++c) {
        const TableCase& k = cases[c];
        SCOPED_TRACE(k.name);
        const AncovaDesign& d = designs[c].second;
        AncovaRepeatedResult r;
        QString note, message;
        ASSERT_TRUE(computeTableRepeatedAnova(d, r, note, message)) << message.toStdString();
        const auto& ref = refs[c];
        // The five lists are the effect sums of squares, F, p, the error sums of squares and the
        // cell means.
        ASSERT_EQ(ref.size(), 5u);
        const size_t E = ref[0].size();
        // The rows are E effects, then their E error rows in the same order, then within, between
        // and total. Three within factors give 2 x 7 + 3 = 17 rows.
        ASSERT_EQ(r.rows.size(), 2 * E + 3);
        for (size_t e = 0; e < E; ++e) {
            near(r.rows[e].ss, ref[0][e], "effect SS");
            near(r.rows[e].F, ref[1][e], "F");
            nearP(r.rows[e].p, ref[2][e], "p");
            near(r.rows[E + e].ss, ref[3][e], "error SS");
            // The reference has no error mean square. As F is the effect mean square divided by
            // the error mean square, dividing the former by F must give back the row E places
            // further on.
            near(r.rows[e].ms / r.rows[e].F, r.rows[E + e].ms, "error MS");
        }
        ASSERT_EQ(r.cellMeans.size(), ref[4].size());
        // This c counts cells and hides the case index of the outer loop, so refs[c] must not be
        // read in here; ref was taken before.
        for (size_t c = 0; c < r.cellMeans.size(); ++c)
            near(r.cellMeans[c], ref[4][c], "cell mean");
        // Within + between = total.
        const double total = r.rows.back().ss;
        near(r.rows[2 * E].ss + r.rows[2 * E + 1].ss, total, "within + between");
        // One less than the number of values: 5 subjects with 3 cells give 14, with 3 x 2 x 2
        // cells 59.
        EXPECT_EQ(r.rows.back().df, k.n * int(r.cellMeans.size()) - 1);
        // The design with one within factor comes with a note; those with two or three leave it
        // empty.
        EXPECT_EQ(note.isEmpty(), k.W != 1);
    }
}

// Checks the mixed design, one between factor with one or two within factors, both for equal and
// for unequal groups. Unequal groups matter because shortcuts that hold for balanced data fail
// there.
TEST(AncovaTableStats, MixedMatchesStrataAndMixedLM)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "pandas", "statsmodels");
    // Three subjects in group 1 and five in group 2; the list below moves the last subject to
    // group 1, which gives four and four.
    const std::vector<int> groups35{1, 2, 1, 2, 2, 1, 2, 2};
    const std::vector<int> groups44{1, 2, 1, 2, 2, 1, 2, 1};
    const TableCase cases[] = {
        {"one within, groups of 3 and 5", 1, {3, 1, 1}, 8, groups35},
        {"one within, balanced", 1, {3, 1, 1}, 8, groups44},
        {"two within, groups of 3 and 5", 2, {2, 3, 1}, 8, groups35},
    };
    QTemporaryDir dir;
    std::vector<std::pair<QString, AncovaDesign>> designs;
    // All cases share the seed. The two designs with one within factor thus have the same draws
    // and differ only in the group offset of the last subject.
    for (const TableCase& k : cases)
        designs.push_back({QStringLiteral("mixed"), designFor(k, 17)});
    const auto refs = tableReferences(designs, dir);
    for (size_t c = 0; c < std::size(cases); ++c) {
        const TableCase& k = cases[c];
        SCOPED_TRACE(k.name);
        const AncovaDesign& d = designs[c].second;
        AncovaRepeatedResult r;
        // The old text must be gone after the call, which shows that the note is cleared and not
        // just left alone.
        QString note = QStringLiteral("old"), message;
        ASSERT_TRUE(computeTableMixedAnova(d, r, note, message)) << message.toStdString();
        EXPECT_TRUE(note.isEmpty());
        const auto& ref = refs[c];
        ASSERT_GE(ref.size(), 3u);
        // The between factor takes the letter after the within factors: B after A, C after A and
        // B.
        const QString g = k.W == 1 ? QStringLiteral("B") : QStringLiteral("C");
        // Reference order: G, S/G, then per within effect: effect, x G, error.
        QStringList labels{QStringLiteral("Factor %1 \"Group\"").arg(g),
                           QStringLiteral("Error (Subjects within factor %1)").arg(g)};
        const QStringList effects = k.W == 1 ? QStringList{QStringLiteral("A")}
                                             : QStringList{QStringLiteral("A"), QStringLiteral("B"),
                                                           QStringLiteral("A x B")};
        const QStringList names{QStringLiteral("Time"), QStringLiteral("Side")};
        for (int e = 0; e < effects.size(); ++e) {
            // Main effects carry their name, interactions just the letters. With two within
            // factors the first pass adds Factor A "Time", A x C and Error (A x Subjects); the
            // third adds A x B, A x B x C and Error (A x B x Subjects).
            labels << (e < 2 && effects[e].size() == 1 ? QStringLiteral("Factor %1 \"%2\"").arg(effects[e], names[e])
                                                       : effects[e])
                   << effects[e] + QStringLiteral(" x ") + g << QStringLiteral("Error (%1 x Subjects)").arg(effects[e]);
        }
        // Two between rows and three rows per within effect: 5 labels for one within factor, 11
        // for two.
        ASSERT_EQ(ref[0].size(), size_t(labels.size()));
        for (int i = 0; i < labels.size(); ++i)
            near(byLabel(r.rows, labels[i]).ss, ref[0][size_t(i)], labels[i].toLatin1().constData());
        // F and p of the effects.
        QStringList tested{labels[0]};
        // Each effect starts at 2 + 3e, followed by its interaction with the group. The error row
        // at 4 + 3e is left out, as it has no F or p.
        for (int e = 0; e < effects.size(); ++e)
            tested << labels[2 + 3 * e] << labels[3 + 3 * e];
        for (int i = 0; i < tested.size(); ++i) {
            const AncovaTableRow& row = byLabel(r.rows, tested[i]);
            // The second reference list alternates F and p, so the row tested at i = 1 has its F
            // at index 2 and its p at index 3.
            near(row.F, ref[1][size_t(2 * i)], tested[i].toLatin1().constData());
            nearP(row.p, ref[1][size_t(2 * i + 1)], tested[i].toLatin1().constData());
        }
        ASSERT_EQ(r.cellMeans.size(), ref[2].size());
        for (size_t c = 0; c < r.cellMeans.size(); ++c)
            near(r.cellMeans[c], ref[2][c], "cell mean");
        // The fourth list is optional, hence the size check. The tolerance is wider because
        // MixedLM finds its estimate by an iterative fit, while the table's mean square comes
        // straight from sums.
        if (ref.size() > 3) // REML scale of a random subject intercept = the A x S/G mean square
            near(byLabel(r.rows, QStringLiteral("Error (A x Subjects)")).ms, ref[3][0], "MixedLM scale", 1e-5);
    }
}

// Covers the designs without within factors: one sample against 0, three groups, and correlations
// with three covariates. Each block reads its own reference entry, so the order of the designs
// list is fixed.
TEST(AncovaTableStats, TTestOneWayAndCorrelationsMatchScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "pandas", "statsmodels");
    QTemporaryDir dir;
    // Seed 8, ten subjects, three covariates. The third one is overwritten before the design is
    // copied into the list below, so the reference script and the computation get the same data.
    AncovaDesign correlated = designFor({"correlation", 0, {1, 1, 1}, 10, {}, 3}, 8);
    for (int s = 0; s < 10; ++s)   // a covariate without variance: r 0, p 1
        correlated.covariatesMatrix[s * 3 + 2] = 4.0f;
    const std::vector<std::pair<QString, AncovaDesign>> designs{
        {QStringLiteral("t"), designFor({"t", 0, {1, 1, 1}, 9, {}}, 5)},
        {QStringLiteral("oneway"), designFor({"one-way", 0, {1, 1, 1}, 11, {1, 2, 3, 1, 2, 3, 3, 3, 1, 2, 2}}, 6)},
        {QStringLiteral("corr"), correlated},
    };
    const auto refs = tableReferences(designs, dir);
    {
        const AncovaDesign& d = designs[0].second;
        AncovaTTestResult r;
        QString note = QStringLiteral("old"), message;
        ASSERT_TRUE(computeTableTTest(d, r, note, message));
        EXPECT_TRUE(note.isEmpty());
        const auto& ref = refs[0];
        // One list with the mean, t and p, in this order.
        ASSERT_EQ(ref.size(), 1u);
        near(r.mean, ref[0][0], "mean");
        near(r.t, ref[0][1], "t");
        nearP(r.p, ref[0][2], "p");
        // Nine subjects less one for the mean.
        EXPECT_EQ(r.df, 8);
    }
    {
        const AncovaDesign& d = designs[1].second;
        AncovaOneWayResult r;
        QString note, message;
        ASSERT_TRUE(computeTableOneWayAnova(d, r, note, message));
        const auto& ref = refs[1];
        ASSERT_EQ(ref.size(), 2u);
        near(r.treatments.ss, ref[0][0], "SS treatments");
        near(r.error.ss, ref[0][1], "SS error");
        // The reference lists no total; it is the sum of the treatment and error parts.
        near(r.total.ss, ref[0][0] + ref[0][1], "SS total");
        near(r.treatments.F, ref[0][2], "F");
        nearP(r.treatments.p, ref[0][3], "p");
        for (size_t g = 0; g < 3; ++g)
            near(r.means[g], ref[1][g], "group mean");
        // Only the start of the note is compared, as the distance after it depends on the data.
        // The less-than sign is written as an HTML entity, so the note has to stay HTML text.
        EXPECT_TRUE(note.startsWith(QStringLiteral("Scheffe critical distance between means - p &lt; 0.05: ")));
    }
    {
        const AncovaDesign& d = designs[2].second;
        AncovaCorrelationResult r;
        QString note = QStringLiteral("old"), message;
        ASSERT_TRUE(computeTableCorrelations(d, r, note, message));
        EXPECT_TRUE(note.isEmpty());
        const auto& ref = refs[2];
        ASSERT_EQ(ref.size(), 2u);
        // Ten subjects less two, one each for the intercept and the slope of the line behind a
        // correlation.
        EXPECT_EQ(r.df, 8);
        // The loop stops before the third covariate: a correlation with a constant is 0 / 0, so
        // there is no reference value to compare with.
        for (size_t c = 0; c < 2; ++c) {
            near(r.r[c], ref[0][c], "r");
            nearP(r.p[c], ref[1][c], "p");
        }
        // Compared exactly, because a constant covariate has to give these fixed values and not
        // NaN or a rounding remainder.
        EXPECT_EQ(r.r[2], 0.0);
        EXPECT_EQ(r.p[2], 1.0);
    }
}

// Checks the group test, the test of equal slopes, adjusted means, pairwise comparisons and
// covariate terms against least squares fits. The cases vary group sizes, rank and covariate
// units, since each of these can change which model columns count.
TEST(AncovaTableStats, AncovaMatchesOls)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "pandas", "statsmodels");
    const TableCase cases[] = {
        {"two groups, one covariate", 0, {1, 1, 1}, 12, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 2}, 1},
        {"three groups, two covariates", 0, {1, 1, 1}, 15, {1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 1, 2, 1, 1, 2}, 2},
        {"three groups, one covariate", 0, {1, 1, 1}, 14, {1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 1, 2, 3, 1}, 1},
        // Full rank, but the slope terms are not (group 3 has no slope of its own): no singular box.
        {"a group of one subject", 0, {1, 1, 1}, 13, {2, 1, 2, 1, 3, 2, 1, 2, 1, 2, 1, 2, 1}, 1},
        // Covariates a thousand to a million times the spread of the group
        // columns: every direction of the full-rank model is kept.
        {"age in days", 0, {1, 1, 1}, 18, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 1, 2}, 1, TableCase::Days},
        {"brain volume in mm^3", 0, {1, 1, 1}, 14, {1, 2, 1, 2, 1, 2, 1, 2, 1, 2, 2, 1, 1, 2}, 1,
         TableCase::CubicMillimetres},
        {"days and mm^3 together", 0, {1, 1, 1}, 20, {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 1}, 2,
         TableCase::Days},
    };
    QTemporaryDir dir;
    std::vector<std::pair<QString, AncovaDesign>> designs;
    // Kept in step with designs because the extra design below has no row in cases. A design
    // pushed without its groups would shift all later ones.
    std::vector<std::vector<int>> groupsOf;
    for (const TableCase& k : cases) {
        designs.push_back({QStringLiteral("ancova"), designFor(k, 21)});
        groupsOf.push_back(k.groups);
    }
    // Groups of 6, 5, 3 and 2 with two covariates: the slope terms have rank
    // 11 of 12 (the group of two leaves no room for two slopes), one of them
    // with a small but real spread; the test of equal slopes has F(5, 5).
    {
        TableCase k{"groups 6/5/3/2, two covariates", 0, {1, 1, 1}, 16,
                    {1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3, 4, 4}, 2};
        // Here designFor supplies the names, counts and groups; both data matrices are replaced by
        // fixed values next. The covariates come in pairs, so the first subject has 22.1 and 21.0.
        AncovaDesign d = designFor(k, 1);
        d.covariatesMatrix = {22.1f, 21.0f, 28.0f, 17.0f, 15.2f, 23.1f, 22.9f, 18.4f, 19.8f, 19.0f, 21.6f,
                              18.7f, 22.1f, 22.1f, 19.5f, 18.8f, 23.3f, 21.4f, 25.1f, 18.7f, 20.4f, 18.6f,
                              20.8f, 21.8f, 19.5f, 22.1f, 22.3f, 21.5f, 17.9f, 17.2f, 20.5f, 20.3f};
        d.dependentDataMatrix = {13.948f, 17.576f, 10.422f, 16.350f, 15.336f, 15.300f, 14.267f, 13.725f,
                                 16.379f, 18.975f, 15.293f, 13.427f, 12.962f, 17.100f, 15.193f, 13.628f};
        designs.push_back({QStringLiteral("ancova"), d});
        groupsOf.push_back(k.groups);
    }
    const auto refs = tableReferences(designs, dir);
    ASSERT_EQ(refs.size(), designs.size());
    for (size_t c = 0; c < designs.size(); ++c) {
        // The last index lies past the end of cases, so its name has to be given separately.
        SCOPED_TRACE(c < std::size(cases) ? cases[c].name : "groups 6/5/3/2, two covariates");
        const std::vector<int>& groups = groupsOf[c];
        const AncovaDesign& d = designs[c].second;
        AncovaCovarianceResult r;
        QString note, message;
        // The recorder is not passed to the computation, but it must exist before the call for the
        // check on messages to mean anything.
        RecordingFeedback feedback;
        ASSERT_TRUE(computeTableAncova(d, r, note, message)) << message.toStdString();
        EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("singular")));
        const auto& ref = refs[c];
        ASSERT_GE(ref.size(), 5u);
        near(r.treatments.ss, ref[0][0], "SS treatments");
        near(r.error.ss, ref[0][1], "SSE");
        near(r.treatments.F, ref[0][2], "F");
        nearP(r.treatments.p, ref[0][3], "p");
        near(r.total.ss, ref[0][4], "adjusted total");
        near(r.FS, ref[0][5], "slopes F");
        nearP(r.pS, ref[0][6], "slopes p");
        // The list goes on with the two df of the slopes test, then F, p and df of the type-III
        // test. The group F and p are thus held against two separate reference values.
        ASSERT_GE(ref[0].size(), 12u);
        // The df is the rank gained by giving each group its own slopes. Groups of 6, 5, 3 and 2
        // with two covariates: rank 11 less the 6 columns of the common-slope model is 5, and 16 -
        // 11 = 5 remain for the error. Counting columns instead of rank would give 6 and 4.
        EXPECT_EQ(r.dfS, int(ref[0][7])) << "slopes df";
        EXPECT_EQ(r.dfSE, int(ref[0][8])) << "slopes error df";
        near(r.treatments.F, ref[0][9], "type-III F");
        nearP(r.treatments.p, ref[0][10], "type-III p");
        EXPECT_EQ(r.treatments.df, int(ref[0][11])) << "groups df";
        EXPECT_EQ(r.error.df, d.nrOfSubjects - r.P) << "error df";
        for (int g = 0; g < r.G; ++g)
            near(r.adjustedMeans[size_t(g)], ref[1][size_t(g)], "adjusted mean");
        // The third list holds t and the fourth p per pair of groups, so the pairs have to come in
        // the order of the reference, and a reversed pair would show as a wrong sign of t.
        ASSERT_EQ(r.pairs.size(), ref[2].size());
        for (size_t i = 0; i < r.pairs.size(); ++i) {
            near(r.pairs[i].t, ref[2][i], "pair t");
            nearP(r.pairs[i].p, ref[3][i], "pair p");
        }
        if (r.G == 2) // t^2 = F for two groups
            near(r.pairs[0].t * r.pairs[0].t, r.treatments.F, "t^2 = F");
        for (int c = 0; c < r.C; ++c) {
            // The fifth list has three blocks, coefficients, t and p, each as long as the number
            // of covariates. With two covariates they start at 0, 2 and 4.
            near(r.covariates[size_t(c)].coefficient, ref[4][size_t(c)], "coefficient");
            near(r.covariates[size_t(c)].t, ref[4][size_t(r.C + c)], "covariate t");
            nearP(r.covariates[size_t(c)].p, ref[4][size_t(2 * r.C + c)], "covariate p");
        }
        if (r.C == 1) {
            // With a single covariate a sixth list follows: one slope per group and then the mean
            // slope.
            ASSERT_EQ(ref.size(), 6u);
            for (int g = 0; g < r.G; ++g)   // a group of one subject has no slope to compare
                if (std::count(groups.begin(), groups.end(), g + 1) > 1)
                    near(r.groupSlopes[size_t(g)], ref[5][size_t(g)], "group slope");
            near(r.meanSlope, ref[5][size_t(r.G)], "mean slope");
            const auto curves = ancovaScatterCurves(d, r);
            ASSERT_EQ(curves.size(), size_t(3 * r.G));
            // The first curves are coloured by group, red then green; the next set starts with
            // yellow and white. With two groups these are indices 0, 1, 2 and 3 of six curves.
            EXPECT_EQ(curves[0].rgb, 0xff0000u);
            EXPECT_EQ(curves[1].rgb, 0x00ff00u);
            EXPECT_EQ(curves[size_t(r.G)].rgb, 0xffff00u);
            EXPECT_EQ(curves[size_t(r.G + 1)].rgb, 0xffffffu);
        }
        EXPECT_TRUE(note.startsWith(QStringLiteral("Scheffe critical distance between means - p &lt; 0.05: ")));
    }
}

// Small inputs that can be checked by hand, and the limits below which a result is marked
// undefined. It runs without Python.
TEST(AncovaTableStats, WorkedNumbersAndFloors)
{
    AncovaDesign t;
    t.nrOfSubjects = 3;
    t.dependentDataMatrix = {1.0f, 2.0f, 3.0f};
    AncovaTTestResult tr;
    QString note, message;
    ASSERT_TRUE(computeTableTTest(t, tr, note, message));
    // The mean is 2 and the standard deviation 1, so t = 2 / (1 / sqrt(3)) = 3.4641.
    EXPECT_NEAR(tr.t, 3.464102, 1e-6);
    EXPECT_EQ(tr.df, 2);
    EXPECT_FALSE(tr.undefined);
    // The same non-zero effect in every subject: no variance, t undefined.
    t.dependentDataMatrix = {1000.1f, 1000.1f, 1000.1f};
    // A sample without variance is no refusal: the call succeeds and the result carries the
    // undefined flag.
    ASSERT_TRUE(computeTableTTest(t, tr, note, message));
    EXPECT_TRUE(tr.undefined);

    AncovaDesign a;
    a.nrOfSubjects = 4;
    a.nrOfBetweenFactors = 1;
    a.nrOfGroups[0] = 2;
    a.dependentDataMatrix = {1.0f, 2.0f, 3.0f, 4.0f};
    a.groupingMatrix = {1, 1, 2, 2};
    AncovaOneWayResult ar;
    ASSERT_TRUE(computeTableOneWayAnova(a, ar, note, message));
    // The group means are 1.5 and 3.5 around a grand mean of 2.5. Treatments: 4 values x 1^2 = 4.
    // Error: 4 values x 0.5^2 = 1. F = (4 / 1) / (1 / 2) = 8.
    EXPECT_DOUBLE_EQ(ar.treatments.ss, 4.0);
    EXPECT_DOUBLE_EQ(ar.error.ss, 1.0);
    EXPECT_DOUBLE_EQ(ar.total.ss, 5.0);
    EXPECT_DOUBLE_EQ(ar.treatments.F, 8.0);
    EXPECT_DOUBLE_EQ(ar.means[0], 1.5);
    EXPECT_DOUBLE_EQ(ar.means[1], 3.5);
    // Scheffe distance of the two groups of 2: sqrt(1 * F05 * 0.5 * (1/2 + 1/2)).
    // F(1, 2) is t(2)^2, whose two-tailed p is 1 - t / sqrt(2 + t^2).
    const double c = 1.0 - double(0.05f), F05 = 2.0 * c * c / (1.0 - c * c);
    EXPECT_NEAR(ar.d05, std::sqrt(F05 * 0.5), 1e-6);
    // Values equal within each group: the error mean square is 0, F and p undefined.
    a.dependentDataMatrix = {1.0f, 1.0f, 3.0f, 3.0f};
    ASSERT_TRUE(computeTableOneWayAnova(a, ar, note, message));
    EXPECT_TRUE(ar.treatments.undefined);

    struct Floor { double ms, floor; bool below; };
    // The comparison is strict, so a value on the floor still counts. 9.9999998e-6 and 1e-5 round
    // to the same float, so the second row passes only if the test is done in double. The third
    // shows that the between floor is lower. NaN compares false and is not reported as too small.
    const Floor floors[] = {
        {1e-5, kAncovaWithinMsFloor, false},                  // exactly the floor: computed
        {9.9999998e-6, kAncovaWithinMsFloor, true},           // within effects
        {9.9999998e-6, kAncovaBetweenMsFloor, false},         // between effect
        {std::nan(""), kAncovaWithinMsFloor, false},
    };
    for (const Floor& f : floors)
        EXPECT_EQ(ancovaErrorTooSmall(f.ms, f.floor), f.below) << f.ms << " " << f.floor;

    // All values equal: every within effect undefined.
    AncovaDesign rm;
    rm.nrOfWithinFactors = 1;
    rm.nrOfLevels = {2, 1, 1};
    rm.nrOfSubjects = 2;
    rm.withinFactorNames[0] = QStringLiteral("Time");
    rm.dependentDataMatrix = {1.0f, 1.0f, 1.0f, 1.0f};
    AncovaRepeatedResult rr;
    ASSERT_TRUE(computeTableRepeatedAnova(rm, rr, note, message));
    // The flag replaces F and p, but the df are still filled in: 2 - 1 = 1 for the effect and (2 -
    // 1) x (2 - 1) = 1 for its error. The critical distance is exactly 0.
    EXPECT_TRUE(rr.rows[0].undefined);
    EXPECT_EQ(rr.rows[0].df, 1);
    EXPECT_EQ(rr.rows[1].df, 1);
    EXPECT_EQ(rr.d05, 0.0);
}

// Each refusal must return false, leave the expected message and clear the note. The texts are
// compared in full, so a reworded message has to be changed here as well.
TEST(AncovaTableStats, RefusesBadGroupsAndTooFewSubjects)
{
    struct Case {
        const char* name;
        std::vector<int> groups;
        int C;
        QString message;
    };
    const QString emptyGroup = QStringLiteral("WARNING: Group \"2\" has no subjects, please adjust table!");
    const Case cases[] = {
        {"group 0, one-way", {1, 2, 0, 1, 2, 1}, 0, QStringLiteral("WARNING: Group id \"0\" out of range, please adjust table!")},
        {"group G + 1, one-way", {1, 2, 3, 1, 2, 1}, 0, QStringLiteral("WARNING: Group id \"3\" out of range, please adjust table!")},
        {"empty group, one-way", {1, 1, 1, 1, 1, 1}, 0, emptyGroup},
        {"group 0, ANCOVA", {1, 2, 0, 1, 2, 1}, 1, QStringLiteral("ERROR: group \"0\" out of range!")},
        {"empty group, ANCOVA", {1, 1, 1, 1, 1, 1}, 1, emptyGroup},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        AncovaDesign d = designFor({k.name, 0, {1, 1, 1}, 6, k.groups, k.C}, 2);
        // Fixes the count at two groups. designFor would take 3 from the id 3 and make it valid,
        // or 1 from a list of ones, and group 2 would not be empty but absent.
        d.nrOfGroups[0] = 2;
        QString note = QStringLiteral("old"), message;
        // The number of covariates chooses the analysis: none runs the one-way ANOVA, one the
        // ANCOVA.
        if (k.C == 0) {
            AncovaOneWayResult r;
            EXPECT_FALSE(computeTableOneWayAnova(d, r, note, message));
        } else {
            AncovaCovarianceResult r;
            EXPECT_FALSE(computeTableAncova(d, r, note, message));
        }
        EXPECT_EQ(message, k.message);
        EXPECT_TRUE(note.isEmpty());
    }
    // A covariate with one value for every subject is named and refused by
    // the ANCOVA, alone and beside a covariate that varies (the correlations
    // give it r 0, p 1).
    for (const int C : {1, 2}) {
        SCOPED_TRACE(C);
        AncovaDesign d = designFor({"constant covariate", 0, {1, 1, 1}, 16, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, C}, 4);
        // Overwrites the last covariate: with C = 2 the second subject's is at 1 x 2 + 1 = 3. The
        // message must name Cov2 then and leave out the varying Cov1.
        for (int s = 0; s < d.nrOfSubjects; ++s)
            d.covariatesMatrix[s * C + C - 1] = 37.0f;
        const QString want = QStringLiteral("ERROR: The covariate \"Cov%1\" has the same value for every subject; it "
                                            "can not be part of the model.").arg(C);
        QString note = QStringLiteral("old"), message;
        AncovaCovarianceResult r;
        EXPECT_FALSE(computeTableAncova(d, r, note, message));
        EXPECT_EQ(message, want);
        EXPECT_TRUE(note.isEmpty());
    }
    // A covariate that is not a finite number is named with its subject.
    struct NonFinite { int C, subject, covariate; float value; };
    // Subject and covariate are 0-based here and 1-based in the message: {2, 11, 1} writes index
    // 11 x 2 + 1 = 23 and is reported as Cov2 of subject 12.
    for (const NonFinite& k : {NonFinite{1, 2, 0, std::nanf("")}, NonFinite{2, 11, 1, INFINITY},
                               NonFinite{2, 0, 1, -INFINITY}}) {
        SCOPED_TRACE(k.value);
        AncovaDesign d = designFor({"non-finite", 0, {1, 1, 1}, 16, {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1}, k.C}, 4);
        d.covariatesMatrix[k.subject * k.C + k.covariate] = k.value;
        QString note = QStringLiteral("old"), message;
        AncovaCovarianceResult r;
        EXPECT_FALSE(computeTableAncova(d, r, note, message));
        EXPECT_EQ(message, QStringLiteral("ERROR: The covariate \"Cov%1\" of subject %2 is not a finite number.")
                               .arg(k.covariate + 1)
                               .arg(k.subject + 1));
        EXPECT_TRUE(note.isEmpty());
    }
    // Mixed designs refuse a group id out of range with the same warning.
    AncovaDesign m = designFor({"mixed", 1, {2, 1, 1}, 4, {1, 2, 5, 1}}, 2);
    // designFor took 5 groups from the highest id; with 2, the id 5 is out of range.
    m.nrOfGroups[0] = 2;
    AncovaRepeatedResult mr;
    QString note, message;
    EXPECT_FALSE(computeTableMixedAnova(m, mr, note, message));
    EXPECT_EQ(message, QStringLiteral("WARNING: Group id \"5\" out of range, please adjust table!"));
    // ANCOVA with N <= P: refused with a message; N = 3 one-way: silent.
    AncovaDesign small = designFor({"small", 0, {1, 1, 1}, 3, {1, 2, 1}, 1}, 2);
    AncovaCovarianceResult cr;
    // Three subjects face three model columns, two for the groups and one for the covariate, which
    // leaves no df for the error.
    EXPECT_FALSE(computeTableAncova(small, cr, note, message));
    EXPECT_FALSE(message.isEmpty());
    small.nrOfCovariates = 0;
    AncovaOneWayResult orr;
    // The message still holds the text of the ANCOVA refusal, so finding it empty shows that this
    // call clears it.
    EXPECT_FALSE(computeTableOneWayAnova(small, orr, note, message));
    EXPECT_TRUE(message.isEmpty());
    // N = Q: the slopes test is not testable.
    AncovaDesign q = designFor({"slopes", 0, {1, 1, 1}, 4, {1, 2, 1, 2}, 1}, 2);
    // Two groups with a common slope take 3 columns and leave 1 df for 4 subjects, so the ANCOVA
    // itself is computed. Separate slopes take 4 columns and leave none.
    ASSERT_TRUE(computeTableAncova(q, cr, note, message)) << message.toStdString();
    EXPECT_FALSE(cr.slopesTestable);
    // Covariates the groups or the other covariates determine: fitted by the column count, a dose of
    // 10 x group + 5 gave F(2, 12) 0.169 where the rank gives F(1, 13) 0.366, Age twice F(2, 11) 5.467 for
    // F(2, 12) 5.964. Refused by name, each where numpy's rank of the model falls short of its columns.
    SKIP_WITHOUT_PYTHON("numpy");
    {
        // Describes covariates built from the group and from earlier covariates. A row of zero
        // weights keeps the random values that designFor made.
        struct Dependent {
            const char* name;
            QStringList covariates;
            std::vector<std::array<float, 3>> weights;   // per covariate: of the group, of Cov1, of Cov2 (+ 5)
            QString message;
        };
        // With weights {3, 1, 0}, a subject of group 2 aged 21 gets 3 x 2 + 21 + 5 = 32. The
        // constant 5 is covered by the intercept, so it does not make a covariate independent.
        const Dependent rows[] = {
            {"dose of the group", {"Dose"}, {{10, 0, 0}},
             QStringLiteral("ERROR: The covariate \"Dose\" is determined by the groups.")},
            {"Age twice", {"Age", "Age (copy)"}, {{0, 0, 0}, {0, 1, 0}},
             QStringLiteral("ERROR: The covariate \"Age (copy)\" is a linear combination of \"Age\".")},
            {"Age, IQ and their sum", {"Age", "IQ", "AgePlusIQ"}, {{0, 0, 0}, {0, 0, 0}, {0, 1, 1}},
             QStringLiteral("ERROR: The covariate \"AgePlusIQ\" is a linear combination of \"Age\", \"IQ\".")},
            {"the group plus Age", {"Age", "AgePlusGroup"}, {{0, 0, 0}, {3, 1, 0}},
             QStringLiteral("ERROR: The covariate \"AgePlusGroup\" is determined by the groups and \"Age\".")},
        };
        // The same list is written out in the Python script below; the two must be changed
        // together, or the rank is taken of another model.
        const std::vector<int> groups{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1};
        for (const Dependent& k : rows) {
            SCOPED_TRACE(k.name);
            const int C = int(k.covariates.size());
            AncovaDesign d = designFor({k.name, 0, {1, 1, 1}, 16, groups, C}, 4);
            d.covariateNames = k.covariates;
            QString columns;
            for (int s = 0; s < d.nrOfSubjects; ++s) {
                for (int c = 0; c < C; ++c) {
                    const auto& w = k.weights[size_t(c)];
                    float& v = d.covariatesMatrix[s * C + c];
                    // v refers into the matrix, so a later covariate reads the earlier ones of its
                    // subject in their final form. The second is read only if it exists: with one
                    // covariate the index would reach the next subject and, for the last one, pass
                    // the end.
                    if (w[0] != 0 || w[1] != 0 || w[2] != 0)
                        v = w[0] * float(groups[size_t(s)]) + w[1] * d.covariatesMatrix[s * C] +
                            (C > 1 ? w[2] * d.covariatesMatrix[s * C + 1] : 0.0f) + 5.0f;
                    // Nine significant digits bring a float back unchanged. Commas separate
                    // covariates and semicolons subjects, as the script splits them.
                    columns += QString::number(double(v), 'g', 9) + QLatin1Char(c + 1 < C ? ',' : ';');
                }
            }
            // numpy's rank of [1, the group dummies, the covariates] against its column count, to float rounding.
            const auto rank = referenceLines(QStringLiteral(R"(
import sys, numpy as np
g = np.array([1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 1])
z = np.array([[float(v) for v in row.split(',')] for row in sys.argv[1].strip(';').split(';')])
X = np.column_stack([np.ones(len(g)), g == 1, g == 2, z])
s = np.linalg.svd(X, compute_uv=False)   # the values are float sums: their rounding is no rank
print(int((s > 1e-5 * s[0]).sum()), X.shape[1])
)"),
                                             {columns});
            ASSERT_EQ(rank.size(), 1u);
            ASSERT_EQ(rank[0].size(), 2u);
            // Confirms that the case is what it claims to be: a rank below the column count means
            // at least one covariate adds nothing to the model.
            EXPECT_LT(rank[0][0], rank[0][1]);
            RecordingFeedback feedback;
            QString note = QStringLiteral("old"), message;
            AncovaCovarianceResult r;
            EXPECT_FALSE(computeTableAncova(d, r, note, message));
            EXPECT_EQ(message, k.message);
            // The named refusal has to come instead of a general message about a singular matrix.
            EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("singular")));
        }
    }
}
