// Sphere meshes (counts, valences, closed rings in the triangles' winding,
// Euler characteristic, radius, inward normals), the centre rule for a
// volume, and the DXF, STL and VRML exports (golden texts, and STL facets
// whose listed corners agree with their outward normals, read by Python).

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_exports.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

// Each count is turned into a level, the sphere is built, and one pass over the triangles fills
// the two sets that the edge and ring checks look up. Level 3 gives 20 * 4^3 = 1280 triangles,
// 1920 edges and 642 vertices, so 642 - 1920 + 1280 = 2.
TEST(SphereMesh, EveryLevelIsAClosedSphereWithWoundRings)
{
    const struct
    {
        const char* text;
        int vertices;
    } cases[] = {{"1280", 642}, {"5120", 2562}, {"20480", 10242}, {"81920", 40962}, {"327680", 163842}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const int level = sphereLevelForTriangles(c.text);
        SurfaceMesh m;
        QString why;
        ASSERT_TRUE(buildSphereMesh(level, 140, 128, 120, 110, m, why)) << why.toStdString();
        const int nT = 20 * (1 << (2 * level));
        EXPECT_EQ(m.nrOfVertices, c.vertices);
        EXPECT_EQ(m.nrOfTriangles, nT);
        EXPECT_EQ(m.surfaceType, 2);
        EXPECT_TRUE(checkMeshInvariants(m).isEmpty());
        std::set<std::array<int, 3>> oriented;  // each triangle in its three rotations
        std::set<std::pair<int, int>> edges;
        for (int t = 0; t < nT; ++t) {
            const int* k = &m.triangles[3 * t];
            for (int r = 0; r < 3; ++r) {
                // With the rotations stored, a ring step can be looked up with v in front,
                // whichever corner its triangle starts at. Triangle (a, b, c) does not enter (a,
                // c, b), so a ring that runs the wrong way finds no match.
                oriented.insert({k[r], k[(r + 1) % 3], k[(r + 2) % 3]});
                // The smaller index goes first, so both triangles on an edge insert the same pair
                // and it counts once.
                edges.insert({std::min(k[r], k[(r + 1) % 3]), std::max(k[r], k[(r + 1) % 3])});
            }
        }
        EXPECT_EQ(m.nrOfVertices - int(edges.size()) + nT, 2) << "Euler characteristic";
        int five = 0, badRing = 0, badRadius = 0, badNormal = 0;
        for (int v = 0; v < m.nrOfVertices; ++v) {
            const QVector<int>& ring = m.neighbors->ring(v);
            five += ring.size() == 5;
            for (int k = 0; k < ring.size(); ++k)
                badRing += !oriented.count({v, ring[k], ring[(k + 1) % ring.size()]});
            const double dx = m.vertexX[v] - 128, dy = m.vertexY[v] - 120, dz = m.vertexZ[v] - 110;
            const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Coordinates are floats. Near 268, the largest value here, neighbouring floats lie
            // about 0.00003 apart, well inside the tolerance.
            badRadius += std::abs(r - 140) > 1e-3;
            // The offset from the centre divided by r is the outward direction, so a unit normal
            // pointing inward gives -1. The limit of -0.99 leaves it about 8 degrees.
            badNormal += (dx * m.normalX[v] + dy * m.normalY[v] + dz * m.normalZ[v]) / r > -0.99;
        }
        // On a closed triangulated sphere the shortfalls of the valences from 6 add up to 12, so
        // with the other vertices at 6 exactly twelve have 5 neighbours.
        EXPECT_EQ(five, 12);
        EXPECT_EQ(badRing, 0);
        EXPECT_EQ(badRadius, 0);
        EXPECT_EQ(badNormal, 0) << "normals point to the centre";
    }
    EXPECT_EQ(sphereLevelForTriangles("1000"), -1);
}

// The last argument of createSurface selects the mode: false fills slot 0 and sets the viewpoint,
// true appends the mesh, makes it current and leaves the viewpoint alone.
TEST(SphereMesh, SceneReplacesOrAddsAndRefusesUnknownCounts)
{
    RecordingFeedback feedback;
    SurfaceScene scene;
    scene.meshes[0].convexColor = {0.1f, 0.2f, 0.3f, 1.0f};
    ASSERT_TRUE(scene.createSurface("1280", 50, 128, 128, 128, false));
    EXPECT_EQ(scene.meshCount, 1);
    EXPECT_EQ(scene.meshes[0].fileName, "untitled.srf");
    EXPECT_EQ(scene.meshes[0].convexColor[0], 0.1f) << "the slot's colours stay";
    EXPECT_DOUBLE_EQ(scene.view.translationZ, -500);
    EXPECT_DOUBLE_EQ(scene.view.rotationX, 180);
    // Any value but the 180 set by replacing will do; with 180 the check after adding could not
    // tell a kept angle from a reset one.
    scene.view.rotationX = 10;
    ASSERT_TRUE(scene.createSurface("5120", 50, 128, 128, 128, true));
    EXPECT_EQ(scene.meshCount, 2);
    EXPECT_EQ(scene.currentMesh, 1);
    EXPECT_DOUBLE_EQ(scene.view.rotationX, 10) << "adding keeps the viewpoint";
    EXPECT_FALSE(scene.createSurface("999", 50, 128, 128, 128, true));
    EXPECT_TRUE(feedback.hasMessageContaining("999"));
    EXPECT_EQ(scene.meshCount, 2);
}

// Without offset or TAL flag the centre is half of each extent times the voxel size: 256, 200 and
// 160 at 0.5 give 64, 50 and 40. With either one the expected value is 128 times the size on all
// three axes, so size 2 gives 256.
TEST(SphereMesh, CentreOfTheVolume)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = 256;
    doc.ResolutionY = 200;
    doc.DimZ = 160;
    const struct
    {
        float size;
        int offset;
        bool tal;
        std::array<float, 3> centre;
    } cases[] = {
        {-1, 0, false, {128, 100, 80}},   // unknown voxel size: 1
        {0.5f, 0, false, {64, 50, 40}},
        {1, 10, false, {128, 128, 128}},  // offset: half the framing cube
        {2, 0, true, {256, 256, 256}},
    };
    for (const auto& c : cases) {
        doc.VoxelSizeX = doc.VoxelSizeY = doc.VoxelSizeZ = c.size;
        doc.OffsetY = c.offset;
        doc.VoxelResolutionInTALmm = c.tal;
        float x, y, z;
        SurfaceScene::meshCentreFor(doc, x, y, z);
        // The expected values are exact in binary, so plain equality holds. The extra parentheses
        // keep the commas from splitting the macro's arguments.
        EXPECT_EQ((std::array<float, 3>{x, y, z}), c.centre);
    }
}

SurfaceMesh oneTriangle()
{
    return meshFrom({{0, 0, 0}, {30, 0, 0}, {0, 30, 0}}, {{{0, 1, 2}}});
}

TEST(MeshExports, DxfGoldenFaceAndDeletedTriangles)
{
    const QByteArray text = dxfText(oneTriangle());
    // A 3DFACE has four corners, so the triangle repeats its third one: codes 13, 23 and 33 carry
    // the values of 12, 22 and 32. The legs of 30 mesh units appear as 1.000.
    EXPECT_EQ(text, QByteArray("0\nSECTION\n2\nHEADER\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                               "0\n3DFACE\n8\nCX\n62\n7\n"
                               "10\n 0.000\n20\n 0.000\n30\n 0.000\n"
                               "11\n 1.000\n21\n 0.000\n31\n 0.000\n"
                               "12\n 0.000\n22\n 1.000\n32\n 0.000\n"
                               "13\n 0.000\n23\n 1.000\n33\n 0.000\n"
                               "0\nENDSEC\n0\nEOF\n"));
    SurfaceMesh cut = oneTriangle();
    // Code -1000 marks the vertex as deleted. One such corner is enough to drop the face from the
    // DXF text, while the STL text still writes it.
    cut.colorCodes[2] = -1000;
    EXPECT_FALSE(dxfText(cut).contains("3DFACE"));
    EXPECT_TRUE(stlText(cut, false).contains("facet normal"));
}

TEST(MeshExports, StlNormalsWindingAndMirror)
{
    // Three corners on one line have a zero cross product, which must print as zeros and not as
    // NaN. The signs belong to the expected text: mirroring changes only that of the third
    // component.
    SurfaceMesh degenerate = meshFrom({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{{0, 1, 2}}});
    EXPECT_TRUE(stlText(degenerate, false).contains("  facet normal -0.000 -0.000 -0.000\n"));
    EXPECT_TRUE(stlText(degenerate, true).contains("  facet normal -0.000 -0.000  0.000\n"));

    // A sphere: every facet's listed corners turn the way its printed normal
    // points, and that normal points outward (Python reads the file).
    SurfaceMesh sphere;
    QString why;
    ASSERT_TRUE(buildSphereMesh(3, 50, 128, 128, 128, sphere, why));
    QTemporaryDir dir;
    for (bool mirror : {false, true}) {
        const QString path = dir.filePath(mirror ? "m.stl" : "s.stl");
        ASSERT_TRUE(writeMeshExport(path, stlText(sphere, mirror), "stl", why));
        // The outward count uses each facet's mean corner as its direction from the origin. It can
        // reach 1280 only if the text places the sphere around the origin, although the mesh is
        // built around 128.
        const auto counts = referenceNumbers(
            "import sys, numpy as np\n"
            "facets, normal, corners = [], None, []\n"
            "for line in open(sys.argv[1]):\n"
            "    w = line.split()\n"
            "    if w[:2] == ['facet', 'normal']: normal = np.array(w[2:], float); corners = []\n"
            "    elif w[:1] == ['vertex']: corners.append(np.array(w[1:], float))\n"
            "    elif w[:1] == ['endfacet']: facets.append((normal, corners))\n"
            "agree = sum(np.dot(np.cross(c[1] - c[0], c[2] - c[0]), n) > 0 for n, c in facets)\n"
            "outward = sum(np.dot(n, sum(c) / 3) > 0 for n, c in facets)\n"
            "print(len(facets), agree, outward)\n",
            {path});
        ASSERT_EQ(counts.size(), 3u);
        EXPECT_EQ(counts[0], 1280);
        // Mirroring one axis reverses the turn of the corners, so their order has to change along
        // with the normal for this count to hold in both passes.
        EXPECT_EQ(counts[1], 1280) << "corners turn with the normal, mirror " << mirror;
        EXPECT_EQ(counts[2], 1280) << "normals point outward, mirror " << mirror;
    }
}

TEST(MeshExports, VrmlColourModes)
{
    SurfaceMesh m = meshFrom({{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {5, 5, 0}}, {{{0, 1, 2}}, {{2, 1, 3}}});
    m.convexColor = {1, 0.5f, 0.25f, 1};
    const PaintColorTables paint;
    const QByteArray perVertex = vrmlText(m, false, VrmlColors::PerVertex, paint);
    EXPECT_TRUE(perVertex.contains("            0, 2, 1, -1,\n            2, 3, 1, -1,\n")) << "a, c, b";
    EXPECT_TRUE(perVertex.contains("value PER_VERTEX_INDEXED"));
    EXPECT_TRUE(perVertex.contains("             1.000  0.500  0.250,\n"));
    EXPECT_TRUE(vrmlText(m, true, VrmlColors::PerVertex, paint).contains("            0, 1, 2, -1,\n"));

    const QByteArray oneColour = vrmlText(m, false, VrmlColors::OneColor, paint);
    EXPECT_TRUE(oneColour.contains("            diffuseColor  1.000  0.500  0.250\n"));
    EXPECT_FALSE(oneColour.contains("materialIndex"));

    // Per face: all codes 0 give a one-entry palette, the last index without comma.
    const QByteArray perFace = vrmlText(m, false, VrmlColors::PerFace, paint);
    EXPECT_TRUE(perFace.contains("            diffuseColor [\n             1.000  0.500  0.250\n            ]\n"));
    EXPECT_TRUE(perFace.contains("            materialIndex [\n            0,\n            0\n            ]\n"));
    // A face takes b's code when a differs from both others and b equals c.
    m.colorCodes = {10000, 1, 1, 0};
    // The first triangle reads the codes 10000, 1, 1 and the second, with corners 2, 1, 3, reads
    // 1, 1, 0. Both settle on code 1, hence the two equal indices.
    const QByteArray mixed = vrmlText(m, false, VrmlColors::PerFace, paint);
    EXPECT_TRUE(mixed.contains("            materialIndex [\n            1,\n            1\n            ]\n"));
    // Vertex 3 belongs to the second triangle alone, so that is the one that must vanish.
    m.colorCodes[3] = -1000;
    EXPECT_FALSE(vrmlText(m, false, VrmlColors::PerVertex, paint).contains("2, 3, 1")) << "deleted corner";
}

}  // namespace

namespace {

TEST(DocumentMeshHooks, ColourTransparencyAndMorphingRuns)
{
    RecordingFeedback feedback;
    SurfaceScene scene;
    ASSERT_TRUE(scene.createSurface("1280", 50, 128, 128, 128, false));
    QObject view;
    // The document knows its view only as a QObject, and this lookup leads from there to the
    // scene. Any other pointer yields null.
    setSceneOfViewLookup([&](QObject* v) { return v == &view ? &scene : nullptr; });
    CerebrixZnDoc doc;
    EXPECT_FALSE(doc.morphMesh(10, 5, 0.1f, 0, 100, true, false)) << "no 3D view";
    doc.Has3DView = true;
    doc.Linked3DView = &view;
    doc.setMeshColor(255, 0, 0);
    // Red fills bits 16 to 23 on top of the fixed base, 255 * 65536 = 16711680; green and blue are
    // 0 and add nothing.
    EXPECT_EQ(scene.meshes[0].colorCodes[7], 1056964608 + 255 * 65536);
    doc.renderMeshTransparent(0.25f);
    doc.renderMeshTransparent(0.5f);
    EXPECT_EQ(scene.meshes[0].renderMode, 101) << "a transparent mesh keeps its mode";
    EXPECT_EQ(scene.transparencyAlpha, 0.5f);

    // The same call as before, but now the scene is found, so the failure comes from the engine
    // that has not been set.
    EXPECT_FALSE(doc.morphMesh(10, 5, 0.1f, 0, 100, true, false));
    EXPECT_TRUE(feedback.hasMessageContaining("morphing engine is not available"));
    std::vector<MorphingParameters> runs;
    setMorphingEngine([&](SurfaceScene& s, bool) {
        // The parameters are copied on each call because the second run overwrites them in the
        // scene. The first copy shows the search for 120, the second the smoothing.
        runs.push_back(s.morphing);
        return true;
    });
    EXPECT_TRUE(doc.morphSurfaceToFindVMRValue(120, 30, 40));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].nrOfMorphingIterations, 30);
    EXPECT_EQ(runs[0].findIntensity, 120);
    EXPECT_EQ(runs[0].surfaceFindingForce, 0.1f);
    EXPECT_FALSE(runs[0].smoothingMode);
    EXPECT_EQ(runs[1].nrOfMorphingIterations, 40);
    EXPECT_EQ(runs[1].findIntensity, 100);
    EXPECT_TRUE(runs[1].smoothingMode);
    EXPECT_EQ(scene.morphing.smoothingForce, 0.07f) << "the view keeps the second run's values";
    // Both hooks refer to locals of this test and would outlive them, so they are emptied before
    // it ends.
    setMorphingEngine({});
    setSceneOfViewLookup({});
}

}  // namespace
