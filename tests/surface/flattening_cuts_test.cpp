// Cuts and fills for flattening on grid meshes (path lengths against scipy's
// Dijkstra), the fill rules, the hemisphere side, the automatic cut with the
// calcarine vertices, and the unfolding preparation; an automatic cut that
// stays one disc through its unfolding regions and the flattening set-up.

#include "foundation/recording_feedback.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/morphing/flattening_cuts.h"
#include "surface/morphing/morphing_engine.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Grid of w x h vertices (index x + w y), spacing 1, two triangles per cell.
SurfaceMesh grid(int w, int h)
{
    // A vertex's index is its place in the push order, so y must stay the outer loop for x + w y
    // to hold.
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            v.push_back({float(x), float(y), 0.0f});
    for (int y = 0; y + 1 < h; ++y)
        for (int x = 0; x + 1 < w; ++x) {
            // Index of the cell's corner with the smallest x and y. For w = 3 and cell (1, 0), a
            // is 1 and the triangles are (1, 2, 5) and (1, 5, 4). Every diagonal runs from a to a
            // + w + 1, so there is no edge between a + 1 and a + w.
            const int a = x + w * y;
            t.push_back({a, a + 1, a + w + 1});
            t.push_back({a, a + w + 1, a + w});
        }
    return meshFrom(v, t);
}

double pathLength(const SurfaceMesh& m, const std::vector<int>& path)
{
    // Sums straight 3D distances between neighbours in the path. Starting at k = 1 makes an empty
    // path or a single vertex give 0.
    double sum = 0;
    for (size_t k = 1; k < path.size(); ++k)
        sum += std::hypot(m.vertexX[path[k]] - m.vertexX[path[k - 1]], m.vertexY[path[k]] - m.vertexY[path[k - 1]],
                          m.vertexZ[path[k]] - m.vertexZ[path[k - 1]]);
    return sum;
}

int countCode(const SurfaceMesh& m, int code)
{
    return int(std::count(m.colorCodes.begin(), m.colorCodes.end(), code));
}

}  // namespace

TEST(FlatteningCuts, PathsAreTriangleEdgeChainsNoShorterThanDijkstra)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback feedback;
    const int w = 12, h = 10;
    SurfaceMesh m = grid(w, h);
    // A bump so that the straight line is not always the shortest.
    for (int v = 0; v < m.nrOfVertices; ++v)
        m.vertexZ[v] = 3.0f * std::exp(-(std::pow(m.vertexX[v] - 6, 2) + std::pow(m.vertexY[v] - 5, 2)) / 6.0f);
    // With w = 12 these are corner to corner (0 to 119), straight up a column (3 to 99), a slant
    // from (5, 0) to (0, 5), and along row 5 from 60 to 71, directly over the top of the bump at
    // (6, 5).
    const std::vector<std::pair<int, int>> pairs{{0, w * h - 1}, {3, 3 + w * 8}, {5, 60}, {w * 5, w * 5 + 11}};
    // One line per directed edge: vertex, neighbour, length. Each edge is written from both of its
    // ends, so the graph Python builds is symmetric. Nine significant digits are enough to carry a
    // float through text unchanged.
    QString edges;
    for (int v = 0; v < m.nrOfVertices; ++v)
        for (int nb : m.neighbors->ring(v))
            edges += QStringLiteral("%1 %2 %3\n")
                         .arg(v)
                         .arg(nb)
                         .arg(std::hypot(m.vertexX[v] - m.vertexX[nb], m.vertexY[v] - m.vertexY[nb],
                                         m.vertexZ[v] - m.vertexZ[nb]),
                              0, 'g', 9);
    QString ends;
    for (const auto& [a, b] : pairs)
        ends += QStringLiteral("%1 %2 ").arg(a).arg(b);
    // Python computes one row of distances per start vertex, then picks the matching end from each
    // row, so the results come back in the order of pairs.
    const auto shortest = referenceNumbers(
        "import sys, numpy as np\nfrom scipy.sparse import csr_matrix\nfrom scipy.sparse.csgraph import dijkstra\n"
        "e = np.array([[float(x) for x in l.split()] for l in sys.argv[1].strip().split('\\n')])\n"
        "g = csr_matrix((e[:, 2], (e[:, 0].astype(int), e[:, 1].astype(int))), shape=(int(sys.argv[3]),) * 2)\n"
        "p = [int(x) for x in sys.argv[2].split()]\n"
        "d = dijkstra(g, indices=p[0::2])\n"
        "print(*[d[k, p[2 * k + 1]] for k in range(len(p) // 2)])\n",
        {edges, ends, QString::number(m.nrOfVertices)});
    // Has to be an ASSERT: the loop below indexes shortest by pair.
    ASSERT_EQ(shortest.size(), pairs.size());
    // Built once and used for all copies, which have the same triangles as m.
    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(m));
    CutSettings s;
    // Makes the cut mark its vertices with -1000, the code counted below, instead of painting
    // them.
    s.deleteOnCut = true;
    for (size_t k = 0; k < pairs.size(); ++k) {
        SCOPED_TRACE(k);
        // A fresh copy for each pair keeps the marks of earlier cuts out of the counts.
        SurfaceMesh c = copyOfGeometry(m);
        std::vector<int> path;
        EXPECT_EQ(cutFromTo(c, table, s, pairs[k].first, pairs[k].second, &path), CutResult::Reached);
        EXPECT_EQ(path.back(), pairs[k].second);
        for (size_t j = 1; j < path.size(); ++j)
            EXPECT_TRUE(isEdgeFromTriangle(c, table, path[j - 1], path[j]));
        // No chain of edges can be shorter than Dijkstra's result; the 1e-4 absorbs rounding in
        // the text and the sums. The factor 1.5 allows for a cut that is reasonable but not the
        // shortest possible.
        EXPECT_GE(pathLength(c, path), shortest[k] - 1e-4);
        EXPECT_LT(pathLength(c, path), 1.5 * shortest[k]);
        // Equal numbers show two things at once: no vertex occurs twice in the path, and nothing
        // beside the path was marked.
        EXPECT_EQ(countCode(c, -1000), int(path.size()));
        EXPECT_FALSE(c.noDeletedRegions);
    }
    // Ends outside the mesh are refused; -1 cuts nothing; from == to marks that vertex alone.
    SurfaceMesh c = copyOfGeometry(m);
    // w * h is 120, one past the last index 119, so it tests the exact upper limit.
    for (const auto& [a, b] : std::vector<std::pair<int, int>>{{-1, 5}, {5, -1}, {-2, 5}, {5, w * h}})
        EXPECT_EQ(cutFromTo(c, table, s, a, b), CutResult::Refused);
    EXPECT_EQ(countCode(c, -1000), 0);
    EXPECT_EQ(cutFromTo(c, table, s, 17, 17), CutResult::Reached);
    EXPECT_EQ(countCode(c, -1000), 1);
    EXPECT_EQ(c.colorCodes[17], -1000);
}

TEST(FlatteningCuts, LongPathsStopAtTheCapAndSaySo)
{
    RecordingFeedback feedback;
    // Row 0 holds 11,000 vertices, so reaching its far end takes 10,999 steps, more than the cap
    // allows.
    SurfaceMesh strip = grid(11000, 2);
    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(strip));
    CutSettings s;
    std::vector<int> path;
    EXPECT_EQ(cutFromTo(strip, table, s, 0, 10999, &path), CutResult::TooLong);
    // The unfinished path is still handed back, and it ends two vertices past the constant.
    EXPECT_EQ(int(path.size()), kMaxCutPathLength + 2);
    EXPECT_TRUE(feedback.hasMessageContaining("longer than 10000"));
}

TEST(FlatteningCuts, FillsKeepToTheirRules)
{
    RecordingFeedback feedback;
    const int w = 9;
    SurfaceMesh base = grid(w, w);
    VertexTrianglesTable table;
    ASSERT_TRUE(table.buildFor(base));
    CutSettings cut;
    cut.deleteOnCut = true;
    const int corners[] = {20, 24, 60, 56, 20};  // (2,2) (6,2) (6,6) (2,6)
    // Each cut starts where the last one ended, which closes the square. Its sides are 4 steps
    // long and share their corners, so it has 4 * 4 = 16 vertices and encloses 3 x 3.
    for (int k = 0; k < 4; ++k)
        ASSERT_EQ(cutFromTo(base, table, cut, corners[k], corners[k + 1]), CutResult::Reached);
    ASSERT_EQ(countCode(base, -1000), 16);
    const int inside = 40;  // (4,4)

    CutSettings paint;
    // Paint entry e is stored as code 10000 + 2 * e, so entry 3 shows up as 10006.
    paint.paintIndex = 3;
    SurfaceMesh m = copyOfGeometry(base);
    spreadFrom(m, table, paint, inside);
    EXPECT_EQ(countCode(m, 10006), 8) << "the 3 x 3 inside but the seed";
    EXPECT_EQ(m.colorCodes[inside], 0) << "the seed keeps its code";
    EXPECT_EQ(countCode(m, -1000), 16);

    // The fill code equal to the seed's pair base changes nothing.
    SurfaceMesh same = copyOfGeometry(base);
    spreadFrom(same, table, CutSettings{}, inside);
    EXPECT_EQ(same.colorCodes, base.colorCodes);

    // Mode 1 keeps to the seed's pair: only the painted region is repainted.
    SurfaceMesh modeOne = copyOfGeometry(m);
    // 10006 and 10007 form one pair. The seed gets the odd code of the pair while its eight
    // neighbours hold the even one, so the fill must compare pairs and not exact codes.
    modeOne.colorCodes[inside] = 10007;
    CutSettings pairOnly;
    pairOnly.fillMode = 1;
    pairOnly.paintIndex = 5;
    pairOnly.allowDeleted = true;
    spreadFrom(modeOne, table, pairOnly, inside);
    // Entry 5 gives 10000 + 2 * 5 = 10010, on the eight painted vertices but not on the seed.
    EXPECT_EQ(countCode(modeOne, 10010), 8);
    // Of 81 vertices, 16 are the cut and 9 lie inside it; the remaining 56 outside must still be
    // 0, even with allowDeleted on.
    EXPECT_EQ(countCode(modeOne, 0), 81 - 16 - 9);

    // Vertices of a patch stay out of a mode 2 fill.
    std::vector<std::uint8_t> patches(81, 255);
    // 255 means that a vertex belongs to no patch, so only this one is held back. It lies right
    // beside the seed at index 4 + 9 * 3.
    patches[31] = 7;  // (4,3)
    CutSettings patched = paint;
    // Only the address is stored, so patches has to live as long as patched is used.
    patched.patchIndex = &patches;
    SurfaceMesh p = copyOfGeometry(base);
    spreadFrom(p, table, patched, inside);
    EXPECT_EQ(p.colorCodes[31], 0);
    // One fewer than the 8 of the plain fill: the patch vertex blocks itself, and the others are
    // still reached around it.
    EXPECT_EQ(countCode(p, 10006), 7);

    // A packed colour from a painted seed ends (the fill never reaches its own code).
    SurfaceMesh packed = copyOfGeometry(m);
    // Gives the seed the same code as its eight neighbours, so the whole inside is one painted
    // region before the fill.
    packed.colorCodes[inside] = 10006;
    const int colour = 1056964608 + 0x102030;
    spreadToFillMesh(packed, CutSettings{}, inside, colour);
    EXPECT_EQ(countCode(packed, colour), 8);
    EXPECT_EQ(packed.colorCodes[inside], 10006);
}

TEST(FlatteningCuts, SideCalcarineAndUnfoldingPreparation)
{
    RecordingFeedback feedback;
    SurfaceMesh flat = grid(3, 3);
    std::fill(flat.vertexZ.begin(), flat.vertexZ.end(), 128.0f);
    EXPECT_EQ(hemisphereSide(flat), -1.0f) << "a mean of exactly 128 mirrors the table";
    // Raising one of nine vertices by 4.5 lifts the mean by 0.5 to 128.5, just enough to change
    // the side.
    flat.vertexZ[0] = 132.5f;
    EXPECT_EQ(hemisphereSide(flat), 1.0f);

    SurfaceMesh sphere;
    QString why;
    // Centred at z = 150, the mean lies above 128, so the sphere counts as the side with value 1.
    ASSERT_TRUE(buildSphereMesh(4, 70, 128, 128, 150, sphere, why)) << why.toStdString();
    struct Case
    {
        std::array<int, 5> calcarine;
        bool stillOn;
    };
    const int n = sphere.nrOfVertices;
    // The first case has two usable vertices followed by unused slots of -1. The second leaves a
    // gap before 30, and the third names n, one past the last vertex. Both of these must switch
    // useCalcarine off while the cut itself still succeeds.
    for (const Case& c : {Case{{10, 400, -1, -1, -1}, true}, Case{{10, -1, 30, -1, -1}, false},
                          Case{{10, n, -1, -1, -1}, false}}) {
        SurfaceScene scene;
        SurfaceMesh copy = copyOfGeometry(sphere);
        // The automatic cut does its searches on the linked coordinates. Linking the sphere to
        // itself supplies them without a second mesh.
        copy.linkedX = copy.vertexX;
        copy.linkedY = copy.vertexY;
        copy.linkedZ = copy.vertexZ;
        copy.linkedMeshOn = true;
        // The scene takes over the mesh here; from now on it has to be reached through
        // scene.current().
        scene.placeBuiltMesh(std::move(copy), false);
        CutSettings s;
        s.useCalcarine = true;
        s.calcarine = c.calcarine;
        // The settings are changed as well as read: deleteOnCut is switched on, and unusable
        // calcarine vertices switch useCalcarine off. The next step is given the same s.
        EXPECT_TRUE(autoCutInflatedCortexMesh(scene, s));
        EXPECT_TRUE(s.deleteOnCut);
        EXPECT_EQ(s.useCalcarine, c.stillOn);
        const SurfaceMesh& m = *scene.current();
        if (c.stillOn) {
            EXPECT_EQ(m.colorCodes[10], -1000);
            EXPECT_EQ(m.colorCodes[400], -1000);
        }
        const int deleted = countCode(m, -1000);
        EXPECT_GT(deleted, n / 20) << "the medial wall is gone";
        EXPECT_LT(deleted, n / 2);
        // The five unfolding regions are painted with entries 0 to 4.
        EXPECT_TRUE(autoDefineUnfoldingRegions(scene, s));
        // The regions are painted and not deleted, so the flag that the cut switched on must be
        // off again.
        EXPECT_FALSE(s.deleteOnCut);
        int painted = 0;
        // Counts the entries that occur at all, using the even codes 10000, 10002, 10004, 10006
        // and 10008.
        for (int e = 0; e < 5; ++e)
            painted += countCode(m, 10000 + 2 * e) > 0;
        EXPECT_GE(painted, 3);
    }
    // Without a link every search fails: nothing is cut.
    SurfaceScene unlinked;
    unlinked.placeBuiltMesh(copyOfGeometry(sphere), false);
    CutSettings s;
    EXPECT_FALSE(autoCutInflatedCortexMesh(unlinked, s));
    EXPECT_EQ(countCode(*unlinked.current(), -1000), 0);
    EXPECT_TRUE(feedback.hasMessageContaining("No mesh linked"));

    MorphingParameters p;
    // Both modes are switched on first, so that the checks below can see them being cleared.
    p.sphereMode = p.alignmentMode = true;
    prepareUnfoldingMode(p, s, unlinked.current());
    EXPECT_TRUE(p.unfoldingMode && p.useRegionVectors && p.keepSurfaceAreaConstant);
    EXPECT_FALSE(p.sphereMode || p.alignmentMode || p.smoothingMode);
    EXPECT_EQ(p.nrOfMorphingIterations, 400);
    EXPECT_EQ(p.screenUpdatePeriod, 30);
    EXPECT_EQ(s.paintIndex, 0);
    EXPECT_FALSE(s.deleteOnCut);

    // Centring: a sphere of radius 75 about (100, 100, 100).
    SurfaceMesh ball;
    ASSERT_TRUE(buildSphereMesh(3, 75, 100, 100, 100, ball, why));
    // The return value is the radius found, also stored in the parameters, while sphereCenter
    // becomes (128, 128, 128).
    EXPECT_NEAR(centerMorphedHemisphere(&ball, p), 75.0f, 1e-3);
    EXPECT_NEAR(p.alignmentSphereRadius, 75.0f, 1e-3);
    EXPECT_EQ(p.sphereCenter, (std::array<float, 3>{128, 128, 128}));
    // A null mesh is allowed and gives -1, which can not be mistaken for a radius.
    EXPECT_EQ(centerMorphedHemisphere(nullptr, p), -1.0f);
    projectMeshOnXYPlane(ball);
    EXPECT_EQ(ball.vertexZ[5], 128.0f);
}

namespace {

// Of the kept vertices and the triangle edges and triangles among them: the
// Euler characteristic V - E + F and the number of pieces.
struct KeptTopology
{
    // A closed sphere has euler 2, a disc 1 and a ring or torus 0. The number alone is not enough:
    // a disc plus a separate ring also adds up to 1, so tests for one disc check pieces as well.
    int euler = 0, pieces = 0;
};

KeptTopology keptTopology(const SurfaceMesh& m)
{
    auto kept = [&](int v) { return m.colorCodes[size_t(v)] >= 0; };
    // Two triangles usually share an edge and name its ends in opposite order. Storing the smaller
    // index first makes both the same entry, so the edge is counted once.
    std::set<std::pair<int, int>> edges;
    int V = 0, F = 0;
    std::vector<std::vector<int>> adjacent(size_t(m.nrOfVertices));
    for (int v = 0; v < m.nrOfVertices; ++v)
        V += kept(v);
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * size_t(t)];
        // A triangle with even one deleted corner is no longer part of the surface.
        F += kept(k[0]) && kept(k[1]) && kept(k[2]);
        for (int e = 0; e < 3; ++e) {
            const int a = k[e], b = k[(e + 1) % 3];
            // An edge needs only its own two ends to be kept, so it still counts when the third
            // corner of its triangle is deleted. insert().second is true the first time only,
            // which keeps duplicates out of the adjacency lists.
            if (kept(a) && kept(b) && edges.insert({std::min(a, b), std::max(a, b)}).second) {
                adjacent[size_t(a)].push_back(b);
                adjacent[size_t(b)].push_back(a);
            }
        }
    }
    KeptTopology r;
    // The set's size is unsigned; without the cast, a negative V - E would wrap around.
    r.euler = V - int(edges.size()) + F;
    // Each unseen kept vertex starts a new piece, and a stack then collects everything joined to
    // it. Vertices are marked when pushed, so none enters the stack twice.
    std::vector<char> seen(size_t(m.nrOfVertices), 0);
    for (int v = 0; v < m.nrOfVertices; ++v) {
        if (!kept(v) || seen[size_t(v)])
            continue;
        ++r.pieces;
        std::vector<int> stack{v};
        seen[size_t(v)] = 1;
        while (!stack.empty()) {
            const int u = stack.back();
            stack.pop_back();
            for (int w : adjacent[size_t(u)])
                if (!seen[size_t(w)])
                    seen[size_t(w)] = 1, stack.push_back(w);
        }
    }
    return r;
}

int countDeleted(const SurfaceMesh& m)
{
    // Takes any negative code as deleted, as keptTopology does, where countCode looks for one
    // exact value.
    return int(std::count_if(m.colorCodes.begin(), m.colorCodes.end(), [](int c) { return c < 0; }));
}

// An inflated hemisphere stand-in linked to itself, placed in a scene.
SurfaceScene& linkedSphereScene(SurfaceScene& scene, const SurfaceMesh& sphere)
{
    SurfaceMesh copy = copyOfGeometry(sphere);
    copy.linkedX = copy.vertexX;
    copy.linkedY = copy.vertexY;
    copy.linkedZ = copy.vertexZ;
    copy.linkedMeshOn = true;
    scene.placeBuiltMesh(std::move(copy), false);
    return scene;
}

}  // namespace

TEST(FlatteningCuts, AutomaticCutStaysOneDiscThroughTheUnfoldingRegions)
{
    RecordingFeedback feedback;
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(5, 70, 128, 128, 150, sphere, why)) << why.toStdString();
    // Checks the counting itself on an uncut closed sphere before relying on it.
    ASSERT_EQ(keptTopology(sphere).euler, 2);

    // The plain cut leaves a disc; the region borders, which run from the
    // relaxation cuts' ends and cross the cut, leave every cut vertex deleted.
    SurfaceScene scene;
    linkedSphereScene(scene, sphere);
    CutSettings s;
    ASSERT_TRUE(autoCutInflatedCortexMesh(scene, s));
    SurfaceMesh& m = *scene.current();
    // A copy of the codes, while m is a reference to the scene's own mesh that the later steps go
    // on changing.
    const std::vector<int> cut = m.colorCodes;
    const int deleted = countDeleted(m);
    ASSERT_GT(deleted, m.nrOfVertices / 20);
    EXPECT_EQ(keptTopology(m).euler, 1);
    EXPECT_EQ(keptTopology(m).pieces, 1);
    ASSERT_TRUE(autoDefineUnfoldingRegions(scene, s));
    int painted = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        // Each vertex is compared, because a total alone would miss one cut vertex painted over
        // while another vertex was deleted.
        if (cut[size_t(v)] < 0)
            ASSERT_EQ(m.colorCodes[size_t(v)], cut[size_t(v)]) << "cut vertex " << v << " was painted";
        painted += m.colorCodes[size_t(v)] >= 10000;
    }
    EXPECT_GT(painted, m.nrOfVertices / 10) << "the regions are painted";
    EXPECT_EQ(countDeleted(m), deleted);
    EXPECT_EQ(keptTopology(m).euler, 1);
    // The flattening set-up and the first unfolding iterations keep it so.
    MorphingParameters p;
    prepareUnfoldingMode(p, s, &m);
    projectMeshOnXYPlane(m);
    EXPECT_EQ(countDeleted(m), deleted);
    EXPECT_EQ(keptTopology(m).euler, 1);
    // Shortens the 400 iterations set by prepareUnfoldingMode; the run must then report exactly
    // this many.
    p.nrOfMorphingIterations = 40;
    // The smallest volume that fits the dimensions below: 2 * 2 * 2 = 8 voxels. The inputs hold a
    // bare pointer to it, so voxel must outlive the run.
    std::vector<std::uint8_t> voxel(8, 0);
    MorphingInputs in;
    in.volume.data = voxel.data();
    in.volume.dimX = in.volume.dimY = in.volume.dimZ = 2;
    ASSERT_EQ(runMorphing(m, p, in, {}, 2).iterations, 40);
    EXPECT_EQ(countDeleted(m), deleted);
    EXPECT_EQ(keptTopology(m).euler, 1);
    EXPECT_EQ(keptTopology(m).pieces, 1);

    // A pocket inside the loop that the medial fill cannot reach (a vertex
    // and its ring, behind a ring already deleted): the cut deletes it with
    // the rest and says so, leaving the same disc.
    const int n = sphere.nrOfVertices;
    // Breadth-first distance from the kept surface into the cut: kept vertices have depth 0, and
    // -1 means not reached yet. The queue is a vector read by index because it grows, and may move
    // in memory, while it is being read.
    std::vector<int> depth(size_t(n), -1), queue;
    for (int v = 0; v < n; ++v)
        if (cut[size_t(v)] >= 0)
            depth[size_t(v)] = 0, queue.push_back(v);
    for (size_t h = 0; h < queue.size(); ++h)
        for (int w : sphere.neighbors->ring(queue[h]))
            if (depth[size_t(w)] < 0)
                depth[size_t(w)] = depth[size_t(queue[h])] + 1, queue.push_back(w);
    // Vertices join the queue in order of rising depth, so the last one is among the deepest.
    const int centre = queue.back();
    // The wall built below lies two steps from the centre. At depth 4 or more, all of its vertices
    // are still at depth 2 or more, well within the region the plain cut deletes.
    ASSERT_GE(depth[size_t(centre)], 4) << "deep inside the medial region";
    SurfaceMesh pocketed = copyOfGeometry(sphere);
    std::set<int> ring1;
    for (int w : sphere.neighbors->ring(centre))
        ring1.insert(w);
    // Deletes the second ring only: the neighbours of the first ring, without the centre and the
    // first ring itself. Those two stay kept as an island behind the wall.
    for (int w : ring1)
        for (int u : sphere.neighbors->ring(w))
            if (u != centre && !ring1.count(u))
                pocketed.colorCodes[size_t(u)] = -1000;
    pocketed.noDeletedRegions = false;
    SurfaceScene withPocket;
    linkedSphereScene(withPocket, pocketed);
    // Sets the codes and the flag again on the placed mesh, so the wall is there when the cut
    // starts, whatever placing did to them.
    withPocket.current()->colorCodes = pocketed.colorCodes;
    withPocket.current()->noDeletedRegions = false;
    CutSettings t;
    feedback.clear();
    ASSERT_TRUE(autoCutInflatedCortexMesh(withPocket, t));
    const SurfaceMesh& q = *withPocket.current();
    EXPECT_EQ(q.colorCodes[size_t(centre)], -1000) << "the pocket is deleted with the cut";
    // The pocket and its wall lie where the plain cut deletes anyway, so the total must not
    // change.
    EXPECT_EQ(countDeleted(q), deleted);
    EXPECT_EQ(keptTopology(q).pieces, 1);
    EXPECT_EQ(keptTopology(q).euler, 1);
    // The pocket and any vertex the fill could not reach beside it.
    const QRegularExpression said(QStringLiteral("^Auto cut: (\\d+) vertices that the cut had separated from the "
                                                 "surface were deleted \\(pieces: \\d+\\); the surface of %1 "
                                                 "vertices is left in one piece\\.$")
                                      .arg(n - deleted));
    const QStringList lines = feedback.logLines.filter(said);
    ASSERT_EQ(lines.size(), 1) << feedback.logLines.join('|').toStdString();
    // At least the centre and its first ring must be reported; the count may be higher.
    EXPECT_GE(said.match(lines[0]).captured(1).toInt(), int(ring1.size()) + 1);
    feedback.clear();
    // A second pass finds nothing to remove and stays silent, which shows that the cut had already
    // finished this work.
    EXPECT_EQ(keepLargestPiece(*withPocket.current()), 0);
    EXPECT_TRUE(feedback.logLines.isEmpty()) << feedback.logLines.join('|').toStdString();
}

// A surface with a handle (a torus of 39 x 99 = 3,861 vertices around the
// cut points): the cuts and the fill take every vertex. That is no result:
// false, said in a box, and the mesh as it was.
TEST(FlatteningCuts, AnAutomaticCutThatLeavesNoVertexFailsAndKeepsTheMesh)
{
    RecordingFeedback feedback;
    const int rings = 39, around = 99;
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    const double pi = std::acos(-1.0);
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < rings; ++j) {
            // u runs around the large circle of radius 60 and w around the tube of radius 20, so
            // the distance from the axis varies between 40 and 80.
            const double u = 2 * pi * i / around, w = 2 * pi * j / rings;
            const double radius = 60 + 20 * std::cos(w);
            v.push_back({float(128 + radius * std::cos(u)), float(128 + radius * std::sin(u)),
                         float(128 + 20 * std::sin(w))});
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < rings; ++j) {
            // The modulo joins the last ring to the first and closes each ring on itself. Without
            // it the surface would have open borders and no handle.
            const int a = i * rings + j, b = ((i + 1) % around) * rings + j;
            const int c = ((i + 1) % around) * rings + (j + 1) % rings, d = i * rings + (j + 1) % rings;
            t.push_back({a, b, c});
            t.push_back({a, c, d});
        }
    SurfaceMesh torus = meshFrom(v, t);
    ASSERT_EQ(torus.nrOfVertices, 3861);
    // Every vertex brings 3 edges and 2 triangles: 3861 - 11583 + 7722 = 0, the value for a
    // surface with one handle.
    ASSERT_EQ(keptTopology(torus).euler, 0);
    SurfaceScene scene;
    linkedSphereScene(scene, torus);
    SurfaceMesh& m = *scene.current();
    m.colorCodes[7] = 10002;   // a painted vertex, kept as it was
    // Includes the painted vertex, so a mesh merely reset to zeros would fail the comparison
    // below.
    const std::vector<int> before = m.colorCodes;
    CutSettings s;
    EXPECT_FALSE(autoCutInflatedCortexMesh(scene, s));
    EXPECT_EQ(m.colorCodes, before);
    EXPECT_TRUE(m.noDeletedRegions);
    EXPECT_TRUE(feedback.hasMessageContaining(QStringLiteral("leaves no vertex"))) << feedback.lastMessageText().toStdString();
}
