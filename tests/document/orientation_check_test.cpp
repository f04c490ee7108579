// The orientation decision from scanner direction cosines, checked against
// nibabel's axis codes, and the exact reorientation of a volume, checked voxel
// by voxel against numpy.

#include "document/orientation_check.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Builds a position block from the three directions. The first slice centre is deliberately not at
// the origin, and the last lies 50 steps away, so the slice direction has to come from the
// difference of the two centres. A zero step puts both at the same point.
PositionBlock positionOf(C3dVector row, C3dVector col, C3dVector step)
{
    PositionBlock p;
    p.PosInfosVerified = 1;
    p.RowDirX = row.x, p.RowDirY = row.y, p.RowDirZ = row.z;
    p.ColDirX = col.x, p.ColDirY = col.y, p.ColDirZ = col.z;
    p.Slice1CenterX = 10.0f, p.Slice1CenterY = -4.0f, p.Slice1CenterZ = 7.0f;
    p.SliceNCenterX = 10.0f + 50.0f * step.x;
    p.SliceNCenterY = -4.0f + 50.0f * step.y;
    p.SliceNCenterZ = 7.0f + 50.0f * step.z;
    return p;
}

// Compares only the upper left 3 x 3 block, with the row as the first index.
void expectRows(const C3dMatrix& m, const std::array<std::array<float, 3>, 3>& rows)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_FLOAT_EQ(m(r, c), rows[size_t(r)][size_t(c)]) << "row " << r << " column " << c;
}

}  // namespace

TEST(OrientationCheck, SagittalExamplesGiveFrameConventionAndMatrix)
{
    // Row (0, 1, 0), column (0, 0, -1), slice step +x or -x, header source 1 or 2.
    struct Case {
        const char* name;
        float step;
        int source;
        bool radiological;
        std::array<std::array<float, 3>, 3> rows;   // rounded orientation matrix
    };
    // Row x column is (0, 1, 0) x (0, 0, -1) = (-1, 0, 0). Its product with a step along +x is -1,
    // which is radiological, and with a step along -x it is +1, which is neurological. In the
    // matrix the reversed step changes only the sign of the last row.
    const Case cases[] = {
        {"standard", 1.0f, 1, true, {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}}},
        {"slices reversed", -1.0f, 1, false, {{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}}}},
        {"scanner source 2", 1.0f, 2, true, {{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SliceFrame f = sliceFrameOf(
            positionOf(C3dVector(0, 1, 0), C3dVector(0, 0, -1), C3dVector(c.step, 0, 0)), c.source);
        // The plane depends on the axis the normal lies on, not on its sign, so all three cases
        // are sagittal.
        EXPECT_EQ(slicePlaneOf(f.normal), SlicePlane::Sagittal);
        EXPECT_EQ(isRadiologicalFrame(f), c.radiological);
        C3dMatrix m = orientationMatrixOf(f);
        // Rounds each entry to -1, 0 or 1 at a threshold of 0.5, so that small float remainders
        // don't matter in the comparison.
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m(r, k) = m(r, k) > 0.5f ? 1.0f : (m(r, k) < -0.5f ? -1.0f : 0.0f);
        expectRows(m, c.rows);
    }
}

TEST(OrientationCheck, TiesAndMissingNumbersLeaveThePlaneUndetermined)
{
    // A plane is named only if one component of the normal is larger than both others. Equal
    // largest components, here x and z, leave no choice.
    EXPECT_EQ(slicePlaneOf(C3dVector(0.6f, 0.0f, 0.6f)), SlicePlane::Undetermined);
    EXPECT_EQ(slicePlaneOf(C3dVector(0.5f, 0.5f, 0.5f)), SlicePlane::Undetermined);
    EXPECT_EQ(slicePlaneOf(C3dVector(std::nanf(""), 0.0f, 0.1f)), SlicePlane::Undetermined);
    // A frame without a slice step: the product is not a number and counts as radiological.
    PositionBlock p = positionOf(C3dVector(0, 1, 0), C3dVector(0, 0, -1), C3dVector(0, 0, 0));
    SliceFrame f = sliceFrameOf(p, 1);
    // Set by hand, so the check doesn't depend on what sliceFrameOf makes of two equal slice
    // centres.
    f.slice = C3dVector(std::nanf(""), 0, 0);
    EXPECT_TRUE(isRadiologicalFrame(f));
}

// DICOM-like direction cosines (rows of the image orientation, the slice step
// between the first and last slice centres); nibabel builds the affine from
// the same cosines (LPS, turned into RAS) and names its axes.
TEST(OrientationCheck, PlaneAndConventionAgreeWithNibabel)
{
    // Without Python and these two modules the test is skipped rather than failed.
    SKIP_WITHOUT_PYTHON("numpy", "nibabel");
    // The angles are 20 and 35 degrees in radians.
    const float c20 = std::cos(0.349066f), s20 = std::sin(0.349066f);
    const float c35 = std::cos(0.610865f), s35 = std::sin(0.610865f);
    struct Case {
        const char* name;
        C3dVector row, col, step;
    };
    // The tilted frames still belong to the nearest main plane: at 20 degrees the leading
    // component is about 0.94 against 0.34. The 35 degree case turns row and column within the
    // slice, so its normal stays exactly on x.
    const Case cases[] = {
        {"sagittal", {0, 1, 0}, {0, 0, -1}, {1, 0, 0}},
        {"sagittal reversed", {0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},
        {"coronal", {1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {"coronal reversed", {1, 0, 0}, {0, 0, -1}, {0, -1, 0}},
        {"transversal", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"transversal reversed", {1, 0, 0}, {0, 1, 0}, {0, 0, -1}},
        {"transversal tilted 20 degrees", {1, 0, 0}, {0, c20, -s20}, {0, s20, c20}},
        {"coronal tilted 20 degrees", {c20, s20, 0}, {0, 0, -1}, {-s20, c20, 0}},
        {"sagittal tilted 35 degrees", {0, c35, -s35}, {0, -s35, -c35}, {-1, 0, 0}},
        {"transversal, rows along y", {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
    };
    // Nine numbers for each case, in the order row, column, step, which the script reshapes to 3 x
    // 3. Nine significant digits bring a float over without loss.
    QStringList args;
    for (const Case& c : cases)
        for (const C3dVector& v : {c.row, c.col, c.step})
            args << QString::number(v.x, 'g', 9) << QString::number(v.y, 'g', 9) << QString::number(v.z, 'g', 9);
    // The script prints one line for each case: the plane as 0, 1 or 2, then 1 for radiological.
    // The first number is the index into planes below, so the two orders must stay the same.
    const auto lines = referenceLines(QStringLiteral(R"(
import sys, numpy as np, nibabel as nib
from nibabel.orientations import io_orientation, aff2axcodes
v = np.array([float(a) for a in sys.argv[1:]]).reshape(-1, 3, 3)
for row, col, step in v:
    aff = np.eye(4)
    aff[:3, 0], aff[:3, 1], aff[:3, 2] = row, col, step / np.linalg.norm(step)
    aff = np.diag([-1, -1, 1, 1]) @ aff            # LPS -> RAS
    codes = aff2axcodes(aff)
    plane = {'L': 0, 'R': 0, 'A': 1, 'P': 1, 'S': 2, 'I': 2}[codes[2]]
    ornt = io_orientation(aff)
    perm = np.zeros((3, 3))
    for k, (axis, flip) in enumerate(ornt):
        perm[int(axis), k] = flip
    print(plane, 1 if np.linalg.det(perm) < 0 else 0)   # radiological: left-handed in RAS
)"),
                                      args);
    // Has to stop the test on a mismatch, as the loop below indexes lines by case number.
    ASSERT_EQ(lines.size(), std::size(cases));
    const SlicePlane planes[] = {SlicePlane::Sagittal, SlicePlane::Coronal, SlicePlane::Transversal};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        ASSERT_EQ(lines[i].size(), 2u);
        for (int source : {1, 2}) {   // the second source turns all three vectors alike
            const SliceFrame f = sliceFrameOf(positionOf(cases[i].row, cases[i].col, cases[i].step), source);
            EXPECT_EQ(slicePlaneOf(f.normal), planes[int(lines[i][0])]);
            EXPECT_EQ(isRadiologicalFrame(f), lines[i][1] == 1.0);
        }
    }
}

TEST(OrientationCheck, OnlyNinetyDegreeMatricesReorient)
{
    C3dMatrix m;
    m.makeIdentity();
    EXPECT_TRUE(isSignedPermutation(m));
    // The entry joins the 1 on the diagonal, so the first row has two non-zero entries and the
    // second column as well.
    m(0, 1) = 1.0f;   // two entries in a row
    EXPECT_FALSE(isSignedPermutation(m));
    C3dMatrix oblique;
    oblique.makeIdentity();
    oblique(1, 1) = 0.9f;
    // The 7 is a marker that shows whether a refused call has written to its output.
    std::vector<unsigned char> out{7};
    QString why;
    // The eight voxels fit 2 x 2 x 2, so the matrix with 0.9 on its diagonal is what gets refused.
    // A reason has to come back with the failure.
    EXPECT_FALSE(reorientVolume(std::vector<unsigned char>(8, 1), {2, 2, 2}, oblique, out, why));
    EXPECT_FALSE(why.isEmpty());
    EXPECT_EQ(out, std::vector<unsigned char>{7});   // untouched on failure
    EXPECT_FALSE(reorientVolume(std::vector<unsigned char>(7, 1), {2, 2, 2}, m, out, why));
}

// A 5 x 4 x 3 volume (odd and even sizes, all different) turned by the
// matrices of real cases; numpy computes target (i, j, k) = source at
// m . (t - c_target) + c_source with the dimensions of each axis.
TEST(OrientationCheck, ReorientationMatchesNumpyVoxelByVoxel)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const VolumeDims dims{5, 4, 3};
    // The 16-bit source is a GrowingVolume and the 8-bit one a plain vector. reorientVolume has to
    // take both.
    GrowingVolume<std::uint16_t> v16(60);
    std::iota(v16.begin(), v16.end(), std::uint16_t(1000));
    std::vector<unsigned char> v8(60);
    for (size_t i = 0; i < v8.size(); ++i)
        v8[i] = static_cast<unsigned char>((i * 37 + 11) % 251);

    // Written row by row. The non-zero row of a column names the source axis that becomes this
    // target axis. In the second matrix, column 0 has its entry in row 2, column 1 in row 1 and
    // column 2 in row 0, so 5 x 4 x 3 turns into 3 x 4 x 5.
    const std::array<std::array<float, 9>, 5> matrices{{
        {1, 0, 0, 0, 1, 0, 0, 0, -1},     // sagittal, neurological
        {0, 0, 1, 0, 1, 0, -1, 0, 0},     // a turn about y
        {0, 1, 0, 0, 0, -1, -1, 0, 0},    // transversal slices
        {-1, 0, 0, 0, 0, 1, 0, 1, 0},     // coronal slices
        {0, -1, 0, -1, 0, 0, 0, 0, -1},   // axes swapped, all mirrored
    }};
    for (const auto& e : matrices) {
        C3dMatrix m;
        // The loop fills only the 3 x 3 part, so the rest of the matrix has to be set first.
        m.makeIdentity();
        QStringList args{QStringLiteral("5"), QStringLiteral("4"), QStringLiteral("3")};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) {
                m(r, c) = e[size_t(3 * r + c)];
                args << QString::number(e[size_t(3 * r + c)]);
            }
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        // The reference is a table of indices rather than voxel values: its first line has the
        // target dimensions, its second the source index for each target voxel, x fastest. One
        // table can thus check both the 8-bit and the 16-bit result. The centres are (size - 1) /
        // 2, so an even size such as 4 has its centre at 1.5.
        const auto ref = referenceLines(QStringLiteral(R"(
import sys, numpy as np
d = [int(a) for a in sys.argv[1:4]]
m = np.array([float(a) for a in sys.argv[4:13]]).reshape(3, 3)
src = np.arange(d[0] * d[1] * d[2]).reshape(d[2], d[1], d[0])   # voxel index, x fastest
td = [d[int(np.nonzero(m[:, a])[0][0])] for a in range(3)]
cs = (np.array(d) - 1) / 2.0
ct = (np.array(td) - 1) / 2.0
print(*td)
out = []
for k in range(td[2]):
    for j in range(td[1]):
        for i in range(td[0]):
            p = np.rint(m @ (np.array([i, j, k]) - ct) + cs).astype(int)
            out.append(src[p[2], p[1], p[0]])
print(*out)
)"),
                                       args);
        ASSERT_EQ(ref.size(), 2u);
        EXPECT_EQ(reorientedDims(m, dims), (VolumeDims{int(ref[0][0]), int(ref[0][1]), int(ref[0][2])}));
        std::vector<unsigned char> out8;
        std::vector<std::uint16_t> out16;
        QString why;
        ASSERT_TRUE(reorientVolume(v8, dims, m, out8, why)) << why.toStdString();
        ASSERT_TRUE(reorientVolume(v16, dims, m, out16, why)) << why.toStdString();
        // The sizes must agree before the loop, which reads both by the same index.
        ASSERT_EQ(out8.size(), ref[1].size());
        for (size_t t = 0; t < out8.size(); ++t) {
            const auto s = size_t(ref[1][t]);
            ASSERT_EQ(out8[t], v8[s]) << "voxel " << t;
            ASSERT_EQ(out16[t], v16[s]) << "voxel " << t;
        }
    }
}

// Through the orientation matrix a voxel keeps its place in the head: its
// offset from the centre along the internal axes is where it lands.
TEST(OrientationCheck, TransversalVoxelLandsAtItsInternalPosition)
{
    const PositionBlock p = positionOf(C3dVector(1, 0, 0), C3dVector(0, 1, 0), C3dVector(0, 0, -1));
    const SliceFrame f = sliceFrameOf(p, 1);
    ASSERT_EQ(slicePlaneOf(f.normal), SlicePlane::Transversal);
    const C3dMatrix m = orientationMatrixOf(f);
    const VolumeDims dims{7, 5, 3};
    std::vector<unsigned char> vol(105, 0);
    // Voxel (5, 1, 2) has the index 2 * 35 + 1 * 7 + 5 = 82. It lies off the centre on each axis,
    // so a wrong sign on any of them moves it to another place.
    const int sx = 5, sy = 1, sz = 2;
    vol[size_t(sz * 35 + sy * 7 + sx)] = 255;
    std::vector<unsigned char> out;
    QString why;
    ASSERT_TRUE(reorientVolume(vol, dims, m, out, why));
    const VolumeDims t = reorientedDims(m, dims);
    // Offset along the source axes, then along the internal axes.
    const float ox = sx - 3.0f, oy = sy - 2.0f, oz = sz - 1.0f;
    // The numpy formula above goes from target to source. Here the way is walked from source to
    // target along the frame's own vectors, so the matrix is checked against the frame it was made
    // from.
    const C3dVector d = f.row * ox + f.col * oy + f.slice * oz;
    const int ti = int(std::lround((t[0] - 1) / 2.0 + d.x));
    const int tj = int(std::lround((t[1] - 1) / 2.0 + d.y));
    const int tk = int(std::lround((t[2] - 1) / 2.0 + d.z));
    EXPECT_EQ(out[size_t((tk * t[1] + tj) * t[0] + ti)], 255);
    // One marked voxel in, one out: none is doubled or lost.
    EXPECT_EQ(std::count(out.begin(), out.end(), 255), 1);
}

TEST(OrientationCheck, VoxelSizesFollowTheirAxes)
{
    // The sixteen values are given row by row. Column 0 has its entry in row 2, column 1 in row 0
    // and column 2 in row 1, so the sizes are taken in the order z, x, y. The signs play no part.
    C3dMatrix m(0, 1, 0, 0, 0, 0, -1, 0, -1, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(reorientedVoxelSizes(m, {1.0f, 1.2f, 3.0f}), (std::array<float, 3>{3.0f, 1.0f, 1.2f}));
}
