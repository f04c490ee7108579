// Head fiducials: pick order, Reset and the Set boxes' clearing; FDP texts
// against an independent Python writer and reader; files of other versions,
// keywords and mesh names read; short or broken files refused with the state kept.

#include "emeg/head_fiducials.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Exercises HeadFiducials first in memory, then through FDP text and files, and finally the naming
// of saved files. A Python script writes files for our reader and reads the file our writer made,
// so a mistake shared by our reader and writer cannot cancel itself out. Parsing is checked as all
// or nothing: a good file replaces the points and the mesh name, a bad one changes neither. The
// array lists the points in the order in which picks fill them, and the loops below rely on that.
constexpr Fiducial kAll[] = {Fiducial::Nasion, Fiducial::LeftPreauricular, Fiducial::RightPreauricular};

// Checks the stored point and also the marker drawn for it, which must move together. The enum
// value serves as the index into markers(), so its order has to match theirs. Comparison is exact,
// and whether the point counts as defined is left to the caller.
void expectPoint(const HeadFiducials& f, Fiducial which, C3dVector p)
{
    SCOPED_TRACE(int(which));
    EXPECT_EQ(f.point(which).x, p.x);
    EXPECT_EQ(f.point(which).y, p.y);
    EXPECT_EQ(f.point(which).z, p.z);
    const DipoleRecord& m = f.markers()[size_t(which)];
    EXPECT_EQ(m.position.x, p.x);
    EXPECT_EQ(m.position.y, p.y);
    EXPECT_EQ(m.position.z, p.z);
}

TEST(HeadFiducials, PicksFillTheFirstUndefinedPointAndResetKeepsCoordinates)
{
    HeadFiducials f;
    for (const Fiducial w : kAll) {
        EXPECT_FALSE(f.isDefined(w));
        const DipoleRecord& m = f.markers()[size_t(w)];
        EXPECT_EQ(m.size, 2.0f);
        EXPECT_EQ(m.red, 200);
        EXPECT_EQ(m.green, 200);
        EXPECT_EQ(m.blue, 255);
        EXPECT_TRUE(m.orientation.IsNull());
    }
    EXPECT_EQ(f.showMarkers, 1);

    f.set(Fiducial::Nasion, {1, 2, 3});
    f.set(Fiducial::RightPreauricular, {7, 8, 9});
    // Starts as a different point from the expected one, so the value checked below must come from
    // pick().
    Fiducial which = Fiducial::Nasion;
    ASSERT_TRUE(f.pick({4, 5, 6}, &which));   // only the left one was open
    EXPECT_EQ(which, Fiducial::LeftPreauricular);
    EXPECT_TRUE(f.allDefined());
    EXPECT_FALSE(f.pick({0, 0, 0}));          // all defined: nothing changes
    expectPoint(f, Fiducial::Nasion, {1, 2, 3});
    expectPoint(f, Fiducial::LeftPreauricular, {4, 5, 6});
    expectPoint(f, Fiducial::RightPreauricular, {7, 8, 9});

    f.clear(Fiducial::LeftPreauricular);       // an unticked box clears the flag alone
    EXPECT_FALSE(f.isDefined(Fiducial::LeftPreauricular));
    expectPoint(f, Fiducial::LeftPreauricular, {4, 5, 6});

    // Reset drops the three flags but leaves the coordinates, so the right point still reads 7, 8,
    // 9 until a pick overwrites it.
    f.reset();
    for (const Fiducial w : kAll)
        EXPECT_FALSE(f.isDefined(w));
    expectPoint(f, Fiducial::RightPreauricular, {7, 8, 9});
    // With all flags cleared, the picks go through the points in order again; the third one, i =
    // 2, puts x = 12 into the right point.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(f.pick({float(10 + i), 0, 0}, &which));
        EXPECT_EQ(which, kAll[i]);
    }
    expectPoint(f, Fiducial::RightPreauricular, {12, 0, 0});
}

// Writes FDP files the way a user or an older program might, and reads our text back.
constexpr const char* kPython = R"(
import os, sys
out, ours = sys.argv[1], sys.argv[2]
def fdp(name, mesh, pts, version=1, keys=("FileVersion:", "UsedMeshFile:", "Nasion:", "LeftPreauricular:", "RightPreauricular:")):
    s = "%-19s%d\n%-19s\"%s\"\n\n" % (keys[0], version, keys[1], mesh)
    for k, p in zip(keys[2:], pts):
        s += "%-19s%s\n" % (k, " ".join("%g" % v for v in p))
    open(os.path.join(out, name), "w").write(s)
pts = [(0.000012, 12.5, -3.14159), (-70.25, 1e6, 0), (70, -0.5, 123456789)]
fdp("plain.fdp", "/data/head.srf", pts)
fdp("odd.fdp", r"C:\meshes\head.srf", pts, version=2, keys=("Version", "Mesh", "Nas", "LPA", "RPA"))
fdp("nomesh.fdp", "", pts)
open(os.path.join(out, "tabs.fdp"), "w").write('FileVersion: 1 UsedMeshFile: "a b.srf"\tNasion: 1\n2\n3 L: 4 5 6\r\nR: 7 8 9')
# Our text, read by whitespace tokens: the three points.
tok = open(ours).read().split()
name = open(ours).read().split('"')[1]
print(name)
for i in (5, 9, 13):
    print(" ".join(tok[i:i + 3]))
print(repr(open(ours).read()))
)";

// The order matters: our file must exist before the script runs, because the script reads it, and
// the script must finish before the table below, because it writes four of the files listed there.
TEST(HeadFiducials, FdpFilesAgainstAnIndependentWriterAndReader)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HeadFiducials ours;
    // The values are chosen for how six significant digits print them: 0.000012 becomes 1.2e-05
    // and 1e6 becomes 1e+06, so the reader has to accept exponents.
    ours.set(Fiducial::Nasion, {0.000012f, 12.5f, -3.14159f});
    ours.set(Fiducial::LeftPreauricular, {-70.25f, 1e6f, 0.f});
    // The right point stays undefined; its present coordinates are written all the same.
    const QString oursPath = dir.filePath("ours.fdp");
    QString why;
    ASSERT_TRUE(writeFdpFile(oursPath, ours, "/data/head.srf", why)) << why.toStdString();
    QString out;
    ASSERT_TRUE(runPython(QString::fromUtf8(kPython), out, {dir.path(), oursPath})) << out.toStdString();
    const QStringList lines = out.split('\n');
    // The script prints the mesh name, three lines of coordinates and the whole text, so fewer
    // than five lines means it did not get through our file.
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "/data/head.srf");
    EXPECT_EQ(lines[1], "1.2e-05 12.5 -3.14159");
    EXPECT_EQ(lines[2], "-70.25 1e+06 0");
    EXPECT_EQ(lines[3], "0 0 0");
    // This is Python's repr, so line ends appear as a backslash and an n. Keywords are padded to
    // 19 columns: "FileVersion:" has 12 characters and gets 7 spaces.
    EXPECT_EQ(lines[4], "'FileVersion:       1\\nUsedMeshFile:      \"/data/head.srf\"\\n\\n"
                        "Nasion:            1.2e-05 12.5 -3.14159\\nLeftPreauricular:  -70.25 1e+06 0\\n"
                        "RightPreauricular: 0 0 0\\n'");

    // The odd file shows that points are found by position and not by keyword, and that
    // backslashes in the mesh name become slashes. The tabs file mixes tabs, line breaks and a
    // name with a space. 123456789 comes back as 1.23457e8 because the script wrote just six
    // digits.
    const struct {
        const char* file;
        const char* mesh;
        C3dVector nasion, left, right;
    } cases[] = {
        {"plain.fdp", "/data/head.srf", {1.2e-05f, 12.5f, -3.14159f}, {-70.25f, 1e6f, 0}, {70, -0.5f, 1.23457e8f}},
        {"odd.fdp", "C:/meshes/head.srf", {1.2e-05f, 12.5f, -3.14159f}, {-70.25f, 1e6f, 0}, {70, -0.5f, 1.23457e8f}},
        {"nomesh.fdp", "", {1.2e-05f, 12.5f, -3.14159f}, {-70.25f, 1e6f, 0}, {70, -0.5f, 1.23457e8f}},
        {"tabs.fdp", "a b.srf", {1, 2, 3}, {4, 5, 6}, {7, 8, 9}},
        {"ours.fdp", "/data/head.srf", {1.2e-05f, 12.5f, -3.14159f}, {-70.25f, 1e6f, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        HeadFiducials f;
        // A value no file contains, so the file with an empty name must really overwrite it.
        QString mesh = "before";
        ASSERT_TRUE(readFdpFile(dir.filePath(c.file), f, mesh, why)) << why.toStdString();
        EXPECT_EQ(mesh, QString::fromUtf8(c.mesh));
        // The format has no field for undefined points, so reading marks all three as defined,
        // even the right one of ours.fdp, which was never set before saving.
        EXPECT_TRUE(f.allDefined());
        expectPoint(f, Fiducial::Nasion, c.nasion);
        expectPoint(f, Fiducial::LeftPreauricular, c.left);
        expectPoint(f, Fiducial::RightPreauricular, c.right);
    }
}

TEST(HeadFiducials, BrokenFilesAreRefusedAndTheStateKept)
{
    // A valid header; cases that add points to it can fail only in the points.
    const QByteArray head = "FileVersion:       1\nUsedMeshFile:      \"m.srf\"\n\n";
    const struct {
        const char* label;
        QByteArray text;
        const char* reason;
    } cases[] = {
        {"empty", "", "header"},
        {"no quoted name", "FileVersion: 1\nUsedMeshFile: m.srf\nNasion: 1 2 3\n", "header"},
        {"open quote", "FileVersion: 1\nUsedMeshFile: \"m.srf\nNasion: 1 2 3\n", "header"},
        {"ends early", head + "Nasion: 1 2 3\nLeftPreauricular: 4 5 6\nRightPreauricular: 7 8\n", "point 3 of 3"},
        {"no points", head, "point 1 of 3"},
        {"word for a number", head + "Nasion: 1 x 3\nLeftPreauricular: 4 5 6\nRightPreauricular: 7 8 9\n",
         "point 1 of 3"},
        {"infinite", head + "Nasion: 1 2 3\nLeftPreauricular: 4 inf 6\nRightPreauricular: 7 8 9\n", "point 2 of 3"},
    };
    // Point numbers in the reasons count from 1. "ends early" has two numbers for its last point
    // and so names point 3 of 3, and "infinite" is refused at point 2 although inf is a common
    // spelling of a float.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        HeadFiducials f;
        // One defined point and a mesh name are set beforehand, so both a lost old value and a
        // half-applied new one would show.
        f.set(Fiducial::LeftPreauricular, {-1, -2, -3});
        QString mesh = "kept";
        QString why;
        EXPECT_FALSE(parseFdp(c.text, f, mesh, why));
        EXPECT_TRUE(why.contains(QString::fromLatin1(c.reason))) << why.toStdString();
        EXPECT_EQ(mesh, "kept");
        // In "ends early" the nasion and left points are readable before the failure. They still
        // must not reach f, so the parser may store its results only after the third point has
        // been read.
        EXPECT_FALSE(f.isDefined(Fiducial::Nasion));
        EXPECT_TRUE(f.isDefined(Fiducial::LeftPreauricular));
        EXPECT_FALSE(f.isDefined(Fiducial::RightPreauricular));
        expectPoint(f, Fiducial::LeftPreauricular, {-1, -2, -3});
        expectPoint(f, Fiducial::Nasion, {0, 0, 0});
    }

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    HeadFiducials f;
    QString mesh;
    QString why;
    // The same refusals at file level: a path that does not exist for reading, and a folder that
    // does not exist for writing.
    EXPECT_FALSE(readFdpFile(dir.filePath("missing.fdp"), f, mesh, why));
    EXPECT_EQ(why, "ERROR - Can not open file !");
    EXPECT_FALSE(writeFdpFile(dir.filePath("no/folder/x.fdp"), f, mesh, why));
    EXPECT_TRUE(why.startsWith("ERROR - Can not write fiducials file")) << why.toStdString();
}

TEST(HeadFiducials, SaveNamesGetTheExtensionOnce)
{
    // The extension is recognised in any case and is added after another one instead of replacing
    // it. Just the end of the file name counts: in "/d.fdp/head" the folder's ending does not, so
    // the result is "/d.fdp/head.fdp".
    const struct {
        const char* chosen;
        const char* saved;
    } cases[] = {{"/d/head.FDP", "/d/head.FDP"},
                 {"/d/head.txt", "/d/head.txt.fdp"},
                 {"/d/head", "/d/head.fdp"},
                 {"/d.fdp/head", "/d.fdp/head.fdp"},
                 {"head.fdp", "head.fdp"}};
    for (const auto& c : cases)
        EXPECT_EQ(fdpSaveName(c.chosen), QString(c.saved)) << c.chosen;
}

}  // namespace
