// Normals and curvature classes against VTK, colour codes, topology tables,
// nearest-vertex searches against scipy's cKDTree, marking a mesh in a volume
// against numpy, and triangle strips.

#include "foundation/recording_feedback.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/mesh_normals.h"
#include "surface/mesh/mesh_topology.h"
#include "surface/mesh/nearest_vertex.h"
#include "surface/mesh/triangle_strips.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"
#include "views/slice/marker_tables.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

namespace {

// Keeps the temporary folder together with the mesh read from it and the reference normals, so the
// file lasts as long as the fixture.
struct SphereFixture
{
    QTemporaryDir dir;
    SurfaceMesh mesh;
    std::vector<double> vtkNormals;  // 3 per vertex
};

// Icosphere of 1280 triangles (642 vertices), radius 50 about 128, rippled.
SphereFixture sphere(double ripple)
{
    SphereFixture f;
    const QString file = f.dir.filePath("sphere.srf");
    // One run both writes the mesh file and prints the normals, so it has to come before the file
    // is read.
    f.vtkNormals = parseNumbers(runMeshFixture({"sphere", file, "3", QString::number(ripple)}));
    f.mesh = readMeshOrFail(file);
    return f;
}

TEST(MeshNormals, MatchVtkOnARippledSphereForAnyThreadCount)
{
    SphereFixture f = sphere(0.15);
    // A closed sphere has two vertices more than half its triangles: 1280 / 2 + 2 = 642.
    ASSERT_EQ(f.mesh.nrOfVertices, 642);
    ASSERT_EQ(f.vtkNormals.size(), size_t(3 * 642));
    SurfaceMesh& m = f.mesh;
    computeVertexNormals(m, 1);
    // The largest difference over all components and vertices, so one bad vertex cannot hide in an
    // average.
    double worst = 0;
    for (int v = 0; v < 642; ++v) {
        worst = std::max({worst, std::abs(m.normalX[v] - f.vtkNormals[3 * v]),
                          std::abs(m.normalY[v] - f.vtkNormals[3 * v + 1]),
                          std::abs(m.normalZ[v] - f.vtkNormals[3 * v + 2])});
    }
    EXPECT_LT(worst, 1e-5);
    // The result for one thread is copied because the next call overwrites it. Four threads must
    // give exactly the same floats, hence no tolerance.
    const auto one = m.normalX;
    computeVertexNormals(m, 4);
    EXPECT_EQ(m.normalX, one);
}

TEST(MeshNormals, SpherePointsInwardAndIsConvexEverywhere)
{
    SphereFixture f = sphere(0.0);
    SurfaceMesh& m = f.mesh;
    computeVertexNormals(m);
    computeConvexConcaveColors(m);
    for (int v = 0; v < m.nrOfVertices; ++v) {
        // The vector from the vertex to the centre at 128, which is the direction an inward normal
        // should have.
        const double cx = 128 - m.vertexX[v], cy = 128 - m.vertexY[v], cz = 128 - m.vertexZ[v];
        const double len = std::sqrt(cx * cx + cy * cy + cz * cz);
        // Only this vector is divided by its length, so the bound also requires normals of about
        // unit length. A cosine of 0.99 allows about 8 degrees.
        EXPECT_GT((cx * m.normalX[v] + cy * m.normalY[v] + cz * m.normalZ[v]) / len, 0.99) << v;
        EXPECT_EQ(m.colorCodes[v], 0) << v;
    }
}

TEST(MeshNormals, RingsWithoutUsablePairsAndDegenerateRings)
{
    // A fan around vertex 0; its neighbours all deleted -> 0 deleted with a zero normal.
    SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}},
                             {{{0, 1, 2}}, {{0, 2, 3}}});
    // Vertex 0 itself is intact, but no pair of its neighbours is left to span a triangle with it.
    m.colorCodes = {0, -1000, -1000, -1000};
    computeVertexNormals(m);
    EXPECT_EQ(m.colorCodes[0], colorcode::kNoNormal);
    EXPECT_EQ(m.normalX[0], 0.0f);
    // Collinear neighbours give zero vectors: the normal stays zero, the vertex is kept.
    SurfaceMesh flat = meshFrom({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{0, 1, 2}}});
    // The edges are parallel, so their cross product is zero. Dividing by that length would give
    // NaN, which the comparisons with 0 would catch.
    computeVertexNormals(flat);
    // Unlike the fan's centre, this vertex still has intact neighbours, so it is not marked as
    // having no normal.
    EXPECT_EQ(flat.colorCodes[0], 0);
    EXPECT_EQ(flat.normalX[0], 0.0f);
    EXPECT_EQ(flat.normalY[0], 0.0f);
    EXPECT_EQ(flat.normalZ[0], 0.0f);
}

TEST(MeshCurvature, ClassesFollowVtkMeanCurvatureOnARippledSphere)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("ripples.srf");
    // The reference prints one mean curvature per vertex, in the order of the vertices in the file
    // it writes.
    const std::vector<double> h = parseNumbers(runMeshFixture({"curvature", file}));
    SurfaceMesh m = readMeshOrFail(file);
    ASSERT_EQ(h.size(), size_t(m.nrOfVertices));
    // The classes are derived from the normals, so these have to be computed first.
    computeVertexNormals(m);
    computeConvexConcaveColors(m, 3);
    // VTK's normals follow the inward winding too: a fold (concave) has positive mean curvature.
    const double hMax = *std::max_element(h.begin(), h.end()), hMin = *std::min_element(h.begin(), h.end());
    int agree = 0, strongWrong = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const bool concave = m.colorCodes[v] == 1;
        // Adds 1 when both sides agree on the sign: code 1 with positive curvature, or another
        // code with zero or negative curvature.
        agree += concave == (h[v] > 0);
        // Counts only vertices past half of either extreme. hMin is negative, so with hMin = -0.04
        // a vertex below -0.02 that is classed concave counts as strongly wrong.
        if ((h[v] > 0.5 * hMax && !concave) || (h[v] < 0.5 * hMin && concave))
            ++strongWrong;
    }
    EXPECT_GT(double(agree) / m.nrOfVertices, 0.9);
    // Clearly curved vertices take VTK's class (the poles of the ripple pattern are noisy).
    EXPECT_LT(strongWrong, m.nrOfVertices / 200);
}

TEST(MeshCurvature, PaintCodesSwitchVariantsAndMapCodesSurviveSmoothing)
{
    SphereFixture f = sphere(0.0);
    SurfaceMesh& m = f.mesh;
    computeVertexNormals(m);
    // Paint codes come in pairs, the even one convex and the odd one concave, so the class can
    // change while the paint entry stays.
    m.colorCodes[0] = 10005;  // concave variant on a convex sphere
    m.colorCodes[1] = 1005;   // a look-up-table code
    computeConvexConcaveColors(m);
    EXPECT_EQ(m.colorCodes[0], 10004);
    // Computing the classes replaces a look-up-table code by the plain class.
    EXPECT_EQ(m.colorCodes[1], 0);
    // Inside out, the sphere is concave: 10004 becomes 10005.
    for (auto* n : {&m.normalX, &m.normalY, &m.normalZ})
        for (float& c : *n)
            c = -c;
    // Starts from the convex variant this time, with all normals reversed by the loop above.
    m.colorCodes[0] = 10004;
    computeConvexConcaveColors(m);
    EXPECT_EQ(m.colorCodes[0], 10005);
    EXPECT_EQ(m.colorCodes[2], 1);

    m.colorCodes[3] = 1005;
    smoothCurvatureColors(m);
    // Smoothing leaves a look-up-table code alone, although computing the classes above replaced
    // one.
    EXPECT_EQ(m.colorCodes[3], 1005);
}

TEST(MeshCurvature, SmoothingVotesWithTiesConvex)
{
    // Vertex 0 with four ring neighbours; second rings add nothing new but 0 itself.
    SurfaceMesh m = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}},
                             {{{0, 1, 2}}, {{0, 2, 3}}, {{0, 3, 4}}, {{0, 4, 1}}});
    const struct
    {
        // Codes of vertices 0 to 4: first the one being checked, then its ring.
        std::vector<int> codes;
        int expected;
    } cases[] = {
        {{1, 0, 0, 1, 1}, 1},        // own 1 + 3 concave (0 counted again) vs 2
        {{0, 0, 0, 1, 1}, 0},        // tie: convex
        {{10001, 0, 1, 1, 1}, 10001},  // paint code keeps its hue
        {{10000, 0, 0, 0, 1}, 10000},
    };
    for (const auto& c : cases) {
        // Set anew for each case because smoothing writes its result into the same array.
        m.colorCodes = c.codes;
        smoothCurvatureColors(m);
        EXPECT_EQ(m.colorCodes[0], c.expected);
    }
}

TEST(ColorCodes, DecodeTable)
{
    SurfaceMesh m;
    // The alpha of 0.9 has no place in an Rgb, so the decoded colours are compared without it.
    m.convexColor = {0.1f, 0.2f, 0.3f, 0.9f};
    m.concaveColor = {0.4f, 0.5f, 0.6f, 0.9f};
    const PaintColorTables paint;
    const Rgb convex{0.1f, 0.2f, 0.3f}, concave{0.4f, 0.5f, 0.6f};
    // The tables hold 0 to 255 while colours run from 0 to 1.
    const auto lut = [](size_t i) { return Rgb{g_lut_r[i] / 255.0f, g_lut_g[i] / 255.0f, g_lut_b[i] / 255.0f}; };
    const struct
    {
        // The rows sit at the borders of the code ranges. 1 to 999 is concave, 1000 to 1019 picks
        // one of 20 look-up entries, and 10000 to 10511 holds 256 paint entries of two variants
        // each, so 10511 is the odd variant of entry 255. Codes just past a table fall back to
        // concave. The large codes carry a colour in their low 24 bits: 1056964608 is 0x3F000000
        // and gives black, 1073741823 is 0x3FFFFFFF and gives white.
        int code;
        Rgb colour;
    } cases[] = {
        {0, convex},
        {1, concave},
        {2, concave},
        {999, concave},
        {-1, {0.8f, 0.1f, 0.1f}},
        {-10000, {0.8f, 0.1f, 0.1f}},
        {1056964608, {0, 0, 0}},
        {1073741823, {1, 1, 1}},
        {0x7FFFFFFF, {1, 1, 1}},
        {colorcode::packed(255, 0, 51), {1, 0, 0.2f}},
        {10000, {0.54f, 0.66f, 1.0f}},
        {10001, {0.27f, 0.33f, 0.5f}},
        {10013, {0.1f, 0.1f, 0.2f}},
        {10018, {0.2f, 1.0f, 0.3f}},
        {10511, {0.1f, 0.1f, 0.2f}},
        {10512, concave},  // beyond the paint tables
        {1000, lut(0)},
        {1019, lut(19)},
        {1020, concave},  // beyond the look-up table
    };
    for (const auto& c : cases) {
        const Rgb got = colorOfCode(c.code, m, paint);
        // The code is added to the message so that a failure names its row.
        EXPECT_NEAR(got.r, c.colour.r, 1e-6) << c.code;
        EXPECT_NEAR(got.g, c.colour.g, 1e-6) << c.code;
        EXPECT_NEAR(got.b, c.colour.b, 1e-6) << c.code;
    }
}

TEST(MeshTopology, SphereTablesAndStatistics)
{
    RecordingFeedback feedback;
    SphereFixture f = sphere(0.0);
    SurfaceMesh& m = f.mesh;
    ASSERT_EQ(m.nrOfTriangles, 1280);
    const QStringList lines = neighborStatisticsLines(m, true);
    // 12 vertices with 5 neighbours and 630 with 6 give (60 + 3780) / 642 = 5.98131.
    EXPECT_EQ(lines.value(0), "// average # of neighbors: 5.98131");
    EXPECT_EQ(lines.value(1), "// # of neighbors histogram:");
    // Two heading lines, then one line for each count from 0 to 6, so the line for count k is at
    // position 2 + k.
    EXPECT_EQ(lines.size(), 2 + 7);
    EXPECT_EQ(lines.value(7), "//   5: 12");
    EXPECT_EQ(lines.value(8), "//   6: 630");

    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(m));
    EXPECT_EQ(removeVertexNeighborsWithoutTriangleEdge(m, table), 0);
    EXPECT_EQ(checkNeighborReciprocity(m, false), 0);
    // The first edge of triangle 0, so one side of it is known to be triangle 0 and the other must
    // be a later triangle.
    const int a = m.triangles[0], b = m.triangles[1];
    int first = -1, second = -1;
    getTrianglesOfEdge(m, table, a, b, first, second);
    EXPECT_EQ(first, 0);
    EXPECT_GT(second, 0);
    EXPECT_EQ(getSecondEdgeTriangle(m, table, 0, a, b), second);
    EXPECT_TRUE(isEdgeFromTriangle(m, table, a, b));
    // Two vertices that share no triangle.
    const int lone = m.nrOfVertices - 1;
    // Both are cleared because the call above filled them, and -1 is the value that stands for no
    // triangle.
    first = second = -1;
    getTrianglesOfEdge(m, table, a, lone, first, second);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -1);

    // Repairs: a one-way link, then a link that is no triangle edge.
    m.neighbors->neighborLists[a].push_back(lone);
    // List and count describe the same neighbours and must be changed together.
    m.neighbors->neighborCounts[a] += 1;
    // With false the call only counts, so the one-way link is still there for the next call, which
    // counts it again and repairs it.
    EXPECT_EQ(checkNeighborReciprocity(m, false), 1);
    EXPECT_EQ(checkNeighborReciprocity(m, true), 1);
    EXPECT_EQ(checkNeighborReciprocity(m, false), 0);
    m.neighbors->neighborLists[a].push_back(lone);
    // Linked in both directions this time, so the reciprocity check would accept it; only a
    // comparison with the triangles finds it. The removal counts the pair once, not once per
    // direction.
    m.neighbors->neighborLists[lone].push_back(a);
    m.neighbors->neighborCounts[a] += 1;
    m.neighbors->neighborCounts[lone] += 1;
    EXPECT_EQ(removeVertexNeighborsWithoutTriangleEdge(m, table), 1);
    // After the repairs the mesh must be consistent again as a whole, including lists and counts.
    EXPECT_TRUE(checkMeshInvariants(m).isEmpty());
}

TEST(MeshTopology, TableBelongsToItsMeshAndCapsTrianglesPerVertex)
{
    RecordingFeedback feedback;
    SurfaceMesh a = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}});
    SurfaceMesh b = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{1, 3, 2}}});
    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(a));
    EXPECT_TRUE(table.describes(a));
    // Vertex and triangle counts are equal, so comparing sizes would not be enough to tell that
    // the table belongs to another mesh.
    EXPECT_FALSE(table.describes(b)) << "same size, other triangles";
    ASSERT_TRUE(table.buildFor(b));
    // Vertex 0 is used only by the first mesh and vertex 3 only by the second, so these two counts
    // show that building again leaves nothing behind.
    EXPECT_EQ(table.trianglesOf(0).size(), 0u);
    EXPECT_EQ(table.trianglesOf(3).size(), 1u);

    // A fan of 100 triangles at vertex 0 is accepted, a 101st stops the build.
    for (int fan : {100, 101}) {
        std::vector<std::array<float, 3>> v{{0, 0, 0}};
        std::vector<std::array<int, 3>> t;
        // A fan of n triangles needs n + 1 rim points. Steps of 0.06 reach 101 * 0.06 = 6.06 at
        // most, less than a full turn of about 6.28, so the fan never overlaps itself.
        for (int i = 0; i <= fan; ++i)
            v.push_back({std::cos(i * 0.06f), std::sin(i * 0.06f), 0});
        for (int i = 0; i < fan; ++i)
            t.push_back({0, i + 1, i + 2});
        SurfaceMesh m = meshFrom(v, t);
        VertexTrianglesTable fanTable;
        EXPECT_EQ(fanTable.buildFor(m), fan == 100);
        // The feedback is shared by both rounds, so the accepted fan has to come first; a message
        // from the larger one would otherwise still be found.
        EXPECT_EQ(feedback.hasMessageContaining("Too many triangles for vertex"), fan == 101);
        // Also holds for the stopped build: the table keeps the 100 triangles it had accepted.
        EXPECT_EQ(fanTable.trianglesOf(0).size(), 100u);
    }
}

TEST(NearestVertex, WholeMeshAndNeighbourhoodAgainstKdTree)
{
    SphereFixture f = sphere(0.1);
    SurfaceMesh& m = f.mesh;
    // A fixed seed gives the same queries in each run.
    std::mt19937 rng(7);
    // Reaches 68 to either side of the centre at 128, while the sphere's radius is about 50, so
    // queries fall inside as well as outside.
    std::uniform_real_distribution<float> coord(60, 196);
    QString points;
    std::vector<std::array<float, 3>> queries;
    for (int i = 0; i < 50; ++i) {
        queries.push_back({coord(rng), coord(rng), coord(rng)});
        // Nine significant digits bring a float back exactly, so the reference searches with the
        // same points.
        points += QStringLiteral("%1 %2 %3 ").arg(queries.back()[0], 0, 'g', 9).arg(queries.back()[1], 0, 'g', 9).arg(
            queries.back()[2], 0, 'g', 9);
    }
    QString xyz;
    for (int v = 0; v < m.nrOfVertices; ++v)
        xyz += QStringLiteral("%1 %2 %3 ").arg(m.vertexX[v], 0, 'g', 9).arg(m.vertexY[v], 0, 'g', 9).arg(m.vertexZ[v], 0, 'g', 9);
    const auto ref = referenceLines(
        "import sys, numpy as np\n"
        "from scipy.spatial import cKDTree\n"
        "v = np.array(sys.argv[1].split(), float).reshape(-1, 3)\n"
        "q = np.array(sys.argv[2].split(), float).reshape(-1, 3)\n"
        "d, i = cKDTree(v).query(q, k=3)\n"
        "for row in i: print(*row)\n",
        {xyz, points});
    // One row per query, holding the three nearest vertices in order of distance.
    ASSERT_EQ(ref.size(), queries.size());
    // Reused by all 50 searches, so marks left over from one of them would spoil the next.
    NeighbourhoodMarks marks;
    for (size_t i = 0; i < queries.size(); ++i) {
        const auto& q = queries[i];
        float d = 0;
        EXPECT_EQ(getNearestVertex(m, q[0], q[1], q[2], d, false), int(ref[i][0]));
        const NearestThree three = getNearestThreeVertices(m, q[0], q[1], q[2], false);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(three.vertex[k], int(ref[i][k]));
        // The whole sphere reached from any start gives the same answer.
        EXPECT_EQ(getNearestVertexInNeighborhood(m, q[0], q[1], q[2], 5, 642, false, marks), int(ref[i][0]));
    }
    // The searches keep their marks apart and must not touch the colour codes.
    EXPECT_EQ(m.colorCodes, std::vector<int>(642, 0));
}

TEST(NearestVertex, TiesLimitsAndLinkedCoordinates)
{
    SurfaceMesh m = meshFrom({{0, 0, 0}, {2, 0, 0}}, {});
    float d = -1;
    EXPECT_EQ(getNearestVertex(m, 1, 0, 0, d, false), 0) << "a tie goes to the lower index";
    // The nearest vertex is 1998 away. The search starts from a limit of 1000, finds nothing
    // closer and returns that limit as the distance.
    EXPECT_EQ(getNearestVertex(m, 2000, 0, 0, d, false), -1);
    EXPECT_EQ(d, 1000.0f);
    // A value the search would not produce here, to see that the distance is left alone when it
    // refuses.
    d = 5;
    EXPECT_EQ(getNearestVertex(m, 1, 0, 0, d, true), -1) << "no linked mesh";
    EXPECT_EQ(d, 5.0f);
    const NearestThree three = getNearestThreeVertices(m, 0, 0, 0, false);
    // With two vertices the third place stays empty, at -1 and the starting limit.
    EXPECT_EQ(three.vertex[2], -1);
    EXPECT_EQ(three.distance[2], 1000.0f);

    SurfaceMesh line = meshFrom({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}, {{{0, 1, 3}}, {{1, 2, 3}}});
    NeighbourhoodMarks marks;
    // The query lies exactly on vertex 2, but a limit of one vertex leaves only the start to
    // choose from.
    EXPECT_EQ(getNearestVertexInNeighborhood(line, 2, 0, 0, 0, 1, false, marks), 0) << "only the start";
    line.colorCodes[0] = -1000;
    EXPECT_EQ(getNearestVertexInNeighborhood(line, 0, 0, 0, 0, 1, false, marks), 0) << "a deleted start counts";
    // Deleted vertex 0 lies on the query point itself, yet the answer is vertex 1 at distance 1.
    EXPECT_EQ(getNearestVertexInNeighborhood(line, 0, 0, 0, 2, 4, false, marks), 1) << "deleted members are skipped";

    IntBox box;
    // The minimum starts far above ordinary coordinates, so the first point added replaces it.
    EXPECT_EQ(box.minX, 10000);
    box.add(-2.5f, 2.5f, 0);
    // Coordinates become whole numbers by adding 0.5 and cutting: -2.5 becomes -2 and 2.5 becomes
    // 3.
    EXPECT_EQ(box.minX, -2);
    EXPECT_EQ(box.maxY, 3);
}

TEST(NearestVertex, HemisphereAndMarkingInAVolume)
{
    // The two meshes differ only in z, 100 against 150, so z alone decides the side.
    SurfaceMesh left = meshFrom({{128, 128, 100}, {130, 128, 100}}, {});
    SurfaceMesh right = meshFrom({{128, 128, 150}, {130, 128, 150}}, {});
    EXPECT_TRUE(isLeftHemisphere(left));
    EXPECT_FALSE(isLeftHemisphere(right));

    SurfaceMesh m = meshFrom({{1.2f, 1.0f, 1.0f}, {6.0f, 1.4f, 2.0f}, {2.0f, 6.6f, 5.0f}, {7, 7, 7}},
                             {{{0, 1, 2}}, {{1, 3, 2}}});
    // The whole triangle is left out, so voxel (7, 7, 7) stays 0. Vertices 1 and 2 are still
    // marked, through the first triangle.
    m.colorCodes[3] = -1000;  // the second triangle has a deleted corner
    std::vector<std::uint8_t> voxels(8 * 8 * 8, 0);
    // The grid only points into the vector, which must neither be resized nor go away while the
    // grid is used.
    VolumeGrid grid{voxels.data(), 8, 8, 8};
    projectMeshIntoVolume(m, grid);
    // Seven points are marked per triangle: its corners, its centroid, and the centroids of the
    // three parts the centroid cuts it into. Single precision is used so that rounding agrees.
    // Corner (2, 6.6, 5), for example, becomes voxel (2, 7, 5) at index 5 * 64 + 7 * 8 + 2 = 378.
    const auto marked = referenceNumbers(
        "import numpy as np\n"
        "a, b, c = np.array([1.2, 1, 1], np.float32), np.array([6, 1.4, 2], np.float32), np.array([2, 6.6, 5], np.float32)\n"
        "g = (a + b + c) / np.float32(3)\n"
        "pts = [a, b, c, g, (a + g + b) / np.float32(3), (b + g + c) / np.float32(3), (c + a + g) / np.float32(3)]\n"
        "vol = np.zeros((8, 8, 8), np.uint8)\n"
        "for p in pts:\n"
        "    x, y, z = np.trunc(p + np.float32(0.5)).astype(int)\n"
        "    vol[z, y, x] = 235\n"
        "print(*np.flatnonzero(vol))\n");
    // Collected in rising index order, as flatnonzero does, so the lists can be compared directly.
    std::vector<double> ours;
    for (size_t i = 0; i < voxels.size(); ++i)
        if (voxels[i] == 235)
            ours.push_back(double(i));
    EXPECT_EQ(ours, marked);
    // The remaining voxels are all 0, so no value other than 235 was written.
    EXPECT_EQ(std::count(voxels.begin(), voxels.end(), 0), 512 - long(ours.size()));
}

// Every three consecutive entries of a strip, in the input's orientation.
std::multiset<std::array<int, 3>> stripTriangles(const std::vector<int>& strips)
{
    // A multiset, so that a triangle drawn twice does not pass for one.
    std::multiset<std::array<int, 3>> out;
    size_t start = 0;
    for (size_t i = 0; i < strips.size(); ++i) {
        if (strips[i] != -1)
            continue;
        // Stops at the last full triple before the -1, so no triangle reaches across two strips.
        for (size_t k = start; k + 2 < i; ++k) {
            std::array<int, 3> t{strips[k], strips[k + 1], strips[k + 2]};
            // The winding alternates along a strip, so each odd triple is turned back. In 0 1 2 3
            // the second triple, 1 2 3, becomes 2 1 3.
            if ((k - start) % 2 == 1)
                std::swap(t[0], t[1]);
            // Brings the smallest index to the front by rotation, 2 1 3 to 1 3 2. Sorting would
            // lose the orientation that the comparison is meant to check.
            std::rotate(t.begin(), std::min_element(t.begin(), t.end()), t.end());
            out.insert(t);
        }
        start = i + 1;
    }
    return out;
}

TEST(TriangleStrips, SmallFixturesAndASphere)
{
    RecordingFeedback feedback;
    SurfaceMesh two = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{0, 1, 2}}, {{2, 1, 3}}});
    StripSummary s = createTriangleStrip(two);
    // The second triangle shares the edge 1-2 with the first, so a single further vertex covers
    // it.
    EXPECT_EQ(two.stripElements, (std::vector<int>{0, 1, 2, 3, -1}));
    // This count includes the closing -1, while vertexEntries leaves it out.
    EXPECT_EQ(two.nrOfStripElements, 5);
    EXPECT_EQ(s.strips, 1);
    EXPECT_EQ(s.vertexEntries, 4);
    EXPECT_TRUE(two.stripsValid);
    EXPECT_TRUE(feedback.statusTexts.back().contains("Nr of triangle strips: 1  Total number of strip elements: 4"));

    SurfaceMesh apart = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 0, 0}, {6, 0, 0}, {5, 1, 0}},
                                 {{{0, 1, 2}}, {{3, 4, 5}}});
    createTriangleStrip(apart);
    // With no common edge each triangle gets its own strip. 5 3 4 is 3 4 5 rotated, so the winding
    // is kept.
    EXPECT_EQ(apart.stripElements, (std::vector<int>{0, 1, 2, -1, 5, 3, 4, -1}));

    SurfaceMesh cut = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 2, 0}},
                               {{{0, 1, 2}}, {{2, 1, 3}}, {{2, 3, 4}}});
    // Takes away the third triangle, so the strip is the same as for the first mesh.
    cut.colorCodes[4] = -1000;
    createTriangleStrip(cut);
    EXPECT_EQ(cut.stripElements, (std::vector<int>{0, 1, 2, 3, -1}));

    SphereFixture f = sphere(0.0);
    SurfaceMesh& m = f.mesh;
    createTriangleStrip(m);
    std::multiset<std::array<int, 3>> input;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        std::array<int, 3> tri{m.triangles[3 * t], m.triangles[3 * t + 1], m.triangles[3 * t + 2]};
        // The same normal form as in stripTriangles, without which equal triangles could differ in
        // their starting corner.
        std::rotate(tri.begin(), std::min_element(tri.begin(), tri.end()), tri.end());
        input.insert(tri);
    }
    // Each triangle of the sphere must come out of the strips exactly once, with its orientation
    // kept.
    EXPECT_EQ(stripTriangles(m.stripElements), input);
    EXPECT_TRUE(checkMeshInvariants(m).isEmpty());
    deleteTriangleStrip(m);
    EXPECT_FALSE(m.stripsValid);
    EXPECT_EQ(m.nrOfStripElements, 0);
}

}  // namespace
