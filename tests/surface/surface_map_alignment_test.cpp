// Aligning subjects' surface maps through sphere-to-sphere mappings of a
// fake mapping interface: identity and permuted mappings, the checks before
// any map changes, and failures inside the run that change no map; and the
// mappings read from S2S and SSM files.

#include "foundation/recording_feedback.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/surface_map_alignment.h"
#include "surface/maps/surface_map_alignment_files.h"
#include "surface/mesh/surface_mesh.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serves mappings from memory, so a test can hand the aligner any table or mapping, broken ones
// included, without writing real SSM contents.
class FakeMappings : public SphereToSphereMappings
{
public:
    QHash<QString, QString> table;
    QHash<QString, std::vector<int>> files;
    // Counts every request, also the refused ones, since it is raised before the check.
    int reads = 0;
    // Succeeds for any path and never opens it, so a complaint about the S2S file in tests with
    // this class comes from the aligner itself.
    bool loadSubjectsToSsm(SurfaceMesh&, const QString&, QHash<QString, QString>& t, QString&) override
    {
        t = table;
        return true;
    }
    bool readSsm(const QString& path, int n, std::vector<int>& mapping, QString& why) override
    {
        ++reads;
        // The order matters: files[path] on a missing key would insert an empty mapping. Only the
        // length is checked, not the entries, so an index outside the mesh passes here and is left
        // for the aligner to find.
        if (!files.contains(path) || int(files[path].size()) != n) {
            why = QStringLiteral("wrong vertex count");
            return false;
        }
        mapping = files[path];
        return true;
    }
};

// Each value tells where it came from: the tens give the map, the units the vertex. Vertex 2 of
// the second map holds 10 * 2 + 2 = 22, so a moved value can be traced to its source.
SurfaceMesh meshWithMaps(const QStringList& names)
{
    SurfaceMesh mesh;
    mesh.nrOfVertices = 4;
    std::vector<SurfaceMap> maps = newSurfaceMaps(0, int(names.size()), false, 4);
    for (int k = 0; k < names.size(); ++k) {
        maps[size_t(k)].smpMapName = names[k];
        for (int v = 0; v < 4; ++v)
            maps[size_t(k)].smpData[size_t(v)] = float(10 * (k + 1) + v);
    }
    appendSurfaceMaps(mesh, std::move(maps));
    // The name of the aligned output is derived from this one.
    surfaceMapsOf(mesh)->smpFileName = QStringLiteral("/data/thick.smp");
    return mesh;
}

// An empty file is enough: the fake supplies the contents by path, and the file only has to exist
// for checks made on disk.
QString touch(const QTemporaryDir& dir, const QString& name)
{
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    return f.fileName();
}

}  // namespace

TEST(SurfaceMapAlignment, IdentityAndPermutedMappings)
{
    QTemporaryDir dir;
    FakeMappings fake;
    const QString s2s = touch(dir, QStringLiteral("a.s2s"));
    fake.table = {{QStringLiteral("S01"), touch(dir, QStringLiteral("s01.ssm"))},
                  {QStringLiteral("S02"), touch(dir, QStringLiteral("s02.ssm"))}};
    fake.files[fake.table[QStringLiteral("S01")]] = {0, 1, 2, 3};
    // Entry v names the vertex whose value moves to v: {20, 21, 22, 23} becomes {23, 22, 20, 21}.
    // This permutation is not its own inverse; applied the wrong way round it would give {22, 23,
    // 21, 20}, so the test also fixes the direction.
    fake.files[fake.table[QStringLiteral("S02")]] = {3, 2, 0, 1};
    SurfaceMesh mesh = meshWithMaps({QStringLiteral("Subject S01: thickness"), QStringLiteral("Subject S02: thickness"),
                                     QStringLiteral("Subject S02: curvature")});
    const SurfaceMapAlignment a = alignSurfaceMapsToSpheres(mesh, s2s, fake);
    ASSERT_TRUE(a.aligned) << a.message.toStdString();
    const SurfaceMapSet& set = *surfaceMapsOf(mesh);
    EXPECT_EQ(set.maps[0].smpData, (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(set.maps[1].smpData, (std::vector<float>{23, 22, 20, 21}));
    EXPECT_EQ(set.maps[2].smpData, (std::vector<float>{33, 32, 30, 31}));
    EXPECT_EQ(a.outputName, QStringLiteral("/data/thick_ALIGNED.smp"));
    // Three maps but two reads: the second map of S02 follows the first and uses the mapping
    // already read.
    EXPECT_EQ(fake.reads, 2);
}

TEST(SurfaceMapAlignment, FailuresChangeNoMap)
{
    QTemporaryDir dir;
    const QString s2s = touch(dir, QStringLiteral("a.s2s"));
    const QString s01 = touch(dir, QStringLiteral("s01.ssm")), s02 = touch(dir, QStringLiteral("s02.ssm"));
    struct Case {
        QStringList names;
        QHash<QString, QString> table;
        std::vector<int> s02Mapping;
        QString s2sFile;
        const char* message;
    };
    // Apart from the last two, the cases start with a map that could be aligned and fail on a
    // later one. In the fourth, index 4 is one past the last of 4 vertices; the fake accepts it,
    // so the failure comes only while the maps are being aligned.
    const std::vector<Case> cases = {
        {{"Subject S01: t", "Subject S02: t", "mean thickness"}, {{"S01", s01}, {"S02", s02}}, {3, 2, 1, 0}, s2s,
         "Map \"mean thickness\" names no subject"},
        {{"Subject S01: t", "Subject S03: t"}, {{"S01", s01}, {"S02", s02}}, {3, 2, 1, 0}, s2s,
         "Can not open SSMFile: \"\" for subject \"S03\""},
        {{"Subject S01: t", "Subject S02: t"}, {{"S01", s01}, {"S02", s02}}, {3, 2, 1}, s2s,
         "Can not read SSMFile"},
        {{"Subject S01: t", "Subject S02: t"}, {{"S01", s01}, {"S02", s02}}, {3, 2, 1, 4}, s2s,
         "non-existing vertex index in map \"Subject S02: t\""},
        {{"Subject S01: t"}, {{"S01", s01}}, {}, dir.filePath(QStringLiteral("none.s2s")), "Can not open S2SFile"},
        {{"thickness"}, {{"S01", s01}}, {}, s2s, "Could not retrieve subject ID's"},
    };
    for (const Case& c : cases) {
        FakeMappings fake;
        fake.table = c.table;
        // Not the identity on purpose: a first map written too early would turn from {10, 11, 12,
        // 13} into {11, 10, 13, 12} and be noticed.
        fake.files[s01] = {1, 0, 3, 2};
        fake.files[s02] = c.s02Mapping;
        SurfaceMesh mesh = meshWithMaps(c.names);
        // A deep copy of the whole set, as the run gets the mesh itself to change.
        const SurfaceMapSet before = *surfaceMapsOf(mesh);
        const SurfaceMapAlignment a = alignSurfaceMapsToSpheres(mesh, c.s2sFile, fake);
        EXPECT_FALSE(a.aligned) << c.message;
        EXPECT_TRUE(a.message.contains(QLatin1String(c.message))) << a.message.toStdString();
        for (size_t k = 0; k < before.maps.size(); ++k)
            EXPECT_EQ(surfaceMapsOf(mesh)->maps[k].smpData, before.maps[k].smpData) << c.message;
    }
}

TEST(SurfaceMapAlignment, MappingsReadFromS2SAndSsmFiles)
{
    QTemporaryDir dir;
    QString why;
    const QString s01 = dir.filePath(QStringLiteral("s01.ssm")), s02 = dir.filePath(QStringLiteral("s02.ssm"));
    // The same permutation as in the test with the fake, so real files must lead to the same
    // values.
    const int permuted[4] = {3, 2, 0, 1};
    ASSERT_TRUE(saveIdentitySSMFile(4, s01, why)) << why.toStdString();
    ASSERT_TRUE(saveSphereToSphereMapping(s02, permuted, 4, 4, why)) << why.toStdString();
    CortexAlignementInfo info(nullptr);
    info.m_SubjectToSSMFile = {{QStringLiteral("S01"), s01}, {QStringLiteral("S02"), s02}};
    const QString s2s = dir.filePath(QStringLiteral("group.s2s"));
    ASSERT_TRUE(info.saveSubjectsToSSMMappingFile(s2s, why)) << why.toStdString();

    RecordingFeedback rec;
    FileSphereToSphereMappings files;
    SurfaceMesh mesh = meshWithMaps({QStringLiteral("Subject S01: thickness"), QStringLiteral("Subject S02: thickness")});
    const SurfaceMapAlignment a = alignSurfaceMapsToSpheres(mesh, s2s, files);
    ASSERT_TRUE(a.aligned) << a.message.toStdString();
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[0].smpData, (std::vector<float>{10, 11, 12, 13}));
    EXPECT_EQ(surfaceMapsOf(mesh)->maps[1].smpData, (std::vector<float>{23, 22, 20, 21}));
    // The mesh keeps the loaded assignment and the mapping of the last map.
    const auto* kept = dynamic_cast<const CortexAlignementInfo*>(mesh.alignmentInfo.get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->m_SubjectToSSMFile.size(), 2u);
    ASSERT_NE(sphereMappingOf(mesh), nullptr);
    EXPECT_EQ(sphereMappingOf(mesh)->fileName, s02);
    EXPECT_EQ(sphereMappingOf(mesh)->entries, (std::vector<int>{3, 2, 0, 1}));

    // A mapping for another vertex count is refused by the reader; no map changes.
    ASSERT_TRUE(saveIdentitySSMFile(5, s02, why));
    SurfaceMesh other = meshWithMaps({QStringLiteral("Subject S01: t"), QStringLiteral("Subject S02: t")});
    // The S2S file still names the same path, which now holds 5 entries for a mesh of 4 vertices.
    // The reader object is the one from the first run, so reusing its earlier mapping for that
    // path would wrongly succeed here.
    const SurfaceMapAlignment refused = alignSurfaceMapsToSpheres(other, s2s, files);
    EXPECT_FALSE(refused.aligned);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Number of expected vertices")));
    EXPECT_TRUE(refused.message.isEmpty()) << "the reader's warning is the only one";
    EXPECT_EQ(sphereMappingOf(other), nullptr) << "nothing aligned, no mapping kept";
    EXPECT_EQ(surfaceMapsOf(other)->maps[0].smpData, (std::vector<float>{10, 11, 12, 13}));

    QHash<QString, QString> table;
    // Called directly, because the aligner refuses a missing S2S file itself and would not get as
    // far as this reader.
    EXPECT_FALSE(files.loadSubjectsToSsm(other, dir.filePath(QStringLiteral("none.s2s")), table, why));
    EXPECT_TRUE(table.isEmpty());
}
