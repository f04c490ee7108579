// Spherical maps: the PMP layout read back by numpy, refused files that leave
// the loaded set, resampling against scipy's cKDTree (k = 2) with the
// inverse-distance mix, bilinear sampling against scipy.ndimage, the display
// colour rules, the equal-area radius, the patch mask and the coordinate grid.

#include "emeg/fibres/fiber_store.h"
#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/pmp_file.h"
#include "surface/alignment/sphere_maps.h"
#include "surface/maps/surface_map_service.h"
#include "surface/patches/mesh_patches.h"
#include "tests/support/python_reference.h"
#include "tests/surface/alignment_test_support.h"

#include <QTemporaryDir>

#include <cstring>

namespace {

// Cell c of map k holds (k * 100000 + c) * 0.5, so a value names both its map and its cell: map 1,
// row 2, column 359 gives (100000 + 1079) * 0.5 = 50539.5. The factor 100000 exceeds the 64800
// cells of a map, so no two maps share a value, and these small halves are exact in a float, which
// is why the tests may compare with ==.
std::vector<SphereGrid> ramps(int n)
{
    std::vector<SphereGrid> g(static_cast<size_t>(n), SphereGrid(static_cast<size_t>(kSphereGridCells)));
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < kSphereGridCells; ++c)
            g[size_t(k)][size_t(c)] = float(k * 100000 + c) * 0.5f;
    return g;
}

// Copies both numbers in host byte order, which matches the file on a little-endian machine. The
// count is signed so that a test can also build a header that claims fewer than zero maps.
QByteArray pmpHeader(qint16 version, qint16 count)
{
    QByteArray b(4, 0);
    std::memcpy(b.data(), &version, 2);
    std::memcpy(b.data() + 2, &count, 2);
    return b;
}

}  // namespace

TEST(PmpFile, FourMapsHaveTheLayoutNumpyReads)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    const QString path = dir.filePath("four.pmp");
    QString why;
    ASSERT_TRUE(writePmpFile(path, ramps(4), why)) << why.toStdString();
    const QByteArray bytes = fileBytes(path);
    // A 4-byte header plus 4 maps * 64800 cells * 4 bytes per float: 4 + 1036800 = 1036804.
    EXPECT_EQ(bytes.size(), 1036804);
    EXPECT_EQ(bytes.left(4), QByteArray::fromHex("01000400"));
    // Reading through numpy keeps the check independent of our own reader, which could share a
    // layout mistake with the writer. The shape (4, 180, 360) makes azimuth the fastest index,
    // then polar angle, then map, and the three probes would land on other ramp values if any of
    // these were swapped.
    const std::vector<double> probe = referenceNumbers(
        QStringLiteral("import sys, numpy as np\n"
                       "g = np.fromfile(sys.argv[1], '<f4', offset=4).reshape(4, 180, 360)\n"
                       "print(g[0, 0, 1], g[1, 2, 359], g[3, 179, 0])\n"),
        {path});
    // Stops here when the script printed too little, since the lines below index the vector.
    ASSERT_EQ(probe.size(), 3u);
    EXPECT_EQ(probe[0], 0.5);
    EXPECT_EQ(probe[1], (100000 + 2 * 360 + 359) * 0.5);
    EXPECT_EQ(probe[2], (300000 + 179 * 360) * 0.5);
    PmpFileRecord back;
    ASSERT_EQ(readPmpFile(path, back, why), PmpReadResult::Read);
    EXPECT_EQ(back.maps, ramps(4));
}

TEST(PmpFile, RefusedFilesLeaveTheLoadedSet)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    SurfaceScene scene;
    scene.placeBuiltMesh(icosphere(3), false);
    const QString good = dir.filePath("good.pmp");
    QString why;
    ASSERT_TRUE(writePmpFile(good, ramps(2), why));
    // This set of two ramps is the state that every refused file in the loop must leave behind.
    ASSERT_TRUE(loadSphericalCoordinateMaps(scene, good));
    // The data of exactly one map, 64800 * 4 = 259200 bytes, so the header's count alone decides
    // whether the file is too short or too long.
    const QByteArray grid(kSphereGridCells * 4, 0);
    struct Case
    {
        const char* name;
        QByteArray bytes;
        const char* message;
    };
    // The sizes sit next to the limits: "short" promises two maps and carries one, "header only"
    // lacks one byte of the four, and "longer than its maps" has a single byte too many. Each case
    // expects its own message text, so a file refused for the wrong reason fails the test.
    const Case cases[] = {
        {"version 2", pmpHeader(2, 1) + grid, "This version of spherical surface statistical maps"},
        {"short", pmpHeader(1, 2) + grid, "2 maps need"},
        {"negative count", pmpHeader(1, -3), "gives -3 maps"},
        {"header only", QByteArray(3, 0), "too short"},
        {"longer than its maps", pmpHeader(1, 1) + grid + "x", "1 maps need"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a message left from the previous case could satisfy the check of this one.
        rec.clear();
        const QString path = dir.filePath(QStringLiteral("bad.pmp"));
        writeBytes(path, c.bytes);
        EXPECT_FALSE(loadSphericalCoordinateMaps(scene, path));
        EXPECT_TRUE(rec.hasMessageContaining(QString::fromLatin1(c.message))) << rec.lastMessageText().toStdString();
        // Maps and file name are compared together, because a loader that stored either one before
        // it finished checking would leave the two out of step.
        EXPECT_EQ(alignmentStateOf(scene).sphereMaps, ramps(2));
        EXPECT_EQ(alignmentStateOf(scene).sphereMapsFileName, good);
    }
    // Version 0 reads like version 1; an empty set writes nothing.
    writeBytes(dir.filePath("v0.pmp"), pmpHeader(0, 1) + grid);
    EXPECT_TRUE(loadSphericalCoordinateMaps(scene, dir.filePath("v0.pmp")));
    // The count kept by the service must follow the newly loaded set, here one map in place of the
    // former two.
    EXPECT_EQ(SurfaceMapService::of(scene).nrOfSphereMaps, 1);
    alignmentStateOf(scene).sphereMaps.clear();
    EXPECT_FALSE(saveSphericalCoordinateMaps(scene, dir.filePath("none.pmp")));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.pmp")));
}

TEST(SphereResampling, MatchesTheTwoNearestVerticesOfAKdTree)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    SurfaceMesh mesh = icosphere(4, 80);
    // The first map is linear in x and the second mixes y and z, so swapped axes or swapped maps
    // change the result.
    giveMaps(mesh, {[](float x, float, float) { return x - 128; },
                    [](float x, float y, float z) { return std::sin(0.05f * (y - 128)) * (z - 100); }});
    const std::array<float, 3> centre{128, 128, 128};
    const std::vector<SphereGrid> grids = resampleMapsOntoSphereGrids(mesh, centre, 80, nullptr);
    ASSERT_EQ(grids.size(), 2u);
    QTemporaryDir dir;
    writeCoordinates(dir.filePath("v.bin"), mesh);
    QFile values(dir.filePath("m.bin"));
    ASSERT_TRUE(values.open(QIODevice::WriteOnly));
    // The maps go into one file back to back, so that reshape(2, -1) on the Python side gives one
    // row per map.
    for (int k = 0; k < 2; ++k)
        values.write(reinterpret_cast<const char*>(surfaceMapsOf(mesh)->maps[size_t(k)].smpData.data()),
                     qint64(mesh.nrOfVertices) * 4);
    values.close();
    // Each neighbour is weighted by the distance to the other one, so the nearer counts more:
    // distances 1 and 3 give 0.75 of the nearest value and 0.25 of the second. A grid point that
    // falls on a vertex has distance 0 there and takes that vertex's value unmixed. The degree
    // factor is kept in single precision so that the angles round much as float code would round
    // them.
    const std::vector<double> ref = referenceNumbers(
        QStringLiteral("import sys, numpy as np\nfrom scipy.spatial import cKDTree\n"
                       "v = np.fromfile(sys.argv[1], '<f4').reshape(-1, 3).astype(np.float64)\n"
                       "m = np.fromfile(sys.argv[2], '<f4').reshape(2, -1)\n"
                       "d2r = np.float32(0.0174532924)\n"
                       "th = (np.arange(180, dtype=np.float32) * d2r)[:, None]\n"
                       "ph = (np.arange(360, dtype=np.float32) * d2r)[None, :]\n"
                       "q = np.stack([128 + 80 * np.sin(th) * np.cos(ph), 128 + 80 * np.sin(th) * np.sin(ph),\n"
                       "              np.broadcast_to(128 + 80 * np.cos(th), (180, 360))], -1).reshape(-1, 3)\n"
                       "d, i = cKDTree(v).query(q, k=2)\n"
                       "for k in range(2):\n"
                       "    g = (d[:, 1] * m[k][i[:, 0]] + d[:, 0] * m[k][i[:, 1]]) / (d[:, 0] + d[:, 1])\n"
                       "    print(' '.join('%.6g' % x for x in g))\n"),
        {dir.filePath("v.bin"), dir.filePath("m.bin")});
    ASSERT_EQ(ref.size(), size_t(2 * kSphereGridCells));
    for (int k = 0; k < 2; ++k) {
        // Matches are counted per map instead of being asserted cell by cell, so a few differing
        // neighbours do not fail the test.
        int close = 0;
        for (int c = 0; c < kSphereGridCells; ++c)
            close += std::fabs(grids[size_t(k)][size_t(c)] - ref[size_t(k * kSphereGridCells + c)]) < 1e-3 ? 1 : 0;
        // Single-precision distances may order two nearly equal neighbours differently.
        EXPECT_GE(close, kSphereGridCells * 999 / 1000) << "map " << k;
    }
}

TEST(SphereGridSampling, BilinearMatchesNdimageWithWrappedAzimuth)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    SphereGrid g(static_cast<size_t>(kSphereGridCells));
    // The sine does not repeat after 360 columns: column 0 has sine 0 and column 359 about 0.77. A
    // sampler that clamps the azimuth instead of wrapping it therefore gives a visibly different
    // value.
    for (int c = 0; c < kSphereGridCells; ++c)
        g[size_t(c)] = std::sin(0.37f * float(c % 360)) + 0.01f * float(c / 360);
    QTemporaryDir dir;
    QFile f(dir.filePath("g.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(g.data()), qint64(g.size()) * 4);
    f.close();
    // The points cover a grid node, a plain interior cell, the seam between columns 359 and 0, and
    // polar angles between the last row at 179 and the pole at 180.
    const std::vector<std::array<float, 2>> points = {
        {0, 0}, {10.25f, 20.5f}, {178.6f, 359.7f}, {179.5f, 3.2f}, {180, 100}, {90.99f, 0.01f}, {45.5f, 359.999f}};
    QStringList args{dir.filePath("g.bin")};
    // Nine significant digits are enough to restore a float exactly, so Python samples at the same
    // positions as the code under test.
    for (const auto& p : points)
        args << QString::number(double(p[0]), 'g', 9) << QString::number(double(p[1]), 'g', 9);
    // The grid is padded by one row and one column, so linear interpolation never needs a boundary
    // mode. At azimuth 359.7 the weights are 0.3 for column 359 and 0.7 for column 360, which is a
    // copy of column 0.
    const std::vector<double> ref = referenceNumbers(
        QStringLiteral("import sys, numpy as np\nfrom scipy.ndimage import map_coordinates\n"
                       "g = np.fromfile(sys.argv[1], '<f4').reshape(180, 360).astype(np.float64)\n"
                       "g = np.vstack([g, g[179:180]])\n"  // theta beyond 179 stays on row 179
                       "g = np.hstack([g, g[:, :1]])\n"    // phi wraps
                       "a = np.array(sys.argv[2:], float).reshape(-1, 2)\n"
                       "th = np.minimum(a[:, 0], 180)\n"
                       "print(' '.join(map(str, map_coordinates(g, [th, a[:, 1]], order=1))))\n"),
        args);
    ASSERT_EQ(ref.size(), points.size());
    for (size_t k = 0; k < points.size(); ++k)
        EXPECT_NEAR(sampleSphereGrid(g.data(), points[k][0], points[k][1], GridSampling::Bilinear), ref[k], 1e-4) << k;
    // Nearest: the -z pole samples row 179; just below 360 wraps to column 0.
    EXPECT_EQ(nearestSphereGridCell(180, 10), 179 * 360 + 10);
    // 2.4 rounds to row 2 and 359.7 rounds to 360. Unwrapped, that column would give cell 1080,
    // the start of row 3, instead of 720.
    EXPECT_EQ(nearestSphereGridCell(2.4f, 359.7f), 2 * 360);
}

TEST(SphereMapDisplay, ColoursFollowTheSurfaceMapRules)
{
    RecordingFeedback rec;
    SurfaceMesh mesh = icosphere(3);
    // The vertex data of both maps is zero, below the threshold set next, so the colours must come
    // from the grids. The maps only lend their thresholds and colours.
    giveMaps(mesh, {[](float, float, float) { return 0.0f; }, [](float, float, float) { return 0.0f; }});
    SurfaceMapSet& set = *surfaceMapsOf(mesh);
    // The grid values of 5 and -5 lie beyond the upper threshold of 2 in magnitude, so every case
    // asks for the end of a colour range and not for a step within it.
    for (SurfaceMap& m : set.maps) {
        m.smpClusterCheck = 0;
        m.smpThreshMin = 1;
        m.smpThreshMax = 2;
    }
    // With equal minimum and maximum colours the result does not depend on where a value falls
    // between the thresholds.
    set.maps[0].smpColorPosMin = set.maps[0].smpColorPosMax = {255, 0, 0};
    set.maps[1].smpColorPosMin = set.maps[1].smpColorPosMax = {0, 0, 255};
    // The order matters for the overdraw case: map 1, the blue one, comes last and must win.
    set.smpShownMaps = {0, 1};
    const std::vector<SphereGrid> grids(2, SphereGrid(size_t(kSphereGridCells), 5.0f));
    SurfaceOverlayTable lut = defaultSurfaceOverlayTable();
    SphereOverlaySettings s;
    s.radius = 80;
    struct Case
    {
        const char* name;
        bool overdraw;
        bool ownColors;
        float value;
        int expected;
    };
    const SurfaceOverlayTable t = defaultSurfaceOverlayTable();
    // Averaging red and blue gives 127.5 per channel, expected here as 128. In the table cases
    // both maps yield the same colour, so the average leaves it as it is; entry 9 ends the
    // positive half and entry 19 the negative half.
    const Case cases[] = {
        {"averaged", false, true, 5, colorcode::packed(128, 0, 128)},
        {"last wins", true, true, 5, colorcode::packed(0, 0, 255)},
        {"table, positive top", false, false, 5, colorcode::packed(t.r[9], t.g[9], t.b[9])},
        {"table, negative top", false, false, -5, colorcode::packed(t.r[19], t.g[19], t.b[19])},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from code 0, so a colour from the previous case cannot pass for a new
        // one.
        mesh.colorCodes.assign(size_t(mesh.nrOfVertices), 0);
        s.options.overdrawMode = c.overdraw;
        for (SurfaceMap& m : set.maps)
            m.smpUseOwnColors = c.ownColors;
        // A constant grid gives the same sample wherever a vertex lies, so looking at vertex 7
        // alone is enough.
        const std::vector<SphereGrid> g(2, SphereGrid(size_t(kSphereGridCells), c.value));
        ASSERT_TRUE(overlaySphereMapsAsSMP(mesh, g, s, lut, t));
        EXPECT_EQ(mesh.colorCodes[7], c.expected);
    }
    // A grid count that differs from the map count changes nothing.
    mesh.colorCodes.assign(size_t(mesh.nrOfVertices), 0);
    EXPECT_FALSE(overlaySphereMapsAsSMP(mesh, {grids[0]}, s, lut, t));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Number of sphere maps must be equal")));
    EXPECT_EQ(mesh.colorCodes[7], 0);
}

TEST(SphereRadius, EqualAreaRadiusOfTheLinkedMesh)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback rec;
    SurfaceScene scene;
    scene.placeBuiltMesh(icosphere(3), false);
    // Without a linked mesh there is no area to measure: the answer is -1 and a message, not a
    // radius taken from the mesh itself.
    EXPECT_EQ(computePotentialSphereRadius(scene), -1.0f);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("No link to reference mesh established")));
    SurfaceMesh& m = *scene.current();
    const SurfaceMesh folded = icosphere(5, 100, {100, 140, 90});
    // This assignment replaces the whole mesh inside the scene, so the link has to be set after
    // it. Both meshes have level 5, which lets the triangles of this one index the linked
    // vertices.
    m = icosphere(5);
    m.linkedMeshOn = true;
    m.linkedX = folded.vertexX;
    m.linkedY = folded.vertexY;
    m.linkedZ = folded.vertexZ;
    QTemporaryDir dir;
    writeCoordinates(dir.filePath("v.bin"), folded);
    QFile t(dir.filePath("t.bin"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write(reinterpret_cast<const char*>(m.triangles.data()), qint64(m.triangles.size()) * 4);
    t.close();
    // The triangle areas are summed and turned into the radius of a sphere of equal area, r =
    // sqrt(A / (4 * pi)): an area of about 125664 gives 100. The shifted centre of the linked mesh
    // must not matter, since areas do not depend on position.
    const std::vector<double> ref = referenceNumbers(
        QStringLiteral("import sys, numpy as np\n"
                       "v = np.fromfile(sys.argv[1], '<f4').reshape(-1, 3).astype(float)\n"
                       "t = np.fromfile(sys.argv[2], '<i4').reshape(-1, 3)\n"
                       "a = 0.5 * np.linalg.norm(np.cross(v[t[:, 1]] - v[t[:, 0]], v[t[:, 2]] - v[t[:, 0]]), axis=1).sum()\n"
                       "print(np.sqrt(a / (4 * np.pi)))\n"),
        {dir.filePath("v.bin"), dir.filePath("t.bin")});
    ASSERT_EQ(ref.size(), 1u);
    EXPECT_NEAR(computePotentialSphereRadius(scene), ref[0], 1e-3);
    EXPECT_NEAR(ref[0], 100, 0.5);  // the icosphere's area is just below the sphere's
}

TEST(SphereMapMask, MarksTheCellsOfThePatchVertices)
{
    SurfaceScene scene;
    scene.placeBuiltMesh(icosphere(3), false);
    SurfaceMesh& m = *scene.current();
    scene.morphing.maskSelector = 0;
    prepareSphereMapMaskFromPOI(scene);
    EXPECT_EQ(scene.morphing.maskSelector, -1);  // no patch store
    MeshPatchesOfInterest& p = ensurePatches(m);
    // Vertex 100000 lies beyond the end of this mesh and must be skipped, not used as an index.
    // That leaves two vertices, hence the two marked cells expected below.
    ASSERT_TRUE(p.appendPOI(QStringLiteral("a"), {0, 5, 100000}));
    // The first call set the selector to -1, so the patch has to be selected again.
    scene.morphing.maskSelector = 0;
    scene.morphing.alignmentSphereRadius = 80;
    prepareSphereMapMaskFromPOI(scene);
    const AlignmentState& a = alignmentStateOf(scene);
    ASSERT_EQ(a.gridMask.size(), size_t(kSphereGridCells));
    EXPECT_EQ(std::count(a.gridMask.begin(), a.gridMask.end(), 1), 2);
    // The count alone would accept any two cells, so the cell of vertex 5 is worked out again,
    // with the same centre and radius as the mask.
    const SphericalAngles g = sphericalAnglesOf(m.vertexX[5], m.vertexY[5], m.vertexZ[5], {128, 128, 128}, 80);
    EXPECT_EQ(a.gridMask[size_t(nearestSphereGridCell(g.theta, g.phi))], 1);
}

TEST(CoordinateCircles, TwoGroupsOnTheSphereWithoutTouchingHeadPoints)
{
    SurfaceScene scene;
    scene.placeBuiltMesh(icosphere(3, 70), false);
    createCoordCirclesAsFibers(scene);
    const FiberStore& f = FiberStore::of(scene);
    // Must hold before the groups are indexed.
    ASSERT_EQ(f.nrOfFiberGroups(), 2);
    EXPECT_EQ(f.fiberGroups[0].nrOfFibers(), 5);
    EXPECT_EQ(f.fiberGroups[1].nrOfFibers(), 12);
    EXPECT_EQ(f.fiberGroups[0].fibers[0].nrOfPoints(), 73);
    EXPECT_EQ(f.fiberGroups[1].fibers[0].nrOfPoints(), 37);
    // Only the distance from the centre is tested, against the radius found in the scene after the
    // call, so the check does not depend on the angles at which the circles are placed.
    const Point3D p = f.fiberGroups[1].fibers[3].point(9);
    EXPECT_NEAR(std::hypot(p.x - 128, p.y - 128, p.z - 128), scene.morphing.alignmentSphereRadius, 1e-3);
    EXPECT_EQ(f.fiberCoordsType, 1);
    EXPECT_EQ(f.fiberDisplayMode, 2);
}
