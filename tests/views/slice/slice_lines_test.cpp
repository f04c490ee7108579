// Slice lines of a coregistered project: the intersections of each slice with
// the three planes against numpy (identity, a plane through a corner, a gap
// between slices, a rotated project on a non-cubic volume), placed in the
// quadrants of the slice geometry.
#include "views/slice/slice_lines.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Centres a stack of dim x dim slices in a cubic volume of dim voxels a side; rotation, shift and
// slice spacing keep the defaults of SliceLinesInput. With dim 64 and 4 slices, slice k lies at k
// - 1.5 + 31.5 = 30 + k.
SliceLinesInput identityProject(int dim, int slices)
{
    SliceLinesInput in;
    in.nrOfSlices = slices;
    in.resolutionX = dim;
    in.resolutionY = dim;
    in.layout = SliceLayout{dim, dim, dim, false, true, SinglePlane::None};
    // Integer division puts the cross on a whole voxel: 32 for 64 voxels, while the centre of the
    // volume is 31.5.
    in.cross = VoxelPoint{float(dim / 2), float(dim / 2), float(dim / 2)};
    in.scale = 2.0f;
    return in;
}

// numpy: corners M ((u, v, k) - cF) + cA (the last corner rounded), edges in
// order, first hit and last hit, screen position by plane quadrant.
std::vector<std::vector<double>> numpyLines(const SliceLinesInput& in)
{
    // The matrix comes from the tested code, so the reference checks the intersections and the
    // screen placement, not how the matrix is composed from angles and shifts.
    const C3dMatrix m = sliceLinesMatrix(in);
    QStringList args;
    // Nine significant digits carry a float through text without loss.
    for (float v : m.m)
        args << QString::number(double(v), 'g', 9);
    const SliceLayout& l = in.layout;
    // The script takes its arguments by position: 16 matrix entries, six integers, the cross, the
    // scale and the arrangement flag. A new order here needs the same change in the indices into
    // a.
    args << QString::number(in.nrOfSlices) << QString::number(in.resolutionX) << QString::number(in.resolutionY)
         << QString::number(l.dimX) << QString::number(l.dimY) << QString::number(l.dimZ)
         << QString::number(double(in.cross.x)) << QString::number(double(in.cross.y))
         << QString::number(double(in.cross.z)) << QString::number(double(in.scale))
         << QString::number(l.arrangement2 ? 1 : 0);
    // An edge parallel to the plane has d = 0 and is skipped, so a slice parallel to a plane gives
    // no line. Identity case, slice 0, coronal plane: edges (0, 2) and (1, 3) meet x = 32 at rows
    // 0 and 63, which become (188, 0) and (188, 126) at scale 2. A plane through a corner can hit
    // two edges there, so the line runs from the first hit to the last.
    return referenceLines(QStringLiteral(R"(
import sys, numpy as np
a = [float(x) for x in sys.argv[1:]]
M = np.array(a[:16]).reshape(4, 4)
K, RX, RY, DX, DY, DZ = (int(x) for x in a[16:22])
C = np.array(a[22:25]); s = a[25]; arr2 = a[26] == 1
N = max(DX, DY, DZ); oX, oY, oZ = ((N - d) // 2 for d in (DX, DY, DZ))
cA = (np.array([DX, DY, DZ]) - 1) / 2.0
cF = (np.array([RX, RY, K]) - 1) / 2.0
R = lambda v: int(np.floor(v + 0.5))
def screen(axis, P):
    if axis == 2: return (s * (oX + P[0]), s * (oY + P[1]))
    if axis == 0: return (s * (N + oZ + P[2]), s * (oY + P[1]))
    if arr2: return (s * (N + oZ + P[2]), s * (N + oX + P[0]))
    return (s * (oX + P[0]), s * (N + oZ + DZ - 1 - P[2]))
for k in range(K):
    c = [M[:3, :3] @ (np.array([u, v, k]) - cF) + M[:3, 3] + cA for u, v in ((0, 0), (0, RY - 1), (RX - 1, 0), (RX - 1, RY - 1))]
    c[3] = np.trunc(c[3] + 0.5)
    for axis in (2, 0, 1):
        hits = []
        for i, j in ((0, 1), (0, 2), (1, 3), (2, 3)):
            d = c[j][axis] - c[i][axis]
            if d == 0: continue
            t = (C[axis] - c[i][axis]) / d
            if 0 <= t <= 1: hits.append(c[i] + t * (c[j] - c[i]))
        if len(hits) >= 2:
            p, q = screen(axis, hits[0]), screen(axis, hits[-1])
            print(k, R(p[0]), R(p[1]), R(q[0]), R(q[1]))
)"),
                          args);
}

// Rows are compared by index, so sliceLines has to keep the order of the reference: by slice, then
// sagittal, coronal, transversal. A failed ASSERT leaves this helper, and the calling test goes
// on.
void expectLinesLikeNumpy(const SliceLinesInput& in, size_t expectedCount)
{
    const std::vector<SliceLine> got = sliceLines(in);
    const auto want = numpyLines(in);
    ASSERT_EQ(got.size(), want.size());
    // Catches the case where both sides agree on a wrong number of lines.
    EXPECT_EQ(got.size(), expectedCount);
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(want[i].size(), 5u);
        EXPECT_EQ(got[i].slice, int(want[i][0]));
        // Single against double precision: a half pixel may round either way.
        EXPECT_NEAR(got[i].line.x1(), want[i][1], 1.0);
        EXPECT_NEAR(got[i].line.y1(), want[i][2], 1.0);
        EXPECT_NEAR(got[i].line.x2(), want[i][3], 1.0);
        EXPECT_NEAR(got[i].line.y2(), want[i][4], 1.0);
    }
}

}  // namespace

TEST(SliceLines, IdentityAlignmentGivesVerticalLinesOnCoronalAndTransversal)
{
    SliceLinesInput in = identityProject(64, 4);
    const std::vector<SliceLine> lines = sliceLines(in);
    // Slices at z = 30 .. 33; the sagittal plane is parallel to them.
    ASSERT_EQ(lines.size(), 8u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const SliceLine& l = lines[i];
        EXPECT_EQ(l.slice, int(i / 2));
        // The right quadrants start at voxel 64 and slice 0 lies at 30, so at two pixels a voxel
        // its line is at x = 188.
        const int x = 2 * (64 + 30 + l.slice);
        EXPECT_EQ(l.line.x1(), x);
        EXPECT_EQ(l.line.x2(), x);
    }
    EXPECT_EQ(lines[0].line.y1(), 0);        // coronal: rows 0 .. 63
    EXPECT_EQ(lines[0].line.y2(), 126);
    EXPECT_EQ(lines[1].line.y1(), 128);      // transversal, lower right: x down
    EXPECT_EQ(sliceLinePenWidth(in), 2);
    // Comes after the exact checks, which therefore run without Python too.
    SKIP_WITHOUT_PYTHON("numpy");
    expectLinesLikeNumpy(in, 8);
}

TEST(SliceLines, CasesMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    {
        SCOPED_TRACE("plane through a corner");
        SliceLinesInput in = identityProject(64, 3);
        in.ry = 30.0f;
        in.cross = VoxelPoint{0.0f, 0.0f, 32.0f};
        // The count is taken from sliceLines itself, so here the size comparison with the
        // reference is the one that decides.
        expectLinesLikeNumpy(in, sliceLines(in).size());
    }
    {
        SCOPED_TRACE("thickness 3 and gap 1: lines 4 voxels apart");
        SliceLinesInput in = identityProject(64, 6);
        in.sliceThickness = 3.0f;
        in.gapThickness = 1.0f;
        const std::vector<SliceLine> lines = sliceLines(in);
        ASSERT_EQ(lines.size(), 12u);
        // Entries 0 and 2 are the coronal lines of slices 0 and 1; entry 1 is the transversal line
        // between them.
        EXPECT_EQ(lines[2].line.x1() - lines[0].line.x1(), 2 * 4);
        expectLinesLikeNumpy(in, 12);
    }
    {
        SCOPED_TRACE("rotated project on a non-cubic volume");
        SliceLinesInput in = identityProject(48, 5);
        in.resolutionX = 40, in.resolutionY = 36;
        in.inplaneResolutionX = 1.5f, in.inplaneResolutionY = 1.25f;
        in.sliceThickness = 2.0f;
        // The planes are centred in quadrants of 64 voxels, so the offsets differ by axis: 8 for
        // x, 0 for y and 12 for z. An offset taken from the wrong axis moves the lines.
        in.layout = SliceLayout{48, 64, 40, false, true, SinglePlane::None};
        in.cross = VoxelPoint{20.3f, 31.0f, 18.6f};
        in.rx = 25.0f, in.ry = -10.0f, in.rz = 40.0f;
        in.tx = 2.0f, in.tz = -3.0f;
        in.sx = 240.0f;
        in.initialAlignment.Rotate(90.0f, 0.0f, 0.0f);
        // Five slices and three planes allow at most 15 lines; at least 10 are asked for, so that
        // the comparison has something to compare.
        const size_t n = sliceLines(in).size();
        EXPECT_GE(n, 10u);
        expectLinesLikeNumpy(in, n);
        // The arrangement changes where a line is drawn but not whether a slice meets a plane, so
        // n still holds.
        in.layout.arrangement2 = false;   // transversal plane lower left, z upward
        expectLinesLikeNumpy(in, n);
    }
}

TEST(SliceLines, SinglePlanesAndTheFourthQuadrant)
{
    SliceLinesInput in = identityProject(64, 2);
    in.layout.single = SinglePlane::Transversal;
    const std::vector<SliceLine> lines = sliceLines(in);
    ASSERT_EQ(lines.size(), 2u);
    // Two slices centre on 31.5, which puts slice 0 at 31. The scale of 2 doubles to 4, and the
    // line is at x = 124.
    EXPECT_EQ(lines[0].line.x1(), 4 * 31);   // slice 0 at z = 31, the plane alone at twice the scale
    EXPECT_EQ(sliceLinePenWidth(in), 4);
    // The fourth quadrant shows no plane, so there is nothing to intersect.
    in.layout.single = SinglePlane::Fourth;
    EXPECT_TRUE(sliceLines(in).empty());
    in.layout.single = SinglePlane::None;
    in.nrOfSlices = 0;
    EXPECT_TRUE(sliceLines(in).empty());
}
