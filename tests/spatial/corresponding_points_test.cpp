// Corresponding points: CPS files against an independent Python writer
// (data/cps_golden.py), refusal of files the table cannot hold, the rules by
// which set points fill the table, the lower row's slice shift and the names
// and texts of the coregistration dialogs.

#include "foundation/recording_feedback.h"
#include "spatial/coregistration_choices.h"
#include "spatial/corresponding_points_edit.h"
#include "spatial/cps_file.h"
#include "spatial/transformation_state.h"
#include "tests/support/golden_files_test.h"
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

// A string literal can not be a template argument, but a named array with static storage can, so
// the script name is given to the fixture through this constant.
inline constexpr char kCpsGoldenScript[] = "cps_golden.py";
using CpsFiles = GoldenFilesTest<kCpsGoldenScript>;

// Each row is source x, y, z followed by target x, y, z. The 99.5 makes sure that a fraction
// survives the text format as well as whole numbers.
const std::array<float, 6> kPairs[] = {{10, 20, 30, 11, 21, 29}, {100, 5, 0, 99.5f, 6, 1}, {255, 128, 7, 250, 130, 9}};
// The matrix differs from its transpose, so rows and columns swapped in writing or reading would
// show up in the comparisons.
const C3dMatrix kRot(0, 0, 1, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 1);

// Fills the table through the same function that loading uses, so the count of 3 and the first
// three slots are set together.
CorrespondingPointsTable tableWithGoldenPairs()
{
    CorrespondingPointsTable t;
    CpsFileRecord rec;
    rec.pairs.assign(std::begin(kPairs), std::end(kPairs));
    applyCpsRecord(t, rec);
    return t;
}

}  // namespace

TEST_F(CpsFiles, WritingMatchesTheIndependentWriter)
{
    const CorrespondingPointsTable t = tableWithGoldenPairs();
    // Compared as bytes, so spacing, line ends and number format count as well as the values.
    EXPECT_EQ(cpsFileText(cpsRecordFromTable(t, 23, kRot)).toLatin1(), fileBytes(golden("v2.cps")));
    // A default table has no pairs, which checks that header and matrix are still written
    // correctly around an empty list.
    EXPECT_EQ(cpsFileText(cpsRecordFromTable(CorrespondingPointsTable{}, 2, C3dMatrix())).toLatin1(),
              fileBytes(golden("v2_empty.cps")));

    // Saved through the file, the same bytes; read back, the same table.
    const QString saved = dir->filePath(QStringLiteral("saved.cps"));
    ASSERT_TRUE(saveCorrespondingPointsFile(saved, t, 23, kRot));
    EXPECT_EQ(fileBytes(saved), fileBytes(golden("v2.cps")));
    CorrespondingPointsTable back;
    CpsFileRecord file;
    ASSERT_TRUE(loadCorrespondingPointsFile(saved, back, file));
    EXPECT_EQ(back.nrOfCorrespondingPoints, 3);
    // Whole arrays are compared, including the slots past the third pair. They match because both
    // tables start from the same defaults.
    EXPECT_EQ(back.targetX, t.targetX);
    EXPECT_EQ(back.sourceZ, t.sourceZ);
    EXPECT_EQ(file.createFMR3DMethod, 23);
    EXPECT_EQ(file.sourceToSAGMatrix, kRot);
    EXPECT_TRUE(this->rec.messages.empty());
}

TEST_F(CpsFiles, ReadsVersionOneUpToThePairsAndVersionTwoWhole)
{
    for (const char* name : {"v1.cps", "v2.cps"}) {
        SCOPED_TRACE(name);
        CpsFileRecord r;
        QString why;
        ASSERT_TRUE(readCpsFile(golden(name), r, why)) << why.toStdString();
        // Has to stop the test on failure, since the next lines index into the pairs.
        ASSERT_EQ(r.pairs.size(), 3u);
        EXPECT_EQ(r.pairs[1], kPairs[1]);
        EXPECT_EQ(r.pairs[2], kPairs[2]);
        const bool v2 = QLatin1String(name) == QLatin1String("v2.cps");
        EXPECT_EQ(r.version, v2 ? 2 : 1);
        // Version 1 ends after the pairs, so the flag tells a caller whether method and matrix
        // were read or are just defaults.
        EXPECT_EQ(r.hasOrientation, v2);
        if (v2) {
            EXPECT_EQ(r.createFMR3DMethod, 23);
            EXPECT_EQ(r.sourceToSAGMatrix, kRot);
        }
    }
    // Loading puts the pairs into the first slots and leaves the current slot and the rest.
    CorrespondingPointsTable t;
    // Slot 7 and the value in slot 5 lie past the three pairs being loaded, so both would show a
    // load that reset the whole table.
    t.currentCorrespondingPoint = 7;
    t.sourceX[5] = 42.0f;
    CpsFileRecord r;
    ASSERT_TRUE(loadCorrespondingPointsFile(golden("v1.cps"), t, r));
    EXPECT_EQ(t.nrOfCorrespondingPoints, 3);
    EXPECT_EQ(t.currentCorrespondingPoint, 7);
    EXPECT_EQ(t.sourceX[2], 255.0f);
    EXPECT_EQ(t.targetY[1], 6.0f);
    EXPECT_EQ(t.sourceX[5], 42.0f);
}

// Loading is all or nothing: even a file that fails halfway through its pairs or in the matrix
// must leave the table and the caller's record as they were.
TEST_F(CpsFiles, RefusesFilesTheTableCannotHoldAndKeepsTheTable)
{
    struct Case {
        const char* file;
        const char* reason;
    } cases[] = {
        {"count21.cps", "lists 21 point pairs"},
        {"negative_count.cps", "lists -1 point pairs"},
        {"truncated_pairs.cps", "ends before the end of the point pairs"},
        {"truncated_matrix.cps", "ends before the end of the orientation matrix"},
        {"bad_token.cps", "\"2x5\" is not a number"},
        {"missing.cps", "Can not open file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Empties the messages of the previous case, so the count of exactly one below belongs to
        // this file.
        rec.clear();
        CorrespondingPointsTable t = tableWithGoldenPairs();
        t.currentCorrespondingPoint = 2;
        const CorrespondingPointsTable before = t;
        CpsFileRecord r;
        // A marker that should survive the failed load, showing that the record is filled only
        // after the whole file has been accepted.
        r.createFMR3DMethod = 99;
        EXPECT_FALSE(loadCorrespondingPointsFile(golden(c.file), t, r));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::Warning);
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.reason))) << rec.lastMessageText().toStdString();
        EXPECT_EQ(t.nrOfCorrespondingPoints, before.nrOfCorrespondingPoints);
        EXPECT_EQ(t.sourceX, before.sourceX);
        EXPECT_EQ(t.targetZ, before.targetZ);
        EXPECT_EQ(r.createFMR3DMethod, 99);
    }
}

TEST_F(CpsFiles, SaveNamesAndAnUnwritableFileIsReported)
{
    // The suffix is matched without regard to case, so an upper-case one is kept and not doubled.
    EXPECT_EQ(cpsSaveName(QStringLiteral("/d/points.CPS")), QStringLiteral("/d/points.CPS"));
    // Another extension is not replaced; \".cps\" is added behind it.
    EXPECT_EQ(cpsSaveName(QStringLiteral("/d/points.txt")), QStringLiteral("/d/points.txt.cps"));
    // The dot in the folder name does not count as an extension of the file.
    EXPECT_EQ(cpsSaveName(QStringLiteral("/d.x/points")), QStringLiteral("/d.x/points.cps"));

    EXPECT_FALSE(saveCorrespondingPointsFile(dir->filePath(QStringLiteral("no/such/folder/p.cps")),
                                             CorrespondingPointsTable{}, 2, C3dMatrix()));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Can not write corresponding points file")));
}

TEST(CorrespondingPointsEdit, SettingPointsCompletesPairsAtTheEndOfTheList)
{
    CorrespondingPointsTable t;
    // Source alone at the end of the list: no pair yet.
    EXPECT_FALSE(setCorrespondingPoint(t, PointSide::Source, 1, 2, 3, 3));
    EXPECT_EQ(t.nrOfCorrespondingPoints, 0);
    // The target completes it; the next slot becomes current.
    EXPECT_TRUE(setCorrespondingPoint(t, PointSide::Target, 4, 5, 6, 3));
    EXPECT_EQ(t.nrOfCorrespondingPoints, 1);
    EXPECT_EQ(t.currentCorrespondingPoint, 1);
    // One more than the count, limited by the rows: min(1 + 1, 3) = 2.
    EXPECT_EQ(currentPointMaximum(t, 3), 2);
    // A slot below the count is replaced; count and current stay.
    t.currentCorrespondingPoint = 0;
    // Slot 0 already has both points, so replacing one of them adds no pair and returns false.
    EXPECT_FALSE(setCorrespondingPoint(t, PointSide::Source, 9, 9, 9, 3));
    EXPECT_EQ(t.sourceX[0], 9.0f);
    EXPECT_EQ(t.nrOfCorrespondingPoints, 1);
    EXPECT_EQ(t.currentCorrespondingPoint, 0);

    // With three rows the third pair leaves the third row current until a row is added.
    t.currentCorrespondingPoint = 1;
    for (int slot = 1; slot < 3; ++slot) {
        (void)setCorrespondingPoint(t, PointSide::Source, slot, slot, slot, 3);
        (void)setCorrespondingPoint(t, PointSide::Target, slot, slot, slot, 3);
    }
    EXPECT_EQ(t.nrOfCorrespondingPoints, 3);
    EXPECT_EQ(t.currentCorrespondingPoint, 2);
    EXPECT_EQ(currentPointMaximum(t, 3), 3);
    // Slot 2 is now below the count of 3, so this overwrites it and the list does not grow.
    EXPECT_FALSE(setCorrespondingPoint(t, PointSide::Source, 7, 7, 7, 3));   // replaces the third pair
    EXPECT_EQ(t.nrOfCorrespondingPoints, 3);
    afterRowAdded(t, 4);
    // The added row gives the current slot somewhere to go, so it now stands on the first free
    // slot.
    EXPECT_EQ(t.currentCorrespondingPoint, 3);
    EXPECT_EQ(currentPointMaximum(t, 4), 4);
}

TEST(CorrespondingPointsEdit, TheCountStopsAtNineteenAndTheCurrentSlotStaysInTheTable)
{
    CorrespondingPointsTable t;
    // More rows than the table has slots, so it is the table and not the row limit that stops the
    // list.
    const int rows = 25;
    for (int pair = 0; pair < 22; ++pair) {
        (void)setCorrespondingPoint(t, PointSide::Source, pair, 0, 0, rows);
        (void)setCorrespondingPoint(t, PointSide::Target, pair, 0, 0, rows);
        // Checked after every pair, because the current slot is used as an index into fixed-size
        // arrays.
        ASSERT_LT(t.currentCorrespondingPoint, CorrespondingPointsTable::kCapacity);
    }
    EXPECT_EQ(t.nrOfCorrespondingPoints, 19);
    EXPECT_EQ(t.currentCorrespondingPoint, 19);
    // Pairs 0 to 18 fill the first nineteen slots. Pairs 19, 20 and 21 then all land in slot 19
    // without being counted, so the x of 21 remains.
    EXPECT_EQ(t.sourceX[19], 21.0f);   // the twentieth slot takes the last entry
    afterRowAdded(t, rows + 1);
    EXPECT_EQ(t.currentCorrespondingPoint, 19);

    clearCorrespondingPoints(t);
    EXPECT_EQ(t.nrOfCorrespondingPoints, 0);
    EXPECT_EQ(t.currentCorrespondingPoint, 0);
    EXPECT_EQ(t.sourceX[4], -1.0f);
    EXPECT_EQ(t.targetX[19], -1.0f);
    // Still the 0 stored by the first pair, not the -1 that clearing writes to x.
    EXPECT_EQ(t.sourceY[0], 0.0f);   // y and z stay stored
}

// The shift is d1 - d2. In these cases d1 is (256 - dimZ) / 2 and d2 is (256 - secondary slices) /
// 2, each cut to a whole number and never below 0. For 160 slices and 25 secondary slices that
// gives 48 - 115 = -67.
TEST(CorrespondingPointsEdit, LowerRowSliceShift)
{
    // The two flags must both be true before d2 is subtracted; the cases with one of them false
    // keep the plain 38.
    struct Case {
        LowerRowGeometry g;
        int shift;
    } cases[] = {
        {{256, 256, 256, 0, false, false}, 0},
        {{256, 256, 180, 0, false, false}, 38},     // d1 only
        {{256, 256, 181, 0, false, false}, 37},     // integer halves truncate
        {{256, 256, 256, 30, true, true}, -113},    // d2 only
        {{256, 256, 180, 30, true, false}, 38},     // no alignment mode: no d2
        {{256, 256, 180, 30, false, true}, 38},     // source shown: no d2
        {{240, 256, 160, 25, true, true}, 48 - 115},
        {{256, 200, 300, 300, true, true}, 0},      // both at least m
    };
    for (const Case& c : cases) {
        // Puts the geometry into a failure message, as the cases share one check.
        SCOPED_TRACE(testing::Message() << c.g.dimX << " " << c.g.dimY << " " << c.g.dimZ << " S=" << c.g.secondarySlices);
        EXPECT_EQ(lowerRowSliceShift(c.g), c.shift);
    }
}

TEST(CoregistrationChoices, ResultNamesAndTexts)
{
    // Both extensions are dropped before the names are joined, and the ending tells the initial
    // from the fine alignment.
    const AlignmentTrfNames n = createAlignmentTRFNames(QStringLiteral("run.fmr"), QStringLiteral("anat.vmr"));
    EXPECT_EQ(n.initial, QStringLiteral("run-TO-anat_IA.trf"));
    EXPECT_EQ(n.fine, QStringLiteral("run-TO-anat_FA.trf"));
    // The result goes into the folder of the source file.
    EXPECT_EQ(alignmentTRFPath(QStringLiteral("/data/run.fmr"), n.initial), QStringLiteral("/data/run-TO-anat_IA.trf"));

    EXPECT_EQ(sourceFileLabel(QStringLiteral("x.amr")), QStringLiteral("AMR file:"));
    EXPECT_EQ(sourceFileLabel(QStringLiteral("x.DMR")), QStringLiteral("DMR file:"));
    EXPECT_EQ(sourceFileLabel(QStringLiteral("x.fmr")), QStringLiteral("FMR file:"));
    EXPECT_TRUE(invertLinkedAMR(QStringLiteral("/d/run_as_anat.amr")));
    EXPECT_TRUE(invertLinkedAMR(QStringLiteral("run_CoregFirstVol.amr")));
    EXPECT_FALSE(invertLinkedAMR(QStringLiteral("run_T1.amr")));
    // Unlike the file type above, these name parts are matched with regard to case.
    EXPECT_FALSE(invertLinkedAMR(QStringLiteral("run_AS_ANAT.amr")));

    // Tabs between columns, line breaks between rows and none after the last row.
    EXPECT_EQ(transformationMatrixText(C3dMatrix()), QStringLiteral("1\t0\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n0\t0\t0\t1"));
    C3dMatrix m;
    // Indices are row, then column, so this is the last entry of the first line. Six significant
    // digits turn 12.3456789 into 12.3457.
    m(0, 3) = 12.3456789f;
    m(2, 1) = -0.5f;
    EXPECT_EQ(transformationMatrixText(m).split('\n')[0], QStringLiteral("1\t0\t0\t12.3457"));
    EXPECT_EQ(transformationMatrixText(m).split('\n')[2], QStringLiteral("0\t-0.5\t1\t0"));

    EXPECT_EQ(vmrVmrTRFProposal(QStringLiteral("/a/one.vmr"), QStringLiteral("two.vmr")),
              QStringLiteral("one-TO-two.trf"));
    const QString doc = QStringLiteral("/data/s1/one.vmr");
    EXPECT_EQ(vmrVmrTRFPath(QString(), doc), QStringLiteral("/data/s1/VMR2VMR.trf"));
    // A bare name is placed next to the document. Its own suffix is accepted in upper case, while
    // \".txt\" in the next check gets \".trf\" added.
    EXPECT_EQ(vmrVmrTRFPath(QStringLiteral("a.TRF"), doc), QStringLiteral("/data/s1/a.TRF"));
    EXPECT_EQ(vmrVmrTRFPath(QStringLiteral("a.txt"), doc), QStringLiteral("/data/s1/a.txt.trf"));
}

TEST(CoregistrationChoices, OpeningPresets)
{
    // The first six values go in and the last three are expected out. Point matching has no column
    // of its own because it depends on the pair count alone.
    struct Case {
        int pairs;
        bool header, points, sag, faIntensity, faManual;
        bool wantHeader, wantSag, wantIntensity;
    } cases[] = {
        {3, true, false, true, false, true, false, false, false},   // three pairs: point matching
        {2, true, true, false, false, false, true, false, true},   // two: no point matching
        {0, false, false, false, false, false, false, false, true},
        {0, false, false, true, false, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pairs);
        TransformationState s;
        s.iaHeaderBased = c.header;
        s.iaMatchPoints = c.points;
        s.iaToSAGMatrix = c.sag;
        s.faMinimizeIntensityDifferences = c.faIntensity;
        s.faManual = c.faManual;
        // More than two pairs select point matching and switch the other two initial choices off;
        // with fewer, those two stay as they were and point matching is off. Intensity-based fine
        // alignment ends up as the opposite of the manual choice in all four cases.
        presetCoregistrationChoices(s, c.pairs);
        EXPECT_EQ(s.iaHeaderBased, c.wantHeader);
        EXPECT_EQ(s.iaMatchPoints, c.pairs > 2);
        EXPECT_EQ(s.iaToSAGMatrix, c.wantSag);
        EXPECT_EQ(s.faMinimizeIntensityDifferences, c.wantIntensity);
        EXPECT_EQ(s.faManual, c.faManual);
    }
}
