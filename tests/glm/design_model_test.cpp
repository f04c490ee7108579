// The single-study design, contrasts, removed predictors and the subjects of
// a multi-study GLM: the edge cases as tables over a GLMState.

#include "foundation/recording_feedback.h"
#include "glm/design_model.h"

#include <gtest/gtest.h>

namespace {

// Only the counts are set. Names, colours, design and contrasts stay empty, so each test adds what
// it needs.
GLMState glmWith(int predictors, int studies, int confounds = 0)
{
    GLMState g;
    g.NrOfPredictors = predictors;
    g.NrOfStudies = studies;
    g.NrOfConfoundsSet = confounds;
    return g;
}

// The weights of contrast c are cut out of the flat vector: with 4 values per contrast, c = 1
// covers the elements 4 to 7. The contrast must exist, as the iterators are not checked.
std::vector<int> row(const GLMState& g, int c)
{
    return {g.contrastValues.begin() + c * g.nrOfContrastValues,
            g.contrastValues.begin() + (c + 1) * g.nrOfContrastValues};
}

}  // namespace

TEST(DesignMatrix, PredictorsFollowTheDataLength)
{
    // It has to be alive before the refused addPredictor at the end, whose message it collects.
    RecordingFeedback rec;
    GLMState g;
    clearDesignMatrix(g, 0, false);
    EXPECT_FALSE(addPredictor(g, "A", 0));   // no data: not even the name
    EXPECT_EQ(g.designNrOfPredictors, 0);
    EXPECT_TRUE(g.designPredictorNames.isEmpty());

    clearDesignMatrix(g, 200, false);
    ASSERT_TRUE(addPredictor(g, "A", 200));
    ASSERT_TRUE(addPredictor(g, "B", 200));
    // The arguments from and to count from 1 and include both ends, so 11..20 sets the indices 10
    // to 19. Ranges past the data are cut to it, -5..1 leaving only index 0, and a reversed range
    // sets nothing.
    struct Case {
        int from, to;
        int first, last;   // set range (0-based), -1 none
    } cases[] = {{0, 1000, 0, 199}, {11, 20, 10, 19}, {30, 20, -1, -1}, {-5, 1, 0, 0}};
    for (const Case& c : cases) {
        // Resets the whole course, so values of the case before can not pass for this one's.
        setPredictorValues(g, "A", 0, 1000, 0.0f);
        setPredictorValues(g, "A", c.from, c.to, 2.0f);
        for (int t = 0; t < 200; ++t) {
            const bool inside = c.first >= 0 && t >= c.first && t <= c.last;
            ASSERT_EQ(getPredTCValue(g, 0, t), inside ? 2.0f : 0.0f) << c.from << ".." << c.to << " t " << t;
        }
    }
    EXPECT_EQ(getPredTCValue(g, 1, 5), 0.0f);      // B untouched
    EXPECT_EQ(getPredTCValue(g, 2, 0), 0.0f);      // out of range reads 0
    setPredTCValue(g, 0, 200, 9.0f);               // and writes nothing
    // Two predictors of 200 points each: the write past the end must not have made the vector
    // grow.
    EXPECT_EQ(g.designPredictorValues.size(), 400u);

    // A design of another length than the data is refused, named in the message.
    EXPECT_FALSE(addPredictor(g, "C", 120));
    EXPECT_EQ(g.designNrOfPredictors, 2);
    ASSERT_EQ(rec.messages.size(), 1u);
    EXPECT_TRUE(rec.messages[0].text.contains("200")) << rec.messages[0].text.toStdString();
}

// The target range depends on the signs in the input: values from 0 upwards go to 0..scale, values
// up to 0 go to -scale..0, and mixed ones to -scale..scale. So {-1, 3} with scale 2 becomes {-2,
// 2}, each end reaching its own limit. A constant course has no range to stretch and stays as it
// is.
TEST(DesignMatrix, ScalingAPredictor)
{
    struct Case {
        const char* what;
        std::vector<float> in;
        float scale;
        bool skipIfNegative;
        std::vector<float> out;
    } cases[] = {
        {"constant", {3, 3, 3}, 1, false, {3, 3, 3}},
        {"0..2", {0, 1, 2}, 1, false, {0, 0.5f, 1}},
        {"-1..1", {-1, 0, 1}, 1, false, {-1, 0, 1}},
        {"-2..0 skipped", {-2, -1, 0}, 1, true, {-2, -1, 0}},
        {"-2..0 to -3..0", {-2, -1, 0}, 3, false, {-3, -1.5f, 0}},
        {"mixed scaled", {-1, 3}, 2, false, {-2, 2}},
    };
    for (const Case& c : cases) {
        GLMState g;
        const int n = int(c.in.size());
        clearDesignMatrix(g, n, false);
        ASSERT_TRUE(addPredictor(g, "P", n));
        for (int t = 0; t < n; ++t)
            setPredTCValue(g, 0, t, c.in[size_t(t)]);
        scalePredictorValues(g, "P", c.scale, c.skipIfNegative);
        for (int t = 0; t < n; ++t)
            EXPECT_FLOAT_EQ(getPredTCValue(g, 0, t), c.out[size_t(t)]) << c.what << " t " << t;
    }
}

// The matrix is cleaned first and records what it removed; names and colours are then brought into
// line from that record. They must follow before the next removeZeroPredictors, which starts the
// record anew.
TEST(DesignMatrix, RemovingZeroPredictorsRecordsShrinkingPositions)
{
    GLMState g;
    // 2 time points x 5 predictors; columns 0, 2 and 3 are all zero.
    g.GLMDesignMatrix = {0, 1, 0, 0, 5,   //
                         0, 2, 0, 0, 6};
    g.PredictorNames = QStringList{"A", "B", "C", "D", "E"};
    g.glmPredictorColorsR = {1, 2, 3, 4, 5};
    g.glmPredictorColorsG = g.glmPredictorColorsR;
    g.glmPredictorColorsB = g.glmPredictorColorsR;
    g.designPredictorNames = g.PredictorNames;
    // The result is the number of predictors left, not the number removed.
    EXPECT_EQ(removeZeroPredictors(g, 5, 2), 2);
    EXPECT_EQ(g.removedPredictorCount, 3);
    EXPECT_EQ(g.nrOfPredictorsBeforeRemoval, 5);
    // Each position counts in the list as already shortened. Column 0 goes first; old column 2
    // then stands at 1, and once it is gone old column 3 stands at 1 too. Only the first three
    // entries are compared, as removedPredictorCount tells how many are valid.
    EXPECT_EQ(std::vector<int>(g.removedPredictorIndices.begin(), g.removedPredictorIndices.begin() + 3),
              (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(g.GLMDesignMatrix, (std::vector<float>{1, 5, 2, 6}));
    // The recorded positions have to be applied in order: A B C D E loses 0, then 1, then 1 again,
    // which leaves B and E. Taken as original positions they would remove the wrong names.
    removeDeletedPredictorNames(g);
    removeDeletedPredictorColors(g);
    removeZeroPredictorNamesTemp(g);
    EXPECT_EQ(g.PredictorNames, (QStringList{"B", "E"}));
    EXPECT_EQ(g.designPredictorNames, (QStringList{"B", "E"}));
    EXPECT_EQ(g.glmPredictorColorsG, (std::vector<int>{2, 5}));
    // Nothing to remove leaves the matrix alone.
    EXPECT_EQ(removeZeroPredictors(g, 2, 2), 2);
    EXPECT_EQ(g.removedPredictorCount, 0);
}

TEST(Contrasts, NamesWeightsAndRemoval)
{
    // Three predictors of interest and one confound (one study).
    GLMState g = glmWith(4, 1);
    clearDesignMatrix(g, 10, false);
    for (const char* n : {"A", "B", "C", "Constant"})
        ASSERT_TRUE(addPredictor(g, n, 10));
    addContrast(g);
    // A contrast without a given name is named by its weights, three characters each. The confound
    // is left out, so the name shows 3 weights while 4 are stored.
    EXPECT_EQ(g.contrastNames[0], QStringLiteral("  0  0  0"));
    EXPECT_EQ(g.nrOfContrastValues, 4);
    setContrastValue(g, "A", 1);
    setContrastValueAtIndex(g, 2, -1);
    setContrastValueAtIndex(g, 5, 7);   // past the design: nothing
    // Setting weights does not change the name; it follows only with this call.
    updateContrastName(g, 0, false);
    EXPECT_EQ(g.contrastNames[0], QStringLiteral("  1 -1  0"));
    EXPECT_EQ(row(g, 0), (std::vector<int>{1, -1, 0, 0}));

    // Missing weights become 0, surplus ones are dropped, and any white space separates them, line
    // ends included. An empty text clears the contrast.
    struct Case {
        const char* text;
        std::vector<int> weights;
    } cases[] = {{"1 -1", {1, -1, 0, 0}}, {"", {0, 0, 0, 0}}, {"2 3 4 5 6", {2, 3, 4, 5}}, {" -3\n 1 ", {-3, 1, 0, 0}}};
    for (const Case& c : cases) {
        setContrastString(g, c.text);
        EXPECT_EQ(row(g, 0), c.weights) << c.text;
    }
    // Contrasts by name; with predictor names without random effects the name is empty.
    addContrast(g, "second");
    // A newly added contrast becomes the current one, and an unknown name leaves the choice as it
    // was.
    EXPECT_EQ(g.currentContrastIndex, 1);
    setCurrentContrast(g, "  nonexistent");
    EXPECT_EQ(g.currentContrastIndex, 1);
    setCurrentContrastIndex(g, 0);
    EXPECT_EQ(g.currentContrastIndex, 0);
    updateContrastName(g, 1, true);
    EXPECT_EQ(g.contrastNames[1], QString());
    EXPECT_EQ(getContrastNameIndex(g, ""), 1);

    // No GLM predictors: nothing added.
    GLMState none;
    addContrast(none);
    addContrast(none, "x");
    EXPECT_EQ(none.nrOfContrasts, 0);
}

// Only the middle one of three contrasts has a weight. The current index pointed to the removed
// third and must come back into range, here to 0. When the last contrast goes too, the number of
// values falls to 0 and the index to -1.
TEST(Contrasts, RemovingZeroContrasts)
{
    GLMState g = glmWith(2, 1);
    for (int c = 0; c < 3; ++c)
        addContrast(g, QString("c%1").arg(c));
    g.contrastValues = {0, 0, 1, -1, 0, 0};
    g.currentContrastIndex = 2;
    removeAllZeroContrasts(g);
    EXPECT_EQ(g.nrOfContrasts, 1);
    EXPECT_EQ(g.contrastNames, QStringList{"c1"});
    EXPECT_EQ(g.contrastValues, (std::vector<int>{1, -1}));
    EXPECT_EQ(g.currentContrastIndex, 0);
    g.contrastValues = {0, 0};
    removeAllZeroContrasts(g);
    EXPECT_EQ(std::make_tuple(g.nrOfContrasts, g.nrOfContrastValues, g.currentContrastIndex), std::make_tuple(0, 0, -1));
}

TEST(Contrasts, RandomEffectsNamesFromPredictors)
{
    GLMState g = glmWith(4, 1);
    g.glmRFX = true;
    g.glmNrOfSubjects = 1;
    g.glmNrOfSubjectPredictors = 4;
    g.PredictorNames = QStringList{"S01: A", "S01: B", "C", "Constant"};
    addContrast(g, "x");
    // Positive weights are listed before the ">" and negative ones after it, without the subject's
    // prefix. With one side empty the sign is left out, so -1 on C alone reads just "C ". A weight
    // on the confound adds nothing, and the trailing blank belongs to the name.
    struct Case {
        std::vector<int> w;
        const char* name;
    } cases[] = {{{1, 1, -1, 0}, "A + B > C "}, {{0, 0, -1, 0}, "C "}, {{1, 0, 0, 0}, "A "}, {{0, 0, 0, 5}, ""}};
    for (const Case& c : cases) {
        g.contrastValues = c.w;
        updateContrastName(g, 0, true);
        EXPECT_EQ(g.contrastNames[0], QString(c.name));
    }
}

// The stored count is used only if it is at least the number of studies, or of subjects with
// random effects, and fits the predictors. So 7 of 6 predictors falls back to 2 studies, and 2
// stored for 3 studies gives 3.
TEST(Confounds, CountFallsBackToStudiesOrSubjects)
{
    struct Case {
        int predictors, studies, stored;
        bool rfx;
        int subjects, expected;
    } cases[] = {
        {6, 1, 0, false, 0, 1}, {6, 2, 3, false, 0, 3}, {6, 2, 7, false, 0, 2},
        {6, 3, 2, false, 0, 3}, {9, 1, 0, true, 3, 3},  {9, 1, 4, true, 3, 4},
    };
    for (const Case& c : cases) {
        GLMState g = glmWith(c.predictors, c.studies, c.stored);
        g.glmRFX = c.rfx;
        g.glmNrOfSubjects = c.subjects;
        EXPECT_EQ(glmNrOfConfounds(g), c.expected) << c.predictors << " " << c.studies << " " << c.stored;
    }
}

TEST(Subjects, FromStudyFileNames)
{
    GLMState g;
    // The subject is the part of the file name before the first underscore; subjects are numbered
    // in the order they first appear.
    g.StudyNames = QStringList{"/d/S01_r1.vtc", "/d/S02_r1.vtc", "/d/S01_r2.vtc"};
    g.nrOfListedStudies = 3;
    ASSERT_TRUE(fillSubjectStudyList(g));
    EXPECT_EQ(g.subjectIDs, (QStringList{"S01", "S02"}));
    EXPECT_EQ(g.glmNrOfSubjects, 2);
    EXPECT_EQ(g.studySubjectIndex, (std::vector<int>{0, 1, 0}));
    getSubjectToStudiesMapGLM(g);
    EXPECT_EQ(g.subjectNrOfStudies, (std::vector<int>{2, 1}));
    // These are offsets into subjectStudyIndices, not study numbers: the entry 2 of S02 leads to
    // subjectStudyIndices[2], which is study 1.
    EXPECT_EQ(g.subjectFirstStudy, (std::vector<int>{0, 2}));
    EXPECT_EQ(g.subjectStudyIndices, (std::vector<int>{0, 2, 1}));

    // An underscore in the folder does not count, so run1.vtc names no subject and the call fails.
    // The subject found before it stays in the list.
    g.StudyNames = QStringList{"/d/S01_r1.vtc", "/d_x/run1.vtc"};
    g.nrOfListedStudies = 2;
    EXPECT_FALSE(fillSubjectStudyList(g));
    EXPECT_EQ(g.subjectIDs, QStringList{"S01"});
}

TEST(Subjects, PredictorNamesAndOtherSubjectsWeights)
{
    struct Split {
        // The colon decides: without one the split fails and both parts stay empty, while an empty
        // subject before it is accepted.
        const char* name;
        bool ok;
        const char* subject;
        const char* condition;
    } splits[] = {{"S01: Faces", true, "S01", "Faces"}, {"Mean (confound)", false, "", ""}, {": X", true, "", "X"}};
    for (const Split& s : splits) {
        QString subject, condition;
        EXPECT_EQ(splitPredictorName(s.name, subject, condition), s.ok) << s.name;
        EXPECT_EQ(subject, QString(s.subject));
        EXPECT_EQ(condition, QString(s.condition));
    }
    GLMState g = glmWith(6, 2);
    g.PredictorNames = QStringList{"S01: A", "S01: B", "S02: A", "S02: B", "Constant 1", "Constant 2"};
    EXPECT_EQ(getNrOfGLMSubjects(g), 2);
    addContrast(g, "c");
    // The weight goes to the same condition of all subjects but the named one: leaving out S01
    // reaches S02: A at index 2, and leaving out S02 below reaches S01: B at index 1.
    setOtherSubjectsCondition(g, "S01", "A", 0, 1);
    EXPECT_EQ(row(g, 0), (std::vector<int>{0, 0, 1, 0, 0, 0}));
    setOtherStudysCondition(g, "S02", "B", 0, -1);
    EXPECT_EQ(row(g, 0), (std::vector<int>{0, -1, 1, 0, 0, 0}));
    // Without a colon, a predictor of interest makes the number of subjects unknown, hence -1. The
    // two constants have none either but are confounds and are not looked at.
    g.PredictorNames[1] = "no colon";
    EXPECT_EQ(getNrOfGLMSubjects(g), -1);
}
