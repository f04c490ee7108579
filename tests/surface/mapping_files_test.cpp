// SSM mappings and S2S subject tables against an independent Python writer
// and reader: versions, counts, sizes and references, old mappings kept on
// failure, relative paths, and files Python reads back.

#include "foundation/recording_feedback.h"
#include "surface/alignment/cortex_alignment_info.h"
#include "surface/alignment/ssm_file.h"
#include "tests/support/python_reference.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Python script that writes and reads the mapping files without using the C++ code. A mistake made
// alike in the program's reader and writer therefore still shows up.
const QString kFixture = testDataPath(QStringLiteral("ssm_fixtures.py"));

std::vector<std::vector<double>> fixture(const QStringList& args)
{
    // A short launcher puts the script's path in sys.argv[0], moves the arguments along behind it,
    // and runs the script as if started directly. The output comes back as lines of numbers.
    return referenceLines(QStringLiteral("import runpy, sys\nsys.argv = ['%1'] + sys.argv[1:]\n"
                                         "runpy.run_path(sys.argv[0], run_name='__main__')\n")
                              .arg(kFixture),
                          args);
}

QString fixtureText(const QStringList& args)
{
    // Starts the script like fixture() but returns the plain text. A failed run is reported with
    // the output as its message, and the caller still gets whatever was printed.
    QString out;
    EXPECT_TRUE(runPython(QStringLiteral("import runpy, sys\nsys.argv = ['%1'] + sys.argv[1:]\n"
                                         "runpy.run_path(sys.argv[0], run_name='__main__')\n")
                              .arg(kFixture),
                          out, args))
        << out.toStdString();
    return out;
}

SurfaceMesh fourVertices()
{
    // Has a vertex count but no coordinates; the count is what the files' numbers are checked
    // against.
    SurfaceMesh m;
    m.surfaceType = 2;
    m.nrOfVertices = 4;
    return m;
}

}  // namespace

TEST(SsmFiles, ReadersTakeWholeRightFilesAndKeepTheOldMappingOtherwise)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback feedback;
    QTemporaryDir dir;
    // Writes all the sample files, good and bad, into the temporary folder. It is called for that
    // effect, so the returned text is dropped.
    fixtureText({"write", dir.path()});
    struct Case
    {
        const char* file;
        std::vector<int> entries;  // empty: refused
        const char* message;       // part of the warning, null: none
    };
    // The accepted entries differ from the old mapping's zeros, so a reader that reported success
    // but kept the old entries would be caught. A missing file is refused without any message.
    const Case cases[] = {
        {"v2.ssm", {3, 2, 1, 0}, nullptr},
        {"v1.ssm", {1, 1, 2, 3}, nullptr},
        {"v3.ssm", {}, "Please upgrade"},
        {"short.ssm", {}, "size of the SSM file"},
        {"long.ssm", {}, "size of the SSM file"},
        {"outside.ssm", {}, "referenced vertex not found in mesh"},
        {"negative.ssm", {}, "referenced vertex not found in mesh"},
        {"count.ssm", {}, "does not match with those in current mesh"},
        {"second.ssm", {}, "does not match with those in current mesh"},
        {"missing.ssm", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        feedback.clear();
        SurfaceMesh mesh = fourVertices();
        // Each case starts with a mapping already in place, since a refused file has to leave both
        // its entries and its file name alone.
        auto old = std::make_unique<SphereMapping>();
        old->entries = {0, 0, 0, 0};
        old->fileName = "old.ssm";
        mesh.sphereMapping = std::move(old);
        const QString file = dir.filePath(c.file);
        const bool ok = readSphereToSphereMappingForSingleStudy(file, mesh);
        EXPECT_EQ(ok, !c.entries.empty());
        // Stops here if the mapping was dropped, because the next lines dereference it.
        ASSERT_TRUE(sphereMappingOf(mesh));
        EXPECT_EQ(sphereMappingOf(mesh)->entries, c.entries.empty() ? std::vector<int>(4, 0) : c.entries);
        EXPECT_EQ(sphereMappingOf(mesh)->fileName, ok ? file : QStringLiteral("old.ssm"));
        if (c.message)
            EXPECT_TRUE(feedback.hasMessageContaining(c.message)) << feedback.lastMessageText().toStdString();
        else
            EXPECT_TRUE(feedback.messages.empty());
    }
    // The view's array between meshes 0 (4 vertices) and 1 (5 vertices).
    std::vector<int> view{7};
    // The same file is tried in both directions. It holds five entries with values 0 to 3, so it
    // fits only as a mapping from the mesh of 5 vertices to the one of 4, which the flag true
    // selects.
    EXPECT_FALSE(readSphereToSphereMapping(dir.filePath("count.ssm"), 4, 5, false, view));
    EXPECT_TRUE(feedback.hasMessageContaining("with those in mesh 1"));
    EXPECT_EQ(view, std::vector<int>{7});
    EXPECT_TRUE(readSphereToSphereMapping(dir.filePath("count.ssm"), 4, 5, true, view));
    EXPECT_EQ(view, (std::vector<int>{0, 1, 2, 3, 0}));
    // One column of a vertices-by-subjects table; a failed read writes nothing.
    std::vector<std::vector<int>> table(4, std::vector<int>(2, -5));
    // Fills column 1 from v2.ssm, whose entries 3, 2, 1, 0 are the 3 - r expected below. Column 0
    // must keep -5 after the refused file, and column 2 does not exist in a table two wide.
    EXPECT_TRUE(readSphereToSphereMappingForMultiStudy(dir.filePath("v2.ssm"), 1, table));
    EXPECT_FALSE(readSphereToSphereMappingForMultiStudy(dir.filePath("outside.ssm"), 0, table));
    EXPECT_FALSE(readSphereToSphereMappingForMultiStudy(dir.filePath("v2.ssm"), 2, table));
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(table[size_t(r)][0], -5);
        EXPECT_EQ(table[size_t(r)][1], 3 - r);
    }
    SurfaceMesh mapped = fourVertices();
    ASSERT_TRUE(readSphereToSphereMappingForSingleStudy(dir.filePath("v2.ssm"), mapped));
    EXPECT_TRUE(freeSSMMemory(mapped));
    EXPECT_FALSE(sphereMappingOf(mapped));
}

TEST(SsmFiles, WritersGiveFilesPythonReadsAndReportFailures)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback feedback;
    QTemporaryDir dir;
    QString why;
    const QString identity = dir.filePath("identity.ssm");
    ASSERT_TRUE(saveIdentitySSMFile(3, identity, why)) << why.toStdString();
    QFile f(identity);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Comparing the raw bytes fixes the layout itself, including byte order, which a successful
    // read back would not show on its own.
    EXPECT_EQ(f.readAll().toHex(), QByteArray("020003000000030000000000000001000000" "02000000"));
    auto lines = fixture({"read", identity});
    ASSERT_EQ(lines.size(), 2u);
    // Version 2, the two vertex counts, and the file size: the 44 hex digits above are 22 bytes.
    EXPECT_EQ(lines[0], (std::vector<double>{2, 3, 3, 22}));
    EXPECT_EQ(lines[1], (std::vector<double>{0, 1, 2}));
    // Three entries pointing into a mesh of 5 vertices. The unequal counts would reveal a writer
    // that swapped them, which the identity file can not.
    const int entries[] = {4, 0, 2};
    const QString mapping = dir.filePath("mapping.ssm");
    ASSERT_TRUE(saveSphereToSphereMapping(mapping, entries, 3, 5, why));
    lines = fixture({"read", mapping});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (std::vector<double>{2, 3, 5, 22}));
    EXPECT_EQ(lines[1], (std::vector<double>{4, 0, 2}));
    // Without entries the writer must refuse before it creates a file, so no empty one is left
    // behind.
    EXPECT_FALSE(saveSphereToSphereMapping(dir.filePath("none.ssm"), nullptr, 3, 5, why));
    EXPECT_FALSE(QFile::exists(dir.filePath("none.ssm")));
    // Emptied first, so that the text found afterwards can only come from the failure that
    // follows.
    why.clear();
    EXPECT_FALSE(saveIdentitySSMFile(3, dir.filePath("no/such/folder/x.ssm"), why));
    EXPECT_FALSE(why.isEmpty());
}

TEST(S2SFiles, SubjectTablesRoundTripThroughPythonWithRelativePaths)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    fixtureText({"write", dir.path()});
    SurfaceMesh mesh;
    CortexAlignementInfo& info = alignmentInfoOf(mesh);
    // Asking again gives the same object, so the reference info stays usable while mesh lives.
    EXPECT_EQ(&alignmentInfoOf(mesh), &info);
    info.m_SubjectToSSMFile = {{"keep", "me"}};
    EXPECT_EQ(info.loadSubjectsToSSMMappingFile(dir.filePath("missing.s2s")), 0);
    EXPECT_EQ(info.m_SubjectToSSMFile.size(), 1u) << "an unreadable file leaves the map";
    // Four entries announced, five written; IdentityMapping has no file; the later S1 wins.
    EXPECT_EQ(info.loadSubjectsToSSMMappingFile(dir.filePath("group.s2s")), 2);
    // The table names its files relative to its own folder, and loading turns them into full,
    // cleaned paths; the expected value is cleaned in the same way.
    const QString sub = QDir::cleanPath(dir.filePath("sub/S3.ssm"));
    // The earlier entry "keep" is gone: a successful load replaces the map and does not merge into
    // it.
    EXPECT_EQ(info.m_SubjectToSSMFile, (std::map<QString, QString>{{"S1", sub}, {"S3", sub}}));

    QDir(dir.path()).mkdir("grp");
    const QString grp = QDir::cleanPath(dir.filePath("grp"));
    QFile(dir.filePath("S1.ssm")).copy(grp + "/S1.ssm");
    // One subject for each way of writing a path: S1 lies in the folder of the table, S2 outside
    // it, and S5 has no file at all.
    info.m_SubjectToSSMFile = {{"S2", dir.filePath("S1.ssm")}, {"S1", grp + "/S1.ssm"}, {"S5", "IdentityMapping"}};
    QString why;
    const QString all = grp + "/all.s2s";
    ASSERT_TRUE(info.saveSubjectsToSSMMappingFile(all, why)) << why.toStdString();
    const QStringList written = fixtureText({"s2s", all}).split('\n', Qt::SkipEmptyParts);
    // Only the file beside the table is shortened to "./"; the other keeps its full path. The
    // lines come out sorted by subject because the map is ordered by its keys.
    EXPECT_EQ(written, (QStringList{"S1 ./S1.ssm", "S2 " + dir.filePath("S1.ssm"), "S5 IdentityMapping"}));
    // Three entries were written but two are loaded, because IdentityMapping names no file and is
    // skipped.
    EXPECT_EQ(info.loadSubjectsToSSMMappingFile(all), 2);
    EXPECT_EQ(info.m_SubjectToSSMFile,
              (std::map<QString, QString>{{"S1", grp + "/S1.ssm"}, {"S2", dir.filePath("S1.ssm")}}));
    // Quotes can not be written; a failed save keeps the old file.
    info.m_SubjectToSSMFile["bad\"id"] = "x.ssm";
    EXPECT_FALSE(info.saveSubjectsToSSMMappingFile(all, why));
    // The three lines of the earlier save are still there, so the refused save did not empty the
    // file first.
    EXPECT_EQ(fixtureText({"s2s", all}).count('\n'), 3);
}
