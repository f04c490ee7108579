// Mesh time courses: MTC files against an independent writer and reader
// (data/mtc_reference.py), refused files leaving the mesh alone, linking by
// reference and into memory, the search for a moved file, mesh protocols,
// VTC sampling along normals against scipy and numpy, region and patch means,
// patch growth and the patch ids of the plot windows.

#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "surface/maps/mesh_time_course_service.h"
#include "surface/patches/mesh_patches.h"
#include "surface/maps/mtc_file.h"
#include "surface/maps/mtc_sampling.h"
#include "surface/maps/surface_patch.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

const QString kScript = testDataPath(QStringLiteral("mtc_reference.py"));

// Runs the reference script's "write" command and returns the path of the file it made. The
// one-liner puts a dummy program name in front of the arguments before it executes the script. The
// function returns a value, so gtest's ASSERT macros can't be used in it. A failed run is only
// recorded, the path is returned all the same, and the caller then fails when it reads the file.
QString pythonMtc(const QTemporaryDir& dir, const QString& name, int nv, int nt, const QString& vtc,
                  const QString& prt, int version = 1)
{
    const QString path = dir.filePath(name);
    QString out;
    EXPECT_TRUE(runPython(QStringLiteral("import sys; sys.argv = ['x'] + sys.argv[1:]; exec(open(r'%1').read())")
                              .arg(kScript),
                          out,
                          {QStringLiteral("write"), path, QString::number(nv), QString::number(nt), vtc, prt,
                           QString::number(version)}))
        << out.toStdString();
    return path;
}

// The value the tests expect for vertex v at time point t. Vertex 5 at t = 2 gives 50 + 0.5 - 3 =
// 47.5. The results are small multiples of 0.25, which a float holds exactly, so the tests can
// compare file values with EXPECT_EQ instead of a tolerance.
float expectedValue(int v, int t)
{
    return float(double(v) * 10 + t * 0.25 - 3);
}

// The function must stay void for ASSERT_TRUE to compile. A failed open leaves only this helper,
// so the calling test runs on with the failure recorded. The QFile flushes and closes when it goes
// out of scope, so the bytes are on disk once the call returns.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

void writeText(const QString& path, const char* text)
{
    writeBytes(path, QByteArray(text));
}

// A flat grid of n x n vertices one unit apart, two triangles per cell.
SurfaceMesh gridMesh(int n)
{
    // Vertices are pushed row by row, so vertex (x, y) has index y * n + x. The offset of 40 puts
    // the grid inside the VTC boxes the fixture tests lay around it.
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            v.push_back({float(x) + 40.0f, float(y) + 40.0f, 40.0f});
    for (int y = 0; y + 1 < n; ++y)
        for (int x = 0; x + 1 < n; ++x) {
            // Here a is the corner of the cell with the smallest index, and both triangles share
            // the diagonal from a to a + n + 1. With n = 4, x = 1 and y = 2, a is 9 and the
            // triangles are (9, 10, 14) and (9, 14, 13).
            const int a = y * n + x;
            t.push_back({a, a + 1, a + n + 1});
            t.push_back({a, a + n + 1, a + n});
        }
    SurfaceMesh m = meshFrom(v, t);
    // Every normal is set to +z, so sampling along the normals changes only the z coordinate and
    // the tests can work out by hand which voxels are hit.
    m.normalZ.assign(v.size(), 1.0f);
    return m;
}

// A version 2 protocol in milliseconds. Its second condition has an interval count of 0 and goes
// straight on to its colour, so a reader that expects at least one interval line would lose its
// place here.
const char* kPrtV2 = "FileVersion: 2\n\nResolutionOfTime: msec\n\nExperiment: Faces and houses\n\n"
                     "BackgroundColor: 0 0 0\nTextColor: 255 255 255\nTimeCourseColor: 255 255 255\n"
                     "TimeCourseThick: 3\nReferenceFuncColor: 0 0 80\nReferenceFuncThick: 3\n\n"
                     "NrOfConditions: 2\n\nRest\n1\n0 9999\nColor: 64 64 64\n\nFaces\n0\nColor: 255 0 0\n";
// The older layout has neither a FileVersion nor a ResolutionOfTime line. The protocol test
// expects it to read as version 1 with time resolution 1.
const char* kPrtV1 = "Experiment: Old style\n\nBackgroundColor: 0 0 0\nTextColor: 255 255 255\n"
                     "TimeCourseColor: 255 255 255\nTimeCourseThick: 3\nReferenceFuncColor: 0 0 80\n"
                     "ReferenceFuncThick: 3\n\nNrOfConditions: 1\n\nTask\n2\n1 5\n11 15\nColor: 1 2 3\n";

// Gives each test a scene whose current mesh is a 4 x 4 grid, the time course service of that
// scene and an empty document set on the service. Messages and status texts are checked through
// rec. Tests fill in just the document and block fields they need, so a test that relies on a VTC
// must set its box, resolution, volumes and data itself.
class MeshTimeCourses : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The mesh has to sit in a slot of the scene and be made current, because the service
        // finds it through the scene. The grid is built separately and its geometry is then moved
        // into the slot.
        SurfaceMesh* slot = scene.takeFreeSlot();
        ASSERT_NE(slot, nullptr);
        SurfaceMesh m = gridMesh(4);   // 16 vertices
        takeGeometry(*slot, std::move(m));
        slot->surfaceType = 0;
        scene.meshCount = std::max(scene.meshCount, 1);
        scene.setCurrentMesh(0);
        ASSERT_NE(tc.currentMesh(), nullptr);
        tc.setDocument(&doc);
        // The folder is remembered because one test changes the process-wide current directory to
        // a place inside dir. TearDown restores it before the member dir is destroyed and its
        // folder removed, so later tests don't start in a folder that is gone.
        saved = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(saved); }

    SurfaceMesh& mesh() { return *scene.current(); }
    MeshTimeCourse& block() { return ensureTimeCourse(mesh()); }

    QTemporaryDir dir;
    RecordingFeedback rec;
    CerebrixZnDoc doc;
    SurfaceScene scene;
    // A reference obtained from scene, so scene must stay declared above it: members are
    // initialised in the order of their declaration.
    MeshTimeCourseService& tc = MeshTimeCourseService::of(scene);
    QString saved;
};

}  // namespace

// Checks the format from both sides: our reader on a file of the Python writer, our writer against
// the same bytes, and the Python reader on a file of ours. An error shared by our own reader and
// writer would not show in a round trip through our code alone.
TEST(MtcFile, IndependentFilesReadAndOurBytesMatchTheirs)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    // The header of a 20-character VTC name and a 10-character protocol name is 69 bytes.
    const QString theirs = pythonMtc(dir, "theirs.mtc", 3, 120, "12345678901234567890", "1234567890");
    MtcHeader h;
    QString why;
    ASSERT_EQ(readMtcFileHeader(theirs, h, why), MtcStatus::Ok) << why.toStdString();
    EXPECT_EQ(h.HeaderSize, 69);
    EXPECT_EQ(mtcHeaderSizeFor(h.SourceVTCFile, h.LinkedProtocolFile), 69);
    // The fixed parts of the header take 37 bytes and each name takes its length plus a
    // terminating zero: 37 + 21 + 11 = 69. The values follow as 4-byte floats, 3 x 120 of them,
    // which gives 1509 bytes in total.
    EXPECT_EQ(QFileInfo(theirs).size(), 69 + 3 * 120 * 4);
    EXPECT_EQ(std::make_tuple(h.NrOfVertices, h.NrOfTimePoints, h.HemoDelay, h.SegmentSize, h.SegmentOffset),
              std::make_tuple(3, 120, 4, 12, 3));
    EXPECT_EQ(std::make_tuple(h.TR, h.HemoDelta, h.HemoTau, h.TailByte), std::make_tuple(2000.0f, 2.25f, 1.5f, 1));
    EXPECT_EQ(h.SourceVTCFile, "12345678901234567890");
    EXPECT_EQ(h.LinkedProtocolFile, "1234567890");
    std::vector<float> values;
    ASSERT_TRUE(readMtcData(theirs, h, values, why));
    // The values are stored vertex by vertex, with the time points of one vertex next to each
    // other, so v * 120 + t is the index. The first two and the last time point would expose a
    // swapped layout or a shift.
    for (int v = 0; v < 3; ++v)
        for (int t : {0, 1, 119})
            EXPECT_EQ(values[size_t(v * 120 + t)], expectedValue(v, t));
    MtcReader reader;
    ASSERT_TRUE(reader.open(theirs, h, why));
    std::vector<float> row(120);
    ASSERT_TRUE(reader.readVertex(2, row.data(), why));
    // Vertex 2 starts at 2 * 120 = 240 in the full array. The row reader must give the same values
    // as the full read, and must refuse index 3 just past the end as well as a negative one.
    EXPECT_TRUE(std::equal(row.begin(), row.end(), values.begin() + 240));
    EXPECT_FALSE(reader.readVertex(3, row.data(), why));
    EXPECT_FALSE(reader.readVertex(-1, row.data(), why));

    // Our writer gives their bytes for the same content; their reader reads ours.
    MtcHeader mine = h;
    const QString ours = dir.filePath("ours.mtc");
    ASSERT_TRUE(writeMtcFile(ours, mine, values.data(), why)) << why.toStdString();
    EXPECT_EQ(mine.HeaderSize, 69);
    // Comparing whole files also covers header fields that the checks above leave out, provided
    // the copied header carries them from reading to writing.
    EXPECT_EQ(fileBytes(ours), fileBytes(theirs));

    // Names left out are single zero bytes and read back empty.
    MtcHeader bare;
    // Only the two counts are set, so the names stay at their defaults. The header is then 37 + 1
    // + 1 = 39 bytes, and the sum the script reports is 1.5 - 2.5 = -1.
    bare.NrOfVertices = 1;
    bare.NrOfTimePoints = 2;
    const float two[2] = {1.5f, -2.5f};
    ASSERT_TRUE(writeMtcFile(dir.filePath("bare.mtc"), bare, two, why));
    QString out;
    ASSERT_TRUE(runPython(QStringLiteral("import sys; sys.argv = ['x'] + sys.argv[1:]; exec(open(r'%1').read())")
                              .arg(kScript),
                          out, {QStringLiteral("read"), dir.filePath("bare.mtc")}));
    const std::vector<double> fields = parseNumbers(out.section('\n', 0, 0));
    ASSERT_EQ(fields.size(), 12u);
    EXPECT_EQ(fields[3], 39);        // header size
    EXPECT_EQ(fields[11], -1.0);     // sum of the values
    EXPECT_EQ(bare.HeaderSize, 39);
}

TEST(MtcFile, DamagedFilesAreRefused)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    const QString good = pythonMtc(dir, "good.mtc", 4, 5, "a.vtc", "a.prt");
    const QByteArray bytes = fileBytes(good);
    const QString v2 = pythonMtc(dir, "v2.mtc", 4, 5, "a.vtc", "a.prt", 2);
    // Returns a copy of the good file with four bytes at the given offset replaced. Offset 4 holds
    // the number of vertices and offset 8 the number of time points. The value is copied in the
    // byte order of the machine, which matches the file on little-endian systems.
    auto patched = [&](int at, qint32 value) {
        QByteArray b = bytes;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // The good file has a 49-byte header and 20 floats. Cutting 4 bytes removes one float, and
    // keeping 20 bytes ends inside the header. The huge counts would overflow a 32-bit size
    // calculation. Where one count is huge and the other 0, the product is 0, so a check of the
    // product alone would not notice the bad count.
    struct Case {
        const char* name;
        QByteArray bytes;
        MtcStatus status;
    } cases[] = {
        {"short.mtc", bytes.left(bytes.size() - 4), MtcStatus::Damaged},
        {"header_cut.mtc", bytes.left(20), MtcStatus::Damaged},
        {"huge_vertices.mtc", patched(4, 0x7fffffff), MtcStatus::Damaged},
        {"huge_points.mtc", patched(8, 0x7fffffff), MtcStatus::Damaged},
        {"negative.mtc", patched(4, -4), MtcStatus::Damaged},
        {"no_vertices.mtc", patched(8, 0x7fffffff).replace(4, 4, QByteArray(4, 0)), MtcStatus::Damaged},
        {"no_points.mtc", patched(4, 0x7fffffff).replace(8, 4, QByteArray(4, 0)), MtcStatus::Damaged},
        {"huge_both.mtc", patched(4, 0x7fffffff).replace(8, 4, QByteArray("\xff\xff\xff\x7f", 4)), MtcStatus::Damaged},
        {"v2.mtc", fileBytes(v2), MtcStatus::NewerVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(dir.filePath(c.name), c.bytes);
        MtcHeader h;
        // A marker no file here contains. If the reader filled the caller's header before it had
        // finished its checks, the marker would be overwritten in the refused cases.
        h.NrOfVertices = -77;
        QString why;
        EXPECT_EQ(readMtcFileHeader(dir.filePath(c.name), h, why), c.status);
        EXPECT_EQ(h.NrOfVertices, -77);   // untouched
        EXPECT_FALSE(why.isEmpty());
    }
    MtcHeader h;
    QString why;
    EXPECT_EQ(readMtcFileHeader(dir.filePath("missing.mtc"), h, why), MtcStatus::CannotOpen);
    // A failed write keeps the old file.
    MtcHeader w;
    w.NrOfVertices = 1;
    w.NrOfTimePoints = 1;
    const float one = 1;
    EXPECT_FALSE(writeMtcFile(dir.filePath("no/such/folder/x.mtc"), w, &one, why));
}

TEST_F(MeshTimeCourses, LinkByReferenceOrIntoMemoryAndRefusalsChangeNothing)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const QString file = pythonMtc(dir, "run1.mtc", 16, 6, "run1.vtc", "<none>");
    // Into memory: the values, the header size, the document's haemodynamic values.
    ASSERT_TRUE(tc.switchToMTC(file, true));
    EXPECT_TRUE(block().hasData());
    EXPECT_FALSE(block().mtcDataInFile);
    EXPECT_EQ(block().mtcHeaderSize, 4 + 8 + 9 + 7 + 25);
    EXPECT_EQ(block().mtcTR, 2000.0f);
    // Linking an MTC also copies its haemodynamic values into the document, so the document's
    // settings follow the linked file.
    EXPECT_EQ(std::make_tuple(doc.HemoDelay, doc.HemoDelta, doc.HemoTau, doc.SegmentSize, doc.SegmentOffset),
              std::make_tuple(4, 2.25f, 1.5f, 12, 3));
    const std::vector<float> inMemory = block().mtcData;
    EXPECT_EQ(inMemory[size_t(5 * 6 + 2)], expectedValue(5, 2));

    // By reference: no values until asked for; then the same values.
    doc.HemoDelay = 9;
    ASSERT_TRUE(tc.switchToMTC(file, false));
    EXPECT_FALSE(block().hasData());
    EXPECT_TRUE(block().mtcDataInFile);
    // Room for two vertices of six time points. The call reads vertices 5 and 6 directly from the
    // file, and the comparison starts at 5 * 6 = 30 in the array that was loaded earlier.
    std::vector<float> two(12);
    QString why;
    ASSERT_TRUE(tc.mtcTimeCourses(mesh(), 5, 2, two.data(), why)) << why.toStdString();
    EXPECT_TRUE(std::equal(two.begin(), two.end(), inMemory.begin() + 30));
    // Brings the values of the referenced file into memory, but mtcDataInFile stays true: the
    // block still counts as a reference even though it now holds data. Code that needs the values
    // must therefore not decide by that flag alone.
    ASSERT_TRUE(tc.readOnlyDataOfLinkedMTC());
    EXPECT_EQ(block().mtcData, inMemory);
    EXPECT_TRUE(block().mtcDataInFile);

    // Inspecting a header leaves the document alone.
    doc.HemoDelay = 9;
    ASSERT_TRUE(tc.getInfosFromMTC(file));
    EXPECT_EQ(doc.HemoDelay, 9);
    EXPECT_EQ(std::make_tuple(tc.mtcInfoNrOfVertices, tc.mtcInfoNrOfTimePoints, int(tc.mtcInfoHeaderSize)),
              std::make_tuple(16, 6, 53));

    // Files that do not fit leave the linked time course, flags and names as they were.
    const QString wrong = pythonMtc(dir, "wrong.mtc", 15, 6, "x.vtc", "");
    const QString newer = pythonMtc(dir, "newer.mtc", 16, 6, "x.vtc", "", 2);
    // Cutting 8 bytes removes the last two floats. The header still fits the mesh, so this file is
    // refused for its size and not for its vertex count.
    QByteArray shortBytes = fileBytes(file);
    shortBytes.chop(8);
    writeBytes(dir.filePath("short.mtc"), shortBytes);
    struct Refusal {
        QString file;
        const char* message;
    } refusals[] = {{wrong, "ERROR: This MTC file does not fit to the current mesh - unequal number of vertices !"},
                    {newer, "ERROR: Found more recent file version"},
                    {dir.filePath("short.mtc"), "is damaged"}};
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        // Both ways of linking are tried because the refusal has to come before the block is
        // changed in each of them. The block still holds the values loaded above, so a refusal
        // that cleared or replaced them would show.
        for (bool load : {true, false}) {
            rec.clear();
            EXPECT_FALSE(tc.switchToMTC(r.file, load));
            EXPECT_TRUE(rec.hasMessageContaining(r.message)) << rec.lastMessageText().toStdString();
            EXPECT_EQ(block().mtcFileName, QFileInfo(file).absoluteFilePath());
            EXPECT_TRUE(block().mtcDataInFile);
            EXPECT_EQ(block().mtcNrOfTimePoints, 6);
            EXPECT_EQ(block().mtcData, inMemory);
        }
    }
}

TEST_F(MeshTimeCourses, SwitchFindsAMovedFileInOrder)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QDir(dir.path()).mkpath("cwd");
    QDir(dir.path()).mkpath("glm");
    QDir(dir.path()).mkpath("cwd/study/run");
    const QString inCwd = pythonMtc(dir, "cwd/a.mtc", 16, 3, "", "");
    pythonMtc(dir, "glm/b.mtc", 16, 3, "", "");
    pythonMtc(dir, "cwd/study/run/c.mtc", 16, 3, "", "");
    // Each file exists in just one of the searched places: a.mtc in the current folder, b.mtc
    // beside the GLM and c.mtc two levels below the current folder. The place a lookup reports
    // therefore tells which step of the search found the file.
    QDir::setCurrent(dir.filePath("cwd"));
    doc.glmFileName = dir.filePath("glm/study.glm");

    ASSERT_TRUE(tc.switchToMTC(inCwd, false));   // as named
    EXPECT_TRUE(rec.statusTexts.last().isEmpty());
    ASSERT_TRUE(tc.switchToMTC("/gone/a.mtc", false));   // current folder
    EXPECT_TRUE(rec.statusTexts.last().contains("was found in current directory"));
    EXPECT_EQ(block().mtcFileName, QFileInfo(inCwd).absoluteFilePath());
    // The old path uses backslashes, which Qt does not treat as separators on every platform. The
    // search still has to get the bare name b.mtc out of it. The current folder has no such file,
    // so the GLM folder is the one that answers.
    ASSERT_TRUE(tc.switchToMTC("C:\\gone\\b.mtc", false));   // GLM folder
    EXPECT_TRUE(rec.statusTexts.last().contains("Found \"b.mtc\" in GLM path"));
    EXPECT_EQ(block().mtcFileName, dir.filePath("glm/b.mtc"));
    ASSERT_TRUE(tc.switchToMTC("/gone/study/run/c.mtc", false));   // sub-folders of the current folder
    EXPECT_EQ(block().mtcFileName, dir.filePath("cwd/study/run/c.mtc"));
    rec.clear();
    // No folder has d.mtc, so the search runs through to its last step and fails. The link made
    // just before must survive, since the new name may replace the old one only after a file has
    // been found and accepted.
    EXPECT_FALSE(tc.switchToMTC("/gone/d.mtc", false));
    EXPECT_TRUE(rec.hasMessageContaining("including sub directories of current directory"));
    EXPECT_EQ(block().mtcFileName, dir.filePath("cwd/study/run/c.mtc"));
}

TEST_F(MeshTimeCourses, SavingNamesTheMeshOnlyOnSuccess)
{
    MeshTimeCourse& b = block();
    // The counts have to agree with the number of values, here 16 * 2 = 32, because the file size
    // follows from them. 4 + 8 + 9 + 1 + 25 header bytes and 128 data bytes make 175.
    b.mtcNrOfVertices = 16;
    b.mtcNrOfTimePoints = 2;
    b.mtcData.assign(32, 1.25f);
    b.mtcSourceVTCFileName = "run1.vtc";
    ASSERT_TRUE(tc.saveMTCFile(dir.filePath("a.mtc"), &mesh()));
    EXPECT_EQ(b.mtcFileName, dir.filePath("a.mtc"));
    const QByteArray before = fileBytes(dir.filePath("a.mtc"));
    EXPECT_EQ(before.size(), 4 + 8 + 9 + 1 + 25 + 32 * 4);
    // The values change between the two saves, and the second one goes to a folder that does not
    // exist. The block must keep the name of the file that was really written, not take the one
    // that was asked for.
    b.mtcData.assign(32, 9.0f);
    EXPECT_FALSE(tc.saveMTCFile(dir.filePath("missing/b.mtc"), &mesh()));
    EXPECT_TRUE(rec.hasMessageContaining("ERROR: Unable to open MTC file for writing"));
    EXPECT_EQ(b.mtcFileName, dir.filePath("a.mtc"));
    // A referenced time course (no values in memory) is not written over its file.
    b.mtcData.clear();
    b.mtcDataInFile = true;
    // The target is the very file the block refers to. Writing it from an empty value array would
    // destroy the only copy of the data, so the save must be refused and the bytes on disk stay
    // the same.
    EXPECT_FALSE(tc.saveMTCFile(dir.filePath("a.mtc"), &mesh()));
    EXPECT_EQ(fileBytes(dir.filePath("a.mtc")), before);
}

TEST_F(MeshTimeCourses, ProtocolsAreFoundReadAndSwappedOnlyWhenWhole)
{
    QDir(dir.path()).mkpath("mtc");
    writeText(dir.filePath("v2.prt"), kPrtV2);
    writeText(dir.filePath("mtc/beside.prt"), kPrtV1);
    ASSERT_TRUE(tc.loadStimulationProtocol(&mesh(), dir.filePath("v2.prt")));
    // This pointer is used through the whole test, across reloads and deletions. It stays good
    // only as long as the service refills the mesh's protocol object in place and doesn't put a
    // new one there.
    const MeshProtocol* p = protocolOf(mesh());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->prt.prtFileVersion, 2);
    EXPECT_EQ(p->prt.resolutionOfTime, 2);
    EXPECT_EQ(p->prt.experimentName, "Faces and houses");
    ASSERT_EQ(p->nrOfConditions(), 2);
    // The condition without intervals must still get its colour, which shows that the reader did
    // not skip or swallow the line after the count.
    EXPECT_EQ(p->prt.conditions[1].nrOfIntervals, 0);
    EXPECT_EQ(p->prt.conditions[1].red, 255);

    // A protocol gone from its place is found beside the linked MTC; the name stays as asked.
    block().mtcFileName = dir.filePath("mtc/run.mtc");
    ASSERT_TRUE(tc.loadStimulationProtocol(&mesh(), "/old/place/beside.prt"));
    EXPECT_TRUE(rec.statusTexts.last().contains("Used instead directory from loaded MTC"));
    EXPECT_EQ(p->protocolFileName, "/old/place/beside.prt");
    EXPECT_EQ(p->prt.prtFileVersion, 1);
    EXPECT_EQ(p->prt.resolutionOfTime, 1);
    ASSERT_EQ(p->nrOfConditions(), 1);
    EXPECT_EQ(p->prt.conditions[0].to, (std::vector<int>{5, 15}));

    // Missing files and damaged counts keep the protocol.
    writeText(dir.filePath("bad.prt"),
              "FileVersion: 2\nResolutionOfTime: Volumes\nExperiment: x\nBackgroundColor: 0 0 0\n"
              "TextColor: 1 1 1\nTimeCourseColor: 1 1 1\nTimeCourseThick: 3\nReferenceFuncColor: 0 0 0\n"
              "ReferenceFuncThick: 3\nNrOfConditions: 2147483647\nA\n1\n1 2\nColor: 1 1 1\n");
    // The first two cases name the same missing file and differ only in whether an MTC name is
    // set, because the fallback folder comes from that name and the message says whether it was
    // tried. In the third the file opens, but it announces 2147483647 conditions and holds one. It
    // must be refused without losing the protocol already there.
    struct Case {
        QString file;
        bool hasMtc;
        const char* message;
    } cases[] = {{"/nowhere/none.prt", true, "Tried to read from MTC path."},
                 {"/nowhere/none.prt", false, "ERROR: Unable to open referenced protocol file \"/nowhere/none.prt\""},
                 {dir.filePath("bad.prt"), true, "ERROR: Can not open protocol file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        rec.clear();
        block().mtcFileName = c.hasMtc ? dir.filePath("mtc/run.mtc") : QString();
        EXPECT_FALSE(tc.loadStimulationProtocol(&mesh(), c.file));
        EXPECT_TRUE(rec.hasMessageContaining(c.message)) << rec.lastMessageText().toStdString();
        EXPECT_EQ(p->protocolFileName, "/old/place/beside.prt");
        EXPECT_EQ(p->nrOfConditions(), 1);
    }
    tc.deleteProtocol(&mesh());
    // The second call meets a protocol that is already empty and must do no harm. The object
    // itself stays, with no conditions and no file name, so p can still be read.
    tc.deleteProtocol(&mesh());
    EXPECT_EQ(p->nrOfConditions(), 0);
    EXPECT_TRUE(p->protocolFileName.isEmpty());
}

TEST(MtcSampling, LinearVtcAgainstScipyAndNumpy)
{
    // The sampled field is linear in space, and trilinear interpolation reproduces a linear field
    // exactly up to rounding. A wrong axis order, box offset or step along the normal therefore
    // changes the result by far more than the tolerance of 0.002.
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // Box and values as in the reference script: 3x + 2y - z + 10t at anatomical
    // coordinates (the VTC voxel corner of voxel v lies at start + v x resolution).
    const int x0 = 20, x1 = 80, y0 = 30, y1 = 84, z0 = 10, z1 = 70, T = 4;
    // Vertices inside, near every margin and outside; unit normals.
    std::vector<std::array<float, 6>> pts = {
        {50.3f, 40.7f, 30.2f, 0.6f, 0.0f, 0.8f}, {21.5f, 40.0f, 30.0f, 1.0f, 0.0f, 0.0f},
        {22.0f, 40.0f, 30.0f, 0.0f, 1.0f, 0.0f}, {23.0f, 40.0f, 30.0f, 0.0f, 1.0f, 0.0f},
        {77.9f, 80.2f, 66.6f, 0.0f, 0.0f, 1.0f}, {5.0f, 5.0f, 5.0f, 0.0f, 0.0f, 1.0f},
        {33.33f, 57.1f, 44.4f, -0.48f, 0.6f, -0.64f}, {61.7f, 35.2f, 12.9f, 0.0f, -0.8f, 0.6f}};
    // Forty points on a slanted line through the box, at coordinates off the voxel corners. The
    // last one has x = 25 + 1.37 * 39 = 78.43, close to the upper end at 80, so its deeper samples
    // come near the margin.
    for (int i = 0; i < 40; ++i)
        pts.push_back({25.0f + 1.37f * i, 35.0f + 1.13f * i, 15.0f + 1.31f * i, 0.36f, 0.48f, 0.8f});
    QTemporaryDir dir;
    QFile f(dir.filePath("points.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Nine significant digits are enough to restore a float exactly, so the script works on the
    // same coordinates as our code and rounding of the text can't add to the difference.
    for (const auto& p : pts)
        f.write(QStringLiteral("%1 %2 %3 %4 %5 %6\n")
                    .arg(double(p[0]), 0, 'g', 9).arg(double(p[1]), 0, 'g', 9).arg(double(p[2]), 0, 'g', 9)
                    .arg(double(p[3]), 0, 'g', 9).arg(double(p[4]), 0, 'g', 9).arg(double(p[5]), 0, 'g', 9)
                    .toLatin1());
    f.close();
    std::vector<float> c[6];
    for (const auto& p : pts)
        for (int k = 0; k < 6; ++k)
            c[k].push_back(p[size_t(k)]);
    // The geometry only points into the six arrays, so they must outlive it and must not grow
    // after this line.
    VertexGeometry geo{c[0].data(), c[1].data(), c[2].data(), c[3].data(), c[4].data(), c[5].data(), int(pts.size())};
    // The three resolutions check the scaling from coordinates to voxels. {3, 0, 0} takes a single
    // sample on the surface. In {1, 2, 1} the start lies beyond the end, so there is nothing to
    // sample and the result must be all zeros.
    struct Case {
        int res;
        float d0, d1;
    } cases[] = {{1, -1, 3}, {2, -1, 3}, {3, -1, 3}, {3, 0, 0}, {1, 2, 1}};
    WorkerPool pool(3);
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.res);
        VtcGrid g;
        g.resolution = cs.res;
        g.nrOfVolumes = T;
        g.xStart = x0, g.xEnd = x1, g.yStart = y0, g.yEnd = y1, g.zStart = z0, g.zEnd = z1;
        // Time runs fastest, then x, y and z. At resolution 3, voxel (1, 0, 0) at t = 2 has index
        // 1 * 4 + 2 = 6 and holds 3 * 23 + 2 * 30 - 10 + 20 = 139. The largest value in the box
        // stays below 500, so the 16-bit samples can't overflow.
        std::vector<std::int16_t> samples(size_t(g.dimX()) * g.dimY() * g.dimZ() * T);
        for (int z = 0; z < g.dimZ(); ++z)
            for (int y = 0; y < g.dimY(); ++y)
                for (int x = 0; x < g.dimX(); ++x)
                    for (int t = 0; t < T; ++t)
                        samples[((size_t(z) * g.dimY() + y) * g.dimX() + x) * T + t] = std::int16_t(
                            3 * (x0 + x * cs.res) + 2 * (y0 + y * cs.res) - (z0 + z * cs.res) + 10 * t);
        std::vector<float> ours;
        sampleVtcAlongNormals(geo, g, samples.data(), cs.d0, cs.d1, &pool, ours);
        const auto lines = referenceLines(
            QStringLiteral("import sys; sys.argv = ['x'] + sys.argv[1:]; exec(open(r'%1').read())").arg(kScript),
            {QStringLiteral("sample"), QString::number(cs.res), QString::number(cs.d0), QString::number(cs.d1),
             dir.filePath("points.txt")});
        ASSERT_EQ(lines.size(), pts.size());
        for (size_t v = 0; v < pts.size(); ++v)
            for (int t = 0; t < T; ++t)
                EXPECT_NEAR(ours[v * T + size_t(t)], lines[v][size_t(t)], 2e-3) << "vertex " << v;
        if (cs.d0 > cs.d1) {
            EXPECT_TRUE(std::all_of(ours.begin(), ours.end(), [](float x) { return x == 0.0f; }));
        }
    }
    // The margins: x = start + 1 is skipped, start + 2 used.
    VtcGrid g;
    g.resolution = 1, g.nrOfVolumes = 1, g.xStart = x0, g.xEnd = x1, g.yStart = y0, g.yEnd = y1, g.zStart = z0,
    g.zEnd = z1;
    VertexSampleWeights w;
    const float n[3] = {0, 0, 1};
    // With the box starting at x = 20, the two points lie in the voxels that begin at start + 1
    // and start + 2. Nothing else differs between them, so the margin in x alone decides.
    const float atOne[3] = {21.5f, 40, 30}, atTwo[3] = {22.5f, 40, 30};
    vertexSampleWeights(atOne, n, g, 0, 0, w);
    EXPECT_TRUE(w.voxels.empty());
    vertexSampleWeights(atTwo, n, g, 0, 0, w);
    // The eight corners of the interpolation cube are listed even though only x has a fraction
    // here, so callers can't take the number of entries as the number of corners that contribute.
    EXPECT_EQ(w.voxels.size(), 8u);
}

TEST_F(MeshTimeCourses, CreatedFromTheDocumentsVtcWithItsProtocolAndName)
{
    // A VTC box around the grid mesh (z = 40, normals +z), values 100 + t.
    doc.VTCNrOfVolumes = 3;
    doc.VTCResolution = 3;
    // From 30 to 60 at resolution 3 gives 10 voxels along each axis, hence 10 * 10 * 10 * 3
    // samples. The grid's x and y run from 40 to 43 and its z is 40, so sampling a few units along
    // +z stays well inside the box.
    doc.VTCXStart = 30, doc.VTCXEnd = 60, doc.VTCYStart = 30, doc.VTCYEnd = 60, doc.VTCZStart = 30,
    doc.VTCZEnd = 60;
    doc.VTCData.assign(10 * 10 * 10 * 3, 0);
    // Time runs fastest, so i % 3 is the volume. Each volume is constant in space, and any
    // weighted mean along the normal must return that constant: 102 for the third volume.
    for (size_t i = 0; i < doc.VTCData.size(); ++i)
        doc.VTCData[i] = std::uint16_t(100 + int(i % 3));
    doc.TR = 1500;
    doc.LinkedVTCFile = dir.filePath("run1.vtc");
    // The protocol is named without a folder. It must be found beside the VTC, and the mesh then
    // keeps the full path, as checked below.
    doc.protocolFileName = "run1.prt";
    writeText(dir.filePath("run1.prt"), kPrtV2);
    scene.currentFileName = dir.filePath("subj_RH_mesh.srf");
    ASSERT_TRUE(tc.createMTCfromVTC(&mesh()));
    EXPECT_EQ(block().mtcNrOfTimePoints, 3);
    EXPECT_EQ(block().mtcTR, 1500.0f);
    EXPECT_NEAR(block().mtcData[5 * 3 + 2], 102.0f, 1e-4);
    EXPECT_EQ(block().mtcSourceVTCFileName, doc.LinkedVTCFile);
    ASSERT_NE(protocolOf(mesh()), nullptr);
    EXPECT_EQ(protocolOf(mesh())->nrOfConditions(), 2);
    EXPECT_EQ(protocolOf(mesh())->protocolFileName, dir.filePath("run1.prt"));
    EXPECT_EQ(tc.proposedMTCFileName(), dir.filePath("run1_RH.mtc"));
    // A mesh name with both markers: _LH_ wins over _RH_. The folder and the base name still come
    // from the linked VTC, not from the mesh.
    scene.currentFileName = "a_LH_b_RH_.srf";
    EXPECT_EQ(tc.proposedMTCFileName(), dir.filePath("run1_LH.mtc"));
    // Without volumes nothing changes.
    doc.VTCNrOfVolumes = 0;
    EXPECT_FALSE(tc.createMTCfromVTC(&mesh()));
    EXPECT_EQ(block().mtcNrOfTimePoints, 3);
}

TEST_F(MeshTimeCourses, RegionMeansReadTheFileAndDivideOnce)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const QString file = pythonMtc(dir, "run.mtc", 16, 5, "", "");
    // Adds up the file values of the given vertices and divides once at the end. For vertices 1, 4
    // and 9 at t = 0 this is (7 + 37 + 87) / 3 = 43.67. A mean weighted wrongly, or divided at
    // each step, would differ.
    auto expectMean = [](const std::vector<float>& got, const std::vector<int>& vertices) {
        ASSERT_EQ(got.size(), 5u);
        for (int t = 0; t < 5; ++t) {
            double s = 0;
            for (int v : vertices)
                s += expectedValue(v, t);
            EXPECT_NEAR(got[size_t(t)], s / double(vertices.size()), 1e-4) << t;
        }
    };
    // The mesh's own patch store serves by default.
    ensurePatches(mesh()).appendPOI("p", {1, 4, 9});
    std::vector<float> fromStore;
    ASSERT_TRUE(tc.getPOITimeCourseOfMTC(0, QString(), file, nullptr, 0, fromStore));
    expectMean(fromStore, {1, 4, 9});
    EXPECT_FALSE(tc.getPOITimeCourseOfMTC(1, QString(), file, nullptr, 0, fromStore));
    // Once set, this hook supplies the vertices instead of the mesh's patch store. It answers just
    // for patch 0, which the refusal cases below use to ask for one that does not exist.
    tc.poiVertices = [](SurfaceMesh&, int poi, std::vector<int>& out) {
        if (poi != 0)
            return false;
        out = {1, 4, 9};
        return true;
    };
    std::vector<float> mean;
    ASSERT_TRUE(tc.getPOITimeCourseOfMTC(0, QString(), file, nullptr, 0, mean));   // mapping untouched
    expectMean(mean, {1, 4, 9});
    // The row is the mesh vertex and the column the study. With study 1, vertices 1, 4 and 9 map
    // to 2, 3 and 15, while column 0 would send them to vertex 0. The other rows may be empty, so
    // only rows of the patch's own vertices may be read. No map.ssm exists in the folder: the
    // table passed in is used in its place.
    const std::vector<std::vector<int>> table = {{0, 0}, {0, 2}, {}, {}, {0, 3}, {}, {}, {}, {}, {0, 15}};
    ASSERT_TRUE(tc.getPOITimeCourseOfMTC(0, "map.ssm", file, &table, 1, mean));
    expectMean(mean, {2, 3, 15});
    // The mapping for a single study is flat, with one target per mesh vertex: 1 goes to 7, 4 to 8
    // and 9 to 6.
    const std::vector<int> single = {0, 7, 0, 0, 8, 0, 0, 0, 0, 6};
    ASSERT_TRUE(tc.getPOISSMTimeCourseOfMTC(0, file, &single, mean));
    expectMean(mean, {7, 8, 6});

    // Several curves: every vertex of every selected patch counts once.
    tc.setPlotWindows(nullptr);
    block().mtcNrOfVertices = 16;
    block().mtcNrOfTimePoints = 5;
    // The block holds zeros while the file has the expected values, so a correct mean proves that
    // the values were read from the file named in the call.
    block().mtcData.assign(80, 0.0f);
    mesh().colorCodes.assign(16, 0);
    mesh().colorCodes[5] = 5;   // a class of its own
    mesh().colorCodes[10] = 7;
    // Shift is set so that each pick gets an id of its own. Their codes belong to no colour class,
    // so each patch is the picked vertex alone and the expected means are easy to state.
    const int a = tc.showTimeCourseOfSurfacePatch(5, false, true);
    const int b = tc.showTimeCourseOfSurfacePatch(10, false, true);
    ASSERT_TRUE(tc.getROITimeCourseOfMTC(QString(), file, {a, b}, nullptr, 0, mean));
    expectMean(mean, {5, 10});
    ASSERT_TRUE(tc.getROITimeCourseOfMTC(QString(), file, {b}, nullptr, 0, mean));
    expectMean(mean, {10});

    // Refusals: a file of another vertex count, a mapped vertex past the file.
    const QString other = pythonMtc(dir, "other.mtc", 20, 5, "", "");
    // The file with 20 vertices is refused because the mesh has 16. In the second call vertex 1
    // maps to 99, past the end of the file. The message for patch index 3 says 4, since patches
    // are counted from 1 for the user.
    struct Refusal {
        std::function<bool()> call;
        const char* message;
    } refusals[] = {
        {[&] { return tc.getPOITimeCourseOfMTC(0, QString(), other, nullptr, 0, mean); },
         "does not fit to the current mesh"},
        {[&] {
             const std::vector<int> far = {0, 99, 0, 0, 1, 0, 0, 0, 0, 2};
             return tc.getPOISSMTimeCourseOfMTC(0, file, &far, mean);
         },
         "Vertex 99 lies outside"},
        {[&] { return tc.getPOITimeCourseOfMTC(3, QString(), file, nullptr, 0, mean); }, "No patch of interest 4"},
        {[&] { return tc.getROITimeCourseOfMTC(QString(), dir.filePath("none.mtc"), {a}, nullptr, 0, mean); },
         "Unable to open file"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.message);
        rec.clear();
        EXPECT_FALSE(r.call());
        EXPECT_TRUE(rec.hasMessageContaining(r.message)) << rec.lastMessageText().toStdString();
    }
    // The SSM variant reads a file of another vertex count.
    ASSERT_TRUE(tc.getROISSMTimeCourseOfMTC(other, {b}, nullptr, mean));
    // Without a map the patch's vertex 10 is read from the larger file as it is. The expected
    // values depend on the vertex and time alone, so they are the same as in the 16-vertex file.
    expectMean(mean, {10});
}

TEST(SurfacePatch, GrowsOverItsColourClassUntilTheArea)
{
    SurfaceMesh m = gridMesh(7);   // 49 vertices, triangles of area 0.5
    // Row 3, column 3 of the 7 x 7 grid (3 * 7 + 3), the middle vertex, which lets a patch grow
    // the same distance to each side.
    const int centre = 24;
    // An equal code is not enough to join a patch: in the first case every vertex has code 5 and
    // the patch still stays at one. Growth needs a class that both codes belong to, such as the
    // curvature pair 0 and 1, the overlay entries, or packed colours that are not grey. The picked
    // vertex is a member whatever its code.
    struct Case {
        const char* name;
        int pickedCode;
        int otherCode;   // every other vertex
        float maxArea;
        size_t members;  // expected count (0: more than one, checked below)
    } cases[] = {
        {"concave code of no class", 5, 5, 50, 1},
        {"curvature pair spreads over both codes", 0, 1, 1000, 49},
        {"a paint code stops the curvature class", 0, colorcode::paint(3), 1000, 1},
        {"overlay entries", 1003, 1019, 1000, 49},
        {"grey packed codes stop a colour patch", colorcode::packed(200, 10, 10), colorcode::packed(90, 90, 90), 1000,
         1},
        {"coloured packed codes", colorcode::packed(200, 10, 10), colorcode::packed(1, 2, 3), 1000, 49},
        {"area stop", 0, 0, 2.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m.colorCodes.assign(49, c.otherCode);
        m.colorCodes[centre] = c.pickedCode;
        const SurfacePatch p = growSurfacePatch(m, m.vertexX, m.vertexY, m.vertexZ, centre, c.maxArea);
        ASSERT_FALSE(p.members.empty());
        EXPECT_EQ(p.members[0], centre);
        std::vector<int> sorted = p.members;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::unique(sorted.begin(), sorted.end()), sorted.end());   // each vertex once
        if (c.members) {
            EXPECT_EQ(p.members.size(), c.members);
        }
        // The patch covers the whole grid: 6 x 6 cells with two triangles of 0.5 each give 36. A
        // triangle counted once per member vertex would give more.
        if (c.members == 49) {
            EXPECT_NEAR(p.area, 36 * 2 * 0.5, 1e-9);
        }
        // A patch of one vertex has its neighbours outside, so that vertex is itself the border.
        if (c.members == 1) {
            EXPECT_EQ(p.border[0], 1);
        }
        if (c.members == 0) {
            // Stops after the member whose neighbours pushed the area past the limit.
            EXPECT_GT(p.area, 2.0);
            EXPECT_LT(p.members.size(), 49u);
            EXPECT_EQ(p.border[0], 0);   // the picked vertex is surrounded
        }
    }
}

namespace {

// Records what the patch code asks of the plot windows.
class FakeWindows : public PatchPlotWindows
{
public:
    struct Window {
        std::vector<int> patches;
        int points = 0;
    };
    std::vector<Window> windows;
    int windowCount() override { return int(windows.size()); }
    // Returns -1 when there is no window or the last one has no curve, so the caller can tell that
    // there is no patch to replace.
    int lastCurvePatchId() override
    {
        return windows.empty() || windows.back().patches.empty() ? -1 : windows.back().patches.back();
    }
    bool showCurve(SurfaceMesh&, int patchId, int, const std::vector<float>& mean, bool newWindow,
                   bool addCurve) override
    {
        if (newWindow) {
            windows.push_back({{patchId}, int(mean.size())});
            return true;
        }
        // Without newWindow the curve goes to the last window, so the caller must have asked for a
        // window before this point.
        Window& w = windows.back();
        // Curves in one window need equal lengths. A different length is accepted only when the
        // window's single curve is being replaced, since no other curve is left to disagree with
        // it.
        if (int(mean.size()) != w.points && (addCurve || w.patches.size() > 1))
            return false;
        if (addCurve)
            w.patches.push_back(patchId);
        else
            w.patches.back() = patchId;
        w.points = int(mean.size());
        return true;
    }
};

}  // namespace

TEST_F(MeshTimeCourses, PatchIdsFollowTheModifierKeysAndNeverRunOut)
{
    FakeWindows windows;
    tc.setPlotWindows(&windows);
    block().mtcNrOfVertices = 16;
    block().mtcNrOfTimePoints = 2;
    block().mtcData.assign(32, 1.0f);
    // The second time point of each vertex is its own number, which makes the curves of different
    // vertices differ.
    for (int v = 0; v < 16; ++v)
        block().mtcData[size_t(v) * 2 + 1] = float(v);
    mesh().colorCodes.assign(16, 7);   // no class: patches of one vertex
    // The steps build on each other, as each pick acts on the last window. Vertex 4 takes over id
    // 0 from vertex 3, while vertices 5 and 6 get ids 1 and 2. Vertex 7 without keys then replaces
    // the curve of the second window and reuses id 2.
    struct Step {
        int vertex;
        bool ctrl, shift;
        int id;
        size_t windows;
        std::vector<int> lastWindow;
    } steps[] = {
        {3, false, false, 0, 1, {0}},     // first pick: a new window
        {4, false, false, 0, 1, {0}},     // no keys: replaces the curve, same id
        {5, false, true, 1, 1, {0, 1}},   // Shift: adds a curve
        {6, true, true, 2, 2, {2}},       // Ctrl+Shift: a second window
        {7, false, false, 2, 2, {2}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.vertex);
        EXPECT_EQ(tc.showTimeCourseOfSurfacePatch(s.vertex, s.ctrl, s.shift), s.id);
        EXPECT_EQ(windows.windows.size(), s.windows);
        EXPECT_EQ(windows.windows.back().patches, s.lastWindow);
        ASSERT_NE(tc.funcPatch(s.id), nullptr);
        EXPECT_EQ(tc.funcPatch(s.id)->vertices, std::vector<int>{s.vertex});
    }
    // The replaced patch got its colour back; the new one is marked (a lone vertex is border).
    EXPECT_EQ(mesh().colorCodes[6], 7);
    EXPECT_EQ(mesh().colorCodes[7], 1073741823);
    tc.unmarkFuncPatch(2);
    EXPECT_EQ(mesh().colorCodes[7], 7);
    // Far more than a hundred added curves.
    for (int i = 0; i < 150; ++i)
        tc.showTimeCourseOfSurfacePatch(i % 16, false, true);
    // Ids 0 to 2 were used by the steps and the 150 picks with Shift add 3 to 152, so the next one
    // is 153. The last pick was i = 149, which is vertex 149 % 16 = 5.
    EXPECT_EQ(tc.nextFuncPatch, 153);
    EXPECT_EQ(tc.funcPatch(152)->vertices, std::vector<int>{149 % 16});
}

TEST(MultiMTCAccess, EntriesInOrderAndOneVertexOfAll)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    SurfaceMesh mesh = gridMesh(2);
    MultiMTCAccess& list = ensureMultiMTCAccess(mesh);
    const QString a = pythonMtc(dir, "a.mtc", 4, 100, "", "");
    const QString b = pythonMtc(dir, "b.mtc", 4, 120, "vv", "");
    // The caller passes the header size and the number of time points. With no names the header is
    // 39 bytes, and the two characters of "vv" in the second file make it 41.
    EXPECT_TRUE(list.addFile(a, 39, 100, &mesh));
    EXPECT_FALSE(list.addFile(dir.filePath("none.mtc"), 39, 100, &mesh));
    SurfaceMesh other;
    // The same file that was accepted for the list's own mesh is refused for a different, empty
    // one.
    EXPECT_FALSE(list.addFile(a, 39, 100, &other));
    EXPECT_TRUE(list.addFile(b, 41, 120, &mesh));
    EXPECT_EQ(list.nrOfFiles, 2);
    EXPECT_EQ(list.headerSizes, (std::vector<int>{39, 41}));
    std::vector<float> all;
    // Puts the time courses of one vertex from the files one after another in the order they were
    // added. The first file fills 0 to 99 and the second starts again with its time point 0 at
    // index 100, so the total is 100 + 120 = 220.
    ASSERT_TRUE(list.readVertexOfAll(3, all));
    ASSERT_EQ(all.size(), 220u);
    EXPECT_EQ(all[0], expectedValue(3, 0));
    EXPECT_EQ(all[99], expectedValue(3, 99));
    EXPECT_EQ(all[100], expectedValue(3, 0));
    EXPECT_EQ(all[219], expectedValue(3, 119));
    EXPECT_FALSE(list.readVertexOfAll(4, all));   // past the end of the files
    EXPECT_FALSE(list.readVertexOfAll(-1, all));
    // The mesh holds the list, so the reference list must not be used after this reset.
    mesh.multiMTCAccess.reset();
    EXPECT_EQ(multiMTCAccessOf(mesh), nullptr);
}

TEST_F(MeshTimeCourses, CortexMaskStopsWhenItsVtcCanNotBeLinked)
{
    // Without the mask's subsystem: refused with a message.
    EXPECT_FALSE(tc.createCortexBasedVTCMask());
    EXPECT_TRUE(rec.hasMessageContaining("not available"));
    int built = 0;
    // Stands in for the code that builds the mask and counts its calls, so the test can tell a
    // mask that was refused early from one that was really built.
    tc.createCortexBasedMask = [&](CerebrixZnDoc&, int resolution, bool restrict) {
        EXPECT_EQ(resolution, 2);
        ++built;
        (void)restrict;
        return true;
    };
    for (bool restrict : {true, false}) {
        SCOPED_TRACE(restrict);
        // Stands in for the dialog: it checks the depths it is offered and returns changed choices
        // as if the user had pressed OK. The VTC file named here does not exist, which matters
        // only when the mask is restricted to it.
        tc.runCortexMaskDlg = [&](MeshTimeCourseService::CortexMaskChoice& c) {
            EXPECT_EQ(std::make_pair(c.depthFrom, c.depthTo), std::make_pair(-1, 3));
            c.depthFrom = -2;
            c.resolution = 2;
            c.restrictToVTC = restrict;
            c.vtcFile = dir.filePath("missing.vtc");
            return true;
        };
        tc.samplingDepthStart() = -1;
        rec.clear();
        EXPECT_EQ(tc.createCortexBasedVTCMask(), !restrict);
        EXPECT_EQ(tc.samplingDepthStart(), -2.0f);
        EXPECT_EQ(rec.hasMessageContaining("no cortex-based mask created"), restrict);
    }
    EXPECT_EQ(built, 1);   // only the unrestricted mask
}

TEST_F(MeshTimeCourses, WithoutAnMtcAPickReadsTheVoxelsBelowOrOnlyMovesTheCross)
{
    doc.ResolutionX = doc.ResolutionY = 64;
    doc.DimZ = 64;
    doc.VTCNrOfVolumes = 2;
    doc.VTCResolution = 3;
    doc.VTCXStart = 30, doc.VTCXEnd = 60, doc.VTCYStart = 30, doc.VTCYEnd = 60, doc.VTCZStart = 30,
    doc.VTCZEnd = 60;
    doc.VTCData.assign(10 * 10 * 10 * 2, 0);
    for (size_t i = 0; i < doc.VTCData.size(); ++i)
        doc.VTCData[i] = std::uint16_t(i % 2 ? 50 : 20);
    mesh().colorCodes.assign(16, 7);
    // Moves the vertex off the whole numbers so that rounding shows: x = 41.6 must become 42 for
    // both the cross and the voxels, where cutting off the fraction would give 41.
    mesh().vertexX[3] = 41.6f;   // vertex 3 at (41.6, 40, 40)
    int plotted = 0;
    // The voxel passed on is the first one along the normal, at depth -1: z = 40 - 1 = 39. The
    // five voxels are counted in steps of the anatomical volume. In the VTC with resolution 3 they
    // would fall into just two voxels.
    tc.plotVolumePatch = [&](CerebrixZnDoc&, const std::vector<float>& mean, int voxels, int x, int y, int z, int id,
                             bool newWindow, bool) {
        ++plotted;
        EXPECT_EQ(mean, (std::vector<float>{20, 50}));
        EXPECT_EQ(voxels, 5);   // depths -1 .. 3 along +z: five voxels
        EXPECT_EQ(std::make_tuple(x, y, z), std::make_tuple(42, 40, 39));
        EXPECT_EQ(id, 0);
        EXPECT_TRUE(newWindow);
    };
    tc.surfacePatchToVoxels = false;
    // With the switch off, a pick moves the cross to the rounded vertex position, plots nothing
    // and returns -1 because no patch was made.
    EXPECT_EQ(tc.showTimeCourseOfSurfacePatch(3, false, false), -1);
    EXPECT_EQ(std::make_tuple(doc.CrossX, doc.CrossY, doc.CrossZ), std::make_tuple(42.0f, 40.0f, 40.0f));
    EXPECT_EQ(plotted, 0);
    tc.surfacePatchToVoxels = true;
    EXPECT_EQ(tc.showTimeCourseOfSurfacePatch(3, false, false), 0);
    EXPECT_EQ(plotted, 1);
    ASSERT_EQ(doc.clusterVoxels.size(), 1u);
    EXPECT_EQ(doc.clusterVoxels[0].size(), 5u);
    EXPECT_EQ(doc.clusterIndex, 0);

    // The document's windows choose the patch id and the region: a new region
    // for a new window or an added curve, else the last curve's one refilled.
    int windows = 1;
    std::pair<int, int> last{0, 0};
    tc.volumePlotWindowCount = [&](CerebrixZnDoc&) { return windows; };
    tc.volumeLastCurve = [&](CerebrixZnDoc&) { return last; };
    struct Plot {
        int id, voxels;
        bool newWindow, addCurve;
    };
    std::vector<Plot> plots;
    tc.plotVolumePatch = [&](CerebrixZnDoc&, const std::vector<float>&, int voxels, int, int, int, int id,
                             bool newWindow, bool addCurve) { plots.push_back({id, voxels, newWindow, addCurve}); };
    mesh().vertexX[0] = 31.4f;   // rounds to x = start + 1: inside the box, but within its margin
    // Each step builds on the regions and ids left by the ones before. The fourth still gets a new
    // region, number 2, although no voxel remains to fill it, so the region count grows to 3
    // without a call to the plot hook.
    struct Step {
        int vertex;
        bool ctrl, shift;
        std::pair<int, int> last;
        int id;
        size_t regions;
        int region;
        bool plotted;
    } steps[] = {
        {5, false, false, {0, 0}, 0, 1, 0, true},    // replaces the curve: its patch and region
        {6, false, true, {0, 0}, 1, 2, 1, true},     // Shift: a further patch and region
        {7, false, false, {-1, 1}, 2, 2, 1, true},   // a curve without patch: the next id, kept for later
        {0, true, true, {2, 1}, 2, 3, 2, false},     // Ctrl+Shift: no voxel outside the margin, nothing plotted
    };
    for (const Step& st : steps) {
        SCOPED_TRACE(st.vertex);
        last = st.last;
        const size_t before = plots.size();
        EXPECT_EQ(tc.showTimeCourseOfSurfacePatch(st.vertex, st.ctrl, st.shift), st.id);
        EXPECT_EQ(doc.clusterVoxels.size(), st.regions);
        EXPECT_EQ(doc.clusterIndex, st.region);
        ASSERT_EQ(plots.size(), before + (st.plotted ? 1 : 0));
        if (st.plotted) {
            EXPECT_EQ(plots.back().id, st.id);
            EXPECT_EQ(plots.back().voxels, 5);
            EXPECT_EQ(plots.back().newWindow, st.ctrl && st.shift);
            EXPECT_EQ(plots.back().addCurve, st.shift && !st.ctrl);
        }
    }
    // The four picks return ids 0, 1, 2 and 2. The third only borrows id 2 without using it up and
    // the fourth takes it for good, so the counter ends at 3 and not at 4.
    EXPECT_EQ(tc.nextFuncPatch, 3);

    // A linked VTC that can not be read: a warning, no curve, the link kept.
    doc.VTCLinked = true;
    // The link is set but there are no values in memory, so the pick has to read them from the
    // linked file, and that file does not exist.
    doc.VTCData.clear();
    doc.LinkedVTCFile = dir.filePath("gone.vtc");
    rec.clear();
    const size_t before = plots.size();
    tc.showTimeCourseOfSurfacePatch(5, false, false);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR: Unable to open file"));
    EXPECT_EQ(plots.size(), before);
    EXPECT_TRUE(doc.VTCLinked);
}

TEST_F(MeshTimeCourses, CortexMaskReadsEveryMeshVertexNotDeleted)
{
    CortexMaskMeshes out;
    mesh().colorCodes.assign(16, 0);
    mesh().colorCodes[2] = -1;   // deleted
    tc.samplingDepthStart() = -1.6f;
    tc.samplingDepthEnd() = 2.4f;
    ASSERT_TRUE(tc.cortexMaskMeshes(out));
    EXPECT_EQ(out.vertices.size(), 15u);
    // The depths are rounded to the nearest whole number: -1.6 becomes -2 and 2.4 becomes 2.
    // Cutting off the fraction would give -1 for the start.
    EXPECT_EQ(std::make_pair(out.depthFrom, out.depthTo), std::make_pair(-2, 2));
    // With vertex 2 left out, the ones behind it move up, so entry 2 of the output is mesh vertex
    // 3. Output positions can't be used as mesh indices once a vertex is deleted.
    EXPECT_EQ(out.vertices[2].x, mesh().vertexX[3]);
    EXPECT_EQ(out.vertices[2].nz, 1.0f);
    // With every vertex deleted there is nothing to hand over, so the call must fail before it
    // touches the caller's result.
    mesh().colorCodes.assign(16, -1);
    EXPECT_FALSE(tc.cortexMaskMeshes(out));
    EXPECT_EQ(out.vertices.size(), 15u);   // kept
}
