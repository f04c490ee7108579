// Fibre drawing batches and tensor glyphs: which fibres make tubes, caps and
// strips, joint rings in the bisecting plane (a plane fitted by numpy),
// repeated points, the growing tubes, colours and mirroring of lines, the
// frame and normal helpers, and the glyph rules (FA strictly above, slices,
// colours in the diffusion axes, mirror, a voxel size below 1).

#include "diffusion/tensor_volume.h"
#include "emeg/fibres/fiber_batches.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Kind = FiberTubeBatch::Kind;

FiberGroup groupOf(const std::vector<std::array<float, 3>>& points, ColorRGB c = {10, 20, 30})
{
    FiberGroup g;
    g.color = {200, 100, 50};
    g.thickness = 0.5f;
    Fiber f;
    for (const auto& p : points)
        f.append({p[0], p[1], p[2]}, c);
    g.fibers.push_back(f);
    return g;
}

// The points lie one unit apart on x, starting at 128. With a drawing origin of 128 point k lands
// at x = k, so the expected positions below are simply point indices.
std::vector<std::array<float, 3>> straight(int n)
{
    std::vector<std::array<float, 3>> pts;
    for (int k = 0; k < n; ++k)
        pts.push_back({128.f + float(k), 128.f, 128.f});
    return pts;
}

int countOf(const FiberTubeBatch& b, Kind kind)
{
    int n = 0;
    for (const auto& p : b.primitives)
        n += p.kind == kind;
    return n;
}

// k counts vertices, not floats, in the same unit as a primitive's first and count; the factor 3
// belongs only here and where the arrays are indexed directly.
std::array<double, 3> vertex(const FiberTubeBatch& b, int k)
{
    return {b.positions[size_t(k) * 3], b.positions[size_t(k) * 3 + 1], b.positions[size_t(k) * 3 + 2]};
}

}  // namespace

TEST(FiberTubes, OnlyFibresOfFourOrMorePointsMakeTubes)
{
    // From four points on there are n - 3 strips and two caps: 4 points give 1 strip, 9 give 6.
    // With fewer points the group still gets its batch, but an empty one, so batches stay aligned
    // with groups.
    const struct
    {
        int points, strips, caps;
    } cases[] = {{2, 0, 0}, {3, 0, 0}, {4, 1, 2}, {5, 2, 2}, {9, 6, 2}};
    for (const auto& c : cases) {
        std::vector<FiberGroup> groups{groupOf(straight(c.points))};
        const auto tubes = buildFiberTubes(groups, {128, 128, 128}, 2, false, false);
        ASSERT_EQ(tubes.size(), 1u);
        EXPECT_EQ(countOf(tubes[0], Kind::TriangleStrip), c.strips) << c.points << " points";
        EXPECT_EQ(countOf(tubes[0], Kind::Polygon), c.caps) << c.points << " points";
        // A cap has seven corners. A strip holds eight front and back pairs, one more than the
        // corners of a ring, which makes 16 vertices.
        for (const auto& p : tubes[0].primitives)
            EXPECT_EQ(p.count, p.kind == Kind::Polygon ? 7 : 16);
    }
}

// Five points lie at x = 0 to 4, and the tube covers only 1 to 3: the first and last points get no
// ring of their own.
TEST(FiberTubes, StraightTubesHavePerpendicularCapsAndSharedJointPlanes)
{
    std::vector<FiberGroup> groups{groupOf(straight(5))};
    const FiberTubeBatch b = buildFiberTubes(groups, {128, 128, 128}, 2, false, false)[0];
    for (const auto& p : b.primitives) {
        if (p.kind != Kind::Polygon)
            continue;
        const double* n = &b.normals[size_t(p.first) * 3];
        // The sign is left open because the two caps may face opposite ways along x; only the
        // direction along the fibre counts.
        EXPECT_NEAR(std::fabs(n[0]), 1.0, 1e-9);
        const double x = vertex(b, p.first)[0];
        EXPECT_TRUE(std::fabs(x - 1) < 1e-9 || std::fabs(x - 3) < 1e-9) << x;
        for (int k = p.first; k < p.first + p.count; ++k) {
            EXPECT_NEAR(vertex(b, k)[0], x, 1e-9);
            const auto v = vertex(b, k);
            // The fibre runs along y = z = 0 after the origin is subtracted, so the length of (y,
            // z) is the distance of the vertex from the axis.
            EXPECT_NEAR(std::hypot(v[1], v[2]), 0.5, 1e-6) << "ring of the group's thickness";
        }
    }
    // The strips run 1 -> 2 and 2 -> 3: the middle ring is shared.
    std::vector<std::pair<double, double>> spans;
    for (const auto& p : b.primitives)
        if (p.kind == Kind::TriangleStrip) {
            // Even offsets in a strip belong to its front ring and odd ones to its back ring. Each
            // vertex is therefore compared with the first vertex of its own ring, which shows that
            // both rings are perpendicular to x.
            for (int k = p.first; k < p.first + p.count; ++k)
                EXPECT_NEAR(vertex(b, k)[0], vertex(b, p.first + (k - p.first) % 2)[0], 1e-9);
            spans.push_back({vertex(b, p.first)[0], vertex(b, p.first + 1)[0]});
        }
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_NEAR(spans[0].first, 1, 1e-9);
    EXPECT_NEAR(spans[0].second, 2, 1e-9);
    EXPECT_NEAR(spans[1].first, 2, 1e-9);
    EXPECT_NEAR(spans[1].second, 3, 1e-9);
}

// In drawing positions the fibre runs from (-10, 0, 0) along x to (10, 0, 0) and then turns along
// y. The directions there are (1, 0, 0) and (0, 1, 0), so the normal of the plane between them is
// their normalised sum, (0.707, 0.707, 0).
TEST(FiberTubes, RingsAtARightAngleLieInTheBisectingPlane)
{
    SKIP_WITHOUT_PYTHON("numpy");
    std::vector<FiberGroup> groups{groupOf({{118, 128, 128}, {128, 128, 128}, {138, 128, 128}, {138, 138, 128},
                                            {138, 148, 128}})};
    const FiberTubeBatch b = buildFiberTubes(groups, {128, 128, 128}, 2, false, false)[0];
    // The first strip's back ring, at the corner (10, 0, 0) in drawing positions.
    const FiberTubeBatch::Primitive* strip = nullptr;
    // Takes the first strip in drawing order, which runs from the second point to the third, the
    // corner.
    for (const auto& p : b.primitives)
        if (p.kind == Kind::TriangleStrip && !strip)
            strip = &p;
    ASSERT_NE(strip, nullptr);
    QString points;
    for (int j = 0; j < 7; ++j) {
        // Odd offsets pick the back ring. Seven of the eight pairs are enough, one for each corner
        // of the ring.
        const auto v = vertex(b, strip->first + 2 * j + 1);
        // Seventeen significant digits carry a double through text without loss; fewer could spoil
        // the 1e-9 comparisons below.
        points += QStringLiteral("%1 %2 %3 ").arg(v[0], 0, 'g', 17).arg(v[1], 0, 'g', 17).arg(v[2], 0, 'g', 17);
    }
    // After centring, the last right singular vector is the normal of the best fitting plane, and
    // the smallest singular value is 0 exactly when the points are coplanar. The sign of that
    // vector is arbitrary, so it is turned towards positive x. The fifth number is the distance of
    // the corner from the plane.
    const auto ref = referenceNumbers(QStringLiteral(R"(
import sys
import numpy as np
p = np.array([float(v) for v in sys.argv[1].split()]).reshape(-1, 3)
c = p.mean(axis=0)
_, s, vt = np.linalg.svd(p - c)
n = vt[2] / np.linalg.norm(vt[2])
if n[0] < 0: n = -n
print(n[0], n[1], n[2], s[2], np.dot(np.array([10.0, 0.0, 0.0]) - c, n))
)"),
                                      {points.trimmed()});
    ASSERT_EQ(ref.size(), 5u);
    EXPECT_NEAR(ref[0], std::sqrt(0.5), 1e-9) << "45 degrees between the two segments";
    EXPECT_NEAR(ref[1], std::sqrt(0.5), 1e-9);
    EXPECT_NEAR(ref[2], 0.0, 1e-9);
    EXPECT_NEAR(ref[3], 0.0, 1e-9) << "all seven points in one plane";
    EXPECT_NEAR(ref[4], 0.0, 1e-9) << "through the corner";
}

// Seven points with two repeats leave five distinct ones, x = 0 to 4, and so 5 - 3 = 2 strips;
// counting the repeats would give 4.
TEST(FiberTubes, RepeatedPointsMakeNoZeroLengthSegment)
{
    std::vector<FiberGroup> groups{groupOf({{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {3, 0, 0}, {4, 0, 0}})};
    const FiberTubeBatch b = buildFiberTubes(groups, {0, 0, 0}, 2, false, false)[0];
    EXPECT_EQ(countOf(b, Kind::TriangleStrip), 2);
    for (const auto& p : b.primitives)
        if (p.kind == Kind::TriangleStrip) {
            const double length = std::fabs(vertex(b, p.first + 1)[0] - vertex(b, p.first)[0]);
            EXPECT_NEAR(length, 1.0, 1e-9);
        }
    // A zero-length segment has no direction, and normalising it would put NaN into the positions.
    for (double v : b.positions)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(FiberTubes, GrowingTubesShowTheCounterAndReturnToWholeFibres)
{
    // The counter is the number of points shown. At rest 5 points give 2 strips; while running it
    // first grows to 6 and gives 3. On reaching all 10 points it returns to -1, which stands for
    // the whole fibre with 7 strips, and -1 itself does not start growing. Two points are too few
    // for a tube.
    const struct
    {
        int animate;
        bool running;
        int counterAfter, strips;
    } cases[] = {{5, false, 5, 2}, {5, true, 6, 3}, {10, false, -1, 7}, {-1, true, -1, 7}, {2, false, 2, 0}};
    for (const auto& c : cases) {
        // The groups are built anew for each case because the call writes the advanced counter
        // back into them.
        std::vector<FiberGroup> groups{groupOf(straight(10))};
        groups[0].animate = c.animate;
        const auto tubes = buildFiberTubes(groups, {128, 128, 128}, 2, false, c.running);
        EXPECT_EQ(groups[0].animate, c.counterAfter) << c.animate << " " << c.running;
        EXPECT_EQ(countOf(tubes[0], Kind::TriangleStrip), c.strips) << c.animate << " " << c.running;
    }
}

TEST(FiberLines, ColourModesAndMirrorOfTheDrawingPositions)
{
    std::vector<FiberGroup> groups{groupOf(straight(3)), groupOf({{1, 2, 3}})};
    // A hidden group keeps its strip, and the strip carries the group index, so visibility does
    // not change the layout of the batch.
    groups[1].visible = 0;
    const FiberLineBatch points = buildFiberLines(groups, {128, 128, 100}, 2, false);
    ASSERT_EQ(points.strips.size(), 2u);
    // first counts vertices: the three points of the first group come before this strip.
    EXPECT_EQ(points.strips[1].first, 3);
    EXPECT_EQ(points.strips[1].group, 1);
    EXPECT_EQ(points.colors[0], 10);
    EXPECT_FLOAT_EQ(points.vertices[2], 28.f);
    // Mode 1 takes the group's colour where mode 2 above took the point's. Entry 5 is the blue of
    // the second vertex, so the colour is repeated for every vertex.
    const FiberLineBatch grouped = buildFiberLines(groups, {128, 128, 100}, 1, true);
    EXPECT_EQ(grouped.colors[0], 200);
    EXPECT_EQ(grouped.colors[5], 50);
    EXPECT_FLOAT_EQ(grouped.vertices[2], -28.f) << "oz - z";
    std::vector<FiberGroup> tubeGroups{groupOf(straight(4))};
    const auto mirrored = buildFiberTubes(tubeGroups, {128, 128, 100}, 1, true, false)[0];
    // Starting at 2 in steps of 3 visits the z values. The axis lies at 100 - 128 = -28 and the
    // rings reach up to their radius of 0.5 to either side.
    for (size_t k = 2; k < mirrored.positions.size(); k += 3)
        EXPECT_NEAR(mirrored.positions[k], -28.0, 0.5 + 1e-9);
    // Tube colours are floats from 0 to 1, while the line batch holds bytes.
    EXPECT_FLOAT_EQ(mirrored.colors[0], 200.f / 255.f);
}

TEST(FiberGeometry, FramesPlanesAndNormals)
{
    double m[16];
    const float p1[3] = {1, 2, 3}, p2[3] = {1, 2, 8};
    const double up[3] = {0, 1, 0};
    uviewpoint(m, p1, p2, up);
    // The matrix is stored by columns: entries 8 to 10 are the local z axis, 4 to 6 the local y
    // axis and 12 to 14 the position, here that of p1.
    EXPECT_DOUBLE_EQ(m[10], -1.0) << "local -z runs along the segment";
    EXPECT_DOUBLE_EQ(m[5], 1.0);
    EXPECT_DOUBLE_EQ(m[12], 1.0);
    EXPECT_DOUBLE_EQ(m[14], 3.0);
    // Up along the direction: the fallback perpendicular.
    const double along[3] = {0, 0, 1}, dir[3] = {0, 0, 2};
    // The cross product of two parallel vectors is zero, so up cannot define a sideways axis here,
    // and the function has to choose a perpendicular itself, which is y for this direction.
    uview_direction(m, dir, along);
    EXPECT_DOUBLE_EQ(m[5], 1.0);
    double n[3];
    const float a[3] = {0, 0, 0};
    // Three equal points give no direction at all, which is reported as 0. Collinear points do
    // have a plane, the one perpendicular to their line.
    EXPECT_EQ(bisecting_plane(n, a, a, a), 0);
    const float b[3] = {1, 0, 0}, c[3] = {2, 0, 0};
    EXPECT_EQ(bisecting_plane(n, a, b, c), 1);
    EXPECT_DOUBLE_EQ(n[0], 1.0);
    const auto unit = normal3f(3, 0, 4);
    EXPECT_FLOAT_EQ(unit[0], 0.6f);
    // Dividing by the length would return 1 here; very short vectors are passed through to avoid
    // blowing up rounding noise.
    EXPECT_FLOAT_EQ(normal3f(1e-6f, 0, 0)[0], 1e-6f) << "tiny vectors stay";
}

namespace {

// 3 x 4 x 2 = 24 equal voxels whose main axis is x. Eigenvalues 1, 0.5 and 0.5 give an FA of about
// 0.41. The start 100.7 has a fraction on purpose: the tests expect it to count as 100.
TensorVolume glyphVolume(double voxelSize)
{
    TensorVolume tv(3, 4, 2, voxelSize, voxelSize, voxelSize, 0, 0, 0, 100.7, 110, 120);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 2; ++z) {
                DiagonalizedTensor& t = tv.record(x, y, z);
                t.eigenvector[0][0] = 1;
                t.eigenvalue[0] = 1.0f;
                t.eigenvalue[1] = t.eigenvalue[2] = 0.5f;
            }
    return tv;
}

}  // namespace

TEST(TensorGlyphs, FAStrictlyAboveSlicesColoursAndMirror)
{
    TensorVolume tv = glyphVolume(2);
    // Taking the threshold from the same function makes the equality exact in float, so the strict
    // comparison is really tested.
    const float fa = TensorVolume::getFA(1.0f, 0.5f, 0.5f);
    TensorGlyphParams p;
    p.faThreshold = fa;
    EXPECT_EQ(buildTensorGlyphs(tv, C3dMatrix(), p).count(), 0) << "FA equal to the threshold";
    p.faThreshold = fa - 0.01f;
    const TensorGlyphBatch all = buildTensorGlyphs(tv, C3dMatrix(), p);
    ASSERT_EQ(all.count(), 24);
    EXPECT_EQ(all.colors[0], 255);
    EXPECT_EQ(all.colors[1], 0);
    // First voxel: X = 100, P = X - 128; A = P + 0.5 - r/2 along x, B = A + r.
    EXPECT_FLOAT_EQ(all.vertices[0], 100 - 128 + 0.5f - 1.0f);
    // With a length of 2 the segment runs from -28.5 to -26.5, centred on the middle of the voxel
    // at -27.5.
    EXPECT_FLOAT_EQ(all.vertices[3], all.vertices[0] + 2.0f);
    EXPECT_FLOAT_EQ(all.vertices[2], 120 - 128 + 0.5f);
    // Slices: none shown passes all; the transversal one keeps |Y - pos| < distance.
    p.nearSlicesOnly = true;
    EXPECT_EQ(buildTensorGlyphs(tv, C3dMatrix(), p).count(), 24);
    p.traShown = true;
    p.traPos = 112;
    p.sliceDistance = 3;
    // The distances from 112 are 2, 0, 2 and 4, so three of the four rows in y pass: 3 x 3 x 2 =
    // 18.
    EXPECT_EQ(buildTensorGlyphs(tv, C3dMatrix(), p).count(), 18) << "Y = 110, 112, 114 of 110 to 116";
    p.nearSlicesOnly = false;
    p.mirrorZ = true;
    // The half voxel is added after mirroring, giving 8.5; mirroring the finished position -7.5
    // would give 7.5.
    EXPECT_FLOAT_EQ(buildTensorGlyphs(tv, C3dMatrix(), p).vertices[2], 128 - 120 + 0.5f);
    // Halfway between the first two axes of the diffusion data: yellow, after
    // turning the anatomical vector back (rotation of 45 degrees about z).
    C3dMatrix toAnatomy;
    toAnatomy.Rotate(0, 0, 45);
    const C3dVector e = toAnatomy * C3dVector(1, 1, 0);
    const float len = std::sqrt(e.x * e.x + e.y * e.y + e.z * e.z);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 2; ++z) {
                float* v = tv.record(x, y, z).eigenvector[0];
                v[0] = e.x / len, v[1] = e.y / len, v[2] = e.z / len;
            }
    // Turned back, the vector is (0.707, 0.707, 0). Multiplying by 255 alone would give 180, so
    // the expected 255 means that the larger components are brought up to full brightness.
    const TensorGlyphBatch yellow = buildTensorGlyphs(tv, toAnatomy, p);
    EXPECT_EQ(yellow.colors[0], 255);
    EXPECT_EQ(yellow.colors[1], 255);
    EXPECT_EQ(yellow.colors[2], 0);
}

// A size of 0.8 counts as 0, both for the segment length and for the step between voxels. Each
// segment thus starts and ends at x = 100 - 128 + 0.5 = -27.5, whatever the x index of its voxel.
TEST(TensorGlyphs, AVoxelSizeBelowOneCollapsesTheSegments)
{
    const TensorVolume tv = glyphVolume(0.8);
    TensorGlyphParams p;
    p.faThreshold = 0;
    const TensorGlyphBatch b = buildTensorGlyphs(tv, C3dMatrix(), p);
    ASSERT_EQ(b.count(), 24);
    for (int s = 0; s < b.count(); ++s) {
        // A segment takes six floats, start and then end, so offset 3 is the x of its end.
        EXPECT_FLOAT_EQ(b.vertices[size_t(s) * 6], b.vertices[size_t(s) * 6 + 3]);
        EXPECT_FLOAT_EQ(b.vertices[size_t(s) * 6], 100 - 128 + 0.5f);
    }
}
