// The document's design kept around the VOI analyses (a round trip through
// everything an analysis changes, the result maps left alone, one restore
// only) and the dispatch of a request: which action runs with which values.
#include "roi/voi_analysis_design.h"
#include "roi/voi_analysis_dispatch.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

// The sizes agree with each other: 3 predictors over 4 time points give 12 design matrix entries,
// 3 by 3 gives 9 inverse entries, and the one contrast has 3 values. The same state serves as the
// document at the start and as the reference after the restore.
GLMState designedState()
{
    GLMState g;
    g.NrOfPredictors = 3;
    g.NrOfStudies = 2;
    g.glmNrOfTimePoints = 4;
    g.PredictorNames = {"A", "B", "Constant"};
    g.StudyNames = {"s1.vtc", "s2.vtc"};
    g.studyDesignFiles = {"s1.sdm", "s2.sdm"};
    // Read as four rows of three, the last entry of each row is 1, which fits the predictor named
    // Constant.
    g.GLMDesignMatrix = {1, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 1};
    g.glmXtXInverse = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    g.glmPredictorColorsR = {255, 0, 0};
    g.nrOfContrasts = 1;
    g.nrOfContrastValues = 3;
    g.contrastValues = {1, -1, 0};
    g.contrastNames = {"A > B"};
    g.currentContrastIndex = 0;
    g.mdmSeparatePredictors = 1;
    g.mdmZTransformation = 2;
    g.BaselineZThreshold = 0.3f;
    g.glmPSCTransformation = true;
    g.glmRFX = true;
    g.glmFileName = "run.glm";
    g.rfxGLM = 1;
    g.glmNrOfSubjects = 2;
    return g;
}

// What the analyses and the options window change in the document.
void changeLikeAnAnalysis(GLMState& g)
{
    // The new values need not agree with each other (7 predictors, one name, 70 matrix entries);
    // they have to differ from designedState so that a field the restore forgets shows up. The 7
    // also serves as the mark by which the end of the round trip sees that a second restore did
    // nothing.
    g.NrOfPredictors = 7;
    g.PredictorNames = {"X"};
    g.StudyNames.clear();
    g.GLMDesignMatrix.assign(70, 0.5f);
    g.glmXtXInverse.clear();
    g.contrastValues.clear();
    g.contrastNames.clear();
    g.nrOfContrasts = 0;
    g.currentContrastIndex = -1;
    g.mdmSeparatePredictors = 2;
    g.mdmZTransformation = 0;
    g.BaselineZThreshold = 0.9f;
    g.glmPSCTransformation = false;
    g.glmRFX = false;
    g.glmFileName.clear();
}

// Compares field by field instead of the whole state, because the maps are meant to differ after a
// restore. EXPECT rather than ASSERT lets one run list each field that was lost. Fields that
// changeLikeAnAnalysis leaves alone, such as NrOfStudies or rfxGLM, are compared too, so a restore
// that wiped them would also fail.
void expectDesignOf(const GLMState& g, const GLMState& want)
{
    EXPECT_EQ(g.NrOfPredictors, want.NrOfPredictors);
    EXPECT_EQ(g.NrOfStudies, want.NrOfStudies);
    EXPECT_EQ(g.glmNrOfTimePoints, want.glmNrOfTimePoints);
    EXPECT_EQ(g.PredictorNames, want.PredictorNames);
    EXPECT_EQ(g.StudyNames, want.StudyNames);
    EXPECT_EQ(g.studyDesignFiles, want.studyDesignFiles);
    EXPECT_EQ(g.GLMDesignMatrix, want.GLMDesignMatrix);
    EXPECT_EQ(g.glmXtXInverse, want.glmXtXInverse);
    EXPECT_EQ(g.glmPredictorColorsR, want.glmPredictorColorsR);
    EXPECT_EQ(g.nrOfContrasts, want.nrOfContrasts);
    EXPECT_EQ(g.nrOfContrastValues, want.nrOfContrastValues);
    EXPECT_EQ(g.contrastValues, want.contrastValues);
    EXPECT_EQ(g.contrastNames, want.contrastNames);
    EXPECT_EQ(g.currentContrastIndex, want.currentContrastIndex);
    EXPECT_EQ(g.mdmSeparatePredictors, want.mdmSeparatePredictors);
    EXPECT_EQ(g.mdmZTransformation, want.mdmZTransformation);
    // Exact comparison of floats holds here because the value is expected to be copied back, not
    // computed again.
    EXPECT_EQ(g.BaselineZThreshold, want.BaselineZThreshold);
    EXPECT_EQ(g.glmPSCTransformation, want.glmPSCTransformation);
    EXPECT_EQ(g.glmRFX, want.glmRFX);
    EXPECT_EQ(g.glmFileName, want.glmFileName);
    EXPECT_EQ(g.rfxGLM, want.rfxGLM);
    EXPECT_EQ(g.glmNrOfSubjects, want.glmNrOfSubjects);
}

TEST(VoiAnalysisDesign, RoundTripBringsBackDesignContrastsAndOptionsButKeepsTheMaps)
{
    // A separate copy is kept as the reference, since doc itself is overwritten by the simulated
    // analysis.
    const GLMState before = designedState();
    GLMState doc = before;
    doc.glmBetaMaps.assign(1000, 2.0f);
    doc.fdrPValues = {0.01f, 0.2f};
    DocDesignSnapshot saved;
    saveDocDesign(doc, saved);
    ASSERT_TRUE(saved.state.has_value());
    // The maps stay with the document, not in the copy.
    EXPECT_TRUE(saved.state->glmBetaMaps.empty());
    // Leaving the maps out of the copy must not take them from the document, so the 1000 values
    // are still counted there after saving.
    EXPECT_EQ(doc.glmBetaMaps.size(), 1000u);

    changeLikeAnAnalysis(doc);
    doc.glmBetaMaps.assign(10, 7.0f);   // whatever the maps are now stays
    // The order matters: design and maps are both changed after the save, so the restore has to
    // bring back the first and pass over the second. The map size then reads 10, neither the 1000
    // from before the save nor 0 from the copy.
    ASSERT_TRUE(restoreDocDesign(doc, saved));
    expectDesignOf(doc, before);
    EXPECT_EQ(doc.glmBetaMaps.size(), 10u);
    // The expected numbers are float literals widened to double, as the stored ones are. A plain
    // 0.01 would not compare equal, because 0.01f widened is slightly off it.
    EXPECT_EQ(doc.fdrPValues.p, (std::vector<double>{0.01f, 0.2f}));
    // The restore empties the optional, and that empty state is what the second restore below
    // meets when it returns false.
    EXPECT_FALSE(saved.state.has_value());

    // Once only: a second restore leaves the document alone.
    changeLikeAnAnalysis(doc);
    EXPECT_FALSE(restoreDocDesign(doc, saved));
    EXPECT_EQ(doc.NrOfPredictors, 7);
}

// Records every call with its values as one line.
struct Recorder {
    // Entries stand in call order, so comparing the list checks which actions ran, their values,
    // their order and that nothing else ran.
    QStringList calls;
    // The returned lambdas hold this Recorder's address, so it must stay alive and in place for as
    // long as the actions can be called.
    VoiAnalysisActions actions()
    {
        VoiAnalysisActions a;
        // Each arg() fills the lowest-numbered marker left, so the chain has to follow the order
        // of %1 to %9. Switches come out as 0 or 1, for example psc1.
        const auto glm = [](const VoiGlmArguments& g) {
            return QStringLiteral("%1 stats%2 conf%3 subj%4 study%5 z%6 psc%7 thr%8 ar%9")
                .arg(g.designFile)
                .arg(g.betaStatistics)
                .arg(g.includeConfounds)
                .arg(g.separateSubjectPredictors)
                .arg(g.separateStudyPredictors)
                .arg(g.zTransformation)
                .arg(g.psc)
                .arg(double(g.baselineThreshold))
                .arg(g.serialCorrection);
        };
        const auto rows = [](const std::vector<int>& r) {
            QStringList s;
            for (int v : r)
                s << QString::number(v);
            return s.join(',');
        };
        a.surfaceClusters = [this] { calls << "clusters"; };
        a.clearSubjectSpecificVOIs = [this] { calls << "clearSubjects"; };
        a.rawDataTable = [this](bool sel) { calls << QStringLiteral("table sel%1").arg(sel); };
        a.rawDataFile = [this](bool sel, bool header) { calls << QStringLiteral("file sel%1 head%2").arg(sel).arg(header); };
        a.voxelLevelTables = [this](int voi, bool sel, int code) {
            calls << QStringLiteral("voxels %1 sel%2 code%3").arg(voi).arg(sel).arg(code);
        };
        // The helper glm is captured by copy because the local one ends with actions(), while the
        // stored lambda is called later.
        a.voiGLMTable = [this, glm](const VoiGlmArguments& g) { calls << "glmTable " + glm(g); };
        a.voiGLMFile = [this, glm](const VoiGlmArguments& g) { calls << "glmFile " + glm(g); };
        a.verifyVOI = [this] { calls << "verify"; };
        a.fitVOIGLM = [this, glm](const VoiGlmArguments& g, const VoiGlmFitOutputs& o) {
            // The plus binds tighter than the stream operator, so the fit switches and the GLM
            // text become one entry of the list, not two.
            calls << QStringLiteral("fit %1 g%2 t%3 a%4 ").arg(o.voiRow).arg(o.graphs).arg(o.tables).arg(o.autocorrelationGraphs) + glm(g);
        };
        a.centreOfGravityTable = [this](bool across) { calls << QStringLiteral("cog across%1").arg(across); };
        a.mapPeakVoxels = [this] { calls << "peaks"; };
        a.mirrorVOIs = [this] { calls << "mirror"; };
        a.maskFromVOIs = [this](bool all, int res) { calls << QStringLiteral("mask all%1 res%2").arg(all).arg(res); };
        a.vmpANCOVATables = [this, rows](const QString& f, const std::vector<int>& r) { calls << "vmpAncova " + f + " " + rows(r); };
        a.glmANCOVATables = [this, glm, rows](const QString& f, const std::vector<int>& r, const VoiGlmArguments& g) {
            calls << "glmAncova " + f + " " + rows(r) + " " + glm(g);
        };
        a.voiDetails = [this] { calls << "details"; };
        return a;
    }
};

// Each case starts from a default request and sets just the fields it is about, so the expected
// text also shows the defaults of the rest, such as sel0 in the file case.
TEST(VoiAnalysisDispatch, EachRequestCallsItsActionWithItsValues)
{
    struct Case {
        const char* what;
        std::function<void(VoiAnalysisRequest&)> set;
        QStringList calls;
    };
    VoiGlmArguments glm;
    glm.designFile = "d.sdm";
    glm.betaStatistics = true;
    glm.zTransformation = 2;
    glm.baselineThreshold = 0.25f;
    const std::vector<Case> cases = {
        {"clusters", [](VoiAnalysisRequest& r) { r.doSurfaceClusters = true; }, {"clusters"}},
        {"table clears the subject switch first",
         [](VoiAnalysisRequest& r) { r.doTableOutput = true, r.useSelectedVTC = true; },
         {"clearSubjects", "table sel1"}},
        {"file", [](VoiAnalysisRequest& r) { r.doFileOutput = true, r.saveHeader = true; }, {"clearSubjects", "file sel0 head1"}},
        {"voxels", [](VoiAnalysisRequest& r) { r.doVoxelLevelTables = true, r.voxelLevelVoiRow = 3, r.coordinatesCode = 2; },
         {"clearSubjects", "voxels 3 sel0 code2"}},
        {"glm table", [glm](VoiAnalysisRequest& r) { r.doVOIGLMTable = true, r.glm = glm; },
         {"glmTable d.sdm stats1 conf0 subj0 study0 z2 psc0 thr0.25 ar0"}},
        {"glm file", [glm](VoiAnalysisRequest& r) { r.doVOIGLMFile = true, r.glm = glm; },
         {"glmFile d.sdm stats1 conf0 subj0 study0 z2 psc0 thr0.25 ar0"}},
        {"fit", [glm](VoiAnalysisRequest& r) { r.doFitVOIGLM = true, r.glm = glm, r.fit = {4, true, false, true}; },
         {"fit 4 g1 t0 a1 d.sdm stats1 conf0 subj0 study0 z2 psc0 thr0.25 ar0"}},
        {"verify", [](VoiAnalysisRequest& r) { r.doVerifyVOI = true; }, {"verify"}},
        {"centres", [](VoiAnalysisRequest& r) { r.doCenterOfGravityTable = true, r.acrossSubjects = true; }, {"cog across1"}},
        {"peaks", [](VoiAnalysisRequest& r) { r.doMapPeakVoxels = true; }, {"peaks"}},
        {"mirror", [](VoiAnalysisRequest& r) { r.doMirrorVOIs = true; }, {"mirror"}},
        {"mask", [](VoiAnalysisRequest& r) { r.doMaskFromVOIs = true, r.allVOIsForMask = false, r.maskResolution = 2; },
         {"mask all0 res2"}},
        // A map file goes to the map route whatever the case of its extension.
        {"ancova maps", [](VoiAnalysisRequest& r) { r.doExtractANCOVAValues = true, r.ancovaFile = "/d/g.VMP", r.ancovaVoiRows = {0, 2}; },
         {"vmpAncova /d/g.VMP 0,2"}},
        // Any other file: the per-subject GLM with its fixed switches and the request's transformation.
        {"ancova glm",
         [](VoiAnalysisRequest& r) {
             // Two of these switches must not get through: betaStatistics and serialCorrection are
             // set here, yet the expected text has stats0 and ar0. Confounds and subject
             // predictors come out as 1 without being set, while z1, psc1 and thr0.5 are passed
             // on. The ANCOVA file itself becomes the design file.
             r.doExtractANCOVAValues = true, r.ancovaFile = "/d/g.mdm", r.ancovaVoiRows = {1};
             r.glm.zTransformation = 1, r.glm.psc = true, r.glm.baselineThreshold = 0.5f, r.glm.betaStatistics = true;
             r.glm.serialCorrection = true;
         },
         {"glmAncova /d/g.mdm 1 /d/g.mdm stats0 conf1 subj1 study0 z1 psc1 thr0.5 ar0"}},
        {"details", [](VoiAnalysisRequest& r) { r.doVOIDetails = true; }, {"details"}},
        {"nothing asked", [](VoiAnalysisRequest&) {}, {}},
    };
    for (const Case& c : cases) {
        // A new recorder per case keeps the calls of one request out of the next one's list.
        Recorder rec;
        VoiAnalysisRequest r;
        c.set(r);
        dispatchVoiAnalysis(r, rec.actions());
        EXPECT_EQ(rec.calls, c.calls) << c.what;
    }
    // An analysis without an action is skipped, the others still run.
    Recorder rec;
    VoiAnalysisActions some = rec.actions();
    // Assigning nullptr leaves an empty std::function, and calling one throws, so the dispatcher
    // has to test for it. Clearing the subject switch is an action of its own and still runs
    // before the skipped table.
    some.rawDataTable = nullptr;
    VoiAnalysisRequest r;
    // Two requests at once show that the skipped table does not end the dispatch: the details
    // action still follows.
    r.doTableOutput = r.doVOIDetails = true;
    dispatchVoiAnalysis(r, some);
    EXPECT_EQ(rec.calls, QStringList({"clearSubjects", "details"}));
}

}  // namespace
