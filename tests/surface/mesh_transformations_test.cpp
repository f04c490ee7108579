// Mesh transformations: rotation orders against scipy, forward then backward
// as the identity (also with scaling and translation), the dialog's origin
// rule, plane projection, the Talairach conversions against numpy.interp,
// the left-right flip, and merging meshes.

#include "foundation/recording_feedback.h"
#include "surface/mesh/mesh_transformations.h"
#include "surface/mesh/sphere_mesh.h"
#include "surface/mesh/triangle_strips.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Fresh mesh per call: the tests call this twice with the same centre to get one mesh to transform
// and one to compare with, vertex by vertex. The check inside is an EXPECT because a fatal ASSERT
// can't be used in a function that returns a value.
SurfaceMesh sphere(float cx = 128, float cy = 128, float cz = 128)
{
    SurfaceMesh m;
    QString why;
    EXPECT_TRUE(buildSphereMesh(3, 40, cx, cy, cz, m, why));
    return m;
}

TEST(MeshTransformations, RotationOrdersAgreeWithScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const char* orders[] = {"XYZ", "XZY", "YXZ", "YZX", "ZXY", "ZYX"};
    for (const char* order : orders) {
        // The angles go in by axis (10 about X, 20 about Y, 30 about Z) whatever the order. scipy
        // wants them in the order of the letters, so for "ZXY" the script passes 30, 10, 20. Its
        // lower-case letters select rotations about the fixed axes; upper-case ones would turn
        // about the moving axes and give other numbers.
        const C3dMatrix m = meshRotationMatrix(order, 10, 20, 30, false);
        const C3dVector p = m * C3dVector(1, 2, 3);
        const auto ref = referenceNumbers(
            "import sys\n"
            "from scipy.spatial.transform import Rotation\n"
            "order = sys.argv[1]\n"
            "angle = {'X': 10, 'Y': 20, 'Z': 30}\n"
            "r = Rotation.from_euler(order.lower(), [angle[a] for a in order], degrees=True)\n"
            "print(*r.apply([1, 2, 3]))\n",
            {order});
        // Must stop the test here, since the next lines index three numbers.
        ASSERT_EQ(ref.size(), 3u) << order;
        EXPECT_NEAR(p.x, ref[0], 1e-5) << order;
        EXPECT_NEAR(p.y, ref[1], 1e-5) << order;
        EXPECT_NEAR(p.z, ref[2], 1e-5) << order;
    }
    // Any other text turns as "ZYX".
    EXPECT_EQ(meshRotationMatrix("abc", 10, 20, 30, false), meshRotationMatrix("ZYX", 10, 20, 30, false));
}

TEST(MeshTransformations, BackwardUndoesForwardWithScaleAndTranslation)
{
    const SurfaceMesh before = sphere(120, 130, 110);
    SurfaceMesh m = sphere(120, 130, 110);
    MeshTransformValues v;
    v.translation = {5, -3, 2};
    v.rotation = {10, 20, 30};
    v.scale = {2, 0.5f, 1.5f};
    // Equal to the mesh's own centre, so the origin rule adds no shift in the forward pass.
    v.newOrigin = {120, 130, 110};
    QString why;
    ASSERT_TRUE(applyMeshTransformValues(m, v, "ZXY", true, why));
    EXPECT_EQ(m.centerX, 128.0f);
    // Guards against a false pass: if forward did nothing, the round trip below could still match.
    EXPECT_GT(std::abs(m.vertexX[0] - before.vertexX[0]), 1.0f);
    // Back, about the same origin: the centre first returns to it.
    v.backward = true;
    // The forward pass left the centre at 128. Without this reset the origin rule would move the
    // mesh by newOrigin minus centre, here -8, +2 and -18, before undoing the rest.
    m.centerX = 120;
    m.centerY = 130;
    m.centerZ = 110;
    ASSERT_TRUE(applyMeshTransformValues(m, v, "ZXY", true, why));
    // Largest deviation over all vertices and axes, so one bound covers the whole mesh.
    double worst = 0;
    for (int i = 0; i < m.nrOfVertices; ++i)
        worst = std::max({worst, double(std::abs(m.vertexX[i] - before.vertexX[i])),
                          double(std::abs(m.vertexY[i] - before.vertexY[i])),
                          double(std::abs(m.vertexZ[i] - before.vertexZ[i]))});
    EXPECT_LT(worst, 1e-3);

    // The backward flag is still set, so this covers the undo direction, where a factor of 0 has
    // no inverse.
    v.scale = {1, 0, 1};
    EXPECT_FALSE(applyMeshTransformValues(m, v, "XYZ", true, why));
    EXPECT_TRUE(why.contains("scale factor of 0"));
}

TEST(MeshTransformations, OriginRuleAndPlaneProjection)
{
    SurfaceMesh m = sphere();
    const float x0 = m.vertexX[5];
    MeshTransformValues v;  // presets: nothing moves
    QString why;
    ASSERT_TRUE(applyMeshTransformValues(m, v, "XYZ", true, why));
    // Exact comparison: with the presets the coordinate has to come back bit for bit.
    EXPECT_EQ(m.vertexX[5], x0);
    v.newOrigin = {130, 128, 128};
    ASSERT_TRUE(applyMeshTransformValues(m, v, "XYZ", true, why));
    // Vertices move by newOrigin minus the old centre, 130 - 128 = 2, and the centre is then 128
    // again.
    EXPECT_NEAR(m.vertexX[5], x0 + 2, 1e-4);
    EXPECT_EQ(m.centerX, 128.0f);
    // Clears the origin of 130 so that the projection is tested alone.
    v = MeshTransformValues{};
    v.projectY = true;
    v.axisValue = 90;
    ASSERT_TRUE(applyMeshTransformValues(m, v, "XYZ", false, why));
    EXPECT_NE(m.vertexY[5], 90.0f) << "Apply leaves the projection out";
    ASSERT_TRUE(applyMeshTransformValues(m, v, "XYZ", true, why));
    // Projection sets the coordinate to axisValue instead of computing it, so equality is exact.
    for (int i = 0; i < m.nrOfVertices; ++i)
        ASSERT_EQ(m.vertexY[i], 90.0f);
}

TEST(MeshTransformations, TalairachMapsAgreeWithNumpyInterp)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // AC, PC, AP and PP differ along x, SP and IP along y, RP and LP along z. These are the
    // breakpoints of the piecewise linear maps handed to numpy below.
    TalairachLandmarks k;
    k.talAC = {120, 130, 125};
    k.talPC = {146, 130, 125};
    k.talAP = {52, 130, 125};
    k.talPP = {222, 130, 125};
    k.talSP = {120, 58, 125};
    k.talIP = {120, 176, 125};
    k.talRP = {120, 130, 55};
    k.talLP = {120, 130, 193};
    // x runs from 88 to 168 and so crosses all three x segments; y and z each cross both of
    // theirs. Staying inside the box matters because np.interp clamps beyond its end points.
    SurfaceMesh m = sphere(128, 120, 124);  // radius 40: inside the box on every axis
    const SurfaceMesh before = sphere(128, 120, 124);
    QString why;
    ASSERT_TRUE(acpcToTalairachMesh(m, k, why)) << why.toStdString();
    QString xs, ys, zs;
    for (int i = 0; i < m.nrOfVertices; ++i) {
        // Nine significant digits are enough to carry a float through text without loss.
        xs += QString::number(before.vertexX[i], 'g', 9) + ' ';
        ys += QString::number(before.vertexY[i], 'g', 9) + ' ';
        zs += QString::number(before.vertexZ[i], 'g', 9) + ' ';
    }
    // One output line per axis. For example x = 133 lies halfway between 120 and 146, so it maps
    // halfway between 128 and 151, to 139.5.
    const auto ref = referenceLines(
        "import sys, numpy as np\n"
        "x, y, z = (np.array(a.split(), float) for a in sys.argv[1:4])\n"
        "print(*np.interp(x, [52, 120, 146, 222], [58, 128, 151, 230]))\n"
        "print(*np.interp(y, [58, 130, 176], [54, 128, 170]))\n"
        "print(*np.interp(z, [55, 125, 193], [60, 128, 196]))\n",
        {xs, ys, zs});
    ASSERT_EQ(ref.size(), 3u);
    double worst = 0;
    for (int i = 0; i < m.nrOfVertices; ++i)
        worst = std::max({worst, std::abs(m.vertexX[i] - ref[0][i]), std::abs(m.vertexY[i] - ref[1][i]),
                          std::abs(m.vertexZ[i] - ref[2][i])});
    EXPECT_LT(worst, 1e-3);
    ASSERT_TRUE(talairachToAcpcMesh(m, k, why));
    worst = 0;
    for (int i = 0; i < m.nrOfVertices; ++i)
        worst = std::max({worst, double(std::abs(m.vertexX[i] - before.vertexX[i])),
                          double(std::abs(m.vertexZ[i] - before.vertexZ[i]))});
    EXPECT_LT(worst, 1e-3);

    k.talPC.x = k.talAC.x;  // coinciding landmarks give no ratio
    EXPECT_FALSE(acpcToTalairachMesh(m, k, why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(MeshTransformations, FlipTwiceIsTheIdentityAndKeepsStrips)
{
    RecordingFeedback feedback;
    SurfaceMesh m = sphere(128, 128, 100);
    createTriangleStrip(m);
    const SurfaceMesh before = sphere(128, 128, 100);
    flipMeshLeftRight(m);
    // Mirrors z about the centre at 100: z becomes 2 * 100 - z.
    EXPECT_EQ(m.vertexZ[0], 200.0f - before.vertexZ[0]);
    // Mirroring reverses the winding of a triangle, so two of its corners are swapped to keep the
    // orientation.
    EXPECT_EQ(m.triangles[1], before.triangles[2]);
    EXPECT_TRUE(m.stripsValid);
    EXPECT_GT(m.nrOfStripElements, 0);
    EXPECT_TRUE(checkMeshInvariants(m).isEmpty());
    flipMeshLeftRight(m);
    for (int i = 0; i < m.nrOfVertices; ++i)
        ASSERT_NEAR(m.vertexZ[i], before.vertexZ[i], 1e-4);
    EXPECT_EQ(m.triangles, before.triangles);
    // The second flip must restore the order within the neighbour lists too, not just their
    // members.
    EXPECT_EQ(m.neighbors->neighborLists, before.neighbors->neighborLists);
}

TEST(MeshMerging, ThreePlusFourVertices)
{
    SurfaceMesh a = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    SurfaceMesh b = meshFrom({{5, 0, 0}, {6, 0, 0}, {6, 1, 0}, {5, 1, 0}}, {{{0, 1, 2}}, {{0, 2, 3}}});
    a.convexColor = {0.1f, 0.2f, 0.3f, 1};
    // -1 ends a strip and counts as an element, hence 4 elements for 3 vertices.
    a.stripElements = {0, 1, 2, -1};
    a.nrOfStripElements = 4;
    a.stripsValid = true;
    b.stripElements = {0, 1, 2, 3, -1};
    b.nrOfStripElements = 5;
    b.stripsValid = true;
    SurfaceMesh merged;
    QString why;
    ASSERT_TRUE(mergeMeshRecords({&a, &b}, merged, why));
    EXPECT_EQ(merged.nrOfVertices, 7);
    // The second mesh's indices are raised by the 3 vertices of the first, so {0, 2, 3} becomes
    // {3, 5, 6}.
    EXPECT_EQ(merged.triangles, (std::vector<int>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(merged.neighbors->ring(3), (QVector<int>{4, 5, 6}));
    // Strip indices get the same offset of 3, but the -1 terminators stay as they are.
    EXPECT_EQ(merged.stripElements, (std::vector<int>{0, 1, 2, -1, 3, 4, 5, 6, -1}));
    EXPECT_TRUE(merged.stripsValid);
    EXPECT_EQ(merged.convexColor, a.convexColor);
    EXPECT_TRUE(checkMeshInvariants(merged).isEmpty());

    // One input without valid strips is enough to leave the merged mesh without any.
    b.stripsValid = false;
    // A colour code of -1000 on a single vertex is enough to clear noDeletedRegions in the result.
    b.colorCodes[0] = -1000;
    SurfaceMesh reversed;
    ASSERT_TRUE(mergeMeshRecords({&b, &a}, reversed, why));
    EXPECT_EQ(reversed.vertexX[0], 5.0f) << "selection order decides the vertex order";
    // Entry 6 is the first corner after b's two triangles: a's index 0 raised by b's 4 vertices.
    EXPECT_EQ(reversed.triangles[6], 4);
    EXPECT_FALSE(reversed.stripsValid);
    EXPECT_EQ(reversed.nrOfStripElements, 0);
    EXPECT_FALSE(reversed.noDeletedRegions);
    EXPECT_FALSE(mergeMeshRecords({&a}, reversed, why));
}

TEST(MeshMerging, SceneReplacesItsMeshesAndSaves)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceScene scene;
    // An empty scene is refused with a different message from a selection that is too small, as
    // tested further down.
    EXPECT_FALSE(scene.mergeMeshes({0, 1}, dir.filePath("m.srf")));
    EXPECT_TRUE(feedback.hasMessageContaining("at least two meshes before"));
    ASSERT_TRUE(scene.createSurface("1280", 30, 100, 128, 128, false));
    // The final true adds this sphere beside the first, giving the count of 2 checked below.
    ASSERT_TRUE(scene.createSurface("1280", 30, 160, 128, 128, true));
    EXPECT_FALSE(scene.mergeMeshes({1}, dir.filePath("m.srf")));
    EXPECT_TRUE(feedback.hasMessageContaining("select at least two meshes"));
    EXPECT_EQ(scene.meshCount, 2);
    ASSERT_TRUE(scene.mergeMeshes({1, 0}, dir.filePath("m.srf")));
    EXPECT_EQ(scene.meshCount, 1);
    // A closed sphere of 1280 triangles has 1280 / 2 + 2 = 642 vertices; merging joins none of
    // them.
    EXPECT_EQ(scene.meshes[0].nrOfVertices, 2 * 642);
    EXPECT_EQ(scene.meshes[0].centerX, 160.0f) << "the second sphere comes first";
    // The second sphere spans x from 130 to 190, so its first vertex lies above 125.
    EXPECT_GT(scene.meshes[0].vertexX[0], 125.0f);
    EXPECT_EQ(scene.meshes[0].fileName, dir.filePath("m.srf"));
    EXPECT_EQ(scene.currentFileName, dir.filePath("m.srf"));
    SurfaceMesh back = readMeshOrFail(dir.filePath("m.srf"));
    EXPECT_EQ(back.nrOfTriangles, 2 * 1280);
}

}  // namespace
