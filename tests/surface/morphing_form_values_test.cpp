// What the morphing dialog shows and stores: C-library number reading, the
// distortion force limits, intervals the engine can use, the reference
// lengths of a linked file, and the cut settings of a view.

#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/srf_file.h"
#include "surface/morphing/distortion_terms.h"
#include "surface/morphing/morphing_form_values.h"
#include "surface/scene/scene_picking.h"
#include "surface/scene/scene_render_state.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// Both readers take the longest numeric prefix and ignore what follows, so malformed text gives a
// value and not an error.
TEST(MorphingFormValues, NumbersAreReadAsTheCLibraryReadsThem)
{
    struct Case
    {
        const char* text;
        int integer;
        double decimal;
    };
    // The integer and decimal columns differ where a text goes on past the whole digits: "2e2"
    // stops at the e and gives 2 as an integer, but 200 as a decimal. Leading blanks are skipped,
    // text with no leading number gives 0, and twenty nines are held at the largest 32-bit int
    // while the decimal keeps 1e20.
    for (const Case& c : {Case{"500", 500, 500}, Case{" 12abc", 12, 12}, Case{"abc", 0, 0}, Case{"", 0, 0},
                          Case{"-3.75", -3, -3.75}, Case{".5", 0, 0.5}, Case{"2e2", 2, 200}, Case{"+7.", 7, 7},
                          Case{"99999999999999999999", 2147483647, 1e20}}) {
        EXPECT_EQ(leadingInteger(QString::fromLatin1(c.text)), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(leadingDecimal(QString::fromLatin1(c.text)), c.decimal) << c.text;
    }
}

TEST(MorphingFormValues, ShownTextsAndStoredValues)
{
    // A default-constructed parameter set supplies the expected texts below, so changing a default
    // or the number formatting means updating them too.
    MorphingParameters p;
    const MorphingFormValues shown = morphingFormValuesOf(p);
    EXPECT_EQ(shown.iterations, "500");
    EXPECT_EQ(shown.updatePeriod, "10");
    EXPECT_EQ(shown.stepCriterion, "0.1");
    EXPECT_EQ(shown.smoothingForce, "0.05");
    EXPECT_EQ(shown.surfaceFindingForce, "0.3");
    EXPECT_EQ(shown.findIntensity, "50");
    EXPECT_EQ(shown.distortionForce, "0");
    EXPECT_EQ(shown.borderControl, "1");
    EXPECT_TRUE(shown.averageLength && shown.trilinear && shown.constantArea);

    // The distortion force is limited by the surface type and stored as start and end.
    struct Case
    {
        const char* typed;
        int surfaceType;
        float stored;
    };
    // The limit is 0.18 for surface type 1 and 0.35 for types 0 and 2. Typing 0.5 is therefore cut
    // to the limit, 0.1 lies below it and is kept, and "x" reads as 0.
    for (const Case& c : {Case{"0.5", 1, 0.18f}, Case{"0.5", 0, 0.35f}, Case{"0.5", 2, 0.35f}, Case{"0.1", 1, 0.1f},
                          Case{"x", 0, 0.0f}}) {
        MorphingFormValues v = shown;
        v.distortionForce = QString::fromLatin1(c.typed);
        // A fresh target for each row keeps one row's stored force from hiding a failure in the
        // next.
        MorphingParameters q;
        storeMorphingFormValues(v, c.surfaceType, q);
        EXPECT_FLOAT_EQ(q.distortionReductionForce, c.stored) << c.typed << " " << c.surfaceType;
        EXPECT_FLOAT_EQ(q.endDistortionReductionForce, c.stored);
    }

    // Texts that are no numbers store 0; intervals below 1 become 1.
    MorphingFormValues v = shown;
    // The iteration count has no lower bound of 1, so unreadable text leaves it at 0, unlike the
    // update period in the next line.
    v.iterations = QStringLiteral("many");
    v.updatePeriod = QStringLiteral("0");
    v.smoothingForce = QStringLiteral("0.8x");
    // This goes through integer reading, so the fraction is dropped and 120 is stored; it is not
    // capped at 100.
    v.findIntensity = QStringLiteral("120.7");
    v.smoothingMode = true;
    v.averageLength = false;
    MorphingParameters q;
    // These two intervals are put in the target, not in the form values, so storing must also
    // correct what the target already holds.
    q.saveStepInterval = 0;
    q.pausePeriod = -5;
    storeMorphingFormValues(v, 0, q);
    EXPECT_EQ(q.nrOfMorphingIterations, 0);
    EXPECT_EQ(q.screenUpdatePeriod, 1);
    EXPECT_EQ(q.saveStepInterval, 1);
    EXPECT_EQ(q.pausePeriod, 1);
    EXPECT_FLOAT_EQ(q.smoothingForce, 0.8f);
    EXPECT_EQ(q.findIntensity, 120);
    EXPECT_TRUE(q.smoothingMode);
    EXPECT_FALSE(q.useAverageLength);
}

TEST(MorphingFormValues, ReferenceLengthsFromTheLinkedFileOrTheAverage)
{
    RecordingFeedback feedback;
    // The directory and the file written into it are removed when this object goes out of scope.
    QTemporaryDir dir;
    SurfaceMesh folded;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 40, 128, 128, 128, folded, why)) << why.toStdString();
    const QString file = dir.filePath(QStringLiteral("folded.srf"));
    ASSERT_TRUE(writeSrfFile(file, folded, why)) << why.toStdString();

    SurfaceMesh inflated;
    // Same arguments as the folded sphere except 60 for 40, so vertex numbers match and both
    // meshes can be compared index by index.
    ASSERT_TRUE(buildSphereMesh(3, 60, 128, 128, 128, inflated, why));
    // Reading the linked vertices into the mesh comes before linkReferenceLengths; the mesh named
    // unlinked below skips this step.
    ASSERT_FALSE(readLinkedMeshVertices(file, inflated, false).isEmpty());
    MorphingParameters p;
    EXPECT_TRUE(linkReferenceLengths(p, inflated, file, false));
    EXPECT_TRUE(p.useReferencedMeshLengths);
    EXPECT_FALSE(p.useAverageLength);
    const ReferenceLengths* r = referenceLengthsOf(inflated);
    ASSERT_NE(r, nullptr);
    // Lengths come from the folded (radius 40) coordinates.
    const int nb = inflated.neighbors->ring(0)[0];
    // The same edge on the radius 60 sphere is 1.5 times as long, far outside the tolerance, so
    // lengths taken from the inflated coordinates would fail here.
    EXPECT_NEAR(r->at(0, 0), std::hypot(folded.vertexX[0] - folded.vertexX[nb], folded.vertexY[0] - folded.vertexY[nb],
                                        folded.vertexZ[0] - folded.vertexZ[nb]),
                1e-4);

    SurfaceMesh unlinked;
    ASSERT_TRUE(buildSphereMesh(3, 60, 128, 128, 128, unlinked, why));
    // p still has referenced lengths switched on from the success above, so the checks show that a
    // failed link turns them off and falls back to the average.
    EXPECT_FALSE(linkReferenceLengths(p, unlinked, file, true));
    EXPECT_FALSE(p.useReferencedMeshLengths);
    EXPECT_TRUE(p.useAverageLength);
}

TEST(MorphingFormValues, CutSettingsFollowTheViewsDrawingState)
{
    SceneRenderState render;
    PickEditState edit;
    MorphingParameters p;
    render.deletionModeOn = true;
    render.cutMeshMode = true;
    edit.paintColorIndex = 3;
    edit.fillType = 1;
    edit.pickHistory = {4, 5, 6, -1, -1};
    p.useCalcarineCut = true;
    CutSettings s = cutSettingsOf(render, edit, p);
    EXPECT_TRUE(s.deleteOnCut);
    // While deletion is on, the fill code is -1000 whatever the paint index of 3; with deletion
    // off, the same index gives 10006 below.
    EXPECT_EQ(s.fillCode(), -1000);
    EXPECT_EQ(s.fillMode, 1);
    EXPECT_TRUE(s.allowDeleted) << "cut mode with deleted regions shown in deletion mode";
    EXPECT_EQ(s.calcarine, edit.pickHistory);
    EXPECT_TRUE(s.useCalcarine);
    // Only this flag changes and cutMeshMode stays on, so cut mode alone does not allow deleted
    // regions.
    render.deletionModeOn = false;
    EXPECT_FALSE(cutSettingsOf(render, edit, p).allowDeleted) << "painting mode hides deleted regions";
    EXPECT_EQ(cutSettingsOf(render, edit, p).fillCode(), 10006);

    s.deleteOnCut = false;
    s.paintIndex = 0;
    // The opposite direction to cutSettingsOf: the edited settings go back into the view's state,
    // replacing paint index 3 with 0.
    takeCutSettings(s, render, edit);
    EXPECT_FALSE(render.deletionModeOn);
    EXPECT_EQ(edit.paintColorIndex, 0);
}
