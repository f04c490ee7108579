// Curvature and shape averages through identity and permuted SSM files
// against numpy; refused subjects; mesh-to-mesh blending, hole filling and
// frames; patch copying (gathering rules, names, the sphere variant on the
// scene, a refused mapping).

#include "foundation/recording_feedback.h"
#include "surface/alignment/alignment_state.h"
#include "surface/alignment/curvature_averages.h"
#include "surface/alignment/mesh_to_mesh.h"
#include "surface/alignment/patch_copy.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/smp_file.h"
#include "surface/mesh/color_codes.h"
#include "surface/mesh/srf_file.h"
#include "surface/patches/mesh_patches.h"
#include "surface/patches/poi_file.h"
#include "tests/support/python_reference.h"
#include "tests/surface/alignment_test_support.h"
#include "tests/surface/mesh_test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <numeric>
#include <random>

namespace {

// Equals 10 * 4^5 + 2, the vertex count of icosphere(5), so mappings of this length fit the
// spheres the tests build with that call.
constexpr int kStandardVertices = 10242;  // the low-resolution standard sphere

// The same seed gives the same order within one build, but std::shuffle may order differently in
// another standard library. Tests therefore compare against the returned vector and not against
// fixed indices.
std::vector<int> permutation(int n, unsigned seed)
{
    std::vector<int> p(static_cast<size_t>(n));
    std::iota(p.begin(), p.end(), 0);
    std::mt19937 rng(seed);
    std::shuffle(p.begin(), p.end(), rng);
    return p;
}

// A subject folder with its SMP of `maps` random maps and its SSM file.
struct Subject
{
    QString smp, ssm;
    // values[k][v] is map k at the subject's own vertex v. The vertex v of the standard sphere
    // takes values[k][map[v]], so `map` is read from the standard sphere to the subject.
    std::vector<std::vector<float>> values;
    std::vector<int> map;
};

// The SMP has the 10242 values per map of icosphere(5) whatever the length of `map`, while the SSM
// file states map.size() for both of its spheres. A shorter `map` thus gives a subject whose two
// files disagree, which the refusal test uses.
Subject writeSubject(const QTemporaryDir& dir, int i, int maps, const std::vector<int>& map)
{
    Subject s;
    QDir(dir.path()).mkpath(QStringLiteral("s%1").arg(i));
    // One arg() call replaces both %1 markers, so subject 1 gets s1/s1_SPH_CURVATURE.smp.
    s.smp = dir.filePath(QStringLiteral("s%1/s%1_SPH_CURVATURE.smp").arg(i));
    s.ssm = dir.filePath(QStringLiteral("s%1/S%1_SPH_GROUPALIGNED.ssm").arg(i));
    s.map = map;
    SurfaceMesh m = icosphere(5);
    // Each subject has its own seed; with equal values in two subjects a mix-up between them would
    // go unseen.
    std::mt19937 rng(unsigned(17 + i));
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<std::function<float(float, float, float)>> f;
    // The functions ignore the position and draw the next random number. They hold references to
    // `u` and `rng`, so they must not be used after this function returns.
    for (int k = 0; k < maps; ++k)
        f.push_back([&](float, float, float) { return u(rng); });
    giveMaps(m, f);
    // The values are read back from the mesh, so the tests need not know in which order giveMaps
    // drew them. The loop's `map` hides the parameter only inside the loop; the SSM file below is
    // written from the parameter.
    for (const SurfaceMap& map : surfaceMapsOf(m)->maps)
        s.values.push_back(map.smpData);
    QString why;
    EXPECT_TRUE(writeSmpFile(s.smp, *surfaceMapsOf(m), m.nrOfVertices, why)) << why.toStdString();
    EXPECT_TRUE(saveSphereToSphereMapping(s.ssm, map.data(), int(map.size()), int(map.size()), why));
    return s;
}

// Writes the rows one after another without a header, in the machine's byte order, which the
// Python side reads as little-endian '<f4'. The file is closed when `f` goes, so it is complete
// before Python starts. A failed open ends only this helper, not the calling test.
void writeFloats(const QString& path, const std::vector<std::vector<float>>& rows)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    for (const auto& r : rows)
        f.write(reinterpret_cast<const char*>(r.data()), qint64(r.size()) * 4);
}

// The member order matters: `ops` and `a` refer to `scene`, which must be built before them. The
// low resolution makes the averages expect spheres of 10242 vertices, as writeSubject makes them.
struct AverageScene
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    SurfaceScene scene;
    SceneAlignmentOps ops{scene};
    AlignmentState& a = alignmentStateOf(scene);
    AverageScene() { a.lowResolution = true; }
};

}  // namespace

TEST(CurvatureAverages, MeanThroughIdentityAndPermutedMappingsMatchesNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    AverageScene t;
    std::vector<int> identity(static_cast<size_t>(kStandardVertices));
    std::iota(identity.begin(), identity.end(), 0);
    // The first subject keeps its vertex order and the second is shuffled, so an average that
    // ignored the mappings or applied them the wrong way round would miss the reference.
    const Subject s1 = writeSubject(t.dir, 1, 2, identity), s2 = writeSubject(t.dir, 2, 2, permutation(kStandardVertices, 5));
    // File and mapping belong together by their position in the two lists.
    t.a.averageFiles = {s1.smp, s2.smp};
    t.a.averageMappings = {s1.ssm, s2.ssm};
    ASSERT_TRUE(averageCurvatureOfSpheres(t.ops)) << t.rec.lastMessageText().toStdString();
    // The order subject, map, vertex is what reshape(2, 2, -1) expects: v[1, 0] is the first map
    // of the second subject.
    writeFloats(t.dir.filePath("v.bin"), {s1.values[0], s1.values[1], s2.values[0], s2.values[1]});
    QFile p(t.dir.filePath("p.bin"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write(reinterpret_cast<const char*>(s2.map.data()), qint64(s2.map.size()) * 4);
    // Closing flushes the buffered bytes; Python could otherwise read a file cut short.
    p.close();
    // Python prints one line per map. The means lie between -1 and 1, so seven significant digits
    // lose at most 5e-8, well below the tolerance of 1e-6.
    const std::vector<std::vector<double>> ref = referenceLines(
        QStringLiteral("import sys, numpy as np\n"
                       "v = np.fromfile(sys.argv[1], '<f4').reshape(2, 2, -1)\n"
                       "p = np.fromfile(sys.argv[2], '<i4')\n"
                       "for k in range(2):\n"
                       "    print(' '.join('%.7g' % x for x in (v[0, k] + v[1, k][p]) / 2))\n"),
        {t.dir.filePath("v.bin"), t.dir.filePath("p.bin")});
    ASSERT_EQ(ref.size(), 2u);
    const SurfaceMapSet& mean = *surfaceMapsOf(t.scene.meshes[0]);
    for (size_t k = 0; k < 2; ++k)
        for (int v = 0; v < kStandardVertices; ++v)
            ASSERT_NEAR(mean.maps[k].smpData[size_t(v)], ref[k][size_t(v)], 1e-6) << k << " " << v;
}

TEST(CurvatureAverages, AllSubjectsOnOneSphereKeepTheirFourMapsAndShowTheSecondLevel)
{
    AverageScene t;
    std::vector<Subject> s;
    for (int i = 1; i <= 3; ++i)
        s.push_back(writeSubject(t.dir, i, 4, permutation(kStandardVertices, unsigned(i))));
    for (const Subject& x : s) {
        t.a.averageFiles << x.smp;
        t.a.averageMappings << x.ssm;
    }
    ASSERT_TRUE(createProbabilityCurvatureMapOfSpheres(t.ops)) << t.rec.lastMessageText().toStdString();
    const QString smp = t.dir.filePath("AlignedCurvatureMaps_3_Subjects.smp");
    EXPECT_TRUE(QFile::exists(t.dir.filePath("AlignedCurvatureMaps_3_Subjects.srf")));
    const SurfaceMapSet& maps = *surfaceMapsOf(*t.scene.current());
    // Three subjects with four maps each are kept side by side and not averaged: 3 * 4 = 12.
    ASSERT_EQ(maps.smpNrOfMaps(), 12);
    // Maps lie subject by subject, so the second map of subject i has index 4 * i + 1: 1, 5 and 9.
    EXPECT_EQ(maps.smpShownMaps, (std::vector<int>{1, 5, 9}));
    EXPECT_EQ(maps.smpFileName, smp);
    // Values are only moved between vertices, never averaged, so exact equality holds. The first,
    // an inner and the last vertex are sampled for each map.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 4; ++k)
            for (int v : {0, 77, kStandardVertices - 1})
                EXPECT_EQ(maps.maps[size_t(4 * i + k)].smpData[size_t(v)],
                          s[size_t(i)].values[size_t(k)][size_t(s[size_t(i)].map[size_t(v)])]);
}

TEST(CurvatureAverages, RefusedSubjectsStopBeforeAnyValueIsUsed)
{
    AverageScene t;
    std::vector<int> identity(static_cast<size_t>(kStandardVertices));
    std::iota(identity.begin(), identity.end(), 0);
    const Subject good = writeSubject(t.dir, 1, 4, identity), three = writeSubject(t.dir, 2, 3, identity);
    // Ten entries describe a sphere of 10 vertices, while this subject's SMP has 10242 values per
    // map.
    const Subject shortMap = writeSubject(t.dir, 3, 4, std::vector<int>(10, 0));
    struct Case
    {
        const char* name;
        QStringList smps, ssms;
        std::function<bool(AlignmentSceneOps&)> run;
        // Only a part of the message, enough to tell which subject or which list was refused.
        const char* message;
    };
    // The bad subject is second in the first two cases and first in the third, so a message with a
    // fixed number would fail. The last case gives two files but a single mapping.
    const Case cases[] = {
        {"three maps", {good.smp, three.smp}, {good.ssm, three.ssm}, createProbabilityCurvatureMapOfSpheres,
         "subject 2"},
        {"mapping of another sphere", {good.smp, shortMap.smp}, {good.ssm, shortMap.ssm}, averageCurvatureOfSpheres,
         "subject 2"},
        {"shape with a mapping of another sphere", {good.smp, good.smp}, {shortMap.ssm, good.ssm},
         averageShapeOfFoldedSpheres, "subject 1"},
        {"missing mapping", {good.smp, good.smp}, {good.ssm}, averageCurvatureOfSpheres, "one sphere-to-sphere"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this a message left by the case before could satisfy the check.
        t.rec.clear();
        t.a.averageFiles = c.smps;
        t.a.averageMappings = c.ssms;
        EXPECT_FALSE(c.run(t.ops));
        EXPECT_TRUE(t.rec.hasMessageContaining(QString::fromLatin1(c.message))) << t.rec.lastMessageText().toStdString();
    }
}

TEST(ShapeAverage, TwoFoldedMeshesGiveTheirMeanOnTheStandardTopology)
{
    AverageScene t;
    SurfaceMesh a = icosphere(5, 70), b = icosphere(5, 90);
    // With this mapping vertex v of the mean lies halfway between vertex v of `a` and vertex
    // perm[v] of `b`.
    const std::vector<int> perm = permutation(kStandardVertices, 9);
    QString why;
    ASSERT_TRUE(writeSrfFile(t.dir.filePath("a.srf"), a, why)) << why.toStdString();
    ASSERT_TRUE(writeSrfFile(t.dir.filePath("b.srf"), b, why));
    std::vector<int> identity(static_cast<size_t>(kStandardVertices));
    std::iota(identity.begin(), identity.end(), 0);
    ASSERT_TRUE(saveSphereToSphereMapping(t.dir.filePath("a.ssm"), identity.data(), kStandardVertices, kStandardVertices, why));
    ASSERT_TRUE(saveSphereToSphereMapping(t.dir.filePath("b.ssm"), perm.data(), kStandardVertices, kStandardVertices, why));
    // Selects the shape branch of the common entry called below; the files are then read as meshes
    // and not as SMPs.
    t.a.averageShape = true;
    t.a.averageFiles = {t.dir.filePath("a.srf"), t.dir.filePath("b.srf")};
    t.a.averageMappings = {t.dir.filePath("a.ssm"), t.dir.filePath("b.ssm")};
    ASSERT_TRUE(averageCurvatureSMPOrShapeOfSpheres(t.ops)) << t.rec.lastMessageText().toStdString();
    const SurfaceMesh& mean = *t.scene.current();
    for (int v : {0, 1, 500, kStandardVertices - 1}) {
        const size_t w = size_t(perm[size_t(v)]);
        EXPECT_NEAR(mean.vertexX[size_t(v)], (a.vertexX[size_t(v)] + b.vertexX[w]) / 2, 1e-4);
        EXPECT_NEAR(mean.vertexZ[size_t(v)], (a.vertexZ[size_t(v)] + b.vertexZ[w]) / 2, 1e-4);
    }
    // A mesh of another size is named and stops the average.
    ASSERT_TRUE(writeSrfFile(t.dir.filePath("b.srf"), icosphere(4), why));
    // The lists still name b.srf, which now holds the 2562 vertices of icosphere(4). The shape
    // average is called directly here, without the common entry.
    EXPECT_FALSE(averageShapeOfFoldedSpheres(t.ops));
    EXPECT_TRUE(t.rec.hasMessageContaining(QStringLiteral("Wrong number of vertices in loaded mesh file: ") +
                                           t.dir.filePath("b.srf")));
}

TEST(MeshToMesh, BlendsPackedAndCurvatureColours)
{
    SurfaceMesh first, second;
    second.convexColor = {1, 1, 1, 1};
    // The top byte 0x3F stays as it is and the three colour bytes are mixed with the second mesh's
    // white: 0x00 becomes 127.5, cut to 0x7F, and 0xFF stays 0xFF.
    EXPECT_EQ(blendColorCodes(0x3F0000FF, first, 0, second, 0.5f), 0x3F7F7FFF);
    EXPECT_EQ(blendColorCodes(0x3F0000FF, first, 0, second, 0.0f), 0x3F0000FF);
    EXPECT_EQ(blendColorCodes(0x3F0000FF, first, 0, second, 1.0f), 0x3FFFFFFF);
}

TEST(MeshToMesh, HolesTakeTheirFirstAssignedNeighbourAndLargeIndicesStayAssigned)
{
    // More vertices than the standard sphere: indices above 40961 are valid.
    const SurfaceMesh mesh = icosphere(7);
    // icosphere(7) has 10 * 4^7 + 2 = 163842 vertices, so 50000 and 60000 are real indices here.
    const int n = mesh.nrOfVertices;
    std::vector<int> forward(static_cast<size_t>(n));
    std::iota(forward.begin(), forward.end(), 0);
    forward[0] = forward[1] = 50000;  // the later one, 1, wins 50000; nothing maps to 1
    // Vertex 0 would have lost its only source with the line above; this gives it 50000, so that
    // vertex 1 is the only hole.
    forward[50000] = 0;
    int nonMapped = 0, failed = 0;
    const std::vector<int> inverse = invertAndFillMapping(forward, mesh, nonMapped, failed);
    EXPECT_EQ(inverse[50000], 1);
    EXPECT_EQ(inverse[0], 50000);
    EXPECT_EQ(inverse[60000], 60000);
    EXPECT_EQ(nonMapped, 1);
    EXPECT_EQ(failed, 0);
    // Since 1 is the only hole, its first neighbour is assigned, and the fill must take exactly
    // that neighbour's value.
    EXPECT_EQ(inverse[1], inverse[size_t(mesh.neighbors->ring(1)[0])]);
    // A vertex without any assigned neighbour goes to 0 and counts as failed.
    const SurfaceMesh pair = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {9, 9, 9}}, {{0, 1, 2}});
    // Targets 0 and 1 swap, and target 2 is claimed by 2 and then by 3, so 3 wins. Nothing maps to
    // 3, which lies in no triangle and has no neighbour to copy from. The counters come in as 1
    // and 0 and must be set anew, not added to.
    const std::vector<int> filled = invertAndFillMapping({1, 0, 2, 2}, pair, nonMapped, failed);
    EXPECT_EQ(filled, (std::vector<int>{1, 0, 3, 0}));
    EXPECT_EQ(nonMapped, 1);
    EXPECT_EQ(failed, 1);
}

TEST(MeshToMesh, FramesGoToTheSecondMeshAndBackThroughTheSecondMapping)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    RecordingAlignmentOps ops;
    const SurfaceMesh small = icosphere(3, 50), large = icosphere(3, 90);
    // Meshes are served by name, so m1.srf and m2.srf need not exist on disk. Each load gets a
    // copy, which leaves `small` and `large` unchanged for the comparisons below.
    ops.meshFor = [&](const QString& f) { return copyOfGeometry(f.endsWith("2.srf") ? large : small); };
    const int n = small.nrOfVertices;
    std::vector<int> reversed(static_cast<size_t>(n));
    // Vertex 0 goes to n - 1 = 641, so a morph that ignored the second mapping would end at
    // another place of the large sphere.
    for (int v = 0; v < n; ++v)
        reversed[size_t(v)] = n - 1 - v;
    QString why;
    ASSERT_TRUE(saveSphereToSphereMapping(dir.filePath("m2.ssm"), reversed.data(), n, n, why));
    std::vector<float> x;
    // The callback runs once per frame and notes where vertex 0 is at that moment.
    morphMeshToMesh(ops, "m1.srf", "m2.srf", "", dir.filePath("m2.ssm"),
                    [&] { x.push_back(ops.scene().meshes[0].vertexX[0]); });
    // The start, 100 steps to the second mesh and 100 steps back make 201 frames, with the second
    // mesh reached at index 100.
    ASSERT_EQ(x.size(), 201u);
    EXPECT_FLOAT_EQ(x[0], small.vertexX[0]);
    EXPECT_NEAR(x[100], large.vertexX[size_t(n - 1)], 1e-3);
    EXPECT_NEAR(x[200], small.vertexX[0], 1e-3);
    // The first mesh is loaded again at the end, so the scene is left with the file's geometry and
    // not with the last blended frame.
    EXPECT_EQ(ops.calls.last(), QStringLiteral("loadMesh m1.srf"));
}

TEST(PatchCopy, GatheringKeepsEveryPatchAndTheHighestIndexWins)
{
    RecordingFeedback rec;
    SurfaceMesh giverMesh = icosphere(3);
    MeshPatchesOfInterest& giver = ensurePatches(giverMesh);
    ASSERT_TRUE(giver.appendPOI("a", {1, 3}));
    ASSERT_TRUE(giver.appendPOI("empty", {}));
    ASSERT_TRUE(giver.appendPOI("c", {3, 4}));
    giver.m_ColorR[2] = 200;
    MeshPatchesOfInterest out;
    // Entry j names the giver's vertex for receiver vertex j. Vertex 0 takes 3, which lies in "a"
    // and "c", and goes to "c", the later patch; 1 takes 4 and joins "c"; 2 takes 1 and joins "a".
    // The entries 0, -1 and 99 lie in no patch.
    ASSERT_TRUE(gatherCopiedPatches(giver, 6, {3, 4, 1, 0, -1, 99}, out));
    EXPECT_EQ(out.m_NrOfPOIs, 3);
    EXPECT_EQ(out.m_POINames, (QStringList{"a", "empty", "c"}));
    EXPECT_EQ(out.verticesOf(0), (std::vector<std::int32_t>{2}));
    EXPECT_TRUE(out.verticesOf(1).empty());
    EXPECT_EQ(out.verticesOf(2), (std::vector<std::int32_t>{0, 1}));
    // Each offset is where a patch starts in the joined vertex list: "a" has one vertex, so
    // "empty" and "c" both start at 1. There is no closing entry for the end.
    EXPECT_EQ(out.m_VertexOffsets, (std::vector<std::int32_t>{0, 1, 1}));
    EXPECT_EQ(out.m_ColorR[2], 200);
    EXPECT_TRUE(out.m_Modified);
}

TEST(PatchCopy, OutputNamesOfBothVariants)
{
    // Both variants write to the mesh's folder, but only this one puts the mesh's name in front.
    // Under the sphere variant, spheres of one folder share one output name per atlas.
    EXPECT_EQ(copiedPoiNameForMesh("/data/S1_LH_SPH.srf", "/atlas/Atlas_LH.poi"),
              QStringLiteral("/data/S1_LH_SPH_Atlas_LH_Copied.poi"));
    EXPECT_EQ(copiedPoiNameForSphere("/data/S1_SPH.srf", "/atlas/Atlas_LH.poi"), QStringLiteral("/data/Atlas_LH_Copied.poi"));
}

TEST(PatchCopy, AtlasPatchesReachTheSubjectSphereThroughItsMapping)
{
    RecordingFeedback rec;
    QTemporaryDir dir;
    SurfaceScene scene;
    SceneAlignmentOps ops(scene);
    SurfaceMesh atlas = icosphere(3);
    const int n = atlas.nrOfVertices;
    MeshPatchesOfInterest& p = ensurePatches(atlas);
    ASSERT_TRUE(p.appendPOI("V1", {0, 1, 2, 3}));
    ASSERT_TRUE(p.appendPOI("MT", {10, 11}));
    const QString poi = dir.filePath("Atlas_LH.poi"), sphere = dir.filePath("S1_SPH.srf");
    QString why;
    ASSERT_TRUE(savePOIFile(atlas, poi));
    ASSERT_TRUE(writeSrfFile(sphere, icosphere(3), why));
    // Entry j is the atlas vertex for vertex j of the subject's sphere.
    const std::vector<int> perm = permutation(n, 3);
    ASSERT_TRUE(saveSphereToSphereMapping(dir.filePath("S1_SPH_INV.ssm"), perm.data(), n, n, why));
    ASSERT_TRUE(copyPOIsFromTargetSphere(ops, poi, sphere, dir.filePath("S1_SPH_INV.ssm")))
        << rec.lastMessageText().toStdString();
    ASSERT_EQ(scene.meshCount, 1);
    const MeshPatchesOfInterest* copied = patchesOf(*scene.current());
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->m_POIFileName, dir.filePath("Atlas_LH_Copied.poi"));
    std::vector<std::int32_t> v1;
    // "V1" holds atlas vertices 0 to 3, so the subject vertices mapped to those form the copied
    // patch, in rising order. As a permutation hits each atlas vertex once, "MT" keeps its two
    // vertices.
    for (int j = 0; j < n; ++j)
        if (perm[size_t(j)] <= 3)
            v1.push_back(j);
    EXPECT_EQ(copied->verticesOf(0), v1);
    EXPECT_EQ(copied->verticesOf(1).size(), 2u);

    // A mapping of another sphere stops the copy after its message: nothing is written.
    QFile::remove(dir.filePath("Atlas_LH_Copied.poi"));
    ASSERT_TRUE(saveSphereToSphereMapping(dir.filePath("bad.ssm"), perm.data(), 10, 10, why));
    // The mapping has 10 entries for a sphere of 642 vertices.
    EXPECT_FALSE(copyPOIsFromTargetSphere(ops, poi, sphere, dir.filePath("bad.ssm")));
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Number of expected vertices does not match")));
    EXPECT_FALSE(QFile::exists(dir.filePath("Atlas_LH_Copied.poi")));
    EXPECT_EQ(scene.meshCount, 1);
}
