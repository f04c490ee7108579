// The rules of the cortex-based alignment dialog: derived names, target-map
// texts and presets, spin wrapping, placement and the four parameter sets.
#include "surface/alignment/alignment_rules.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The derived names are computed while the table is built; the loop only compares them. The rule
// text serves just to identify a failing row.
TEST(AlignmentRules, DerivedNamesFollowTheirTables)
{
    struct Case {
        const char* rule;
        QString got;
        const char* expected;
    };
    // The rules differ in what they keep. The corrected sphere name drops the folder and swaps a
    // trailing _RECOSM for _SPHERE, but only in capitals, so "_recosm" stays and the suffix is
    // added. The folded sphere and curvature names keep the folder, and the mapping name loses
    // folder and extension. The aligned name is upper-cased without _RECOSM and _CURVATURE, while
    // ".srf" stays small. An extension matches in either case; a different one is kept and the
    // required one added after it.
    const Case cases[] = {
        {"correct", distortionCorrectedSphereName("/d/s1_LH_RECOSM.srf"), "s1_LH_SPHERE.srf"},
        {"correct", distortionCorrectedSphereName("/d/s1_LH_SPHERE.srf"), "s1_LH_SPHERE.srf"},
        {"correct", distortionCorrectedSphereName("/d/s1.srf"), "s1_SPHERE.srf"},
        {"correct, case kept", distortionCorrectedSphereName("s1_lh_recosm.srf"), "s1_lh_recosm_SPHERE.srf"},
        {"folded sphere", foldedStandardSphereName("/d/s1_LH_WM.srf", true), "/d/s1_LH_WM_LORES_SPH.srf"},
        {"folded sphere", foldedStandardSphereName("/d/s1_LH_WM.srf", false), "/d/s1_LH_WM_SPH.srf"},
        {"mapping", sphereMappingName("/d/s1_LH_SPHERE.srf", true), "s1_LH_SPHERE_LORES"},
        {"mapping", sphereMappingName("/d/s1_LH_SPHERE.srf", false), "s1_LH_SPHERE"},
        {"curvature", sphereCurvatureMapsName("/d/s1_LH_WM_SPH.srf"), "/d/s1_LH_WM_SPH_CURVATURE.smp"},
        {"aligned", alignedSphereName("/d/s1_lh_RECOSM_SPH_CURVATURE.smp"), "S1_LH_SPH_ALIGNED.srf"},
        {"aligned", alignedSphereName("/d/s1_lh_SPH_CURVATURE.smp"), "S1_LH_SPH_ALIGNED.srf"},
        {"aligned", alignedSphereName("/d/s1_lh_sm.smp"), "S1_LH_SM_ALIGNED.srf"},
        {"extension", withRequiredExtension("/d/list", "gal"), "/d/list.gal"},
        {"extension", withRequiredExtension("/d/list.GAL", "gal"), "/d/list.GAL"},
        {"extension", withRequiredExtension("/d/list.txt", "gal"), "/d/list.txt.gal"},
        {"group row", groupListRow("/data/s1/S1_LH_SPH_CURVATURE.smp").first, "S1_LH_SPH_CURVATURE.smp"},
        {"group row", groupListRow("/data/s1/S1_LH_SPH_CURVATURE.smp").second, "S1_LH_SPH_CURVATURE.srf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toStdString(), c.expected) << c.rule;
}

TEST(AlignmentRules, TargetMapsWrapAndPresetTheAlignmentControls)
{
    EXPECT_EQ(targetMapComboText(1), QStringLiteral("PMP 1, Curvature, sm0"));
    EXPECT_EQ(targetMapComboText(2), QStringLiteral("PMP 2, Curvature, sm5"));
    EXPECT_EQ(targetMapComboText(4), QStringLiteral("PMP 4, Curvature, sm60"));
    // Map 5 has no smoothing value of its own, so the text stops after "sm"; it has no preset
    // either, as checked below.
    EXPECT_EQ(targetMapComboText(5), QStringLiteral("PMP 5, Curvature, sm"));
    struct Wrap { int value, count, expected; };
    // Map numbers run from 1 to count: going below 1 lands on the last map (0 of 4 gives 4), going
    // past the end lands on the first (5 of 4 gives 1), and a single map always gives 1.
    for (const Wrap& w : {Wrap{0, 4, 4}, Wrap{5, 4, 1}, Wrap{3, 4, 3}, Wrap{1, 1, 1}, Wrap{2, 1, 1}})
        EXPECT_EQ(wrapTargetMap(w.value, w.count), w.expected) << w.value << " of " << w.count;
    struct Preset { int map; double force; int steps; };
    for (const Preset& p : {Preset{1, 1.0, 100}, Preset{2, 0.9, 300}, Preset{3, 0.7, 450}, Preset{4, 0.5, 600}}) {
        const auto got = targetMapPreset(p.map);
        // The result can be empty, so this must stop the test before the values are read through
        // it.
        ASSERT_TRUE(got) << p.map;
        EXPECT_NEAR(got->force, p.force, 1e-6) << p.map;  // single precision widened
        EXPECT_EQ(got->steps, p.steps) << p.map;
    }
    EXPECT_FALSE(targetMapPreset(5));
    EXPECT_EQ(standardSphereTriangleCount(true), 20480);
    // A closed triangle mesh of sphere shape has half as many vertices as triangles, plus two.
    // 40962 vertices therefore mean 81920 triangles, four times the low-resolution count above.
    EXPECT_EQ(sphereVertexCount(standardSphereTriangleCount(false)), 40962);
}

TEST(AlignmentRules, EachRunWritesItsParameterSet)
{
    // Start from values that differ from every set, so "unchanged" shows.
    MorphingParameters start;
    start.sphereForce = 7, start.endSphereForce = 8, start.alignmentForce = 9, start.sphereRadius = 11;
    start.distortionStopThreshold = 13, start.screenUpdatePeriod = 3, start.pausePeriod = 5, start.pauseLength = 6;
    start.distortionPause = true, start.maskSelector = 4, start.saveSteps = true, start.saveStepInterval = 77;
    start.useMaxVertexMove = true;
    // The run's inputs, chosen to differ from the start values so that a row shows which source
    // each field came from. The sphere forces are given a hundred times larger than they are
    // stored: 0.01 becomes 0.0001 and 0.69 becomes 0.0069.
    MorphRunValues v;
    v.iterations = 800, v.distortionStart = 0.01, v.distortionEnd = 0.1, v.sphereForceStart = 0.01;
    v.sphereForceEnd = 0.69, v.alignmentForce = 0.5, v.saveSteps = false, v.saveStepInterval = 20;
    v.sphereRadius = 62.5f, v.maskSelector = 2;
    struct Row {
        AlignmentRun run;
        int iterations;
        float smoothing, distortionStart, distortionEnd;
        double sphereStart, sphereEnd;
        bool avgLength, refLengths, smoothingMode, sphereMode, projection, alignment;
        float alignmentForce;
        bool distortionCorrection;
        float stopThreshold;
        int update;
        bool pause;
        int pausePeriod, pauseLength;
        bool saveSteps;
        int saveInterval;
        float radius;
        int mask;
    };
    // Expected state after each run. Values such as 7, 8, 9, 11, 13 or 77 are those of start,
    // meaning the run leaves that field alone. SetStdSphereVertices uses its own 5 iterations
    // instead of the 800 asked for and keeps the pause, save and update settings. Align clears the
    // starting sphere force but leaves the end force at 8, keeps the radius, and is the only run
    // to take the alignment force and the mask from the inputs.
    const Row rows[] = {
        {AlignmentRun::MorphToSphere, 800, 0.8f, 0.01f, 0.1f, 0.0001, 0.0069, true, false, false, true, false, false,
         9, true, 0, 20, false, 5, 6, false, 20, 62.5f, 4},
        {AlignmentRun::CorrectDistortion, 800, 0.8f, 0.01f, 0.1f, 7, 8, false, true, false, false, true, false, 9,
         true, 0, 20, true, 300, 60, false, 20, 62.5f, 4},
        {AlignmentRun::SetStdSphereVertices, 5, 0.1f, 0, 0, 7, 8, false, false, true, false, false, false, 9, false,
         13, 3, true, 5, 6, true, 77, 11, 4},
        {AlignmentRun::Align, 800, 0.8f, 0, 0, 0, 8, false, false, false, false, true, true, 0.5f, false, 0, 20, false,
         300, 60, false, 20, 11, 2},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.run));
        // Each run starts from a new copy; otherwise fields written by the previous row would pass
        // for unchanged ones.
        MorphingParameters p = start;
        writeRunParameters(r.run, v, p);
        EXPECT_EQ(p.nrOfMorphingIterations, r.iterations);
        EXPECT_EQ(p.smoothingForce, r.smoothing);
        EXPECT_EQ(p.surfaceFindingForce, 0.0f);
        EXPECT_FLOAT_EQ(p.distortionReductionForce, r.distortionStart);
        EXPECT_FLOAT_EQ(p.endDistortionReductionForce, r.distortionEnd);
        // Compared in double precision with a few units of rounding allowed, since a scaled 0.01
        // need not equal 0.0001 to the last bit. A value that had passed through float would fail.
        EXPECT_DOUBLE_EQ(p.sphereForce, r.sphereStart);
        EXPECT_DOUBLE_EQ(p.endSphereForce, r.sphereEnd);
        EXPECT_EQ(p.useAverageLength, r.avgLength);
        EXPECT_EQ(p.useReferencedMeshLengths, r.refLengths);
        // These modes are off after all four runs, so they have no column in the table.
        EXPECT_FALSE(p.unfoldingMode || p.inflationMode || p.keepSurfaceAreaConstant);
        EXPECT_EQ(p.smoothingMode, r.smoothingMode);
        EXPECT_EQ(p.sphereMode, r.sphereMode);
        EXPECT_EQ(p.sphereProjection, r.projection);
        EXPECT_EQ(p.alignmentMode, r.alignment);
        EXPECT_FLOAT_EQ(p.alignmentForce, r.alignmentForce);
        EXPECT_EQ(p.distortionCorrection, r.distortionCorrection);
        EXPECT_EQ(p.distortionStopThreshold, r.stopThreshold);
        EXPECT_EQ(p.borderControl, 0.0f);
        EXPECT_EQ(p.screenUpdatePeriod, r.update);
        EXPECT_EQ(p.distortionPause, r.pause);
        EXPECT_EQ(p.pausePeriod, r.pausePeriod);
        EXPECT_EQ(p.pauseLength, r.pauseLength);
        EXPECT_EQ(p.saveSteps, r.saveSteps);
        EXPECT_EQ(p.saveStepInterval, r.saveInterval);
        EXPECT_EQ(p.sphereRadius, r.radius);
        EXPECT_EQ(p.maskSelector, r.mask);
    }
    // An alignment level that converges is not taken for a cancel.
    MorphingParameters p = start;
    writeRunParameters(AlignmentRun::Align, v, p);
    EXPECT_FALSE(p.useMaxVertexMove);
}

TEST(AlignmentRules, PlacementKeepsTheDialogOnTheScreen)
{
    const QRect screen(0, 0, 1280, 800);
    // The second argument is taken off the y of the given point: 700 - 500 = 200. The result lies
    // on the screen, so nothing is clamped.
    EXPECT_EQ(alignmentDialogPosition({100, 700}, 500, screen), QPoint(100, 200));
    // Here y would be 1200 - 100 = 1100, so both coordinates are held at 49 pixels before the
    // screen's size: 1280 - 49 = 1231 and 800 - 49 = 751.
    EXPECT_EQ(alignmentDialogPosition({1270, 1200}, 100, screen), QPoint(1231, 751));
}

TEST(AlignmentRules, OnlyAMeshReadOrSavedHasItsOwnFile)
{
    QTemporaryDir dir;
    const QString saved = dir.filePath("s1.srf");
    QFile f(saved);
    // Opening for writing creates an empty file, which is enough: the check accepts it without any
    // mesh content.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(meshHasOwnFile(saved));
    EXPECT_FALSE(meshHasOwnFile(dir.filePath("gone.srf")));
    EXPECT_FALSE(meshHasOwnFile(QStringLiteral("untitled.srf")));
    EXPECT_FALSE(meshHasOwnFile(QString()));
}
