// The pure parts of the GLM option dialogs: the two-factor grid, level names,
// the design-matrix preview (checked against numpy), the result-code table,
// the two-gamma field check, the HRF hand-over and the across-VTC design.

#include "document/cerebrix_zn_doc.h"
#include "document/document_globals.h"
#include "foundation/recording_feedback.h"
#include "glm/design_editor_options.h"
#include "glm/single_study_options.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

// Calls the GLM option helpers with plain values and compares what comes back, with no dialog
// opened. Several tests walk a table of cases in one body, and the streamed label names the case
// that failed. The preview test computes the same matrix a second time in numpy and compares the
// two cell by cell. The last two tests touch longer-lived state: one writes process-wide globals
// and resets them, the other sends a single editor model through successive calls whose order
// matters.
TEST(SingleStudyOptions, TwoFactorGridFillsRowByRowAndRepeatsTheLastCondition)
{
    struct Case {
        int rows, columns;
        QStringList conditions, cells;
    };
    // The result has rows x columns cells whatever the number of conditions. A 2 x 2 grid with
    // three names repeats "3" in its fourth cell, a 3 x 2 grid with seven names drops "W", and no
    // names give empty strings, not an empty list.
    const Case cases[] = {
        {2, 2, {"1", "2", "3"}, {"1", "2", "3", "3"}},
        {2, 3, {"1", "2", "3", "4", "5"}, {"1", "2", "3", "4", "5", "5"}},
        {3, 2, {"R", "F", "H", "T", "U", "V", "W"}, {"R", "F", "H", "T", "U", "V"}},
        {2, 2, {}, {"", "", "", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(twoFactorGridCells(c.rows, c.columns, c.conditions), c.cells) << c.rows << "x" << c.columns;
    // Level headers end in one blank, the same form renamedLevelHeader returns and
    // levelNameForPrompt takes off again.
    EXPECT_EQ(twoFactorLevelHeaders(QLatin1Char('A'), 3), QStringList({"A1 ", "A2 ", "A3 "}));
    EXPECT_EQ(twoFactorLevelHeaders(QLatin1Char('B'), 2), QStringList({"B1 ", "B2 "}));
}

TEST(SingleStudyOptions, LevelRenameAppendsOneBlankAndKeepsOnEmpty)
{
    // Text that already ends in a blank gets no second one, so "High " comes back unchanged. An
    // empty entry gives nullopt, not a header made of a single blank.
    const std::pair<QString, std::optional<QString>> renames[] = {
        {"Low", QString("Low ")}, {"High ", QString("High ")}, {"two words", QString("two words ")}, {"", std::nullopt}};
    for (const auto& [typed, header] : renames)
        EXPECT_EQ(renamedLevelHeader(typed), header) << typed.toStdString();
    EXPECT_EQ(levelNameForPrompt("A1 "), "A1");
    EXPECT_EQ(levelNameForPrompt("Faces"), "Faces");
    EXPECT_EQ(levelNameForPrompt("x  "), "x ");   // one blank only
}

TEST(SingleStudyOptions, PreviewMatchesNumpyWithConstantAndZeroColumnsDropped)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // values holds one predictor after the other, so predictor p at time point t is values[p * 7 +
    // t]. The design matrix is laid out the other way round, with all columns of one time point
    // side by side.
    const int T = 7, n = 4;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Predictor 1 is all zero and goes; predictor 2 is zero but for one NaN and stays.
    const std::vector<float> values = {0.5f, 1, 1, 0, -0.25f, 0, 2,      0, 0, 0, 0, 0, 0, 0,
                                       0,    0, 0, nan, 0,    0, 0,      3, -1, 0.125f, 4, 0, 0, 1};
    const QStringList names = {"Faces", "Empty", "Odd", "Houses"};
    GLMState g;
    // A leftover name shows that the call replaces the list and does not append to it.
    g.designPredictorNames = {"old"};
    const int columns = fillDesignPreview(g, n, T, values, names);

    QStringList args;
    // Nine significant digits bring any float back exactly, which the exact comparison further
    // down depends on.
    for (float v : values)
        args << (std::isnan(v) ? QStringLiteral("nan") : QString::number(double(v), 'g', 9));
    // The script prints the kept column numbers, then the flat positions of the NaN cells, then
    // one line per time point: 7 + 2 = 9 lines. NaN is printed as 0 in the rows because the output
    // is parsed as plain numbers.
    const std::vector<std::vector<double>> ref = referenceLines(
        "import sys, numpy as np\n"
        "T, n = 7, 4\n"
        "X = np.array(sys.argv[1:], float).reshape(n, T).T\n"
        "X = np.hstack([X, np.ones((T, 1))])\n"
        "keep = np.any((X != 0) | np.isnan(X), axis=0)\n"
        "print(*np.nonzero(keep)[0])\n"
        "K = X[:, keep]\n"
        "print(*np.flatnonzero(np.isnan(K)))\n"   // where the NaN cells are (numbers only)
        "for row in np.nan_to_num(K, nan=0.0): print(*row)\n",
        args);
    ASSERT_EQ(ref.size(), size_t(T + 2));
    const std::vector<double>& kept = ref[0];
    ASSERT_EQ(columns, int(kept.size()));
    EXPECT_EQ(columns, 4);
    EXPECT_EQ(g.NrOfPredictors, columns);
    EXPECT_EQ(g.glmNrOfTimePoints, T);
    QStringList allNames = names;
    allNames << "Constant";
    QStringList keptNames;
    // numpy counts the constant as column 4, after the four predictors. Columns 0, 2, 3 and 4 are
    // kept, which gives Faces, Odd, Houses, Constant.
    for (double k : kept)
        keptNames << allNames[int(k)];
    EXPECT_EQ(g.designPredictorNames, keptNames);
    ASSERT_EQ(g.GLMDesignMatrix.size(), size_t(T * columns));
    for (int t = 0; t < T; ++t)
        for (int c = 0; c < columns; ++c) {
            const double want = ref[size_t(t) + 2][size_t(c)];
            const float got = g.GLMDesignMatrix[size_t(t * columns + c)];
            // NaN compares unequal even to itself, so such a cell needs its own check. The NaN of
            // "Odd" at time point 3 sits in kept column 1, at flat position 3 * 4 + 1 = 13.
            const bool nanCell = std::find(ref[1].begin(), ref[1].end(), double(t * columns + c)) != ref[1].end();
            if (nanCell)
                EXPECT_TRUE(std::isnan(got)) << t << "," << c;
            else
                EXPECT_EQ(double(got), want) << t << "," << c;
        }
}

TEST(SingleStudyOptions, ResultCodesGiveTheEditorsCalls)
{
    using K = DesignOptionsAction::Kind;
    // The two counts differ on purpose: code 8 must return 4 with the DCT filter and 3 with the
    // Fourier filter, so taking the wrong field shows up.
    DesignOptionsValues v;
    v.scaleTarget = 2.5f;
    v.dctCount = 4;
    v.fourierCycles = 3;
    v.includeLinear = false;
    struct Case {
        int code;
        bool dctFilter;
        DesignOptionsAction action;
    };
    const Case cases[] = {
        {0, false, {}},
        {1, false, {}},
        {3, false, {K::ZTransformCurrent, 0, 0.0f, false}},
        {4, false, {K::ZTransformAll, 0, 0.0f, false}},
        {5, false, {K::ScaleAll, 0, 2.5f, false}},
        {6, false, {K::AddDCT, 4, 0.0f, false}},
        {7, false, {K::AddFourier, 3, 0.0f, false}},
        {8, true, {K::FilterDCT, 4, 0.0f, false}},
        {8, false, {K::FilterFourier, 3, 0.0f, false}},
    };
    for (const Case& c : cases) {
        v.dctFilter = c.dctFilter;
        EXPECT_EQ(designOptionsAction(c.code, v), c.action) << c.code << " dct " << c.dctFilter;
    }
    v.dctCount = 0;   // a count that is not above 0 does nothing
    EXPECT_EQ(designOptionsAction(6, v).kind, K::None);
    // With the DCT filter chosen, code 8 also reads dctCount, so the zero stops it although
    // fourierCycles is still 3.
    v.dctFilter = true;
    EXPECT_EQ(designOptionsAction(8, v).kind, K::None);
}

TEST(SingleStudyOptions, DispersionsMustBePositiveAndNonNumbersReadZero)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pair fills the last two of the six fields. NaN has to be refused as well, which a test
    // for "not above 0" written as d <= 0 would miss, since comparisons with NaN are false.
    const std::pair<std::array<float, 2>, bool> cases[] = {
        {{1.0f, 1.0f}, true}, {{0.5f, 2.0f}, true}, {{0.0f, 1.0f}, false},
        {{1.0f, 0.0f}, false}, {{-1.0f, 1.0f}, false}, {{nan, 1.0f}, false}};
    for (const auto& [d, ok] : cases)
        EXPECT_EQ(twoGammaFieldsValid({5, 15, 0, 6, d[0], d[1]}), ok) << d[0] << " " << d[1];
    EXPECT_EQ(fieldNumber("x"), 0.0f);
    EXPECT_EQ(fieldNumber(""), 0.0f);
    EXPECT_EQ(fieldNumber(" 2.5 "), 2.5f);
    EXPECT_EQ(fieldNumber("-2"), -2.0f);
}

TEST(SingleStudyOptions, HRFSettingsGoToTheDocumentAndTheProcess)
{
    CerebrixZnDoc doc;
    storeHRFSettings(doc, {7, 17, 1.5f, 0.5f, 4, 1, 32}, -2, 2.0f, 1.0f);
    EXPECT_EQ(doc.HRFValues, (std::array<float, 7>{7, 17, 1.5f, 0.5f, 4, 1, 32}));
    EXPECT_EQ(doc.HemoDelay, -2);
    EXPECT_EQ(doc.HemoDelta, 2.0f);
    EXPECT_EQ(doc.HemoTau, 1.0f);
    EXPECT_EQ(G_hemodelay, -2);
    EXPECT_EQ(G_hemo_delta, 2.0f);
    EXPECT_EQ(G_hemo_tau, 1.0f);
    // The globals belong to the process, so they are reset here to keep these values out of later
    // tests.
    resetDocumentGlobals();
}

TEST(SingleStudyOptions, AcrossVTCDesignNamesOnePredictorPerFileAndKeepsThemWithoutFiles)
{
    ProtocolState protocol;
    ProtocolCondition rest, faces;
    rest.name = "Rest";
    rest.nrOfIntervals = 1;
    rest.from = {1};
    rest.to = {5};
    faces = rest;
    faces.name = "Faces";
    faces.from = {6};
    faces.to = {10};
    protocol.conditions = {rest, faces};
    protocol.nrOfConditions = 2;
    protocol.resolutionOfTime = 1;

    RecordingFeedback rec;
    DesignEditorModel m = newDesignEditorModel(20, 2000.0f, protocol);
    autoFillOneFactor(m, 1, false, false);
    ASSERT_EQ(m.names, QStringList({"Rest", "Faces"}));
    EditorGLMOptions glm;
    DesignOptionsValues v = designOptionsFromEditor(m, glm, 2, true, false);
    EXPECT_EQ(v.conditionNames, QStringList({"Rest", "Faces"}));
    EXPECT_EQ(v.predictorNames, m.names);
    v.acrossVTC = true;
    // The request stays set in v through all three calls below, and only the last one may act on
    // it.
    v.oneFactorRequest = 1;   // dropped with the across-VTC design

    applyDesignOptions(m, glm, 1, v);   // no file listed: the predictors stay
    EXPECT_EQ(m.names, QStringList({"Rest", "Faces"}));
    EXPECT_TRUE(rec.hasMessageContaining("No VTC files are listed")) << rec.lastMessageText().toStdString();

    // Predictor names are the file names without their folders, and the matrix is rebuilt with
    // three columns of zeros in place of the two condition predictors.
    v.acrossVTCFiles = {"/data/s1/run2.vtc", "/data/s1/run3.vtc", "run4.vtc"};
    applyDesignOptions(m, glm, 1, v);
    EXPECT_EQ(m.names, QStringList({"run2.vtc", "run3.vtc", "run4.vtc"}));
    EXPECT_EQ(m.nrOfPredictors, 3);
    for (float x : m.values)
        ASSERT_EQ(x, 0.0f);

    v.dataMode = 1;   // slice time courses: no across-VTC design, the request runs
    applyDesignOptions(m, glm, 1, v);
    EXPECT_EQ(m.names, QStringList({"Rest", "Faces"}));
}
