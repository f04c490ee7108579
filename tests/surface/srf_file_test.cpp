// SRF mesh files against an independent Python writer and reader
// (data/mesh_fixtures.py): every version's fields, our version 4.0 bytes read
// back field by field, and refusals of damaged or hostile files.

#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "surface/mesh/srf_file.h"
#include "tests/surface/mesh_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Two vertices on each axis at +10 and -10, all exact in a float, so whole arrays can be compared
// with ==.
const std::vector<float> kOctaX{10, -10, 0, 0, 0, 0}, kOctaY{0, 0, 10, -10, 0, 0}, kOctaZ{0, 0, 0, 0, 10, -10};
// Eight triangles, three corners each. Vertices 4 and 5, the two ends of the z axis, belong to
// four triangles each.
const std::vector<int> kOctaTriangles{0, 4, 2, 2, 4, 1, 1, 4, 3, 3, 4, 0, 0, 2, 5, 2, 1, 5, 1, 3, 5, 3, 0, 5};
// The last code carries 10, 20 and 30 in its three low bytes. Its sum is 1057625118, the number
// that the dump of a written file must show.
const std::vector<int> kCodes{0, 1, 10004, 1005, -1000, 1056964608 + (10 << 16) + (20 << 8) + 30};

// Every test gets its own folder, filled anew by the Python writer, so a test may add or overwrite
// files without affecting another. `feedback` collects the messages that the linked mesh test
// looks up.
class SrfFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // its folder.
        ASSERT_TRUE(dir.isValid());
        runMeshFixture({QStringLiteral("versions"), dir.path()});
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    RecordingFeedback feedback;
};

TEST_F(SrfFileTest, EveryVersionReadsItsFields)
{
    // The two 3.0 files differ in their strips only, which shows that the version number alone
    // does not tell whether strips are present.
    const struct
    {
        const char* file;
        float version;
        int type;
        bool colours, strips;
        const char* linked;
    } cases[] = {
        {"v05.srf", 0.5f, 0, false, false, ""},
        {"v20.srf", 2.0f, 0, true, false, ""},
        {"v30.srf", 3.0f, 2, true, true, ""},
        {"v30_nostrips.srf", 3.0f, 2, true, false, ""},
        {"v40.srf", 4.0f, 1, true, true, "folded/brain.srf"},  // backslashes become slashes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh mesh for each file, so a field that the reader leaves alone cannot keep the
        // value of the file before.
        SurfaceMesh mesh;
        mesh.convexColor = {0.9f, 0.9f, 0.9f, 1.0f};  // kept when the file has no colours
        SrfExtras extras;
        QString why;
        ASSERT_TRUE(readSrfFile(path(c.file), mesh, extras, why)) << why.toStdString();
        EXPECT_FLOAT_EQ(extras.version, c.version);
        EXPECT_EQ(mesh.surfaceType, c.type);
        EXPECT_EQ(mesh.nrOfVertices, 6);
        EXPECT_EQ(mesh.nrOfTriangles, 8);
        EXPECT_EQ(mesh.vertexX, kOctaX);
        EXPECT_EQ(mesh.vertexY, kOctaY);
        EXPECT_EQ(mesh.vertexZ, kOctaZ);
        EXPECT_EQ(mesh.colorCodes, kCodes);
        EXPECT_EQ(mesh.triangles, kOctaTriangles);
        // The order counts, not just the members: the ring runs around vertex 0 along +y, -z, -y
        // and +z, leaving out vertex 1 on the opposite side.
        EXPECT_EQ(mesh.neighbors->ring(0), (QVector<int>{2, 5, 3, 4}));
        EXPECT_TRUE(checkMeshInvariants(mesh).isEmpty());
        EXPECT_FLOAT_EQ(mesh.convexColor[0], c.colours ? 0.1f : 0.9f);
        // The concave colour is not preset above, so without colours in the file the default of a
        // new mesh must remain.
        EXPECT_FLOAT_EQ(mesh.concaveColor[3], c.colours ? 0.5f : kDefaultConcaveColor[3]);
        EXPECT_EQ(mesh.stripsValid, c.strips);
        EXPECT_EQ(mesh.stripElements, c.strips ? (std::vector<int>{0, 4, 2, 1, -1}) : std::vector<int>());
        EXPECT_EQ(extras.linkedMeshName, QString::fromLatin1(c.linked));
    }
}

TEST_F(SrfFileTest, NegativeTypeHoldsNoMesh)
{
    SurfaceMesh mesh;
    SrfExtras extras;
    QString why;
    // A negative type is a valid file, not an error: the read succeeds and leaves the mesh empty.
    ASSERT_TRUE(readSrfFile(path("negative.srf"), mesh, extras, why));
    EXPECT_FALSE(mesh.holdsMesh());
    EXPECT_TRUE(mesh.vertexX.empty());
    // A slot without a mesh is written as the version alone.
    ASSERT_TRUE(writeSrfFile(path("empty.srf"), mesh, why));
    EXPECT_EQ(QFileInfo(path("empty.srf")).size(), 4);
}

TEST_F(SrfFileTest, WrittenFileReadsBackInTheOtherReader)
{
    SurfaceMesh mesh = readMeshOrFail(path("v40.srf"));
    // The link and the normal are changed after reading, so the dump shows that the writer takes
    // its values from the mesh and does not repeat the input file.
    mesh.linkedMeshFile = QStringLiteral("/data/folded.srf");
    mesh.normalX[5] = 0.25f;
    QString why;
    ASSERT_TRUE(writeSrfFile(path("ours.srf"), mesh, why)) << why.toStdString();
    const QStringList lines = runMeshFixture({QStringLiteral("dump"), path("ours.srf")}).split('\n');
    // Returns the text after "key ", or an empty string when the key is absent, so a missing line
    // shows up as a failed comparison. The space after the key keeps a short key such as "x" from
    // matching a longer one.
    auto line = [&](const QString& key) {
        for (const QString& l : lines)
            if (l.startsWith(key + ' '))
                return l.mid(key.size() + 1);
        return QString();
    };
    EXPECT_EQ(line("version"), "4.0");
    EXPECT_EQ(line("type"), "1");
    EXPECT_EQ(line("counts"), "6 8");
    EXPECT_EQ(line("x"), "10.0 -10.0 0.0 0.0 0.0 0.0");
    EXPECT_EQ(line("nx"), "0.0 0.0 0.0 0.0 0.0 0.25");
    EXPECT_EQ(line("codes"), "0 1 10004 1005 -1000 1057625118");
    EXPECT_EQ(line("ring 0"), "2 5 3 4");
    EXPECT_EQ(line("triangles"), "0 4 2 2 4 1 1 4 3 3 4 0 0 2 5 2 1 5 1 3 5 3 0 5");
    EXPECT_EQ(line("strips"), "5 0 4 2 1 -1");
    EXPECT_EQ(line("linked"), "/data/folded.srf");
    const QStringList end = line("end").split(' ');
    // A missing "end" line splits into one empty part, so this stops the test before end[1] is
    // read.
    ASSERT_EQ(end.size(), 2);
    EXPECT_EQ(end[0], end[1]) << "bytes after the last field";

    // Without a link the name is a single zero byte.
    mesh.linkedMeshFile.reset();
    ASSERT_TRUE(writeSrfFile(path("nolink.srf"), mesh, why));
    // "/data/folded.srf" has 16 characters, and the closing zero byte is there in both files, so
    // the sizes differ by exactly 16.
    EXPECT_EQ(QFileInfo(path("nolink.srf")).size(), QFileInfo(path("ours.srf")).size() - 16);
}

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one.
QByteArray readableFileBytes(const QString& p)
{
    QFile f(p);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// There is no bounds check: offset + 4 must not pass the end of the array. Calling data() detaches
// the copy from the array it shares its bytes with, so patching `b` leaves `good` unchanged.
void putInt(QByteArray& bytes, int offset, qint32 value)
{
    memcpy(bytes.data() + offset, &value, 4);
}

TEST_F(SrfFileTest, DamagedAndHostileFilesAreRefusedWithTheirName)
{
    const QByteArray good = readableFileBytes(path("v40.srf"));
    // Offsets in the octahedron file: header 28, six arrays of 24, colours 32, codes 24.
    const int rings = 28 + 6 * 24 + 32 + 24;
    // Each of the 6 rings holds a count and 4 neighbours, 20 bytes, so the triangles start at 228
    // + 120 = 348.
    const int triangles = rings + 6 * 5 * 4;
    // Eight triangles of 12 bytes put the strip count at 348 + 96 = 444, with its entries from 448
    // on.
    const int strips = triangles + 8 * 12;
    // Each entry builds its bytes when called, either cut short or with one field changed, so a
    // refusal can be traced to that one damage. The lambdas refer to `good` and the offsets, which
    // outlive the loop.
    const struct
    {
        const char* name;
        std::function<QByteArray()> bytes;
    } cases[] = {
        {"cut in the header", [&] { return good.left(10); }},
        {"cut in the coordinates", [&] { return good.left(60); }},
        {"cut in the rings", [&] { return good.left(rings + 10); }},
        {"cut in the triangles", [&] { return good.left(triangles + 20); }},
        {"cut in the strips", [&] { return good.left(strips + 8); }},
        {"name without end", [&] { return good.left(good.size() - 1); }},
        {"huge vertex count",
         [&] {
             QByteArray b = good;
             // 2^30 vertices would need 4 GiB for a single coordinate array, while the file holds
             // only a few hundred bytes.
             putInt(b, 8, 1 << 30);
             return b;
         }},
        {"negative triangle count",
         [&] {
             QByteArray b = good;
             putInt(b, 12, -3);
             return b;
         }},
        {"huge neighbour count",
         [&] {
             QByteArray b = good;
             putInt(b, rings, 1000000000);
             return b;
         }},
        {"neighbour outside",
         [&] {
             QByteArray b = good;
             // This is the first neighbour of vertex 0. With six vertices the last valid index is
             // 5, so 6 tests the limit itself.
             putInt(b, rings + 4, 6);
             return b;
         }},
        {"triangle corner outside",
         [&] {
             QByteArray b = good;
             putInt(b, triangles + 4, -1);
             return b;
         }},
        {"strip entry outside",
         [&] {
             QByteArray b = good;
             // The second strip entry gets 99 and not -1, because -1 is a legal entry that ends a
             // strip.
             putInt(b, strips + 8, 99);
             return b;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QStringLiteral("bad.srf"));
        QFile f(p);
        // One path serves all cases, so the longer content of an earlier case has to be cut off
        // first.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes());
        // Closing writes out the buffered bytes. Without it the reader could see a shorter file
        // and refuse it for the wrong reason.
        f.close();
        SurfaceMesh mesh;
        SrfExtras extras;
        QString why;
        EXPECT_FALSE(readSrfFile(p, mesh, extras, why));
        EXPECT_TRUE(why.contains(p)) << why.toStdString();
    }
    SurfaceMesh mesh;
    SrfExtras extras;
    QString why;
    EXPECT_FALSE(readSrfFile(path("missing.srf"), mesh, extras, why));
    EXPECT_EQ(why, "Can not open file !");
    EXPECT_FALSE(readSrfFile(dir.path(), mesh, extras, why)) << "a folder is no mesh file";
}

// A mesh file has no magic number: what its fields promise must fill the file
// exactly. Files of other kinds picked in the SRF dialog are refused: volumes
// whose background reads as a mesh of no vertices, text, and meshes with
// bytes after their last field.
TEST_F(SrfFileTest, FilesThatAreNoMeshAreRefused)
{
    std::vector<unsigned char> head(size_t(64) * 64 * 64, 0);   // background first, as in a head scan
    for (size_t i = head.size() / 3; i < 2 * head.size() / 3; ++i)
        head[i] = 120;
    QString why;
    ASSERT_TRUE(writeVmrFileVersion1(path("first_form.vmr"), 64, 64, 64, head.data(), why)) << why.toStdString();
    VmrFileRecord vmr;
    vmr.dimX = vmr.dimY = vmr.dimZ = 64;
    vmr.voxels = head;
    ASSERT_TRUE(writeVmrFile(path("version3.vmr"), vmr, why)) << why.toStdString();
    const QByteArray v40 = readableFileBytes(path("v40.srf")), v20 = readableFileBytes(path("v20.srf"));
    const QByteArray negative = readableFileBytes(path("negative.srf"));
    // The trailing cases add 1, 4 and 16 zero bytes, so even harmless-looking padding must be
    // refused, also after a file that holds no mesh. The last case puts a quiet NaN in place of
    // the version: every ordered comparison with NaN is false, so a range test that only looks for
    // values too small or too large would let it through.
    const struct
    {
        const char* name;
        QByteArray bytes;   // empty: the file is already there
    } cases[] = {
        {"first_form.vmr", {}},
        {"version3.vmr", {}},
        {"notes.srf", QByteArray("FileVersion: 1\nNrOfVertices: 6\n")},
        {"v40_trailing.srf", v40 + QByteArray(1, '\0')},
        {"v20_trailing.srf", v20 + QByteArray(4, '\0')},
        {"negative_trailing.srf", negative + QByteArray(16, '\0')},
        {"nan_version.srf", QByteArray::fromHex("0000c07f") + v40.mid(4)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString p = path(QLatin1String(c.name));
        if (!c.bytes.isEmpty()) {
            // The file object lives only inside this block, so it is flushed and closed before the
            // reader opens the path.
            QFile f(p);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.bytes);
        }
        SurfaceMesh mesh;
        SrfExtras extras;
        EXPECT_FALSE(readSrfFile(p, mesh, extras, why));
        EXPECT_TRUE(why.contains(QStringLiteral("\"%1\" is not a readable SRF mesh file").arg(p)))
            << why.toStdString();
    }
}

TEST_F(SrfFileTest, LinkedMeshMustMatchTypeAndSize)
{
    SurfaceMesh mesh = readMeshOrFail(path("v30.srf"));  // type 2, 6 vertices
    // The function answers with the path it loaded, or with an empty string when it refuses the
    // file.
    EXPECT_EQ(readLinkedMeshVertices(path("v30_nostrips.srf"), mesh, true), path("v30_nostrips.srf"));
    EXPECT_EQ(mesh.linkedX, kOctaX);
    EXPECT_EQ(mesh.linkedColorCodes, kCodes);
    EXPECT_FLOAT_EQ(mesh.linkedConvexColor[2], 0.3f);
    EXPECT_EQ(mesh.linkedNrOfVertices, 6);

    // This file also has six vertices, so the surface type alone causes the refusal.
    EXPECT_TRUE(readLinkedMeshVertices(path("v40.srf"), mesh, true).isEmpty());  // type 1
    EXPECT_TRUE(feedback.hasMessageContaining("different surface type"));

    SurfaceMesh small = meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{0, 1, 2}}});
    // The type is made equal to that of the file, so the type check passes and the vertex count, 3
    // against 6, is what fails.
    small.surfaceType = 2;
    // Old linked data is planted here to show that a refusal clears it.
    small.linkedX = {1, 2, 3};
    EXPECT_TRUE(readLinkedMeshVertices(path("v30.srf"), small, true).isEmpty());
    EXPECT_TRUE(feedback.hasMessageContaining("does not have the same number of vertices"));
    EXPECT_TRUE(small.linkedX.empty()) << "a mismatched file leaves no linked arrays";
}

}  // namespace
