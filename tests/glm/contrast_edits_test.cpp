// Contrast edits over the flat weights, the subject-group reader, the base
// folder of the GLM's study files and the overlay read-back; balance and
// rebase are judged by Python (math.gcd, os.path.commonpath).

#include "foundation/recording_feedback.h"
#include "glm/contrast_edits.h"
#include "glm/design_model.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Builds small GLMState objects, applies one edit or reader to each, and compares the weights,
// names, flags and messages that result. A contrast has to be appended before setRow can write its
// weights; row then reads back a weight for each predictor, so the confound that glmWith's last
// predictor stands for shows up as a trailing 0. Tables of literal cases pin the edge cases, and
// Python recomputes balances and base folders independently. Checks that need Python are skipped
// without it, while those ahead of the skip still run.
GLMState glmWith(int predictors, int studies = 1)
{
    GLMState g;
    g.NrOfPredictors = predictors;
    g.NrOfStudies = studies;
    return g;
}

// Writes from predictor 0 up to the length of w and leaves later weights, such as the confound's,
// as they were. The contrast's name is not touched, so a name checked after an edit was built by
// that edit.
void setRow(GLMState& g, int c, const std::vector<int>& w)
{
    for (size_t p = 0; p < w.size(); ++p)
        *contrastWeight(g, c, int(p)) = w[p];
}

// Returns nrOfContrastValues weights, confound included: after three weights are set on
// glmWith(4), the result has four entries.
std::vector<int> row(const GLMState& g, int c)
{
    std::vector<int> w;
    for (int p = 0; p < g.nrOfContrastValues; ++p)
        w.push_back(contrastWeightAt(g, c, p));
    return w;
}

}  // namespace

TEST(ContrastEdits, ClickCycleAndTypedWeights)
{
    // The cycle looks at the sign alone: zero becomes 1, a positive weight -1 and a negative one
    // 0. The 5 and -7 show that larger typed weights join the same cycle.
    EXPECT_EQ(cycledContrastWeight(0), 1);
    EXPECT_EQ(cycledContrastWeight(1), -1);
    EXPECT_EQ(cycledContrastWeight(5), -1);
    EXPECT_EQ(cycledContrastWeight(-1), 0);
    EXPECT_EQ(cycledContrastWeight(-7), 0);
    // Surrounding blanks are accepted, but the text must be a whole number: "2.5" gives 0, not a
    // truncated 2.
    const struct { const char* text; int w; } typed[] = {{"-3", -3}, {"x", 0}, {"12", 12}, {" 4 ", 4}, {"2.5", 0}};
    for (const auto& t : typed)
        EXPECT_EQ(typedContrastWeight(QString::fromLatin1(t.text)), t.w) << t.text;
    // The codes are 0 for zero, 1 for positive and 2 for negative, so they cannot be compared as
    // if they were signs.
    EXPECT_EQ(contrastWeightSign(-3), 2);
    EXPECT_EQ(contrastWeightSign(0), 0);
    EXPECT_EQ(contrastWeightSign(2), 1);
}

TEST(ContrastEdits, FillClearAndEmptyContrasts)
{
    GLMState g = glmWith(4);   // one confound (the constant of the study)
    // The return value is the index of the new contrast. Its name holds the weights of the first
    // three predictors, each padded to three characters.
    EXPECT_EQ(appendEmptyContrast(g, 3), 0);
    EXPECT_EQ(g.contrastNames[0], "  0  0  0");
    fillContrast(g, 0);
    EXPECT_EQ(row(g, 0), (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(g.contrastNames[0], "  1  1  1");
    clearContrast(g, 0);
    EXPECT_EQ(row(g, 0), (std::vector<int>{0, 0, 0, 0}));
    // Without predictors there is nothing to weight: the append returns -1 and must not raise the
    // contrast count.
    GLMState none = glmWith(0);
    EXPECT_EQ(appendEmptyContrast(none, 0), -1);
    EXPECT_EQ(none.nrOfContrasts, 0);
}

TEST(ContrastEdits, BalanceTable)
{
    // With P the sum of the positive weights and N that of the negative ones, positives are
    // multiplied by N, negatives by P, and the greatest common divisor is taken out. For {3, 0,
    // -1, -1}, P = 3 and N = 2 give {6, 0, -3, -3}, then {2, 0, -1, -1}. Equal sums or weights of
    // one sign stay unchanged.
    const struct { std::vector<int> in, out; bool changed; } cases[] = {
        {{1, 1, -1}, {1, 1, -2}, true},
        {{2, 2, -2}, {1, 1, -2}, true},
        {{1, -1}, {1, -1}, false},
        {{1, 1, 0}, {1, 1, 0}, false},
        {{-1, -2, 0}, {-1, -2, 0}, false},
        {{50000, -50001}, {1, -1}, true},          // products past the int range
        {{3, 0, -1, -1}, {2, 0, -1, -1}, true},
    };
    for (const auto& t : cases) {
        // One predictor more than the case has weights, so that a confound follows them; its 0 is
        // dropped again before the comparison.
        GLMState g = glmWith(int(t.in.size()) + 1);
        appendEmptyContrast(g, int(t.in.size()));
        setRow(g, 0, t.in);
        EXPECT_EQ(balanceContrast(g, 0, int(t.in.size())), t.changed);
        std::vector<int> got = row(g, 0);
        got.pop_back();
        EXPECT_EQ(got, t.out);
    }
    GLMState g = glmWith(4);
    appendEmptyContrast(g, 3);
    // Balancing has to rebuild the name as well, or the list would still show the old weights.
    setRow(g, 0, {1, 1, -1});
    balanceContrast(g, 0, 3);
    EXPECT_EQ(g.contrastNames[0], "  1  1 -2");

    // A result that cannot be held as an int changes nothing.
    GLMState big = glmWith(4);
    appendEmptyContrast(big, 3);
    // Here P = 2200000001 and N = 1, and the scaled weights share no divisor. The last one would
    // become -2200000001, below the int minimum of -2147483648.
    setRow(big, 0, {2100000001, 100000000, -1});
    EXPECT_FALSE(balanceContrast(big, 0, 3));
    EXPECT_EQ(row(big, 0), (std::vector<int>{2100000001, 100000000, -1, 0}));
}

TEST(ContrastEdits, BalanceMatchesPythonOnRandomVectors)
{
    SKIP_WITHOUT_PYTHON();
    // The fixed seed repeats the same vectors on each run with a given standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(49);
    std::uniform_int_distribution<int> weight(-6, 6);
    QStringList vectors;
    std::vector<std::vector<int>> results;
    for (int k = 0; k < 40; ++k) {
        std::vector<int> w(7);
        for (int& v : w)
            v = weight(rng);
        GLMState g = glmWith(8);
        appendEmptyContrast(g, 7);
        setRow(g, 0, w);
        balanceContrast(g, 0, 7);
        std::vector<int> got = row(g, 0);
        got.pop_back();
        results.push_back(got);
        QStringList text;
        for (int v : w)
            text.append(QString::number(v));
        vectors.append(text.join(QLatin1Char(',')));
        // A zero weight falls into the minus branch but adds nothing to it.
        long plus = 0, minus = 0;
        for (int v : got)
            (v > 0 ? plus : minus) += std::abs(v);
        // Judged on the input w, not on the result: a vector with one sign only cannot reach equal
        // sums and is left out of this check.
        const bool bothSides = std::any_of(w.begin(), w.end(), [](int v) { return v > 0; })
                               && std::any_of(w.begin(), w.end(), [](int v) { return v < 0; });
        if (bothSides)
            EXPECT_EQ(plus, minus) << vectors.last().toStdString();
    }
    // The script prints a line for unbalanced and untouched vectors alike, which keeps its lines
    // in step with results.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import sys, math\n"
        "for arg in sys.argv[1:]:\n"
        "    w = [int(v) for v in arg.split(',')]\n"
        "    P = sum(v for v in w if v > 0); N = -sum(v for v in w if v < 0)\n"
        "    if P > 0 and N > 0 and P != N:\n"
        "        s = [v * N if v > 0 else v * P for v in w]\n"
        "        g = 0\n"
        "        for v in s: g = math.gcd(g, abs(v))\n"
        "        w = [int(v / g) for v in s]\n"
        "    print(*w)\n",
        vectors);
    // Stops the test before the loops index ref by the positions of results.
    ASSERT_EQ(ref.size(), results.size());
    for (size_t k = 0; k < results.size(); ++k)
        for (size_t p = 0; p < 7; ++p)
            EXPECT_EQ(results[k][p], int(ref[k][p])) << vectors[qsizetype(k)].toStdString();
}

TEST(ContrastEdits, GreaterThanZeroContrasts)
{
    GLMState g = glmWith(5);
    appendEmptyContrast(g, 4);
    // The flag picks the sign. With true, the positive weights at 0 and 3 each yield a contrast
    // with a single 1; with false, the -1 at position 2 yields one, also with a positive 1. New
    // contrasts go to the end and the source stays as it was.
    setRow(g, 0, {1, 0, -1, 1});
    EXPECT_EQ(addGreaterThanZeroContrasts(g, 0, 4, true), 2);
    ASSERT_EQ(g.nrOfContrasts, 3);
    EXPECT_EQ(row(g, 1), (std::vector<int>{1, 0, 0, 0, 0}));
    EXPECT_EQ(row(g, 2), (std::vector<int>{0, 0, 0, 1, 0}));
    EXPECT_EQ(g.contrastNames[2], "  0  0  0  1");
    EXPECT_EQ(addGreaterThanZeroContrasts(g, 0, 4, false), 1);
    EXPECT_EQ(row(g, 3), (std::vector<int>{0, 0, 1, 0, 0}));
    EXPECT_EQ(row(g, 0), (std::vector<int>{1, 0, -1, 1, 0}));
}

TEST(SubjectGroups, ReaderTable)
{
    // The groups column is what remains stored even after a refusal. Reading stops at the first
    // bad entry, so {"1", "2", "3", ...} leaves {1, 2, 0, 0, 0, 0}. Too small a group is only
    // found after reading all: the five-subject case keeps its values although group 1 has two
    // members.
    const struct {
        int subjects;
        QStringList texts;
        bool accepted;
        std::vector<int> groups;
        const char* message;
    } cases[] = {
        {6, {"1", "1", "2", "2", "2", "1"}, true, {1, 1, 2, 2, 2, 1}, nullptr},
        {6, {"1", " 2 ", "2\r\n", "1", "2", "1"}, true, {1, 2, 2, 1, 2, 1}, nullptr},
        {5, {"1", "1", "2", "2", "2"}, false, {1, 1, 2, 2, 2}, "Less than 3 subjects"},
        {-1, {}, false, {}, "Less than 3 subjects"},
        {6, {"1", "2", "3", "1", "2", "1"}, false, {1, 2, 0, 0, 0, 0}, "only enter group values"},
        {6, {"1", "0", "2", "1", "2", "1"}, false, {1, 0, 0, 0, 0, 0}, "only enter group values"},
        {6, {"2", "1", "x", "1", "2", "1"}, false, {2, 1, 0, 0, 0, 0}, "only enter group values"},
        {6, {"2", "", "1", "1", "2", "1"}, false, {2, 0, 0, 0, 0, 0}, "only enter group values"},
    };
    for (const auto& t : cases) {
        // Created anew for each case, so that the message count starts at zero.
        RecordingFeedback rec;
        GLMState g;
        EXPECT_EQ(readSubjectGroups(g, t.subjects, t.texts), t.accepted) << t.texts.join(',').toStdString();
        EXPECT_EQ(g.rfxTwoGroups, t.accepted);
        EXPECT_EQ(g.rfxSubjectGroup, t.groups);
        if (t.message) {
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(t.message)));
            EXPECT_EQ(rec.messages[0].kind, MessageKind::Info);
        } else {
            EXPECT_TRUE(rec.messages.empty());
        }
    }
}

TEST(SubjectGroups, StoredGroupsOnlyAtMatchingLength)
{
    GLMState g;
    EXPECT_EQ(initialGroupTexts(g, 3), (QStringList{"1", "1", "1"}));
    g.rfxTwoGroups = true;
    g.rfxSubjectGroup = {2, 1, 2};
    EXPECT_EQ(initialGroupTexts(g, 3), (QStringList{"2", "1", "2"}));
    // Three stored groups do not fit four subjects, so all fall back to "1" instead of being
    // partly reused.
    EXPECT_EQ(initialGroupTexts(g, 4), (QStringList{"1", "1", "1", "1"}));
    // With the flag off, stored groups are ignored even at the right length.
    g.rfxTwoGroups = false;
    EXPECT_EQ(initialGroupTexts(g, 3), (QStringList{"1", "1", "1"}));
    EXPECT_TRUE(initialGroupTexts(g, -1).isEmpty());
}

TEST(StudyFiles, BaseFolderAndRebase)
{
    // The base ends in a slash and is cut at a folder boundary: "/d/ab/" and "/d/a/" share the
    // characters "/d/a", yet their base is "/d/". Bare file names give an empty base.
    const struct { QStringList paths; const char* base; QStringList entries; } cases[] = {
        {{"/d/a/s1/r1.vtc", "/d/a/s2/r1.vtc", "/d/a/s1/r2.vtc"}, "/d/a/", {"s1/r1.vtc", "s2/r1.vtc", "s1/r2.vtc"}},
        {{"/d/a/r1.vtc"}, "/d/a/", {"r1.vtc"}},
        {{"r1.vtc", "r2.vtc"}, "", {"r1.vtc", "r2.vtc"}},
        {{"/d/a/r1.vtc", "/d/a/b/c/r2.vtc"}, "/d/a/", {"r1.vtc", "b/c/r2.vtc"}},
        {{"/d/ab/r1.vtc", "/d/a/r2.vtc"}, "/d/", {"ab/r1.vtc", "a/r2.vtc"}},
        {{"/x/r1.vtc", "/y/r2.vtc"}, "/", {"x/r1.vtc", "y/r2.vtc"}},
        {{}, "", {}},
    };
    QStringList args;
    for (const auto& t : cases) {
        const QString base = commonBaseFolder(t.paths);
        EXPECT_EQ(base, QString::fromLatin1(t.base)) << t.paths.join(' ').toStdString();
        EXPECT_EQ(pathsBelowBase(t.paths, base), t.entries);
        // Taking the base off and putting it back must restore the paths exactly.
        EXPECT_EQ(rebasedPaths(base, pathsBelowBase(t.paths, base)), t.paths);
        // Bare names stay out of the Python check, because the script would turn their empty
        // folder into "/", not into the empty base expected here.
        if (!t.paths.isEmpty() && t.paths.first().startsWith('/'))
            args.append(t.paths.join(QLatin1Char(',')) + QLatin1Char('|') + base);
    }
    // A base without its trailing slash gets one before the entries are joined.
    EXPECT_EQ(rebasedPaths("/e", {"s1/r1.vtc", "s2/r1.vtc", "s1/r2.vtc"}),
              (QStringList{"/e/s1/r1.vtc", "/e/s2/r1.vtc", "/e/s1/r2.vtc"}));

    // Placed after the table so that the literal cases run on machines without Python too.
    SKIP_WITHOUT_PYTHON();
    QString out;
    ASSERT_TRUE(runPython("import sys, os\n"
                          "for arg in sys.argv[1:]:\n"
                          "    paths, base = arg.split('|')\n"
                          "    c = os.path.commonpath([os.path.dirname(p) for p in paths.split(',')])\n"
                          "    print(1 if (c if c.endswith('/') else c + '/') == base else 0)\n",
                          out, args))
        << out.toStdString();
    EXPECT_EQ(parseNumbers(out), std::vector<double>(size_t(args.size()), 1.0)) << out.toStdString();
}

TEST(OverlayReadBack, ClampsAndSwitchesPercentMapsOff)
{
    const struct { float in, out; } clamps[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& t : clamps) {
        GLMState g;
        OverlayReadBack r;
        r.extremeRCThreshold = t.in;
        applyOverlayReadBack(g, r);
        EXPECT_FLOAT_EQ(g.glmOverlayExtremeFraction, t.out);
    }
    // Each condition alone clears the percent maps of a fixed-effects GLM.
    const std::function<void(GLMState&, OverlayReadBack&)> conditions[] = {
        [](GLMState&, OverlayReadBack& r) { r.conjunction = true; },
        [](GLMState&, OverlayReadBack& r) { r.randomEffectsAnalysis = true; },
        [](GLMState&, OverlayReadBack& r) { r.twoSetRC = true; },
        [](GLMState& g, OverlayReadBack&) { g.NrOfStudies = 2; g.glmSeparatePredictors = 2; },
        [](GLMState& g, OverlayReadBack&) { g.glmZTransformation = 1; },
    };
    for (const auto& condition : conditions) {
        GLMState g;
        // One study, so that the separate-predictors condition is met only by the case that sets
        // two studies itself.
        g.NrOfStudies = 1;
        g.glmOverlayPSC = true;
        OverlayReadBack r;
        condition(g, r);
        applyOverlayReadBack(g, r);
        EXPECT_FALSE(g.glmOverlayPSC);
        // The copy still holds the condition that has just cleared the maps; random effects alone
        // must now keep them.
        GLMState rfx = g;
        rfx.glmRFX = true;
        rfx.glmOverlayPSC = true;
        applyOverlayReadBack(rfx, r);
        EXPECT_TRUE(rfx.glmOverlayPSC);
    }
    GLMState kept;
    kept.NrOfStudies = 2;
    // With two studies, the value 2 clears the maps and the value 1 does not.
    kept.glmSeparatePredictors = 1;
    kept.glmOverlayPSC = true;
    applyOverlayReadBack(kept, OverlayReadBack{});
    EXPECT_TRUE(kept.glmOverlayPSC);
}

TEST(OverlayReadBack, ZeroContrastsAndLoneContrast)
{
    GLMState g = glmWith(3);
    appendEmptyContrast(g, 2);
    appendEmptyContrast(g, 2);
    g.glmOverlayConjunction = 1;
    // The result is the number of contrasts left to show; all-zero ones do not count.
    EXPECT_EQ(prepareOverlayContrasts(g), 0);
    appendEmptyContrast(g, 2);
    appendEmptyContrast(g, 2);
    setRow(g, 1, {1, -1});
    // Set again so that the 0 expected below can only come from the second call. A single
    // remaining contrast has nothing to be joined with, and it moves from index 1 to index 0.
    g.glmOverlayConjunction = 1;
    EXPECT_EQ(prepareOverlayContrasts(g), 1);
    EXPECT_EQ(g.glmOverlayConjunction, 0);
    EXPECT_EQ(row(g, 0), (std::vector<int>{1, -1, 0}));
}
