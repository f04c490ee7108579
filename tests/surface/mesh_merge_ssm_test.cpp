// Merging meshes with their sphere-to-sphere mappings: the merged mapping
// lays the meshes' mappings end to end in the merge order, each moved by its
// mesh's vertex offset, and is written as an SSM file that a small Python
// reader checks, and their time courses take the first mesh's TR (in the
// record and in the MTC file's header, read in Python) and the last mesh's
// protocol; a mesh without a mapping of its own size refuses the merge
// before the scene changes.

#include "foundation/recording_feedback.h"
#include "protocols/prt_file.h"
#include "surface/alignment/ssm_file.h"
#include "surface/maps/mesh_time_course.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/scene/surface_scene.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

class MergeSsm : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(scene.createSurface("1280", 40, 128, 128, 128, false));
        ASSERT_TRUE(scene.createSurface("5120", 40, 228, 128, 128, true));
        ASSERT_EQ(scene.meshCount, 2);
        n0 = scene.meshes[0].nrOfVertices;
        n1 = scene.meshes[1].nrOfVertices;
        // Mesh 0 points each vertex at the next one, mesh 1 reverses its vertices.
        give(0, [this](int i) { return (i + 1) % n0; });
        give(1, [this](int i) { return n1 - 1 - i; });
    }
    template <typename F>
    void give(int mesh, F entry)
    {
        auto mapping = std::make_unique<SphereMapping>();
        for (int i = 0; i < scene.meshes[size_t(mesh)].nrOfVertices; ++i)
            mapping->entries.push_back(entry(i));
        mapping->fileName = dir.filePath(QStringLiteral("m%1.ssm").arg(mesh));
        scene.meshes[size_t(mesh)].sphereMapping = std::move(mapping);
    }
    QTemporaryDir dir;
    RecordingFeedback rec;
    SurfaceScene scene;
    MeshTimeCourseService& service = MeshTimeCourseService::of(scene);
    int n0 = 0, n1 = 0;
};

}  // namespace

TEST_F(MergeSsm, MappingsJoinInMergeOrderAndAreWritten)
{
    SKIP_WITHOUT_PYTHON();
    // Time courses of 3 points: mesh 1 (merged first) at TR 1500, mesh 0 at 2000.
    for (const auto& [mesh, tr] : {std::pair{0, 2000.0f}, std::pair{1, 1500.0f}}) {
        SurfaceMesh& m = scene.meshes[size_t(mesh)];
        MeshTimeCourse& tc = ensureTimeCourse(m);
        tc.mtcNrOfVertices = m.nrOfVertices;
        tc.mtcNrOfTimePoints = 3;
        tc.mtcData.assign(size_t(m.nrOfVertices) * 3, float(mesh + 1));
        tc.mtcTR = tr;
    }
    const QString ssm = dir.filePath("Merged.ssm"), mtc = dir.filePath("Merged.mtc");
    ASSERT_TRUE(service.mergeMeshes({1, 0}, true, true, dir.filePath("Merged.srf"), mtc, ssm))
        << rec.lastMessageText().toStdString();
    ASSERT_EQ(scene.meshCount, 1);
    const SurfaceMesh& merged = *scene.current();
    ASSERT_EQ(merged.nrOfVertices, n0 + n1);
    const MeshTimeCourse* tc = timeCourseOf(merged);
    ASSERT_TRUE(tc);
    EXPECT_EQ(tc->mtcTR, 1500.0f) << "the first mesh's";
    EXPECT_EQ(tc->mtcData.front(), 2.0f) << "mesh 1's data first";
    const std::vector<double> header = referenceNumbers(
        "import struct,sys\nb=open(sys.argv[1],'rb').read()\n"
        "v,n,t=struct.unpack_from('<iii',b,0); p=b.index(b'\\0',12)+1; p=b.index(b'\\0',p)+1\n"
        "d,tr=struct.unpack_from('<if',b,p)\nprint(n,t,tr)\n",
        {mtc});
    EXPECT_EQ(header, (std::vector<double>{double(n0 + n1), 3, 1500}));
    const SphereMapping* mapping = sphereMappingOf(merged);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(mapping->fileName, ssm);
    std::vector<int> expected;
    for (int i = 0; i < n1; ++i)
        expected.push_back(n1 - 1 - i);  // mesh 1 first, offset 0
    for (int i = 0; i < n0; ++i)
        expected.push_back((i + 1) % n0 + n1);  // then mesh 0, moved by mesh 1's count
    EXPECT_EQ(mapping->entries, expected);

    const std::vector<double> file = referenceNumbers(
        "import struct,sys\nb=open(sys.argv[1],'rb').read()\n"
        "v,=struct.unpack_from('<h',b,0); n,m=struct.unpack_from('<ii',b,2)\n"
        "e=struct.unpack_from('<%di'%n,b,10)\nassert len(b)==10+4*n\n"
        "print(v,n,m,*e)\n",
        {ssm});
    ASSERT_EQ(file.size(), size_t(3 + n0 + n1));
    EXPECT_EQ(file[0], 2);
    EXPECT_EQ(file[1], n0 + n1);
    EXPECT_EQ(file[2], n0 + n1);
    for (size_t i = 0; i < expected.size(); ++i)
        ASSERT_EQ(file[3 + i], expected[i]) << i;
}

TEST_F(MergeSsm, AMeshWithoutItsOwnMappingRefusesBeforeTheSceneChanges)
{
    for (int variant = 0; variant < 2; ++variant) {
        if (variant == 0) {
            scene.meshes[1].sphereMapping.reset();
        } else {
            // A mapping one entry short of the mesh.
            give(1, [](int) { return 0; });
            static_cast<SphereMapping*>(scene.meshes[1].sphereMapping.get())->entries.pop_back();
        }
        rec.clear();
        EXPECT_FALSE(service.mergeMeshes({0, 1}, false, true, dir.filePath("M.srf"), QString(), dir.filePath("M.ssm")));
        EXPECT_TRUE(rec.hasMessageContaining("SSM")) << variant;
        EXPECT_EQ(scene.meshCount, 2) << "scene unchanged";
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("M.srf")));
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("M.ssm")));
    }
    // Without asking for the mappings the same meshes merge.
    EXPECT_TRUE(service.mergeMeshes({0, 1}, false, false, dir.filePath("M.srf"), QString(), QString()));
    EXPECT_EQ(sphereMappingOf(*scene.current()), nullptr);
}

// The merged time course takes the last selected mesh's protocol (none when
// that one names "<none>"), whichever order, from time courses in memory or
// linked from MTC files that name their protocol beside them; the merged
// MTC's header names it (read in Python).
TEST(MergeProtocol, TheLastSelectedMeshsProtocolGoesWithTheMergedTimeCourse)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("out"));
    const auto protocolWith = [](const QStringList& names) {
        PrtProtocol prt;
        for (int c = 0; c < names.size(); ++c) {
            ProtocolCondition cond;
            cond.name = names[c];
            cond.nrOfIntervals = 1;
            cond.from = {1 + c};
            cond.to = {2 + c};
            prt.conditions.push_back(cond);
        }
        return prt;
    };
    QString why;
    ASSERT_TRUE(writePrtFile(dir.filePath("a.prt"), protocolWith({"A"}), why));
    ASSERT_TRUE(writePrtFile(dir.filePath("b.prt"), protocolWith({"B1", "B2"}), why));
    struct Row {
        const char* what;
        std::vector<int> order;
        bool linked;
        QString protocol0, protocol1;   // as each mesh's time course names it
        QString header;                 // what the merged MTC names
        QStringList conditions;
    };
    const QString a = dir.filePath("a.prt"), b = dir.filePath("b.prt");
    const Row rows[] = {
        {"in memory, mesh 0 last", {1, 0}, false, a, b, a, {"A"}},
        {"in memory, mesh 1 last", {0, 1}, false, a, b, b, {"B1", "B2"}},
        {"linked MTC files, mesh 1 last", {0, 1}, true, "a.prt", "b.prt", "b.prt", {"B1", "B2"}},
        {"linked MTC files, mesh 0 last", {1, 0}, true, "a.prt", "b.prt", "a.prt", {"A"}},
        {"the last names <none>", {1, 0}, false, "<none>", b, "", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        RecordingFeedback rec;
        SurfaceScene scene;
        ASSERT_TRUE(scene.createSurface("1280", 40, 128, 128, 128, false));
        ASSERT_TRUE(scene.createSurface("1280", 40, 228, 128, 128, true));
        MeshTimeCourseService& service = MeshTimeCourseService::of(scene);
        for (int k = 0; k < 2; ++k) {
            SurfaceMesh& m = scene.meshes[size_t(k)];
            MeshTimeCourse& tc = ensureTimeCourse(m);
            tc.mtcNrOfVertices = m.nrOfVertices;
            tc.mtcNrOfTimePoints = 4;
            tc.mtcData.assign(size_t(m.nrOfVertices) * 4, float(k + 1));
            const QString named = k == 0 ? row.protocol0 : row.protocol1;
            MeshProtocol& p = ensureProtocol(m);
            p.protocolFileName = named;
            if (named != "<none>")
                p.prt = protocolWith(k == 0 ? QStringList{"A"} : QStringList{"B1", "B2"});
            if (row.linked) {
                const QString file = dir.filePath(QStringLiteral("m%1.mtc").arg(k));
                ASSERT_TRUE(service.saveMTCFile(file, &m));
                ASSERT_TRUE(service.linkMTCFile(&m, file, true));
                ASSERT_EQ(protocolOf(m)->nrOfConditions(), k == 0 ? 1 : 2);
            }
        }
        const QString mtc = dir.filePath("out/Merged.mtc");
        ASSERT_TRUE(service.mergeMeshes(row.order, true, false, dir.filePath("out/Merged.srf"), mtc, QString()))
            << rec.lastMessageText().toStdString();
        const MeshProtocol* p = protocolOf(*scene.current());
        ASSERT_TRUE(p);
        EXPECT_EQ(p->protocolFileName, row.header);
        QStringList names;
        for (const ProtocolCondition& c : p->prt.conditions)
            names << c.name;
        EXPECT_EQ(names, row.conditions);
        QString header;
        ASSERT_TRUE(runPython("import sys\nb=open(sys.argv[1],'rb').read()\n"
                              "p=b.index(b'\\0',12)+1; q=b.index(b'\\0',p)\nprint('[' + b[p:q].decode('latin-1') + ']')\n",
                              header, {mtc}))
            << header.toStdString();
        EXPECT_EQ(header.trimmed(), QLatin1Char('[') + row.header + QLatin1Char(']'));
    }
}
