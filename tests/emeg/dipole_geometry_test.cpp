// Dipoles painted as balls into a label volume against numpy, the 254 cap,
// attachment to the folded coordinates of an icosphere, and unfolding
// vectors from painted regions.

#include "emeg/dipole_geometry.h"
#include "foundation/3dmath/icosahedron.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/surface_mesh.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Only place and size matter for painting; the other fields keep their defaults.
DipoleRecord dipoleAt(float x, float y, float z, float size)
{
    DipoleRecord d;
    d.position = C3dVector(x, y, z);
    d.size = size;
    return d;
}

// Three different sizes, so that swapped axes would put the balls in the wrong voxels.
constexpr int kX = 20, kY = 18, kZ = 16;

// Paints seven balls that overlap, reach over the border or are too small to show, and compares
// each voxel with numpy.
TEST(DipoleGeometry, BallsMatchNumpyAndAreClipped)
{
    const std::vector<DipoleRecord> dipoles{
        dipoleAt(0, 0, 0, 1.5f),        dipoleAt(-5.4f, 3.5f, -2.5f, 2.f), dipoleAt(4.f, -4.f, 2.f, 3.f),
        dipoleAt(1.f, 1.f, 1.f, 0.9f),  dipoleAt(-10.f, -9.f, -8.f, 4.7f), dipoleAt(6.f, -3.f, 2.f, 3.f),
        dipoleAt(-0.5f, 0.5f, 7.f, 2.5f)};
    // Position and centre are rounded separately and then added. In z, -2.5 gives -2 and 7.5 gives
    // 8, so the ball sits at 6; rounding the sum would give 5.
    const C3dVector centre(10.f, 9.f, 7.5f);
    // Filled with 7, which is no label of these seven dipoles, so the painter has to clear the
    // volume to 255 itself.
    std::vector<std::uint8_t> labels(size_t(kX * kY * kZ), 7);
    // The result counts the dipoles handled, not those that show: size 0.9 becomes radius 0 and
    // paints nothing, yet counts.
    ASSERT_EQ(paintDipoleBalls(dipoles, centre, kX, kY, kZ, labels.data()), 7);

    SKIP_WITHOUT_PYTHON("numpy");
    QString script = QStringLiteral(R"(
import numpy as np
X, Y, Z = %1, %2, %3
lab = np.full((Z, Y, X), 255, dtype=np.uint8)
n = lambda v: int(np.floor(np.float64(np.float32(v)) + 0.5))
cen = (10.0, 9.0, 7.5)
dips = [((0, 0, 0), 1.5), ((-5.4, 3.5, -2.5), 2), ((4, -4, 2), 3), ((1, 1, 1), 0.9), ((-10, -9, -8), 4.7),
        ((6, -3, 2), 3), ((-0.5, 0.5, 7), 2.5)]
zz, yy, xx = np.mgrid[0:Z, 0:Y, 0:X]
for i, (p, s) in enumerate(dips):
    r = int(s)
    c = [n(p[k]) + n(cen[k]) for k in range(3)]
    inside = ((xx - c[0]) ** 2 + (yy - c[1]) ** 2 + (zz - c[2]) ** 2 < r * r) & (abs(xx - c[0]) <= r) \
             & (abs(yy - c[1]) <= r) & (abs(zz - c[2]) <= r)
    lab[inside] = i
print(" ".join(str(v) for v in lab.ravel()))
)")
                         .arg(kX)
                         .arg(kY)
                         .arg(kZ);
    const std::vector<double> expected = referenceNumbers(script);
    // Both lists run with x fastest and z slowest. Equal sizes are required before one index is
    // used for both.
    ASSERT_EQ(expected.size(), labels.size());
    // Counting the differences gives one failure and not one for each wrong voxel.
    size_t differ = 0;
    for (size_t i = 0; i < labels.size(); ++i)
        differ += labels[i] != std::uint8_t(expected[i]);
    EXPECT_EQ(differ, 0u);
}

TEST(DipoleGeometry, BallSizesAndTheCapOfPaintedDipoles)
{
    // The size is cut to a whole radius r, and a voxel belongs to the ball if its squared distance
    // is below r * r. Radius 1 leaves the centre alone, and radius 2 gives 1 + 6 + 12 + 8 = 27.
    // Size 3.9 paints the same 93 voxels as size 3.
    const struct {
        float size;
        long expected;
    } sizes[] = {{0.5f, 0}, {1.f, 1}, {1.5f, 1}, {2.f, 27}, {3.f, 93}, {3.9f, 93}};
    std::vector<std::uint8_t> labels(size_t(kX * kY * kZ));
    for (const auto& c : sizes) {
        // The same volume is used again each time, so the counts hold only if every call clears
        // what was there.
        ASSERT_EQ(paintDipoleBalls({dipoleAt(0, 0, 0, c.size)}, C3dVector(10, 9, 8), kX, kY, kZ, labels.data()), 1);
        EXPECT_EQ(std::count(labels.begin(), labels.end(), 0), c.expected) << c.size;
    }

    // 300 dipoles, each its own voxel along x and y: the first 254 are painted.
    std::vector<DipoleRecord> many;
    // A row has 20 voxels, so dipole i lands on voxel index i, and label and index can be compared
    // directly.
    for (int i = 0; i < 300; ++i)
        many.push_back(dipoleAt(float(i % 20), float(i / 20), 0.f, 1.f));
    // The labels run from 0 to 253. 255 has to stay free, since it marks voxels without a dipole.
    ASSERT_EQ(paintDipoleBalls(many, C3dVector(0, 0, 0), kX, kY, kZ, labels.data()), kMaxPaintedDipoles);
    EXPECT_EQ(labels[253], 253);
    // Dipole 254 would have painted this voxel.
    EXPECT_EQ(labels[254], 255);
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 255), long(labels.size()) - 254);

    // A huge ball fills the volume without running through all its offsets.
    ASSERT_EQ(paintDipoleBalls({dipoleAt(0, 0, 0, 1e9f)}, C3dVector(10, 9, 8), kX, kY, kZ, labels.data()), 1);
    // All 5760 voxels carry label 0. The radius of 1e9 has a square beyond 32 bits, so it must not
    // be squared as an int.
    EXPECT_EQ(std::count(labels.begin(), labels.end(), 0), long(labels.size()));
}

// Checks that dipoles attach to the nearest folded vertex, only within a distance of 5 and only
// when folded coordinates are switched on.
TEST(DipoleGeometry, DipolesAttachToFoldedVerticesWithinFive)
{
    icosahedron sphere;
    ASSERT_TRUE(sphere.create_icosahedron(2));
    const std::vector<float>& unit = sphere.vertexCoords();
    SurfaceMesh mesh;
    mesh.surfaceType = 2;
    mesh.nrOfVertices = int(unit.size() / 3);
    // Two subdivisions of an icosahedron give 10 * 16 + 2 = 162 vertices.
    ASSERT_EQ(mesh.nrOfVertices, 162);
    mesh.centerX = mesh.centerY = mesh.centerZ = 128.f;
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        // The same directions at radius 90 and radius 40. A search in the mesh's own coordinates
        // would be far from every dipole below.
        for (int k = 0; k < 3; ++k) {
            auto& own = k == 0 ? mesh.vertexX : k == 1 ? mesh.vertexY : mesh.vertexZ;
            auto& folded = k == 0 ? mesh.linkedX : k == 1 ? mesh.linkedY : mesh.linkedZ;
            own.push_back(128.f + 90.f * unit[size_t(3 * v + k)]);      // inflated
            folded.push_back(128.f + 40.f * unit[size_t(3 * v + k)]);   // folded
        }
    }
    // A point in the direction of vertex v, relative to the mesh centre. Scale 1.05 puts it at
    // radius 42, 2 from the vertex; 1.13 puts it at 45.2, just beyond the limit.
    auto folded = [&](int v, float scale) {
        return C3dVector((mesh.linkedX[size_t(v)] - 128.f) * scale, (mesh.linkedY[size_t(v)] - 128.f) * scale,
                         (mesh.linkedZ[size_t(v)] - 128.f) * scale);
    };
    std::vector<DipoleRecord> dipoles(3);
    dipoles[0].position = folded(17, 1.05f);      // 2 from vertex 17's folded place
    dipoles[1].position = folded(100, 1.13f);     // 5.2 away: none
    dipoles[2].position = C3dVector(0, 0, 0);     // the centre: 40 away from all
    // An old attachment on every dipole, so both calls below must overwrite it even where nothing
    // is near.
    for (DipoleRecord& d : dipoles)
        d.nearestVertex = 5;
    attachDipolesToMesh(dipoles, mesh);   // no folded coordinates yet
    for (const DipoleRecord& d : dipoles)
        EXPECT_EQ(d.nearestVertex, -1);
    // The folded arrays were filled before the first call, so it is this flag, not their content,
    // that allows the search.
    mesh.linkedMeshOn = true;
    attachDipolesToMesh(dipoles, mesh);
    EXPECT_EQ(dipoles[0].nearestVertex, 17);
    EXPECT_EQ(dipoles[1].nearestVertex, -1);
    EXPECT_EQ(dipoles[2].nearestVertex, -1);
}

// Checks grouping by paint code, the mean position, the turned y direction and the colour of each
// vector.
TEST(DipoleGeometry, UnfoldingVectorsFromPaintedRegions)
{
    SurfaceMesh mesh;
    mesh.centerX = 100.f;
    mesh.centerY = 50.f;
    mesh.centerZ = 0.f;
    // Region 0 has vertices 0 and 1, region 3 has vertices 2 and 8: the even and the odd code of
    // an index count together.
    const std::vector<int> codes{colorcode::paint(0),     colorcode::paint(0) + 1, colorcode::paint(3),
                                 colorcode::paint(12),    colorcode::kConcave,     colorcode::kDeleted,
                                 colorcode::paint(255) + 1, colorcode::paint(256), colorcode::paint(3) + 1};
    for (size_t v = 0; v < codes.size(); ++v) {
        // Vertex v lies at (v, 2v, -v), so the mean vertex number of a region gives all three mean
        // coordinates.
        mesh.vertexX.push_back(float(v));
        mesh.vertexY.push_back(float(2 * v));
        mesh.vertexZ.push_back(-float(v));
    }
    mesh.colorCodes = codes;
    mesh.nrOfVertices = int(codes.size());
    PaintColorTables paint;
    paint.setConcave(0, 255, 128, 1);
    paint.setConcave(3, 10, 20, 30);
    // Only the two painted regions get a direction. The y value changes sign on its way into the
    // vector: {10, 8} becomes (10, -8).
    std::array<std::array<float, 2>, 10> directions{};
    directions[0] = {10, 8};
    directions[3] = {-10, -10};
    const std::vector<DipoleRecord> vectors = unfoldingVectorsFromPaint(mesh, paint, directions);
    ASSERT_EQ(vectors.size(), 2u);   // regions 0 and 3; 12, 255 and codes outside the paint range belong to none
    // For region 3 the mean is (2 + 8) / 2 = 5, which gives the position (5 - 100, 10 - 50, -5) =
    // (-95, -40, -5).
    const struct {
        float mean;
        float ox, oy;
        int r, g, b;
    } expected[] = {{0.5f, 10, -8, 255, 128, 1}, {5.f, -10, 10, 10, 20, 30}};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const DipoleRecord& v = vectors[i];
        EXPECT_FLOAT_EQ(v.position.x, expected[i].mean - 100.f);
        EXPECT_FLOAT_EQ(v.position.y, 2 * expected[i].mean - 50.f);
        EXPECT_FLOAT_EQ(v.position.z, -expected[i].mean);
        EXPECT_EQ(v.orientation.x, expected[i].ox);
        EXPECT_EQ(v.orientation.y, expected[i].oy);
        EXPECT_EQ(v.orientation.z, 0.f);
        EXPECT_EQ(v.red, expected[i].r);
        EXPECT_EQ(v.green, expected[i].g);
        EXPECT_EQ(v.blue, expected[i].b);
        // Size, flags, vertex and name do not depend on the region.
        EXPECT_EQ(v.size, 3.f);
        EXPECT_EQ(v.flags, 0);
        EXPECT_EQ(v.nearestVertex, -1);
        EXPECT_EQ(v.name, "UnfoldVector");
    }
}

}  // namespace
