// The statistics of every design code on one voxel's float32 table against
// statsmodels and scipy (type-I ANOVA per stratum, OLS with sum-coded groups
// and centred covariates, f_oneway, pearsonr, ttest_1samp), and the checks
// that refuse a design before any voxel.

#include "ancova/ancova_kernels.h"
#include "foundation/recording_feedback.h"
#include "tests/ancova/ancova_test_support.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// Runs the ANCOVA kernels without a dialog. An AncovaCase goes through blockFor into a design
// block, prepareAncovaModel checks the block and fills a model, and the model's compute writes one
// value per map for a single voxel, using an AncovaScratch made from that same model. The first
// two tests collect their results for all cases, get the python references in one run and match
// both by case index. The other two need no python: one works out its expected mean squares in
// place, the other stops at prepareAncovaModel and compares its refusal text.
void expectClose(const std::vector<float>& ours, const std::vector<double>& ref, size_t count, const char* what)
{
    // The reference may be longer than the maps: for code 6 its last number is an extra F. A
    // shorter one would be read past its end. ASSERT leaves only this helper, so the calling test
    // goes on.
    ASSERT_GE(ref.size(), count) << what;
    // The tolerance is relative above 1 and absolute below: a reference of 1000 allows 0.001, one
    // of 0.2 allows 1e-6. This leaves room for the rounding of float32 maps.
    for (size_t i = 0; i < count; ++i)
        EXPECT_NEAR(ours[i], ref[i], 1e-6 * std::max(1.0, std::fabs(ref[i]))) << what << " map " << i;
}

TEST(AncovaKernels, EveryDesignCodeMatchesStatsmodels)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy", "pandas", "statsmodels");
    // Unequal and interleaved on purpose: subjects 0, 2 and 5 are group 1, so neither equal group
    // sizes nor subjects sorted by group can be taken for granted by a kernel that passes.
    const std::vector<int> groups35{1, 2, 1, 2, 2, 1, 2, 2};   // groups of 3 and 5
    // Each row holds the within factors, between factors and covariates, then three level counts,
    // the group of each subject, n and V, and for some rows a covariate scale. V may exceed the
    // cells of the design: the first row has 3 levels but 4 values per subject, so the assigned
    // conditions decide which values enter.
    const AncovaCase cases[] = {
        {"one within", 1, 0, 0, 3, 0, 0, {}, 8, 4},
        {"two within", 2, 0, 0, 2, 3, 0, {}, 8, 6},
        {"three within", 3, 0, 0, 2, 2, 3, {}, 6, 12},
        {"one within one between", 1, 1, 0, 3, 0, 0, groups35, 8, 3},
        {"two within one between", 2, 1, 0, 2, 3, 0, groups35, 8, 6},
        {"one between", 0, 1, 0, 0, 0, 0, groups35, 8, 3},
        {"regression ANCOVA", 0, 1, 2, 0, 0, 0, {1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 1, 2}, 12, 2},
        // Full rank, but group 3's slope is no term of its own: the slope df by rank, no singular box.
        {"regression ANCOVA, a group of one subject", 0, 1, 1, 0, 0, 0, {2, 1, 2, 1, 3, 2, 1, 2, 1, 2, 1, 2, 1}, 13, 2},
        // Covariates a thousand to a million times the spread of the group columns.
        {"regression ANCOVA, ages in days", 0, 1, 2, 0, 0, 0, {1, 2, 3, 1, 2, 3, 1, 2, 3, 3, 1, 2}, 12, 2, 365.25},
        {"regression ANCOVA, brain volumes in mm^3", 0, 1, 1, 0, 0, 0, {1, 2, 1, 2, 1, 2, 1, 2, 2, 1}, 10, 2, 6e4},
        {"covariate correlation", 0, 0, 3, 0, 0, 0, {}, 9, 3},
        {"contrast t", 0, 0, 0, 0, 0, 0, {}, 9, 3},
    };
    // Every design's maps first, then the references of all of them in one python run.
    QTemporaryDir dir;
    // These three vectors run parallel to cases: entry c of each belongs to case c. An ASSERT that
    // fails in the loop ends the test, so they never get out of step.
    std::vector<AncovaModel> models;
    std::vector<std::vector<float>> outs;
    std::vector<QStringList> runs;
    for (const AncovaCase& k : cases) {
        SCOPED_TRACE(k.name);
        const ANCOVAState block = blockFor(k);
        AncovaModel model;
        QString why;
        // Made before prepareAncovaModel and anew for each case, so the check for "singular" below
        // covers the messages of this case alone.
        RecordingFeedback feedback;
        ASSERT_TRUE(prepareAncovaModel(block, k.V, model, why)) << why.toStdString();
        EXPECT_FALSE(feedback.hasMessageContaining(QStringLiteral("singular")));
        // The code the model arrives at has to be the one stored in the block, as the branches on
        // model.code below depend on it.
        ASSERT_EQ(model.code, block.ancovaDesignType);
        // The seed follows the design code, for example 12 for code 1 and 22 for code 11, so a
        // failing case can be repeated with the same numbers.
        const std::vector<float> table = noisyTable(k.n, k.V, 11 + unsigned(model.code));
        AncovaScratch scratch(model);
        std::vector<float> out(size_t(model.nMaps));
        model.compute(table.data(), out.data(), scratch);

        // Numbered by the runs collected so far, which equals the case index: the first case
        // writes case0.json.
        const QString path = dir.filePath(QStringLiteral("case%1.json").arg(runs.size()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(referenceJson(block, table, k.V));
        // Closed here so that the whole text is on disk before python opens it after the loop.
        f.close();
        // Moved only now that compute and the reference file are done with them; model and out
        // must not be read below this point.
        models.push_back(std::move(model));
        outs.push_back(std::move(out));
        runs.push_back({path});
    }
    QFile script(testDataPath(QStringLiteral("kernel_reference.py")));
    ASSERT_TRUE(script.open(QIODevice::ReadOnly));
    const auto refs = referenceLinesOfRuns(QString::fromUtf8(script.readAll()), runs);
    // Without one reference per case the index c below would pair a case with the numbers of
    // another.
    ASSERT_EQ(refs.size(), std::size(cases));
    for (size_t c = 0; c < std::size(cases); ++c) {
        const AncovaCase& k = cases[c];
        SCOPED_TRACE(k.name);
        const AncovaModel& model = models[c];
        const std::vector<float>& out = outs[c];
        const auto& lines = refs[c];
        ASSERT_FALSE(lines.empty());
        expectClose(out, lines[0], out.size(), k.name);
        if (model.code == 6) // scipy's F from the two mean squares
            EXPECT_NEAR(out[0] / out[1], lines[0].back(), 1e-5 * lines[0].back());
        // Code 11 has a second reference line, the p x p inverse X'X, flattened in the same order
        // as XtXinv. It is checked because the overlay's t values are scaled by it.
        if (model.code == 11) {
            ASSERT_EQ(lines.size(), 2u);
            for (int i = 0; i < model.p * model.p; ++i)
                EXPECT_NEAR(model.XtXinv[size_t(i)], lines[1][size_t(i)], 1e-9) << "inverse X'X " << i;
        }
    }
}

// With equal group sizes and a positive intercept variance, the REML residual variance equals the
// ANOVA error mean square. That gives a second reference for the error term that does not come
// from an ANOVA table.
TEST(AncovaKernels, ErrorTermsAreTheMixedModelsResidualVarianceOnBalancedDesigns)
{
    SKIP_WITHOUT_PYTHON("numpy", "pandas", "statsmodels");
    // Random intercept per subject, REML: its scale is the A x S (A x S/G) mean square.
    const AncovaCase cases[] = {
        {"one within", 1, 0, 0, 3, 0, 0, {}, 8, 3},
        {"one within one between", 1, 1, 0, 3, 0, 0, {1, 2, 1, 2, 1, 2, 1, 2}, 8, 3},
    };
    std::vector<float> errors;
    std::vector<QStringList> runs;
    for (const AncovaCase& k : cases) {
        SCOPED_TRACE(k.name);
        ANCOVAState block = blockFor(k);
        // Condition j takes value j, so the columns of the table are the factor levels in the
        // order in which python reads them as a.
        block.ancovaAssignedConditions = {0, 1, 2};
        AncovaModel model;
        QString why;
        ASSERT_TRUE(prepareAncovaModel(block, k.V, model, why)) << why.toStdString();
        std::vector<float> table = noisyTable(k.n, k.V, 41);
        // Value i belongs to subject i / V, so with V = 3 the offsets per subject run 0, 2, 4, 6,
        // 0, 2, 4, 6. Were the estimated intercept variance 0, REML would pool the subject
        // variation into its scale and the two numbers would differ. Both groups keep a spread of
        // their own: 0 and 4 in group 1, 2 and 6 in group 2.
        for (size_t i = 0; i < table.size(); ++i)   // subjects differ: the intercept variance lies inside
            table[i] += float(2 * ((i / size_t(k.V)) % 4));
        AncovaScratch scratch(model);
        std::vector<float> out(size_t(model.nMaps));
        model.compute(table.data(), out.data(), scratch);
        // The error mean square is map 1 for code 1 and map 4 for code 3, where map 1 is the error
        // between subjects.
        errors.push_back(out[model.code == 1 ? 1 : 4]);
        QString values, groups;
        // Nine significant digits bring a float32 back exactly, so python fits the very values the
        // kernel saw.
        for (float v : table)
            values += QString::number(double(v), 'g', 9) + ' ';
        // A design without groups sends 1 for every subject; python then sees a single distinct id
        // and leaves the group out of its formula.
        for (int s = 0; s < k.n; ++s)
            groups += QString::number(k.groups.empty() ? 1 : k.groups[size_t(s)]) + ' ';
        runs.push_back({values, groups});
    }
    // Subtracting 1000 in the script moves only the intercept; the residual variance stays as it
    // is while the fit works with small numbers.
    const auto refs = referenceLinesOfRuns(QStringLiteral(R"py(
import sys
import warnings
import numpy as np
import pandas as pd
import statsmodels.formula.api as smf
warnings.simplefilter("ignore")
y = np.array([float(x) for x in sys.argv[1].split()]).reshape(8, 3)
g = [int(x) for x in sys.argv[2].split()]
df = pd.DataFrame([dict(s=s, a=j, g=g[s], y=y[s, j] - 1000) for s in range(8) for j in range(3)])
formula = "y ~ C(a)" if len(set(g)) == 1 else "y ~ C(g) * C(a)"
print(smf.mixedlm(formula, df, groups=df["s"]).fit(reml=True).scale)
)py"),
                                           runs);
    ASSERT_EQ(refs.size(), std::size(cases));
    for (size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(cases[c].name);
        ASSERT_EQ(refs[c].size(), 1u);
        ASSERT_EQ(refs[c][0].size(), 1u);
        // Wider than the tolerance of the ANOVA maps, since the REML fit is an iterative search.
        EXPECT_NEAR(errors[c], refs[c][0][0], 1e-5 * refs[c][0][0]);
    }
}

TEST(AncovaKernels, LargeBaselinesKeepTheEffect)
{
    // GLM values around 10^4: a within effect of 0.01 survives.
    const AncovaCase k{"one within", 1, 0, 0, 2, 0, 0, {}, 4, 2};
    ANCOVAState block = blockFor(k);
    block.ancovaAssignedConditions = {0, 1};
    AncovaModel model;
    QString why;
    ASSERT_TRUE(prepareAncovaModel(block, 2, model, why));
    // Floats near 10^4 lie about 0.00098 apart, so the stored differences are 10, 11, 10 and 10
    // such steps rather than exactly 0.01. Squares near 10^8 summed in single precision would
    // swallow them.
    const std::vector<float> table{10000.0f, 10000.01f, 10001.0f, 10001.0107f, 9999.0f, 9999.0098f, 10002.f, 10002.01f};
    AncovaScratch scratch(model);
    std::vector<float> out(size_t(model.nMaps));
    model.compute(table.data(), out.data(), scratch);
    // Taken from the stored floats, not from the decimals above, so the rounding of the input is
    // part of the expectation.
    double d[4];
    for (int s = 0; s < 4; ++s)
        d[s] = double(table[size_t(2 * s + 1)]) - table[size_t(2 * s)];
    // The mean is 10.25 steps, about 0.01001, which makes MS_A about 2.0e-4.
    const double md = (d[0] + d[1] + d[2] + d[3]) / 4;
    EXPECT_NEAR(out[0], 4 * md * md / 2, 1e-6);   // MS_A = n * mean(d)^2 / 2
    // With two levels the A x S sum of squares is half the squared deviations of the differences,
    // on n - 1 = 3 degrees of freedom: about 1.2e-7 here, hence the finer tolerance.
    double e = 0;
    for (double x : d)
        e += (x - md) * (x - md) / 2;
    EXPECT_NEAR(out[1], e / 3, 1e-9);
}

TEST(AncovaKernels, DesignsThatCannotBeComputedAreRefused)
{
    struct Refusal {
        const char* name;
        AncovaCase design;
        // Edits the block after blockFor has filled it, for faults an AncovaCase can't express.
        // Left empty when the design alone is refused.
        std::function<void(ANCOVAState&)> change;
        const char* message;
    };
    const std::vector<int> g4{1, 1, 2, 2};
    // Ids in the messages count from 1 where the block counts from 0: stored condition 2 is
    // reported as condition 3. In "n not above G + C" four subjects face 2 groups and 2
    // covariates, and 4 is not above 4.
    const Refusal cases[] = {
        {"two between factors", {"", 0, 2, 0, 0, 0, 0, {}, 6, 1}, {}, "ERROR - No ANCOVA design serves 0 within factors, 2 between factors and 0 covariates!"},
        {"within and covariates", {"", 1, 0, 1, 2, 0, 0, {}, 6, 2}, {}, "ERROR - No ANCOVA design serves 1 within factors, 0 between factors and 1 covariates!"},
        {"one subject, one within", {"", 1, 0, 0, 2, 0, 0, {}, 1, 2}, {}, "ERROR - Not enough subjects or factor levels to calculate ANOVA"},
        {"one level", {"", 2, 0, 0, 2, 1, 0, {}, 5, 2}, {}, "ERROR - Not enough subjects or factor levels to calculate ANOVA"},
        {"one subject, contrast t", {"", 0, 0, 0, 0, 0, 0, {}, 1, 2}, {}, "ERROR - Not enough subjects to calculate the RFX statistics"},
        {"group id 0", {"", 1, 1, 0, 2, 0, 0, {1, 0, 2, 2}, 4, 2}, {}, "WARNING: Group id \"0\" out of range, please adjust table!"},
        {"group id G + 1", {"", 0, 1, 0, 0, 0, 0, g4, 4, 1}, [](ANCOVAState& s) { s.ancovaGroupingMatrix[3] = 3; }, "WARNING: Group id \"3\" out of range, please adjust table!"},
        {"empty group", {"", 0, 1, 0, 0, 0, 0, g4, 4, 1}, [](ANCOVAState& s) { s.ancovaNrOfGroups[0] = 3; }, "ERROR - Group \"3\" has no subjects, please adjust table!"},
        {"n not above G + C", {"", 0, 1, 2, 0, 0, 0, g4, 4, 1}, {}, "ERROR - Not enough subjects or factor levels to calculate one-way ANCOVA"},
        {"nine with five subjects", {"", 2, 1, 0, 2, 2, 0, {1, 1, 2, 2, 2}, 5, 4}, {}, "ERROR - Not enough subjects or factor levels to calculate ANOVA"},
        {"assignment beyond V", {"", 1, 0, 0, 3, 0, 0, {}, 4, 2}, [](ANCOVAState& s) { s.ancovaAssignedConditions = {0, 1, 2}; }, "ERROR - Assigned condition 3 lies outside the 2 values of each subject!"},
        // A covariate without variance has no column: refused, whatever design carries it.
        {"constant second covariate, groups", {"", 0, 1, 2, 0, 0, 0, {1, 1, 1, 2, 2, 2, 1}, 7, 1},
         [](ANCOVAState& s) {
             s.ancovaCovariateNames = {"Age", "Dose"};
             // Covariates are stored subject by subject, so with two of them 2 * i + 1 is the
             // second one of subject i. Only "Dose" becomes constant; "Age" stays usable, and the
             // message has to name the right one.
             for (int i = 0; i < 7; ++i)
                 s.ancovaCovariatesMatrix[size_t(2 * i + 1)] = 5.0f;
         },
         "ERROR: The covariate \"Dose\" has the same value for every subject; it can not be part of the model."},
        // A covariate the groups or the other covariates determine: an F(1, 3) map of values near 1e-16 before.
        {"dose of the group", {"", 0, 1, 1, 0, 0, 0, {1, 1, 1, 2, 2, 2, 1}, 7, 1},
         [](ANCOVAState& s) {
             // The dose is 15 in group 1 and 25 in group 2. It varies over the subjects, so it
             // passes the check for a constant column and must be caught by its dependence on the
             // groups.
             s.ancovaCovariateNames = {"Dose"};
             for (int i = 0; i < 7; ++i)
                 s.ancovaCovariatesMatrix[size_t(i)] = 10.0f * float(s.ancovaGroupingMatrix[size_t(i)]) + 5.0f;
         },
         "ERROR: The covariate \"Dose\" is determined by the groups."},
        {"Age twice", {"", 0, 1, 2, 0, 0, 0, {1, 1, 1, 2, 2, 2, 1}, 7, 1},
         [](ANCOVAState& s) {
             // Both columns are equal, and the later one is reported as the combination of the
             // earlier.
             s.ancovaCovariateNames = {"Age", "Age (copy)"};
             for (int i = 0; i < 7; ++i)
                 s.ancovaCovariatesMatrix[size_t(2 * i + 1)] = s.ancovaCovariatesMatrix[size_t(2 * i)];
         },
         "ERROR: The covariate \"Age (copy)\" is a linear combination of \"Age\"."},
        // A covariate that is not a number: all-zero maps before, without a word.
        {"NaN covariate, groups", {"", 0, 1, 2, 0, 0, 0, {1, 1, 1, 2, 2, 2, 1}, 7, 1},
         [](ANCOVAState& s) {
             // Index 9 is the second covariate of subject index 4, which the message calls subject
             // 5.
             s.ancovaCovariateNames = {"Age", "Volume"};
             s.ancovaCovariatesMatrix[size_t(2 * 4 + 1)] = std::nanf("");
         },
         "ERROR: The covariate \"Volume\" of subject 5 is not a finite number."},
        {"infinite covariate, correlation", {"", 0, 0, 1, 0, 0, 0, {}, 5, 2},
         [](ANCOVAState& s) { s.ancovaCovariatesMatrix[0] = INFINITY; },
         "ERROR: The covariate \"Covariate 1\" of subject 1 is not a finite number."},
        {"constant covariate, correlation", {"", 0, 0, 1, 0, 0, 0, {}, 5, 2},
         [](ANCOVAState& s) { s.ancovaCovariatesMatrix.assign(5, -1.5f); },
         "ERROR: The covariate \"Covariate 1\" has the same value for every subject; it can not be part of the model."},
    };
    for (const Refusal& r : cases) {
        SCOPED_TRACE(r.name);
        ANCOVAState block = blockFor(r.design);
        // An empty std::function tests false; calling it would throw.
        if (r.change)
            r.change(block);
        AncovaModel model;
        QString why;
        // A refusal comes before any table or scratch exists, so none is built here.
        EXPECT_FALSE(prepareAncovaModel(block, r.design.V, model, why));
        EXPECT_EQ(why.toStdString(), r.message);
    }
}

} // namespace
