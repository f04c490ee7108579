// The functions through which other subsystems change the document's GLM
// state: each sets its own members and leaves the rest; the region GLM's
// one-study list and zero-column design; snapshots that leave the result
// maps (and the FDR table) with the document.

#include "glm/glm_publish.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A state whose members all differ from their defaults where it matters here.
GLMState filledState()
{
    GLMState g;
    g.NrOfPredictors = 4;
    g.NrOfStudies = 3;
    // Differs from NrOfStudies on purpose: with 3 studies but 2 listed, a call that changes either
    // count shows up as a change of that member alone.
    g.nrOfListedStudies = 2;
    g.glmNrOfTimePoints = 5;
    g.glmFirstConfoundPredictor = 2;
    g.NrOfConfoundsSet = 2;
    g.mdmZTransformation = 2;
    g.mdmSeparatePredictors = 1;
    g.glmPSCTransformation = false;
    g.BaselineZThreshold = 0.5f;
    g.glmSeparatePredictors = 2;
    g.glmFileName = QStringLiteral("a.glm");
    g.glmMaskUsed = true;
    g.glmMaskFile = QStringLiteral("a.msk");
    g.StudyNames = {QStringLiteral("s1.vtc"), QStringLiteral("s2.vtc")};
    g.StudySSMNames = {QStringLiteral("s1.ssm"), QStringLiteral("s2.ssm")};
    g.studyDesignFiles = {QStringLiteral("s1.sdm"), QStringLiteral("s2.sdm")};
    g.PredictorNames = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C1"), QStringLiteral("C2")};
    // One value per time point and predictor: 5 x 4 = 20. The beta maps get 12 values and the FDR
    // table 2, lengths the snapshot test later uses to tell old results from new ones.
    g.GLMDesignMatrix.assign(20, 1.0f);
    g.glmBetaMaps.assign(12, 7.0f);
    g.fdrPValues.p = {0.01, 0.2};
    // Starts off because the FDR case turns it on; a state that already held the target value
    // would hide the change. The mask and the two-group flag start on for the same reason, as
    // their cases clear them.
    g.fdrEnabled = false;
    g.fdrQ = 0.1f;
    g.rfxMaps = 1;
    g.rfxTwoGroups = true;
    g.contrastNames = {QStringLiteral("c0"), QStringLiteral("c1")};
    return g;
}

// The members the cases look at, as text, so a case can tell which changed.
QStringList membersOf(const GLMState& g)
{
    const auto n = [](double v) { return QString::number(v); };
    // The order must match kNames entry for entry, since the cases pair the two lists by index.
    // The first 19 entries end with the design matrix size, and the snapshot test relies on that
    // cut. The design, the beta maps and the FDR table enter by size only, so new values of the
    // same length go unnoticed here.
    return {n(g.NrOfPredictors),
            n(g.NrOfStudies),
            n(g.nrOfListedStudies),
            n(g.glmNrOfTimePoints),
            n(g.glmFirstConfoundPredictor),
            n(g.NrOfConfoundsSet),
            n(g.mdmZTransformation),
            n(g.mdmSeparatePredictors),
            n(g.glmPSCTransformation),
            n(g.BaselineZThreshold),
            n(g.glmSeparatePredictors),
            g.glmFileName,
            n(g.glmMaskUsed),
            g.glmMaskFile,
            g.StudyNames.join('|'),
            g.StudySSMNames.join('|'),
            g.studyDesignFiles.join('|'),
            g.PredictorNames.join('|'),
            n(double(g.GLMDesignMatrix.size())),
            n(double(g.glmBetaMaps.size())),
            n(double(g.fdrPValues.size())),
            n(g.fdrEnabled),
            n(g.fdrQ),
            n(g.rfxMaps),
            n(g.rfxTwoGroups),
            g.contrastNames.join('|')};
}
// Names for the values of membersOf, in the same order. A new member has to be added to both lists
// at the same place; a name without a value would make the comparison loop read past the end of
// the value lists.
const QStringList kNames = {"NrOfPredictors",
                            "NrOfStudies",
                            "nrOfListedStudies",
                            "glmNrOfTimePoints",
                            "glmFirstConfoundPredictor",
                            "NrOfConfoundsSet",
                            "mdmZTransformation",
                            "mdmSeparatePredictors",
                            "glmPSCTransformation",
                            "BaselineZThreshold",
                            "glmSeparatePredictors",
                            "glmFileName",
                            "glmMaskUsed",
                            "glmMaskFile",
                            "StudyNames",
                            "StudySSMNames",
                            "studyDesignFiles",
                            "PredictorNames",
                            "GLMDesignMatrix",
                            "glmBetaMaps",
                            "fdrPValues",
                            "fdrEnabled",
                            "fdrQ",
                            "rfxMaps",
                            "rfxTwoGroups",
                            "contrastNames"};

// Each case applies one change to a filled state and compares the members as text before and
// after. The loop proves which members changed, not what they changed to; the checks after it look
// at the new values for the region study.
TEST(GlmPublish, EachChangeSetsItsMembersAndLeavesTheRest)
{
    struct Case
    {
        const char* what;
        // Holds either a plain function that takes just the state, such as turnGlmMaskOff, or a
        // lambda that supplies the further arguments.
        std::function<void(GLMState&)> change;
        // Spelled as in kNames. An empty list means that nothing may change, as for contrast index
        // 2, which is one past the two names c0 and c1 and must neither rename nor append.
        QStringList changed;
    } cases[] = {
        {"region study",
         [](GLMState& g) {
             // NrOfStudies is not in the expected list: it stays 3 while the listed count goes
             // from 2 to 1. The empty third name still counts as a change, because it replaces the
             // two SSM names of the filled state.
             publishRegionGlmStudy(g, {"r.vtc", "r.sdm", ""});
         },
         {"nrOfListedStudies", "mdmZTransformation", "mdmSeparatePredictors", "glmPSCTransformation", "StudyNames",
          "StudySSMNames", "studyDesignFiles"}},
        {"studies from the list", takeNrOfStudiesFromList, {"NrOfStudies"}},
        {"no stale design", clearRegionGlmDesign, {"NrOfPredictors", "PredictorNames", "GLMDesignMatrix"}},
        {"mask off", turnGlmMaskOff, {"glmMaskUsed", "glmMaskFile"}},
        {"no GLM file", forgetGlmFileName, {"glmFileName"}},
        {"FDR on", [](GLMState& g) { setFdrEnabled(g, true); }, {"fdrEnabled"}},
        {"FDR table", clearFdrPValues, {"fdrPValues"}},
        {"no RFX overlay", clearRfxOverlay, {"rfxMaps", "rfxTwoGroups"}},
        {"ANCOVA studies",
         [](GLMState& g) {
             // Three names rather than two, so that the listed count has to move away from 2. The
             // SSM names and design files of the earlier list are expected to stay.
             listAncovaStudies(g, {"x.vtc", "y.vtc", "z.vtc"});
         },
         {"nrOfListedStudies", "StudyNames"}},
        {"GLM studies listed", listGlmStudies, {"nrOfListedStudies"}},
        {"VMP studies",
         [](GLMState& g) {
             // None of the three numbers equals the 4, 3 and 2 that the filled state holds in the
             // expected members, so each one shows as changed. The listed count stays at 2 here.
             publishVmpGlmStudies(g, {6, 1, 0, {"v.vtc"}});
         },
         {"NrOfPredictors", "NrOfStudies", "glmSeparatePredictors", "StudyNames", "StudySSMNames"}},
        {"contrast name", [](GLMState& g) { setContrastName(g, 1, "renamed"); }, {"contrastNames"}},
        {"contrast name past the end", [](GLMState& g) { setContrastName(g, 2, "renamed"); }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state for each case, so no change carries over into the next comparison.
        GLMState g = filledState();
        const QStringList before = membersOf(g);
        c.change(g);
        const QStringList after = membersOf(g);
        // Compares two truth values, so it fails both when an expected member stayed the same and
        // when an unlisted one changed.
        for (int i = 0; i < kNames.size(); ++i)
            EXPECT_EQ(before[i] != after[i], c.changed.contains(kNames[i])) << kNames[i].toStdString();
    }
    // Now the values themselves: the filled state had two studies, PSC off and z transformation 2,
    // so one study, PSC on and 0 can only come from the call.
    GLMState g = filledState();
    publishRegionGlmStudy(g, {"r.mtc", "r.rtc", "r.ssm"});
    EXPECT_EQ(g.StudyNames, QStringList{"r.mtc"});
    EXPECT_EQ(g.studyDesignFiles, QStringList{"r.rtc"});
    EXPECT_EQ(g.StudySSMNames, QStringList{"r.ssm"});
    EXPECT_EQ(g.nrOfListedStudies, 1);
    EXPECT_TRUE(g.glmPSCTransformation);
    EXPECT_EQ(g.mdmZTransformation, 0);
    EXPECT_FALSE(removeDesignPredictorName(g, 0)); // the design holds no names
}

TEST(GlmPublish, RegionDesignDropsZeroColumnsWithTheirCounts)
{
    // 3 time points, predictors A, Z (all zero), B | confounds Z2 (all zero), constant.
    GLMState g;
    g.NrOfPredictors = 5;
    g.glmNrOfTimePoints = 3;
    // Zero-based column index: A, Z and B are columns 0 to 2, and the confounds start at 3.
    g.glmFirstConfoundPredictor = 3;
    g.NrOfConfoundsSet = 2;
    g.GLMDesignMatrix = {1, 0, 0, 0, 1, // row after row
                         0, 0, 1, 0, 1, //
                         1, 0, 1, 0, 1};
    g.msDesignPredictorNames = {"A", "Z", "B", "Z2", "Constant"};
    // Columns 1 and 3 go. The one before the confounds moves the first confound from 3 to 2, the
    // one among them lowers the confound count from 2 to 1, and the predictor count drops from 5
    // to 3.
    dropZeroRegionPredictors(g);
    EXPECT_EQ(g.NrOfPredictors, 3);
    EXPECT_EQ(g.glmFirstConfoundPredictor, 2);
    EXPECT_EQ(g.NrOfConfoundsSet, 1);
    EXPECT_EQ(g.glmNrOfSubjects, 1);
    // PredictorNames was never filled above, so these names come from msDesignPredictorNames,
    // without those of the dropped columns.
    EXPECT_EQ(g.PredictorNames, (QStringList{"A", "B", "Constant"}));
    // Still row after row, now three wide: 1 0 1, then 0 1 1, then 1 1 1.
    EXPECT_EQ(g.GLMDesignMatrix, (std::vector<float>{1, 0, 1, 0, 1, 1, 1, 1, 1}));
}

TEST(GlmPublish, SnapshotsLeaveTheKeptResultsWithTheDocument)
{
    struct Case
    {
        GlmSnapshotKeeps keep;
        // True means that the snapshot carries no copy and that restoring leaves alone whatever
        // the document holds by then.
        bool mapsStay, fdrStays;
    } cases[] = {
        {GlmSnapshotKeeps::Nothing, false, false},
        {GlmSnapshotKeeps::Maps, true, false},
        {GlmSnapshotKeeps::MapsAndFdr, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.keep));
        GLMState g = filledState();
        const GLMState saved = glmStateSnapshot(g, c.keep);
        EXPECT_EQ(g.glmBetaMaps.size(), 12u); // the document keeps its results
        EXPECT_EQ(g.fdrPValues.size(), 2u);
        EXPECT_EQ(saved.glmBetaMaps.size(), c.mapsStay ? 0u : 12u);
        EXPECT_EQ(saved.fdrPValues.size(), c.fdrStays ? 0u : 2u);
        // Only the 19 members before the beta maps, as the sizes of the results may differ between
        // the snapshot and the document.
        EXPECT_EQ(membersOf(saved).mid(0, 19), membersOf(g).mid(0, 19));

        // A new GLM run in between: its results stay where they are kept.
        g.NrOfPredictors = 9;
        g.PredictorNames = {"X"};
        // Lengths 5 and 1 differ from the 12 and 2 of the filled state, so the sizes after
        // restoring tell whose results are in place.
        g.glmBetaMaps.assign(5, 1.0f);
        g.fdrPValues.p = {0.5};
        // Takes the same keep value as the snapshot, because the saved state is empty for
        // everything that stayed with the document.
        restoreGlmState(g, saved, c.keep);
        EXPECT_EQ(g.NrOfPredictors, 4);
        EXPECT_EQ(g.PredictorNames.size(), 4);
        // Nothing gives back 12 maps and 2 FDR values, Maps leaves the run's 5 maps but brings
        // back the 2 FDR values, and MapsAndFdr leaves 5 and 1.
        EXPECT_EQ(g.glmBetaMaps.size(), c.mapsStay ? 5u : 12u);
        EXPECT_EQ(g.fdrPValues.size(), c.fdrStays ? 1u : 2u);
    }
}

// Each element's own inverse belongs to the maps: it stays where they stay,
// so a run in between never gets the inverses of the snapshot's maps.
TEST(GlmPublish, SnapshotsKeepTheElementInversesWithTheMaps)
{
    for (const GlmSnapshotKeeps keep : {GlmSnapshotKeeps::Nothing, GlmSnapshotKeeps::Maps,
                                        GlmSnapshotKeeps::MapsAndFdr}) {
        SCOPED_TRACE(int(keep));
        // The inverses follow the maps alone, so keeping the FDR table as well makes no
        // difference.
        const bool stay = keep != GlmSnapshotKeeps::Nothing;
        GLMState g = filledState();
        g.glmVoxelXtXInverse.assign(3, 2.0f);
        const GLMState saved = glmStateSnapshot(g, keep);
        EXPECT_EQ(g.glmVoxelXtXInverse.size(), 3u);
        EXPECT_EQ(saved.glmVoxelXtXInverse.size(), stay ? 0u : 3u);
        g.glmBetaMaps.assign(5, 1.0f);   // a run with one design for every element
        g.glmVoxelXtXInverse.clear();
        restoreGlmState(g, saved, keep);
        // Where the maps stay, the run's cleared inverses must stay cleared: three old inverses
        // next to the run's 5 new beta values would describe another design.
        EXPECT_EQ(g.glmVoxelXtXInverse.size(), stay ? 0u : 3u);
    }
}

} // namespace
