// Surfaces of segmented volumes: the voxel fixtures (counts and ring sizes),
// and random blobs checked against numpy (exposed faces, enclosed volume),
// closed and wound into the object; edge statistics; the scene command.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/surface_reconstruction.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace {

// A cube of n voxels a side, stored with the column running fastest, then the row, then the slice.
// It starts out all 0, which counts as outside, so a test sets only the voxels it needs.
struct Grid
{
    int n;
    std::vector<std::uint8_t> v;
    explicit Grid(int size) : n(size), v(size_t(size) * size * size, 0) {}
    // The index is c + n * (r + n * s): with n = 5, at(2, 2, 2) is 2 + 5 * (2 + 10) = 62. Nothing
    // checks the range, and a column equal to n would land silently in the next row.
    std::uint8_t& at(int c, int r, int s) { return v[size_t(c) + size_t(n) * (size_t(r) + size_t(n) * size_t(s))]; }
    // The result borrows the voxel storage through a raw pointer, so the grid has to outlive it
    // and v must not be resized meanwhile.
    ReconstructionVolume volume() const
    {
        ReconstructionVolume vol;
        vol.voxels = v.data();
        vol.columns = vol.rows = vol.slices = n;
        return vol;
    }
};

// EXPECT is used because a GoogleTest ASSERT cannot return from a function with a result. After a
// refusal the caller still gets m, and its own counts then fail too.
SurfaceMesh build(const Grid& g, bool extended)
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(reconstructSurfaceMesh(g.volume(), extended, m, why)) << why.toStdString();
    return m;
}

// Maps a ring size to the number of vertices that have it, so {3, 8} reads as eight vertices with
// three neighbours each. The mesh must already own its neighbour lists, as the pointer is followed
// unchecked.
std::map<int, int> ringSizes(const SurfaceMesh& m)
{
    std::map<int, int> sizes;
    for (int i = 0; i < m.nrOfVertices; ++i)
        ++sizes[m.neighbors->neighborCounts[i]];
    return sizes;
}

TEST(SurfaceReconstruction, VoxelFixtures)
{
    Grid one(5);
    one.at(2, 2, 2) = 235;
    // A lone voxel is a cube: 8 corners and 6 squares of two triangles each. A plain ring follows
    // the three cube edges at a corner; the extended ring adds the diagonals of the three squares
    // meeting there, which gives 6.
    SurfaceMesh m = build(one, false);
    EXPECT_EQ(m.nrOfVertices, 8);
    EXPECT_EQ(m.nrOfTriangles, 12);
    EXPECT_EQ(ringSizes(m), (std::map<int, int>{{3, 8}}));
    EXPECT_EQ(m.surfaceType, 0);
    SurfaceMesh ext = build(one, true);
    EXPECT_EQ(ringSizes(ext), (std::map<int, int>{{6, 8}}));
    EXPECT_EQ(ext.surfaceType, 1);

    Grid two(6);
    two.at(2, 2, 2) = two.at(3, 2, 2) = 235;
    // The face between the two voxels is dropped from both sides: 2 * 6 - 2 = 10 squares, or 20
    // triangles. The corners form a 3 x 2 x 2 lattice of 12, so the four shared ones are counted
    // once.
    m = build(two, false);
    EXPECT_EQ(m.nrOfVertices, 12);
    EXPECT_EQ(m.nrOfTriangles, 20);

    Grid block(6);
    for (int s = 2; s < 4; ++s)
        for (int r = 2; r < 4; ++r)
            for (int c = 2; c < 4; ++c)
                block.at(c, r, s) = 235;
    // The lattice of 3 x 3 x 3 points loses its centre, which no exposed face touches, leaving 26.
    // Each of the six sides has 4 squares, hence 24 * 2 = 48 triangles. Ring size 3 belongs to the
    // 8 outer corners, ring size 4 to the 12 edge midpoints and 6 face centres.
    m = build(block, false);
    EXPECT_EQ(m.nrOfVertices, 26);
    EXPECT_EQ(m.nrOfTriangles, 48);
    EXPECT_EQ(ringSizes(m), (std::map<int, int>{{3, 8}, {4, 18}}));
    EXPECT_EQ(ringSizes(build(block, true))[8], 18) << "edge midpoints and face centres: four squares each";

    // Inside values from 100 up hide a face; 99 is outside.
    Grid inside(5);
    inside.at(2, 2, 2) = 235;
    // The neighbour is inside but not a border voxel, so it hides one face of the 235 voxel and
    // contributes none itself: 5 squares, 10 triangles. With 99 all 6 squares are back.
    inside.at(3, 2, 2) = 100;
    EXPECT_EQ(build(inside, false).nrOfTriangles, 10);
    inside.at(3, 2, 2) = 99;
    EXPECT_EQ(build(inside, false).nrOfTriangles, 12);
    // The outermost layer is never examined: no border voxel is found, and
    // the refusal names the step that marks them.
    Grid edge(5);
    edge.at(0, 2, 2) = 235;
    SurfaceMesh none;
    QString why;
    EXPECT_FALSE(reconstructSurfaceMesh(edge.volume(), false, none, why));
    EXPECT_EQ(none.nrOfVertices, 0);
    EXPECT_TRUE(why.contains("\"Prepare\"")) << why.toStdString();
    // Border voxels without an outside neighbour give no surface either.
    Grid buried(5);
    for (int c = 1; c < 4; ++c)
        for (int r = 1; r < 4; ++r)
            for (int s = 1; s < 4; ++s)
                buried.at(c, r, s) = 200;
    // The centre is a border voxel in an examined layer, but its six neighbours all hold 200. The
    // search therefore succeeds and the later step refuses, with a different message from the one
    // above.
    buried.at(2, 2, 2) = 235;
    EXPECT_FALSE(reconstructSurfaceMesh(buried.volume(), false, none, why));
    EXPECT_TRUE(why.contains("touches the outside")) << why.toStdString();
}

TEST(SurfaceReconstruction, BlobsAreClosedWoundInwardAndEncloseTheirVoxels)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Digital ellipsoids: convex, so no two voxels touch only along an edge.
    const std::array<std::array<double, 6>, 3> shapes{
        {{6.7, 7.2, 6.9, 4.3, 3.1, 5.2}, {7.0, 6.5, 7.4, 2.2, 5.6, 3.3}, {6.2, 7.7, 6.6, 5.4, 4.6, 4.4}}};
    // The first three numbers are the centre in column, row and slice, the last three the half
    // axes. The shapes stay within indices 1 to 12 of the 14, for example rows 0.9 to 12.1 in the
    // second, so no border voxel falls in the unexamined outermost layer.
    for (const auto& e : shapes) {
        Grid g(14);
        for (int s = 0; s < 14; ++s)
            for (int r = 0; r < 14; ++r)
                for (int c = 0; c < 14; ++c) {
                    const double dx = (c - e[0]) / e[3], dy = (r - e[1]) / e[4], dz = (s - e[2]) / e[5];
                    if (dx * dx + dy * dy + dz * dz <= 1)
                        g.at(c, r, s) = 235;
                }
        // One digit for each voxel in storage order, so that the reshape in the script yields an
        // array indexed by slice, row and column.
        QString voxels;
        for (auto b : g.v)
            voxels += b == 235 ? '1' : '0';
        // The script counts a face wherever a set voxel has an unset neighbour along one of six
        // directions. The padding of one layer keeps np.roll from wrapping a voxel round to the
        // opposite side. It prints the face count and then the voxel count.
        const auto ref = referenceNumbers(
            "import sys, numpy as np\n"
            "a = np.array([int(c) for c in sys.argv[1]], np.int8).reshape(14, 14, 14)\n"
            "p = np.pad(a, 1)\n"
            "faces = sum(int(np.sum((p[1:-1, 1:-1, 1:-1] == 1) & (np.roll(p, s, axis)[1:-1, 1:-1, 1:-1] == 0)))\n"
            "            for axis in range(3) for s in (1, -1))\n"
            "print(faces, int(a.sum()))\n",
            {voxels});
        ASSERT_EQ(ref.size(), 2u);
        SurfaceMesh m = build(g, false);
        EXPECT_EQ(m.nrOfTriangles, 2 * int(ref[0]));
        // Closed: every directed edge has its reverse.
        std::map<std::pair<int, int>, int> directed;
        // Sums the signed tetrahedra between the origin and each triangle, a . (b x c) / 6. On a
        // closed surface the parts outside the object cancel, so the size is the enclosed volume
        // and the sign tells the winding.
        double signedVolume = 0;
        for (int t = 0; t < m.nrOfTriangles; ++t) {
            const int* k = &m.triangles[3 * t];
            // This e numbers the triangle's edges and hides the shape of the same name from the
            // outer loop.
            for (int e = 0; e < 3; ++e)
                ++directed[{k[e], k[(e + 1) % 3]}];
            const double ax = m.vertexX[k[0]], ay = m.vertexY[k[0]], az = m.vertexZ[k[0]];
            const double bx = m.vertexX[k[1]], by = m.vertexY[k[1]], bz = m.vertexZ[k[1]];
            const double cx = m.vertexX[k[2]], cy = m.vertexY[k[2]], cz = m.vertexZ[k[2]];
            signedVolume += (ax * (by * cz - bz * cy) - ay * (bx * cz - bz * cx) + az * (bx * cy - by * cx)) / 6.0;
        }
        int unmatched = 0;
        // A directed edge seen twice means two triangles wound against each other or more than two
        // at one edge; one without its reverse means a hole. Either counts as unmatched.
        for (const auto& [edge, count] : directed)
            unmatched += count != 1 || !directed.count({edge.second, edge.first});
        EXPECT_EQ(unmatched, 0);
        // Normals into the object: the right-hand volume is negative, its size the voxel count.
        EXPECT_NEAR(signedVolume, -ref[1], 1e-6);
        EXPECT_TRUE(checkMeshInvariants(m).isEmpty());

        // Vertices sit on half-integer positions, so face edges measure exactly 1 and can be
        // compared without tolerance. A square's diagonal in a ring would bring in 1.414 and raise
        // the mean.
        const EdgeStatistics st = computeAverageSegmentLength(m);
        EXPECT_DOUBLE_EQ(st.mean, 1.0) << "plain rings list only face edges";
        EXPECT_EQ(st.minEdgeLength, 1.0f);
        EXPECT_EQ(edgeStatisticsLine(st).left(12), "// # edges: ");
    }
}

// Long rows, unequal sides and mixed labels (outside 0 and 99, inside 100 and
// 235): every exposed face of an interior border voxel is found, and each
// corner of such a face becomes exactly one vertex, checked against numpy.
TEST(SurfaceReconstruction, MixedLabelsInLongRowsGiveEveryFaceAndEachCornerOnce)
{
    SKIP_WITHOUT_PYTHON("numpy");
    struct Case
    {
        int nx, ny, nz;
        unsigned border;  // in 16ths: how often a voxel is a border voxel
    };
    // Half, seven eighths and three sixteenths of the voxels are border voxels. The three
    // different sides in each case expose any mix-up of the axes, which a cube would hide.
    const std::array<Case, 3> cases{{{37, 21, 9, 8}, {64, 7, 12, 14}, {19, 40, 5, 3}}};
    const std::uint8_t other[3] = {0, 99, 100};
    // A constant start makes each run test the same volumes; the sequence runs on from one case to
    // the next.
    unsigned seed = 12345;
    for (const Case& k : cases) {
        std::vector<std::uint8_t> v(size_t(k.nx) * k.ny * k.nz);
        QString code;
        for (auto& b : v) {
            seed = seed * 1103515245u + 12345u;
            // Six bits are taken: the low four decide whether this is a border voxel, the high two
            // pick another label. With border = 8, r = 37 gives 5 < 8 and so 235, while r = 45
            // gives 13 and other[2] = 100.
            const unsigned r = (seed >> 16) & 63;
            b = (r & 15) < k.border ? 235 : other[(r >> 4) % 3];
            // The digit is an index into the script's table (0, 99, 100, 235) and must follow the
            // same choice as the label above it: r = 45 writes 2, which the script reads as 100.
            code += QChar('0' + (b == 235 ? 3 : (r >> 4) % 3));
        }
        // Coordinates are doubled so that corners, half a voxel from a centre, become odd integers
        // and compare exactly in a set. Wrapping by np.roll does no harm here, since only interior
        // voxels are asked about their neighbours. The six numbers are faces, corners, the sums of
        // x, y and z, and the sum of their products.
        const auto ref = referenceNumbers(
            "import sys, numpy as np\n"
            "nx, ny, nz = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])\n"
            "v = np.array([(0, 99, 100, 235)[int(c)] for c in sys.argv[1]]).reshape(nz, ny, nx)\n"
            "inner = np.zeros(v.shape, bool)\n"
            "inner[1:-1, 1:-1, 1:-1] = v[1:-1, 1:-1, 1:-1] == 235\n"
            "faces, corners = 0, set()\n"
            "for axis in range(3):\n"
            "    for step in (-1, 1):\n"
            "        near = np.roll(v, -step, axis)\n"
            "        for z, y, x in np.argwhere(inner & (near < 100)):\n"
            "            faces += 1\n"
            "            centre = [2 * x, 2 * y, 2 * z]\n"
            "            centre[2 - axis] += step\n"
            "            others = [a for a in range(3) if a != 2 - axis]\n"
            "            for da in (-1, 1):\n"
            "                for db in (-1, 1):\n"
            "                    p = list(centre)\n"
            "                    p[others[0]] += da\n"
            "                    p[others[1]] += db\n"
            "                    corners.add(tuple(p))\n"
            "c = np.array(sorted(corners), float)\n"
            "print(faces, len(c), c[:, 0].sum(), c[:, 1].sum(), c[:, 2].sum(), (c[:, 0] * c[:, 1] * c[:, 2]).sum())\n",
            {code, QString::number(k.nx), QString::number(k.ny), QString::number(k.nz)});
        ASSERT_EQ(ref.size(), 6u);
        ReconstructionVolume vol;
        vol.voxels = v.data();
        vol.columns = k.nx;
        vol.rows = k.ny;
        vol.slices = k.nz;
        // The flag changes the neighbour lists, not the surface, so both passes are held to the
        // same reference numbers.
        for (bool extended : {false, true}) {
            SurfaceMesh m;
            QString why;
            ASSERT_TRUE(reconstructSurfaceMesh(vol, extended, m, why)) << why.toStdString();
            EXPECT_EQ(m.nrOfTriangles, 2 * int(ref[0])) << k.nx;
            ASSERT_EQ(m.nrOfVertices, int(ref[1])) << k.nx;
            std::set<std::array<double, 3>> seen;
            std::array<double, 4> sums{0, 0, 0, 0};
            for (int i = 0; i < m.nrOfVertices; ++i) {
                // Doubled like the script's corners: a corner at 2.5 becomes 5. Sums of such small
                // integers are exact in double whatever the vertex order, which allows EXPECT_EQ
                // below.
                const std::array<double, 3> p{2.0 * m.vertexX[i], 2.0 * m.vertexY[i], 2.0 * m.vertexZ[i]};
                seen.insert(p);
                sums[0] += p[0];
                sums[1] += p[1];
                sums[2] += p[2];
                sums[3] += p[0] * p[1] * p[2];
            }
            EXPECT_EQ(int(seen.size()), m.nrOfVertices) << "a corner made twice";
            // The counts alone would accept a vertex in the wrong place; these sums shift when one
            // moves.
            for (int j = 0; j < 4; ++j)
                EXPECT_EQ(sums[j], ref[size_t(2 + j)]) << k.nx << " moment " << j;
            for (int i = 0; i < m.nrOfVertices; ++i)
                ASSERT_GT(m.neighbors->neighborCounts[i], 0) << i;
        }
    }
}

TEST(SurfaceReconstruction, SceneCommandUsesTheDocumentVolume)
{
    // The scene is never handed this object, yet its messages arrive here, so it has to exist
    // before the commands run.
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    SurfaceScene scene;
    EXPECT_FALSE(scene.reconstructSurface(doc, false)) << "no volume";
    doc.ResolutionX = doc.ResolutionY = 8;
    doc.DimZ = 8;
    // A labelled volume whose border was never marked says which step marks it.
    doc.VMRData.assign(512, 0);
    // The index is (slice * 8 + row) * 8 + column, so these are two neighbours in row 3 of slice
    // 3. Their 240 is inside but is not the border label 235.
    for (int i : {(3 * 8 + 3) * 8 + 3, (3 * 8 + 3) * 8 + 4})
        doc.VMRData[size_t(i)] = 240;
    EXPECT_FALSE(scene.reconstructSurface(doc, false));
    ASSERT_FALSE(feedback.messages.empty());
    EXPECT_TRUE(feedback.lastMessageText().contains("\"Prepare\"")) << feedback.lastMessageText().toStdString();
    EXPECT_EQ(scene.meshCount, 0);
    doc.VMRData.assign(512, 0);
    doc.VMRData[(3 * 8 + 3) * 8 + 3] = 235;
    doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = 2;
    ASSERT_TRUE(scene.reconstructSurface(doc, false));
    ASSERT_EQ(scene.meshCount, 1);
    const SurfaceMesh& m = scene.meshes[0];
    EXPECT_EQ(m.nrOfVertices, 8);
    // The centre of 8 columns of size 2: 8 * 2 / 2.
    EXPECT_EQ(m.centerX, 8.0f);
    EXPECT_EQ(m.vertexX[0], 5.0f) << "(3 - 0.5) x 2";
    EXPECT_EQ(m.convexColor[1], 0.733f);
    EXPECT_FALSE(scene.view.perspectiveProjection);
    EXPECT_EQ(scene.meshes[0].fileName, "untitled.srf");
    // A cube edge is one voxel long, here 2 units. Passing true also writes the statistics line
    // that the next check reads as the last log entry.
    EXPECT_DOUBLE_EQ(scene.computeAverageSegmentLength(true), 2.0);
    EXPECT_TRUE(feedback.logLines.back().startsWith("// # edges: 12, mean length: 2"));
}

} // namespace

namespace {

TEST(GreyMatterPush, MovesOutwardWhileTheIntensityRisesAndLeavesOutsideVerticesAlone)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = 48;
    doc.DimZ = 48;
    doc.VMRData.resize(48 * 48 * 48);
    for (int z = 0; z < 48; ++z)
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x) {
                const double r = std::sqrt(double((x - 24) * (x - 24) + (y - 24) * (y - 24) + (z - 24) * (z - 24)));
                // Intensity grows by 0.8 for each voxel of radius and reaches 255 only beyond r =
                // 33.75, so along the sphere's way outward from radius 10 it keeps rising.
                doc.VMRData[size_t((z * 48 + y) * 48 + x)] = std::uint8_t(std::min(255.0, 228 + 0.8 * r));
            }
    SurfaceScene scene;
    ASSERT_TRUE(scene.createSurface("1280", 10, 24, 24, 24, false));
    SurfaceMesh& m = scene.meshes[0];
    m.vertexX[0] = 100;  // outside the volume
    auto meanRadius = [&] {
        double sum = 0;
        // Starts at 1 because vertex 0 was moved out of the volume and would distort the mean.
        for (int i = 1; i < m.nrOfVertices; ++i)
            sum += std::hypot(m.vertexX[i] - 24, m.vertexY[i] - 24, m.vertexZ[i] - 24);
        return sum / (m.nrOfVertices - 1);
    };
    const double before = meanRadius();
    ASSERT_TRUE(scene.createGreyMatterSurfaceFromDilatedData(doc, false));
    EXPECT_GT(meanRadius(), before + 2);
    // At steps of 0.1 this ceiling leaves room for 105 passes.
    EXPECT_LT(meanRadius(), before + 10.5) << "at most 0.1 per pass";
    EXPECT_EQ(m.vertexX[0], 100.0f);
}

}  // namespace

namespace {

TEST(WhiteMatterThinning, RelabelsTheVolumeBeforeThinning)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = doc.ResolutionY = 16;
    doc.DimZ = 16;
    doc.VMRData.assign(16 * 16 * 16, 20);
    for (int z = 4; z < 12; ++z)
        for (int y = 6; y < 10; ++y)
            for (int x = 3; x < 13; ++x)
                doc.VMRData[size_t((z * 16 + y) * 16 + x)] = 110;  // a white-matter slab
    doc.VMRData[0] = 200;
    // Static, so no scene is needed; the document's volume is changed in place. Here 200 becomes
    // 150, the background 20 becomes 50 and white matter goes from 110 to 100.
    SurfaceScene::createWMBoundaryFromWMByThinning(doc);
    EXPECT_EQ(doc.VMRData[0], 150);
    EXPECT_EQ(doc.VMRData[1], 50);
    const auto kept = std::count(doc.VMRData.begin(), doc.VMRData.end(), std::uint8_t(100));
    // The thinning itself is the segmentation's (tested there): it never adds white matter.
    EXPECT_GT(kept, 0);
    // The slab has 8 slices of 4 rows and 10 columns, 320 voxels, and thinning can only lower that
    // count.
    EXPECT_LE(kept, 8 * 4 * 10);
    EXPECT_EQ(std::count(doc.VMRData.begin(), doc.VMRData.end(), std::uint8_t(110)), 0);
}

}  // namespace
