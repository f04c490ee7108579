// Mesh decimation: a sphere reduced to a third and a folded genus-1 mesh
// reduced to deep targets by both criteria stay closed manifolds of their
// Euler characteristic with rings that follow their triangles, without
// creases or triangles facing against the original surface (VTK); the quadrics
// against numpy; the shape error against VTK's quadric decimation; proposed
// names and targets.

#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_decimation.h"
#include "surface/mesh/sphere_mesh.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/surface/white_matter_phantom.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// Closed, manifold, Euler characteristic 2, rings wound like the triangles.
void expectClosedSphere(const SurfaceMesh& m)
{
    EXPECT_TRUE(checkMeshInvariants(m).isEmpty()) << checkMeshInvariants(m).toStdString();
    // Counts how often each edge is walked in each direction. In a closed, consistently wound mesh
    // one triangle walks a to b and its neighbour walks b to a, so each ordered pair occurs once.
    std::map<std::pair<int, int>, int> directed;
    std::set<std::array<int, 3>> oriented;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * t];
        for (int e = 0; e < 3; ++e) {
            ++directed[{k[e], k[(e + 1) % 3]}];
            oriented.insert({k[e], k[(e + 1) % 3], k[(e + 2) % 3]});
        }
    }
    int bad = 0;
    // A count above 1 means that two triangles walk the edge the same way, or that more than two
    // share it. A missing reverse pair means an open border.
    for (const auto& [edge, count] : directed)
        bad += count != 1 || !directed.count({edge.second, edge.first});
    EXPECT_EQ(bad, 0) << "every edge in exactly two triangles, opposite ways";
    // Each edge was entered in both directions, so half the map's size is the edge count. For 800
    // vertices and 1596 triangles that is 4788 / 2 = 2394, and 800 - 2394 + 1596 = 2.
    EXPECT_EQ(m.nrOfVertices - int(directed.size()) / 2 + m.nrOfTriangles, 2);
    int badRing = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const QVector<int>& ring = m.neighbors->ring(v);
        // The modulo joins the last neighbour to the first, so a ring that does not close around
        // its vertex is counted too.
        for (int k = 0; k < ring.size(); ++k)
            badRing += !oriented.count({v, ring[k], ring[(k + 1) % ring.size()]});
    }
    EXPECT_EQ(badRing, 0);
}

TEST(MeshDecimation, SphereToAThirdStaysAClosedManifold)
{
    RecordingFeedback feedback;
    for (bool byShape : {true, false}) {
        SCOPED_TRACE(byShape ? "shape change" : "edge length");
        SurfaceMesh m;
        QString why;
        ASSERT_TRUE(buildSphereMesh(4, 50, 128, 128, 128, m, why));
        ASSERT_EQ(m.nrOfVertices, 2562);
        m.colorCodes[2561] = 10004;
        const DecimationResult r = decimateMesh(m, 800, byShape);
        ASSERT_TRUE(r.completed) << r.why.toStdString();
        EXPECT_EQ(m.nrOfVertices, 800);
        // Three edges per triangle, each shared by two, make E = 3T / 2. Put into V - E + T = 2
        // this gives T = 2V - 4, here 1596.
        EXPECT_EQ(m.nrOfTriangles, 2 * 800 - 4);
        expectClosedSphere(m);
        EXPECT_EQ(r.nonReciprocalLinks, 0);
    }
    EXPECT_TRUE(feedback.logLines.contains("// # vertices:  800"));
    EXPECT_TRUE(feedback.logLines.contains("// # of neighbors histogram:"));
    EXPECT_TRUE(feedback.messages.empty()) << "no internal error";
}

// Rings that list every vertex's neighbours in the order of its triangles.
int ringsOffTheirTriangles(const SurfaceMesh& m)
{
    std::set<std::array<int, 3>> oriented;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * t];
        for (int e = 0; e < 3; ++e)
            oriented.insert({k[e], k[(e + 1) % 3], k[(e + 2) % 3]});
    }
    int bad = 0;
    for (int v = 0; v < m.nrOfVertices; ++v) {
        const QVector<int>& ring = m.neighbors->ring(v);
        // A vertex inside a closed surface has at least three neighbours. A shorter ring counts as
        // an error by itself, and so does an empty one, for which the loop below would find
        // nothing.
        bad += ring.size() < 3;
        for (int k = 0; k < ring.size(); ++k)
            bad += !oriented.count({v, ring[k], ring[(k + 1) % ring.size()]});
    }
    return bad;
}

// The volume enclosed by a closed mesh (sum of signed tetrahedra).
double enclosedVolume(const SurfaceMesh& m)
{
    double sum = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * t];
        const double a[3] = {m.vertexX[k[0]], m.vertexY[k[0]], m.vertexZ[k[0]]};
        const double b[3] = {m.vertexX[k[1]], m.vertexY[k[1]], m.vertexZ[k[1]]};
        const double c[3] = {m.vertexX[k[2]], m.vertexY[k[2]], m.vertexZ[k[2]]};
        // This is a . (b x c), six times the signed volume of the tetrahedron between the triangle
        // and the origin. On a closed mesh the parts outside the surface cancel, so the position
        // of the origin does not matter, and the final abs makes the result independent of the
        // winding.
        sum += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
               a[2] * (b[0] * c[1] - b[1] * c[0]);
    }
    return std::abs(sum) / 6;
}

// Unit normal of triangle t.
std::array<double, 3> unitNormal(const SurfaceMesh& m, int t)
{
    const int* k = &m.triangles[3 * t];
    const double u[3] = {m.vertexX[k[1]] - m.vertexX[k[0]], m.vertexY[k[1]] - m.vertexY[k[0]],
                         m.vertexZ[k[1]] - m.vertexZ[k[0]]};
    const double w[3] = {m.vertexX[k[2]] - m.vertexX[k[0]], m.vertexY[k[2]] - m.vertexY[k[0]],
                         m.vertexZ[k[2]] - m.vertexZ[k[0]]};
    std::array<double, 3> n = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    // A triangle without area has length 0 and is divided by 1, so it keeps a zero normal instead
    // of NaN. Its dot product with any finite normal is 0, and foldEdges does not count it.
    const double len = std::hypot(n[0], n[1], n[2]);
    for (double& c : n)
        c /= len > 0 ? len : 1;
    return n;
}

// Edges whose two triangles fold back onto each other (normals at cos < -0.5).
int foldEdges(const SurfaceMesh& m)
{
    std::map<std::pair<int, int>, int> first;
    int folds = 0;
    for (int t = 0; t < m.nrOfTriangles; ++t) {
        const int* k = &m.triangles[3 * t];
        for (int e = 0; e < 3; ++e) {
            const std::pair<int, int> key{std::min(k[e], k[(e + 1) % 3]), std::max(k[e], k[(e + 1) % 3])};
            // The first triangle on an edge is only remembered; the second finds the entry and is
            // compared with it. Flat neighbours give a cosine of 1, a right angle 0 and a full
            // fold -1, so the limit of -0.5 means normals more than 120 degrees apart. Border
            // edges are not compared.
            const auto [at, added] = first.emplace(key, t);
            if (added)
                continue;
            const auto a = unitNormal(m, at->second), b = unitNormal(m, t);
            folds += a[0] * b[0] + a[1] * b[1] + a[2] * b[2] < -0.5;
        }
    }
    return folds;
}

// For each decimated mesh after the original: the triangles that face against
// the original surface, their normal pointing away from that of the original
// triangle closest to their centroid (VTK's cell locator).
const char* kFacingAgainst = R"py(
import sys, struct, numpy as np, vtk
sys.path.insert(0, sys.argv[1])
from mesh_fixtures import vtk_poly
def read(path):
    b = open(path, 'rb').read(); nv, nt = struct.unpack_from('<ii', b, 8)
    xyz = np.frombuffer(b, '<f4', 3 * nv, 28).reshape(3, nv).T.astype(float)
    pos = 28 + 24 * nv + 32 + 4 * nv
    for v in range(nv): pos += 4 + 4 * struct.unpack_from('<i', b, pos)[0]
    return xyz, np.frombuffer(b, '<i4', 3 * nt, pos).reshape(nt, 3)
def normals(p, t):
    n = np.cross(p[t[:, 1]] - p[t[:, 0]], p[t[:, 2]] - p[t[:, 0]])
    return n / np.linalg.norm(n, axis=1)[:, None]
op, ot = read(sys.argv[2])
on = normals(op, ot)
locator = vtk.vtkCellLocator(); locator.SetDataSet(vtk_poly(op, ot)); locator.BuildLocator()
closest, cell, sub, d2 = [0.0] * 3, vtk.reference(0), vtk.reference(0), vtk.reference(0.0)
for path in sys.argv[3:]:
    p, t = read(path)
    n = normals(p, t)
    against = 0
    for c, nn in zip(p[t].mean(axis=1), n):
        locator.FindClosestPoint(c, closest, cell, sub, d2)
        against += int(nn @ on[int(cell)] < 0)
    print(against)
)py";

TEST(MeshDecimation, FoldedGenusOneMeshKeepsItsTopologyAtDeepTargets)
{
    SKIP_WITHOUT_PYTHON("numpy", "vtk");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    // The order is what the script expects: the folder of its helper module, the original mesh,
    // then the decimated ones. The list is also the counter for the file names, which therefore
    // start at d2.srf.
    QStringList files{testDataDir(), dir.filePath("folded.srf")};
    QString why;
    const WhiteMatterPhantom phantom(1.5, true);
    const SurfaceMesh folded = smoothedPhantomMesh(phantom, 30, 0.5f);
    // The starting mesh has to be free of folds, closed and of Euler characteristic 0, or the same
    // checks after decimation would say nothing about the decimation.
    ASSERT_EQ(foldEdges(folded), 0);
    ASSERT_TRUE(writeSrfFile(files.back(), folded, why)) << why.toStdString();
    const SurfaceTopology before = surfaceTopology(folded);
    ASSERT_TRUE(before.closedManifold()) << describe(before);
    ASSERT_EQ(before.euler, 0) << "the handle makes it genus 1";
    const int n = folded.nrOfVertices;
    const double volume = enclosedVolume(folded);
    const struct
    {
        int target;
        bool byShape;
    } cases[] = {{n / 3, false}, {n / 3, true}, {n / 10, false}, {n / 10, true}, {n / 25, false}, {n / 25, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.target) + (c.byShape ? " by shape change" : " by edge length"));
        // decimateMesh works in place, so each case starts from its own copy and the targets do
        // not build on each other.
        SurfaceMesh m = copyOfGeometry(folded);
        m.topologyChanged();
        const DecimationResult r = decimateMesh(m, c.target, c.byShape);
        ASSERT_TRUE(r.completed) << r.why.toStdString();
        EXPECT_EQ(m.nrOfVertices, c.target);
        EXPECT_TRUE(checkMeshInvariants(m).isEmpty()) << checkMeshInvariants(m).toStdString();
        // Reaching the vertex count is not enough: collapsing edges around the handle could pinch
        // it off, which would raise the Euler characteristic from 0 to 2, or leave an edge with
        // more than two triangles.
        const SurfaceTopology after = surfaceTopology(m);
        EXPECT_TRUE(after.closedManifold()) << describe(after);
        EXPECT_EQ(after.euler, 0) << describe(after);
        EXPECT_EQ(ringsOffTheirTriangles(m), 0);
        // This has to come before the fold check, which a NaN coordinate would pass, because NaN <
        // -0.5 is false.
        for (int v = 0; v < m.nrOfVertices; ++v)
            ASSERT_TRUE(std::isfinite(m.vertexX[v]) && std::isfinite(m.vertexY[v]) && std::isfinite(m.vertexZ[v]));
        // Parts that fold over count with the opposite sign and shift the sum; the 5 percent
        // leaves room for the loss from coarser triangles.
        EXPECT_NEAR(enclosedVolume(m), volume, 0.05 * volume) << "no folded-over triangles";
        EXPECT_EQ(foldEdges(m), 0) << "no crease: no neighbouring triangles back to back";
        files << dir.filePath(QStringLiteral("d%1.srf").arg(files.size()));
        ASSERT_TRUE(writeSrfFile(files.back(), m, why)) << why.toStdString();
    }
    const std::vector<double> against = referenceNumbers(QString::fromLatin1(kFacingAgainst), files);
    // The script prints one number per decimated file, in the order of the list, so index k below
    // is also the index of the case.
    ASSERT_EQ(against.size(), std::size(cases));
    for (size_t k = 0; k < against.size(); ++k)
        EXPECT_EQ(against[k], 0) << "triangles facing against the surface they replace, case " << k;
    for (const auto& message : feedback.messages)
        ADD_FAILURE() << message.text.toStdString();
}

TEST(MeshDecimation, QuadricsAgreeWithNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // All three triangles contain vertex 0, so q[0] sums three planes weighted by area. The first
    // has area 3 and normal (0, 0, 1) and adds 3 to c2. Vertex 0 is the origin, so the planes have
    // no offset and ad, bd, cd and d2 are 0.
    SurfaceMesh m = meshFrom({{0, 0, 0}, {2, 0, 0}, {0, 3, 0}, {1, 1, 2}}, {{{0, 1, 2}}, {{0, 3, 1}}, {{0, 2, 3}}});
    std::vector<Quadric> q;
    initializeQuadrics(m, q);
    const auto ref = referenceNumbers(
        "import numpy as np\n"
        "p = np.array([[0, 0, 0], [2, 0, 0], [0, 3, 0], [1, 1, 2]], float)\n"
        "Q = np.zeros((4, 4))\n"
        "for a, b, c in [(0, 1, 2), (0, 3, 1), (0, 2, 3)]:\n"
        "    n = np.cross(p[b] - p[a], p[c] - p[a]); area = np.linalg.norm(n) / 2; n /= np.linalg.norm(n)\n"
        "    plane = np.append(n, -n @ p[a])\n"
        "    Q += area * np.outer(plane, plane)\n"
        "print(*Q[np.triu_indices(4)])\n");
    ASSERT_EQ(ref.size(), 10u);
    // The order is that of numpy's triu_indices, row by row through the upper triangle of the
    // symmetric 4 x 4 matrix. A different order here would compare unrelated terms.
    const double ours[10] = {q[0].a2, q[0].ab, q[0].ac, q[0].ad, q[0].b2, q[0].bc, q[0].bd, q[0].c2, q[0].cd, q[0].d2};
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(ours[i], ref[size_t(i)], 1e-12) << i;
}

TEST(MeshDecimation, ShapeErrorWithinOneAndAHalfOfVtk)
{
    SKIP_WITHOUT_PYTHON("numpy", "vtk");
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const QString input = dir.filePath("in.srf");
    runMeshFixture({"sphere", input, "4", "0.15"});
    SurfaceMesh m = readMeshOrFail(input);
    ASSERT_TRUE(decimateMesh(m, 800, true).completed);
    const SurfaceTopology topology = surfaceTopology(m);
    EXPECT_TRUE(topology.closedManifold()) << describe(topology);
    EXPECT_EQ(topology.euler, 2);
    EXPECT_EQ(ringsOffTheirTriangles(m), 0);
    QString why;
    ASSERT_TRUE(writeSrfFile(dir.filePath("ours.srf"), m, why));
    // Both results are measured alike: the mean distance of their vertices from the input surface.
    // VTK takes the share to remove, not a target count, hence 1 - 800 / len(iv). It may end with
    // a slightly different number of points, which is printed for the failure message.
    const auto d = referenceNumbers(
        "import sys, struct, numpy as np, vtk\n"
        "sys.path.insert(0, sys.argv[3])\n"
        "from mesh_fixtures import icosphere, vtk_poly\n"
        "def read(path):\n"
        "    b = open(path, 'rb').read(); nv, nt = struct.unpack_from('<ii', b, 8)\n"
        "    xyz = np.frombuffer(b, '<f4', 3 * nv, 28).reshape(3, nv).T\n"
        "    pos = 28 + 24 * nv + 32 + 4 * nv\n"
        "    for v in range(nv): pos += 4 + 4 * struct.unpack_from('<i', b, pos)[0]\n"
        "    return xyz, np.frombuffer(b, '<i4', 3 * nt, pos).reshape(nt, 3)\n"
        "iv, it = read(sys.argv[1]); ov, ot = read(sys.argv[2])\n"
        "source = vtk_poly(iv, it)\n"
        "dist = vtk.vtkImplicitPolyDataDistance(); dist.SetInput(source)\n"
        "mean = lambda pts: np.mean([abs(dist.EvaluateFunction(*p)) for p in pts])\n"
        "dec = vtk.vtkQuadricDecimation(); dec.SetInputData(source); dec.SetTargetReduction(1 - 800 / len(iv)); dec.Update()\n"
        "out = dec.GetOutput(); pts = [out.GetPoint(i) for i in range(out.GetNumberOfPoints())]\n"
        "print(mean(ov), mean(pts), len(pts))\n",
        {input, dir.filePath("ours.srf"), testDataDir()});
    ASSERT_EQ(d.size(), 3u);
    // The small constant keeps the bound usable when VTK's error is close to zero: an error of
    // 0.010 allows 0.016.
    EXPECT_LE(d[0], 1.5 * d[1] + 1e-3) << "ours " << d[0] << " vtk " << d[1] << " with " << d[2] << " points";
}

// What is attached to the vertices (maps, time course, mask, linked mesh, ...)
// describes the old vertices: a completed run drops it with them; a refused
// run keeps the mesh, attachments included, as it was.
TEST(MeshDecimation, DropsWhatIsAttachedToTheOldVertices)
{
    // An empty attachment is enough, since the checks only ask whether the five slots are null.
    struct Held : MeshAttachment {};
    RecordingFeedback feedback;
    const auto attach = [](SurfaceMesh& m) {
        const size_t n = size_t(m.nrOfVertices);
        for (auto* slot : {&m.surfaceMaps, &m.timeCourse, &m.protocol, &m.sphereMapping, &m.patchesOfInterest})
            *slot = std::make_unique<Held>();
        m.vertexMask.assign(n, 1);
        m.colorCodesUndo.assign(n, 0);
        m.stripElements.assign(12, 0);
        m.nrOfStripElements = 12;
        m.stripsValid = true;
        m.linkedMeshOn = true;
        m.linkedMeshFile = QStringLiteral("folded.srf");
        for (auto* a : {&m.linkedX, &m.linkedY, &m.linkedZ, &m.linkedNormalX, &m.linkedNormalY, &m.linkedNormalZ})
            a->assign(n, 0.0f);
        m.linkedNrOfVertices = m.nrOfVertices;
        m.linkedNrOfTriangles = m.nrOfTriangles;
    };
    SurfaceMesh m;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 50, 128, 128, 128, m, why)) << why.toStdString();
    attach(m);

    // A target equal to the current count leaves nothing to remove, so the run is refused before
    // the attachments are touched.
    EXPECT_FALSE(decimateMesh(m, m.nrOfVertices, true).completed);
    EXPECT_NE(m.surfaceMaps, nullptr);
    EXPECT_EQ(m.vertexMask.size(), size_t(m.nrOfVertices));
    EXPECT_TRUE(m.linkedMeshOn);

    // The same mesh now goes through a completed run. The arrays sized for 642 vertices would no
    // longer match its indices, so they have to be empty and their flags off.
    ASSERT_TRUE(decimateMesh(m, 200, true).completed);
    ASSERT_LT(m.nrOfVertices, 642);
    for (auto* slot : {&m.surfaceMaps, &m.timeCourse, &m.protocol, &m.sphereMapping, &m.patchesOfInterest})
        EXPECT_EQ(*slot, nullptr);
    EXPECT_TRUE(m.vertexMask.empty());
    EXPECT_TRUE(m.colorCodesUndo.empty());
    EXPECT_TRUE(m.stripElements.empty());
    EXPECT_EQ(m.nrOfStripElements, 0);
    EXPECT_FALSE(m.stripsValid);
    EXPECT_FALSE(m.linkedMeshOn);
    EXPECT_TRUE(m.linkedX.empty());
    EXPECT_TRUE(m.linkedNormalZ.empty());
    EXPECT_TRUE(checkMeshInvariants(m).isEmpty()) << checkMeshInvariants(m).toStdString();
}

TEST(MeshDecimation, NamesTargetsAndRefusals)
{
    const struct
    {
        int target;
        const char* name;
    } names[] = {{20000, "lh_D20k.srf"}, {12345, "lh_D12345.srf"}, {1000, "lh_D1k.srf"}, {1500, "lh_D1500.srf"},
                 {999, "lh_D999.srf"}};
    // Whole thousands are shortened with a k, so 20000 becomes D20k, while 1500 and 999 are
    // written out. The folder and the old extension do not stay in front of the suffix.
    for (const auto& c : names)
        EXPECT_EQ(decimatedMeshName("/data/s1/lh.srf", c.target), c.name);
    // The two calls sit on either side of the limit: up to 100000 the proposal is a third, rounded
    // down, and one vertex more gives 80000.
    EXPECT_EQ(proposedDecimationTarget(100000), 33333);
    EXPECT_EQ(proposedDecimationTarget(100001), 80000);

    SurfaceMesh m;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 50, 128, 128, 128, m, why));
    // The copy is compared value by value afterwards, so a refused run that had already moved a
    // vertex would be noticed.
    const std::vector<float> x = m.vertexX;
    EXPECT_FALSE(decimateMesh(m, 642, true).completed) << "target not below the count";
    EXPECT_EQ(m.vertexX, x);
}

}  // namespace
