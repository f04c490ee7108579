// Header-based alignment of a run with the anatomical volume: the frames and
// the run-to-volume matrix against numpy/nibabel, both coordinate systems,
// the slice-direction codes, the document's result and log, the user's
// corresponding points left alone, and the past-transformation product.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "spatial/header_alignment.h"
#include "spatial/spatial_hooks.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Builds slice-position records from a centre, two in-plane axes and a slab length, and compares
// computeHeaderAlignment on them with the same frames worked out in numpy. The document tests then
// take that function as their own reference for what alignFMROrDMRToVMRHeaderPosBased stores, so
// the matrix test is the one to look at first when several fail. The fixture resets the global
// spatial hooks around each test, because the document method can call out through them. The last
// test stands apart: it fills an AnatomicalHeader by hand and checks which past matrices enter the
// product.
PositionBlock record(float cx, float cy, float cz, const float row[3], const float col[3], float normalShift)
{
    // Slab centre (cx, cy, cz); the last slice lies normalShift along row x column.
    PositionBlock p;
    p.PosInfosVerified = 1;
    // Row x column has unit length only if both axes are perpendicular unit vectors; otherwise the
    // slab would not be normalShift long.
    const float n[3] = {row[1] * col[2] - row[2] * col[1], row[2] * col[0] - row[0] * col[2],
                        row[0] * col[1] - row[1] * col[0]};
    // Half the shift on either side keeps the centre fixed. The anatomical axes give n = (-1, 0,
    // 0), so centre x = -3 and shift 170 put the first slice at x = 82 and the last at x = -88. A
    // negative shift swaps the two ends.
    p.Slice1CenterX = cx - n[0] * normalShift / 2;
    p.Slice1CenterY = cy - n[1] * normalShift / 2;
    p.Slice1CenterZ = cz - n[2] * normalShift / 2;
    p.SliceNCenterX = cx + n[0] * normalShift / 2;
    p.SliceNCenterY = cy + n[1] * normalShift / 2;
    p.SliceNCenterZ = cz + n[2] * normalShift / 2;
    p.RowDirX = row[0];
    p.RowDirY = row[1];
    p.RowDirZ = row[2];
    p.ColDirX = col[0];
    p.ColDirY = col[1];
    p.ColDirZ = col[2];
    return p;
}

// The order must match the slicing in the Python frame(): first centre, last centre, row, column,
// three numbers each. Nine significant digits are enough to restore a float exactly, so both sides
// start from the same values.
QString args(const PositionBlock& p)
{
    QStringList v;
    for (float x : {p.Slice1CenterX, p.Slice1CenterY, p.Slice1CenterZ, p.SliceNCenterX, p.SliceNCenterY,
                    p.SliceNCenterZ, p.RowDirX, p.RowDirY, p.RowDirZ, p.ColDirX, p.ColDirY, p.ColDirZ})
        v << QString::number(double(x), 'g', 9);
    return v.join(QLatin1Char(','));
}

// Anatomical: sagittal-like; functional: oblique transversal.
const float kAnatRow[3] = {0.0f, 1.0f, 0.0f};
const float kAnatCol[3] = {0.0f, 0.0f, -1.0f};
// Perpendicular unit vectors whose cross product is about (0.17, -0.17, 0.97), so the slices
// advance mainly along z but the frame is parallel to no axis.
const float kFuncRow[3] = {0.9848078f, 0.0f, -0.1736482f};
const float kFuncCol[3] = {0.0301537f, 0.9848078f, 0.1710101f};

}  // namespace

class HeaderAlignmentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Placed in SetUp, the check covers each test of the fixture, also those that never call
        // Python themselves. The plain TEST at the end is not tied to it.
        SKIP_WITHOUT_PYTHON("numpy", "nibabel");
        resetSpatialHooks();
    }
    // A test may install a hook that captures its own local variables by reference; the reset
    // keeps such a hook from being called after they are gone.
    void TearDown() override { resetSpatialHooks(); }
    RecordingFeedback rec;
};

TEST_F(HeaderAlignmentTest, MatrixEqualsTheNumpyFramesInBothCoordinateSystems)
{
    const PositionBlock anat = record(-3.0f, 12.0f, 20.0f, kAnatRow, kAnatCol, 170.0f);
    // The script's axis change (x, y, z) to (y, -z, x) has determinant -1, so the cross product of
    // the mapped axes points against the mapped row x column. A shift of 60 is therefore reported
    // as flipped and -60 as not flipped, while the anatomical record with 170 is flipped in both
    // rounds.
    for (float shift : {60.0f, -60.0f}) {   // the run's slices along or against its normal
        const PositionBlock func = record(4.0f, -9.5f, 31.0f, kFuncRow, kFuncCol, shift);
        const char* script = R"(
import sys, numpy as np
from nibabel.affines import from_matvec
def frame(s):
    v = np.array(list(map(float, s.split(','))))
    first, last, r, c = v[0:3], v[3:6], v[6:9], v[9:12]
    m = (first + last) / 2; s = (last - first) / np.linalg.norm(last - first)
    internal = lambda x: np.array([x[1], -x[2], x[0]])
    m, s, r, c = map(internal, (m, s, r / np.linalg.norm(r), c / np.linalg.norm(c)))
    n = np.cross(r, c); n /= np.linalg.norm(n)
    return m, np.column_stack([r, c, n]), n @ s < 0
ma, ra, fa = frame(sys.argv[1]); mf, rf, ff = frame(sys.argv[2])
g = from_matvec(ra.T, -ra.T @ ma); h = from_matvec(rf, mf)
print(*(g @ h)[:3].ravel()); print(int(fa), int(ff))
)";
        // The first line holds the upper three rows of the 4 x 4 matrix, row by row, the second
        // the two flip flags. The matrix is the functional frame followed by the inverse of the
        // anatomical one; the transpose serves as inverse because the axes are orthonormal.
        const auto ref = referenceLines(QString::fromLatin1(script), {args(anat), args(func)});
        ASSERT_EQ(ref.size(), 2u);
        // One reference serves both systems, so the matrix and the flags must not depend on the
        // coordinate system passed in.
        for (int cs : {1, 2}) {
            const HeaderAlignment a = computeHeaderAlignment(anat, func, cs);
            // Entry i sits at row i / 4, column i % 4: i = 7 is row 1, column 3, a translation.
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(a.functionalToAnatomical(i / 4, i % 4), ref[0][size_t(i)], 1e-3)
                    << "system " << cs << " entry " << i;
            EXPECT_EQ(a.anatomical.flipped, ref[1][0] != 0.0);
            EXPECT_EQ(a.functional.flipped, ref[1][1] != 0.0);
        }
    }
    // The arguments are not interchangeable: one flip alone gives 3 or 13 depending on which side
    // it is.
    EXPECT_EQ(sliceDirectionCode(false, false), 2);
    EXPECT_EQ(sliceDirectionCode(false, true), 3);
    EXPECT_EQ(sliceDirectionCode(true, false), 13);
    EXPECT_EQ(sliceDirectionCode(true, true), 23);
}

TEST_F(HeaderAlignmentTest, DocumentKeepsTheFittedRotationTheHeaderShiftAndTheUsersPoints)
{
    CerebrixZnDoc doc;
    doc.TypeExtension = QStringLiteral(".vmr");
    // Slices along the scanner's row x column run against the normal of the internal
    // axes (their mapping mirrors): both flipped.
    doc.AnatomicalPosition = record(-3.0f, 12.0f, 20.0f, kAnatRow, kAnatCol, 170.0f);
    doc.FunctionalPosition = record(4.0f, -9.5f, 31.0f, kFuncRow, kFuncCol, 60.0f);
    doc.CorrespondingPoints.nrOfCorrespondingPoints = 2;
    doc.CorrespondingPoints.sourceX[0] = 17.0f;
    // A copy taken before the call, so the count can be compared with its earlier value
    // afterwards.
    const CorrespondingPointsTable before = doc.CorrespondingPoints;
    doc.coordinateSystem = 1;
    ASSERT_TRUE(doc.alignFMROrDMRToVMRHeaderPosBased(false, false));
    // Recomputed from the same records and the same system as the document used, which makes it
    // the expected value for all that follows.
    const HeaderAlignment a = computeHeaderAlignment(doc.AnatomicalPosition, doc.FunctionalPosition, 1);
    const C3dMatrix& m = a.functionalToAnatomical;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(doc.trfMatrix(r, c), m(r, c), 1e-4) << r << c;   // a proper rotation: fitted exactly
        // The shift is held to float precision, tighter than the rotation, since it must be taken
        // over from the header and not come out of a fit.
        EXPECT_FLOAT_EQ(doc.trfMatrix(r, 3), m(r, 3));
    }
    // Both records are flipped, which is the (true, true) case of sliceDirectionCode.
    EXPECT_EQ(doc.createFMR3DMethod, 23);
    EXPECT_TRUE(doc.initialAlignmentMatrix == doc.trfMatrix);
    EXPECT_FLOAT_EQ(doc.translationX, m(0, 3));
    EXPECT_EQ(doc.CorrespondingPoints.nrOfCorrespondingPoints, before.nrOfCorrespondingPoints);
    EXPECT_EQ(doc.CorrespondingPoints.sourceX[0], 17.0f);
    EXPECT_TRUE(rec.logLines.contains("// Flipped VMR slice direction. "));
    EXPECT_TRUE(rec.logLines.contains("// Flipped STC slice direction. "));
    EXPECT_TRUE(rec.logLines.contains("// FMR -> VMR transformation matrix (internal):"));
    EXPECT_TRUE(rec.logLines.contains("// Decomposed FMR -> VMR transformation matrix (internal): "));
    EXPECT_TRUE(rec.messages.empty());

    // Identical records: identity, no shift, the same slice status for both.
    CerebrixZnDoc same;
    same.AnatomicalPosition = doc.AnatomicalPosition;
    // The anatomical record is used for both sides on purpose: the two frames cancel, whatever
    // their orientation.
    same.FunctionalPosition = doc.AnatomicalPosition;
    same.coordinateSystem = 2;
    ASSERT_TRUE(same.alignFMROrDMRToVMRHeaderPosBased(false, true));
    EXPECT_TRUE(same.trfMatrix.isIdentity() || std::fabs(same.trfMatrix(0, 0) - 1.0f) < 1e-6f);
    // Exact comparisons: identical input must leave no rounding residue in the shift or in this
    // angle.
    EXPECT_EQ(same.translationX, 0.0f);
    EXPECT_EQ(same.translationY, 0.0f);
    EXPECT_EQ(same.translationZ, 0.0f);
    EXPECT_EQ(same.rotationX, 0.0f);
    EXPECT_EQ(same.createFMR3DMethod, 23);
    // With the second argument true the run's line names DWI where the first call named STC. The
    // recorder still holds the first document's lines, so only this new text proves anything about
    // the second call.
    EXPECT_TRUE(rec.logLines.contains("// Flipped DWI slice direction. "));
}

TEST_F(HeaderAlignmentTest, PositionDialogWithoutVolumeToolsRefusesAndChangesNothing)
{
    CerebrixZnDoc doc;
    // Arbitrary marker values that a refused call must leave as they are.
    doc.trfMatrix(0, 3) = 5.0f;
    doc.createFMR3DMethod = 7;
    // The first argument asks for the position dialog. No hook is installed after SetUp, so there
    // is nobody to ask and the call returns false without logging.
    EXPECT_FALSE(doc.alignFMROrDMRToVMRHeaderPosBased(true, false));
    EXPECT_EQ(doc.trfMatrix(0, 3), 5.0f);
    EXPECT_EQ(doc.createFMR3DMethod, 7);
    EXPECT_TRUE(rec.logLines.isEmpty());

    int asked = 0;
    // The increment makes the hook return true and also counts the calls. The document has no
    // position records set here, so the success comes from the hook's answer.
    g_SpatialHooks.usePositionInfoDlg = [&](CerebrixZnDoc*) { return ++asked > 0; };
    EXPECT_TRUE(doc.alignFMROrDMRToVMRHeaderPosBased(true, false));
    EXPECT_EQ(asked, 1);
}

TEST(ExtraAnatomicalTransformation, TakesMatrixRecordsInListOrderAndSkipsTheRest)
{
    AnatomicalHeader h;
    // Appends one record to the parallel lists, which must stay equally long. The start offset is
    // read before the values are pushed; taken later it would point past them. Values go in row by
    // row, so a count of 9 stores two full rows and one entry of the third.
    auto add = [&h](const char* name, int type, const C3dMatrix& m, int count = 16) {
        h.NameOfSpatialTransformation << QString::fromLatin1(name);
        h.TypeOfSpatialTransformation.push_back(type);
        h.NrOfTransformationValues.push_back(count);
        h.TransformationValuesStart.push_back(int(h.TransformationValues.size()));
        for (int e = 0; e < count; ++e)
            h.TransformationValues.push_back(m(e / 4, e % 4));
        ++h.NrOfPastSpatialTransformations;
    };
    C3dMatrix iso, affine, rigid, tal;
    iso.Scale(1.0f, 1.0f, 1.2f);
    affine.Scale(1.1f, 0.9f, 1.0f);
    affine(0, 3) = 4.0f;
    rigid.Rotate(0.0f, 0.0f, 30.0f);
    tal(1, 3) = 9.0f;
    // An empty list gives the neutral element of the product.
    EXPECT_TRUE(extraAnatomicalTransformation(h).isIdentity());
    // IsoVoxel and the later Rotation record share type 2, yet only the latter changes the
    // product, so the type alone does not decide. The Talairach record is left out although it has
    // 16 values.
    add("IsoVoxel", 2, iso);
    add("Talairach", 4, tal);
    add("Affine", 3, affine);
    EXPECT_TRUE(extraAnatomicalTransformation(h) == affine);
    add("Rotation", 2, rigid);
    add("Short", 3, tal, 9);   // not a 4 x 4 matrix
    // The older matrix stands on the left. Unequal x and y scales and the translation in affine
    // keep the two from commuting, so a reversed product would fail.
    EXPECT_TRUE(extraAnatomicalTransformation(h) == affine * rigid);
}
