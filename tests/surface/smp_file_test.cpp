// Surface map files against an independent writer (data/smp_writer.py) for
// every version, our version-5 bytes against its bytes, refused files, and
// the service keeping its maps when a file is refused.

#include "foundation/recording_feedback.h"
#include "surface/maps/smp_file.h"
#include "surface/maps/surface_map_service.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"
#include "tests/support/test_paths.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

// The writer and the reader must agree on this count, and so must the six-vertex mesh in the
// service test. A different count is refused as VertexCountMismatch.
constexpr int kVertices = 6;

// Runs the writer script with version, path and vertex count as its arguments. The path is
// returned even if the script fails: EXPECT is used because a gtest ASSERT cannot leave a function
// that returns a value.
QString writeWithPython(const QTemporaryDir& dir, int version)
{
    const QString path = dir.filePath(QStringLiteral("v%1.smp").arg(version));
    QString out;
    EXPECT_TRUE(runPython(QStringLiteral("exec(open(r'%1').read())").arg(testDataPath(QStringLiteral("smp_writer.py"))), out,
                          {QString::number(version), path, QString::number(kVertices)}))
        << out.toStdString();
    return path;
}

// WriteOnly replaces what the file held before, so one path can serve many cases. The file is
// flushed and closed when f goes out of scope, before the caller reads it back.
void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Many expected values depend on the version. From the version where a setting starts to be read,
// the writer's value is expected, and below it a fixed fallback. The two always differ, so a
// mix-up shows: version 2 gives smpColorPosMin {1, 2, 3} as written, but smpColorNegMin {100, 100,
// 50} as fallback.
TEST(SmpFile, EveryVersionReadsFieldByField)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    for (int version = 1; version <= 5; ++version) {
        SCOPED_TRACE(version);
        const SmpReadResult r = readSmpFile(writeWithPython(dir, version), kVertices, 0);
        ASSERT_EQ(r.status, SmpReadStatus::Ok) << r.why.toStdString();
        EXPECT_EQ(r.version, version);
        EXPECT_EQ(r.srfName, QStringLiteral("lh.srf"));
        // Both maps are taken by index below, so a wrong count has to end the test here.
        ASSERT_EQ(r.maps.size(), 2u);
        const SurfaceMap& a = r.maps[0];
        const SurfaceMap& b = r.maps[1];
        // Type and lags: from the header in versions 1 and 2 (type 3, 10 lags).
        if (version <= 2) {
            // Both maps must show the same header values here, with the lag range covering all ten
            // lags: 0 to 9.
            for (const SurfaceMap* m : {&a, &b}) {
                EXPECT_EQ(m->smpType, 3);
                EXPECT_EQ(m->smpNrOfLags, 10);
                EXPECT_EQ(m->smpMinLag, 0);
                EXPECT_EQ(m->smpMaxLag, 9);
                EXPECT_EQ(m->smpCCShowValues, 0);
            }
        } else {
            EXPECT_EQ(a.smpType, 1);
            EXPECT_EQ(a.smpNrOfLags, 0);
            EXPECT_EQ(b.smpType, 3);
            EXPECT_EQ(b.smpNrOfLags, 7);
            EXPECT_EQ(b.smpMinLag, 1);
            EXPECT_EQ(b.smpMaxLag, 5);
            EXPECT_EQ(b.smpCCShowValues, 1);
        }
        EXPECT_EQ(a.smpClusterSize, 30);
        EXPECT_EQ(b.smpClusterSize, 40);
        EXPECT_EQ(a.smpClusterCheck, version >= 2 ? 0 : 1);
        EXPECT_FLOAT_EQ(a.smpThreshMin, 2.5f);
        EXPECT_FLOAT_EQ(a.smpThreshMax, 7.5f);
        EXPECT_EQ(a.smpIncludeGreaterMax, version >= 4 ? 0 : 1);
        EXPECT_EQ(a.smpDF1, 12);
        EXPECT_EQ(b.smpDF2, 18);
        EXPECT_EQ(a.smpBonferroniValue, 100);
        EXPECT_EQ(a.smpColorPosMin, (version >= 2 ? MapColor{1, 2, 3} : MapColor{0, 0, 100}));
        EXPECT_EQ(b.smpColorPosMax, (version >= 2 ? MapColor{255, 0, 0} : MapColor{0, 255, 0}));
        EXPECT_EQ(a.smpColorNegMin, (version >= 4 ? MapColor{7, 8, 9} : MapColor{100, 100, 50}));
        EXPECT_EQ(a.smpColorNegMax, (version >= 4 ? MapColor{10, 11, 12} : MapColor{200, 200, 100}));
        EXPECT_EQ(a.smpUseOwnColors, version >= 2 ? 0 : 1);
        EXPECT_EQ(a.smpLUTName, version >= 5 ? QStringLiteral("my.olt") : QStringLiteral("<default>"));
        EXPECT_FLOAT_EQ(a.smpTransparency, version >= 2 ? 0.5f : 1.0f);
        EXPECT_EQ(a.smpMapName, QStringLiteral("first map"));
        EXPECT_EQ(b.smpMapName, QStringLiteral("Subject S01: lags"));
        // The first map rises from -1.0 to 1.5 and the second alternates in sign, so a value read
        // from the wrong vertex or the wrong map is noticed. All of them are binary fractions that
        // a float holds exactly.
        for (int v = 0; v < kVertices; ++v) {
            EXPECT_FLOAT_EQ(a.smpData[size_t(v)], v * 0.5f - 1.0f);
            EXPECT_FLOAT_EQ(b.smpData[size_t(v)], v % 2 == 0 ? 2000.25f : -3000.5f);
        }
        EXPECT_TRUE(a.smpSortedPValues.empty());
        EXPECT_FLOAT_EQ(a.smpFDRQ, 0.05f);
    }
}

// Reading and then writing must give back every byte. A field swapped in both the reader and the
// writer would cancel out here, and the field-by-field test above is what catches that.
TEST(SmpFile, WrittenVersionFiveEqualsTheIndependentWriter)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString reference = writeWithPython(dir, 5);
    SmpReadResult r = readSmpFile(reference, kVertices, 0);
    ASSERT_EQ(r.status, SmpReadStatus::Ok);
    SurfaceMapSet set;
    set.smpSRFName = r.srfName;
    // Moving leaves r without its maps, so r must not be used for them after this line.
    set.maps = std::move(r.maps);
    const QString ours = dir.filePath(QStringLiteral("ours.smp"));
    QString why;
    ASSERT_TRUE(writeSmpFile(ours, set, kVertices, why)) << why.toStdString();
    EXPECT_EQ(fileBytes(ours), fileBytes(reference));
}

TEST(SmpFile, BadFilesAreRefused)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QByteArray good = fileBytes(writeWithPython(dir, 5));
    // Returns a copy of the good file with one 16-bit value replaced, low byte first: 30000 is
    // 0x7530 and is stored as 0x30, 0x75. The cases use offset 0 for the version and offset 6 for
    // the map count.
    auto withShort = [&](int at, qint16 value) {
        QByteArray b = good;
        b[at] = char(value & 0xFF);
        b[at + 1] = char((value >> 8) & 0xFF);
        return b;
    };
    struct Case {
        const char* name;
        QByteArray bytes;
        // The vertex count of the mesh the file is read for, which need not be the count stored in
        // the bytes.
        int vertices;
        SmpReadStatus status;
    };
    // Only a version above 5 counts as too new, while version 0 counts as damaged. The file cut by
    // three bytes ends inside the last float, and the one cut to five bytes ends before the map
    // count.
    const Case cases[] = {
        {"version 6", withShort(0, 6), kVertices, SmpReadStatus::VersionTooNew},
        {"version 0", withShort(0, 0), kVertices, SmpReadStatus::Damaged},
        {"other mesh", good, kVertices + 1, SmpReadStatus::VertexCountMismatch},
        {"negative map count", withShort(6, -2), kVertices, SmpReadStatus::Damaged},
        {"huge map count", withShort(6, 30000), kVertices, SmpReadStatus::Damaged},
        {"cut in the values", good.left(good.size() - 3), kVertices, SmpReadStatus::Damaged},
        {"cut in the header", good.left(5), kVertices, SmpReadStatus::Damaged},
        {"empty", QByteArray(), kVertices, SmpReadStatus::Damaged},
        // Found by fuzzing: a mesh without vertices, many maps, a file cut short.
        {"no vertices, many maps",
         QByteArray::fromBase64("AQAAAAAAgEAAAABBCgAAAAAAAAAAAAAAdjHKysrKysrKysrKysrKysrKysrKyjg1ysrKysrKysrKysrKysrKysrKysrKysrK"
                                "ysrKysrKysogysrKysrKysrKysrKysrKysrKysrKysrKysrKysrKysrKysrKysrKysrKysrKAAAAAAAAAIA/AAAAQAAAQEAA"
                                "AIBAAACgQA=="),
         0, SmpReadStatus::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("bad.smp"));
        writeBytes(path, c.bytes);
        const SmpReadResult r = readSmpFile(path, c.vertices, 0);
        EXPECT_EQ(r.status, c.status);
        // No maps may come back at all, even when the first one was complete and the file broke
        // off in the second.
        EXPECT_TRUE(r.maps.empty());
    }
}

// Loading replaces the maps and adding appends to them, and neither may change anything until the
// whole file has been read. The map counts are followed through the test: 2, still 2, 4, still 4.
TEST(SmpFile, ServiceKeepsItsMapsWhenAFileIsRefused)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    RecordingFeedback rec;
    SurfaceScene scene;
    ASSERT_TRUE(scene.placeBuiltMesh(meshFrom({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 1, 0}},
                                              {{0, 1, 2}, {1, 3, 2}, {1, 4, 3}, {4, 5, 3}}),
                                     false));
    SurfaceMapService maps(scene);
    const QString good = writeWithPython(dir, 5);
    ASSERT_TRUE(maps.loadSMPs(good));
    ASSERT_EQ(nrOfSurfaceMaps(*scene.current()), 2);
    EXPECT_EQ(surfaceMapsOf(*scene.current())->smpFileName, good);
    QByteArray cut = fileBytes(good);
    // Four bytes are one float, so only the last value of the second map is missing.
    cut.chop(4);
    const QString bad = dir.filePath(QStringLiteral("cut.smp"));
    writeBytes(bad, cut);
    EXPECT_FALSE(maps.loadSMPs(bad));
    EXPECT_FALSE(maps.addSMPs(bad));
    EXPECT_EQ(nrOfSurfaceMaps(*scene.current()), 2);
    // Two more maps on top of the two that were kept. The refused files have left the service
    // fully usable.
    ASSERT_TRUE(maps.addSMPs(good));
    EXPECT_EQ(nrOfSurfaceMaps(*scene.current()), 4);
    // A failed save keeps the old name and file.
    const QString saved = dir.filePath(QStringLiteral("saved.smp"));
    ASSERT_TRUE(maps.saveSMPs(saved));
    EXPECT_EQ(surfaceMapsOf(*scene.current())->smpFileName, saved);
    // Opening a file for writing does not create missing folders, so this save fails at the open.
    EXPECT_FALSE(maps.saveSMPs(dir.filePath(QStringLiteral("missing/folder/x.smp"))));
    EXPECT_EQ(surfaceMapsOf(*scene.current())->smpFileName, saved);
    // Loading replaces, so the count is 4 and not 8, which also shows that the saved file holds
    // all four maps.
    ASSERT_TRUE(maps.loadSMPs(saved));
    EXPECT_EQ(nrOfSurfaceMaps(*scene.current()), 4);
    // A mesh without maps saves nothing.
    EXPECT_TRUE(freeSMPMemory(*scene.current()));
    EXPECT_FALSE(maps.saveSMPs(dir.filePath(QStringLiteral("none.smp"))));
    // Opening for writing would already create an empty file, so the check for maps has to come
    // before the open.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.smp"))));
}
