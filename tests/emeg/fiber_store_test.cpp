// Fibre groups and FBR files: files of versions 1 to 4 from an independent
// Python writer read (and its version 4 equal to ours byte for byte), the
// round trip, long and quoted names, refusals that keep the old groups, and
// how tracked fibres join the groups.

#include "emeg/fibres/fbr_file.h"
#include "emeg/fibres/fiber_store.h"
#include "tests/support/asked_mesh_drop.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Writes the sample groups as FBR files of versions 1 to 4.
constexpr const char* kWriter = R"(
import os, sys
import numpy as np
out = sys.argv[1]
groups = [
    dict(name="Left arcuate", visible=1, animate=-1, thick=np.float32(0.3), rgb=(65, 105, 200),
         fibres=[[((120.5, 128, 90.25), (255, 0, 12)), ((121, 128.125, 91), (250, 3, 10)),
                  ((1.5e-05, 123456.7, -3), (0, 0, 0))],
                 [((7, 8, 9), (1, 2, 3))]]),
    dict(name="", visible=0, animate=5, thick=np.float32(1.25), rgb=(1, 2, 3), fibres=[]),
]
def g(v): return "%g" % float(np.float32(v))
def k(word): return word.ljust(15)
def text(version, coords="CXI", origin=(128, 127.5, -0.25)):
    s = k("FileVersion:") + "%d\n" % version + k("CoordsType:") + coords + "\n"
    if version > 3:
        for axis, v in zip("XYZ", origin):
            s += k("FibersOrigin%s:" % axis) + g(v) + "\n"
    s += "\n" + k("NrOfGroups:") + "%d\n\n" % len(groups)
    for gr in groups:
        s += k("Name:") + '"%s"\n' % gr["name"]
        if version > 1:
            s += k("Visible:") + "%d\n" % gr["visible"] + k("Animate:") + "%d\n" % gr["animate"]
        s += k("Thickness:") + g(gr["thick"]) + "\n" + k("Color:") + "%d %d %d\n\n" % gr["rgb"]
        s += k("NrOfFibers:") + "%d\n\n" % len(gr["fibres"])
        for f in gr["fibres"]:
            s += k("NrOfPoints:") + "%d\n" % len(f)
            for p, c in f:
                s += " ".join(g(v) for v in p)
                s += ("    " + " ".join(str(v) for v in c)) if version > 3 else ""
                s += "\n"
            s += "\n"
        s += "\n\n"
    return s
for v in (1, 2, 3, 4):
    open(os.path.join(out, "v%d.fbr" % v), "w").write(text(v))
open(os.path.join(out, "sys.fbr"), "w").write(text(4, "SYS"))
)";

// The same groups as in the Python script above; a value changed in one place must be changed in
// the other. The second group covers the corner cases: an empty name, no fibres, hidden, and an
// animation counter.
std::vector<FiberGroup> sampleGroups()
{
    FiberGroup a;
    a.name = "Left arcuate";
    a.visible = 1;
    a.animate = -1;
    a.thickness = 0.3f;
    a.color = {65, 105, 200};
    Fiber f1;
    f1.append({120.5f, 128.f, 90.25f}, {255, 0, 12});
    f1.append({121.f, 128.125f, 91.f}, {250, 3, 10});
    // Values at both ends of the number format: the first needs an exponent, and the second has
    // more than six digits and is written as 123457.
    f1.append({1.5e-05f, 123456.7f, -3.f}, {0, 0, 0});
    Fiber f2;
    f2.append({7, 8, 9}, {1, 2, 3});
    a.fibers = {f1, f2};
    FiberGroup b;
    b.name = "";
    b.visible = 0;
    b.animate = 5;
    b.thickness = 1.25f;
    b.color = {1, 2, 3};
    return {a, b};
}

// Colours are compared only on request, because files before version 4 hold none for the points.
void expectSamePoints(const Fiber& a, const Fiber& b, bool colours)
{
    // A failed assertion leaves only this helper, not the calling test, but it does keep the loop
    // from reading past the shorter fibre.
    ASSERT_EQ(a.nrOfPoints(), b.nrOfPoints());
    for (size_t k = 0; k < size_t(a.nrOfPoints()); ++k) {
        // Six significant digits are what the file keeps.
        EXPECT_NEAR(a.x[k], b.x[k], 1e-5 * std::max(1.f, std::fabs(b.x[k])));
        EXPECT_NEAR(a.y[k], b.y[k], 1e-5 * std::max(1.f, std::fabs(b.y[k])));
        EXPECT_NEAR(a.z[k], b.z[k], 1e-5 * std::max(1.f, std::fabs(b.z[k])));
        if (colours)
            EXPECT_EQ(a.color(k), b.color(k)) << "point " << k;
    }
}

// Each test gets its own temporary folder with freshly written files, which is removed together
// with the fixture.
class FbrGolden : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, since the step below needs Python. A skip or a failed assertion in SetUp
        // keeps the test body from running.
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(m_dir.isValid());
        QString out;
        ASSERT_TRUE(runPython(QString::fromLatin1(kWriter), out, {m_dir.path()})) << out.toStdString();
    }
    QString path(const char* name) const { return m_dir.filePath(QLatin1String(name)); }
    QTemporaryDir m_dir;
};

TEST_F(FbrGolden, OurVersionFourTextEqualsTheIndependentWriter)
{
    QFile file(path("v4.fbr"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file is opened without the text flag, so Qt converts no line ends and the comparison
    // really is byte for byte. Coordinate type 2 is written as CXI, type 1 as SYS.
    EXPECT_EQ(fbrText(sampleGroups(), 2, {128.f, 127.5f, -0.25f}), file.readAll());
    QFile sys(path("sys.fbr"));
    ASSERT_TRUE(sys.open(QIODevice::ReadOnly));
    EXPECT_EQ(fbrText(sampleGroups(), 1, {128.f, 127.5f, -0.25f}), sys.readAll());
}

// Reads the same content from all four formats and checks what takes the place of the fields that
// an older version lacks.
TEST_F(FbrGolden, EveryVersionReadsWithItsOwnDefaults)
{
    const std::vector<FiberGroup> want = sampleGroups();
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        FbrFileRecord rec;
        QString why;
        ASSERT_TRUE(readFbrFile(path(qPrintable(QStringLiteral("v%1.fbr").arg(version))), rec, why))
            << why.toStdString();
        EXPECT_EQ(rec.version, version);
        EXPECT_EQ(rec.coordsType, 2);
        // Only version 4 stores an origin. It is optional in the record, so a caller can tell a
        // missing origin from one at zero.
        EXPECT_EQ(rec.origin.has_value(), version == 4);
        // Stops here if the sizes differ, since the loop below indexes both lists.
        ASSERT_EQ(rec.groups.size(), want.size());
        for (size_t g = 0; g < want.size(); ++g) {
            const FiberGroup& got = rec.groups[g];
            EXPECT_EQ(got.name, want[g].name);
            // Version 1 has no such lines: every group is shown, without animation.
            EXPECT_EQ(got.visible, version == 1 ? 1 : want[g].visible);
            // The default is 0, not the -1 that resting groups usually carry.
            EXPECT_EQ(got.animate, version == 1 ? 0 : want[g].animate);
            EXPECT_FLOAT_EQ(got.thickness, want[g].thickness);
            EXPECT_EQ(got.color, want[g].color);
            ASSERT_EQ(got.fibers.size(), want[g].fibers.size());
            for (size_t f = 0; f < got.fibers.size(); ++f) {
                expectSamePoints(got.fibers[f], want[g].fibers[f], version == 4);
                if (version < 4)   // no point colours in the file: the group's
                    for (size_t k = 0; k < size_t(got.fibers[f].nrOfPoints()); ++k)
                        EXPECT_EQ(got.fibers[f].color(k), want[g].color);
            }
        }
    }
    FbrFileRecord sys;
    QString why;
    ASSERT_TRUE(readFbrFile(path("sys.fbr"), sys, why));
    // The coordinate word is turned into a number on reading, and the number has to give the same
    // word back.
    EXPECT_EQ(sys.coordsType, 1);
    EXPECT_EQ(fbrCoordsToken(sys.coordsType), "SYS");
}

TEST(FbrFile, RoundTripKeepsGroupsAndNamesWithBlanks)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("round.fbr");
    std::vector<FiberGroup> groups = sampleGroups();
    // Leading, double and trailing blanks survive only if the name is read between its quotes and
    // not split at blanks like the other fields.
    groups[1].name = "  two  blanks ";
    QString why;
    ASSERT_TRUE(writeFbrFile(file, groups, 3, {1.f, 2.f, 3.5f}, why)) << why.toStdString();
    FbrFileRecord rec;
    ASSERT_TRUE(readFbrFile(file, rec, why)) << why.toStdString();
    EXPECT_EQ(rec.coordsType, 3);
    ASSERT_TRUE(rec.origin);
    EXPECT_EQ(*rec.origin, (std::array<float, 3>{1.f, 2.f, 3.5f}));
    ASSERT_EQ(rec.groups.size(), 2u);
    EXPECT_EQ(rec.groups[1].name, "  two  blanks ");
    EXPECT_EQ(rec.groups[1].animate, 5);
    EXPECT_EQ(rec.groups[1].visible, 0);
    expectSamePoints(rec.groups[0].fibers[0], groups[0].fibers[0], true);
    // Comparing the texts covers every field at once. It holds although the file rounds the
    // numbers: 123456.7 comes back as 123457, and both are written as 123457.
    EXPECT_EQ(fbrText(rec.groups, rec.coordsType, *rec.origin), fbrText(groups, 3, {1.f, 2.f, 3.5f}));
}

TEST(FbrFile, NamesOverTheFieldReadAsTooLongAndStoredNamesAreSafe)
{
    // Everything stands on one line, so any white space has to separate the fields. Version 2
    // needs neither an origin nor point colours, which keeps the text short.
    const auto fileWithName = [](const QByteArray& name) {
        return "FileVersion: 2 CoordsType: CXI NrOfGroups: 1 Name: \"" + name +
               "\" Visible: 1 Animate: -1 Thickness: 0.3 Color: 1 2 3 NrOfFibers: 0\n";
    };
    // 255 characters are the longest name that is kept. One more gives the placeholder, but the
    // file as a whole is still accepted.
    for (const auto& [length, want] : {std::pair{255, QByteArray(255, 'n')}, std::pair{256, QByteArray("<NameTooLong>")}}) {
        FbrFileRecord rec;
        QString why;
        ASSERT_TRUE(parseFbrText(fileWithName(QByteArray(length, 'n')), rec, why)) << why.toStdString();
        EXPECT_EQ(rec.groups[0].name, want) << length;
    }
    // A name may span lines in the file; the store keeps it on one line.
    FbrFileRecord rec;
    QString why;
    ASSERT_TRUE(parseFbrText(fileWithName("two\nlines"), rec, why));
    EXPECT_EQ(rec.groups[0].name, "two lines");
    // What a user types ends up quotable and within the field.
    EXPECT_EQ(fiberGroupName(QStringLiteral("say \"hi\"\r\n")), "say  hi   ");
    // Here a long name is cut to 255 characters rather than replaced, so a name that went through
    // this function can be read back from a file.
    EXPECT_EQ(fiberGroupName(QString(300, QLatin1Char('x'))).size(), 255);
}

// Each text breaks one rule, and the header and group parts are valid by themselves, so a refusal
// comes from the part that follows them.
TEST(FbrFile, BadCountsAndShortFilesAreRefusedKeepingTheOldGroups)
{
    const QByteArray head = "FileVersion: 4 CoordsType: CXI FibersOriginX: 1 FibersOriginY: 2 FibersOriginZ: 3 ";
    const QByteArray group = "Name: \"g\" Visible: 1 Animate: -1 Thickness: 0.3 Color: 1 2 3 ";
    // Counts are checked against the text that is there. Three points of version 4 need 3 x 6 = 18
    // numbers, but the short list has 13. Counts in the thousands of millions must be refused
    // without allocating for them.
    const struct
    {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"empty", ""},
        {"no origin", "FileVersion: 4 CoordsType: CXI FibersOriginX: 1"},
        {"negative groups", head + "NrOfGroups: -1"},
        {"groups beyond the text", head + "NrOfGroups: 2000000000 " + group},
        {"missing group", head + "NrOfGroups: 2 " + group + "NrOfFibers: 0"},
        {"negative fibres", head + "NrOfGroups: 1 " + group + "NrOfFibers: -3"},
        {"points beyond the text", head + "NrOfGroups: 1 " + group + "NrOfFibers: 1 NrOfPoints: 1000000000 1 2 3 4 5 6"},
        {"short point list", head + "NrOfGroups: 1 " + group + "NrOfFibers: 1 NrOfPoints: 3 1 2 3 4 5 6 7 8 9 1 2 3 4"},
        {"malformed number", head + "NrOfGroups: 1 " + group + "NrOfFibers: 1 NrOfPoints: 1 1 x 3 4 5 6"},
        {"unquoted name", head + "NrOfGroups: 1 Name: g"},
    };
    for (const auto& c : cases) {
        FbrFileRecord rec;
        // The record is filled beforehand, so the checks below notice a parser that clears or
        // overwrites it before the whole text has been accepted.
        rec.groups = sampleGroups();
        QString why;
        EXPECT_FALSE(parseFbrText(c.text, rec, why)) << c.what;
        // A refusal has to give a reason, since the caller has nothing else to show.
        EXPECT_FALSE(why.isEmpty()) << c.what;
        EXPECT_EQ(rec.groups.size(), 2u) << c.what;
        EXPECT_EQ(rec.groups[0].name, "Left arcuate") << c.what;
    }
}

TEST(FbrFile, AFailedWriteKeepsTheOldFileAndSaysWhy)
{
    QTemporaryDir dir;
    QString why;
    // The folder does not exist, so the file cannot be created, and the failure has to come back
    // through the result and the text.
    EXPECT_FALSE(writeFbrFile(dir.filePath("missing/folder/f.fbr"), sampleGroups(), 2, {128, 128, 128}, why));
    EXPECT_FALSE(why.isEmpty());
    FbrFileRecord rec;
    EXPECT_FALSE(readFbrFile(dir.filePath("none.fbr"), rec, why));
}

TEST(FiberStore, TrackedFibresJoinTheLastGroupWithTheSeedOnce)
{
    SurfaceScene scene;
    // The store belongs to the scene: asking again gives the same object, so this reference stays
    // usable throughout the test.
    FiberStore& store = FiberStore::of(scene);
    EXPECT_EQ(&FiberStore::of(scene), &store);
    // Starts with another type to show that adding a tracked fibre switches the coordinates to
    // type 2.
    store.fiberCoordsType = 1;
    store.fiberLinesValid = store.fiberTubesValid = true;
    int unticked = 0;
    // Called when a new group is started; the count shows that it happens once for the first
    // fibre.
    store.newGroupStarted = [&unticked] { ++unticked; };
    const Point3D s{1, 1, 1}, f1{2, 1, 1}, f2{3, 1, 1}, b1{0, 1, 1};
    const ColorRGB cs{10, 0, 0}, cf1{20, 0, 0}, cf2{30, 0, 0}, cb1{40, 0, 0}, cbs{50, 0, 0};
    // Both lists begin at the seed s. The backward list is reversed and the forward list follows
    // without its seed: b1, s, f1, f2 with x = 0, 1, 2, 3. Keeping both seeds would give five
    // points and a zero-length segment.
    addTrackedFiber(store, {s, f1, f2}, {s, b1}, {cs, cf1, cf2}, {cbs, cb1});
    ASSERT_EQ(store.nrOfFiberGroups(), 1);   // no group yet: one is made, flag or not
    // g and f refer into vectors that a further call may reallocate, so they are used only before
    // the next fibre is added.
    const FiberGroup& g = store.fiberGroups[0];
    EXPECT_EQ(g.name, "Interactively Tracked");
    EXPECT_EQ(g.animate, -1);
    EXPECT_EQ(g.color, (ColorRGB{65, 105, 200}));
    const Fiber& f = g.fibers[0];
    ASSERT_EQ(f.nrOfPoints(), 4);
    const float xs[] = {0, 1, 2, 3};
    const ColorRGB cols[] = {cb1, cbs, cf1, cf2};   // the seed's colour comes from the backward list
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(f.x[k], xs[k]);
        EXPECT_EQ(f.color(k), cols[k]);
    }
    EXPECT_EQ(store.fiberCoordsType, 2);
    EXPECT_FALSE(store.fiberLinesValid || store.fiberTubesValid);
    EXPECT_EQ(unticked, 1);

    // With nothing but the seed in both lists a fibre of one point remains. It joins the existing
    // group, as no new one was requested.
    addTrackedFiber(store, {s}, {s}, {cs}, {cs});
    ASSERT_EQ(store.nrOfFiberGroups(), 1);
    EXPECT_EQ(store.fiberGroups[0].fibers[1].nrOfPoints(), 1);

    // The request holds for one fibre only: it is cleared once the group has been made, and later
    // fibres join that group.
    store.newFiberGroupRequested = true;
    // 13 + 300 = 313 characters, two of them quotes: the name goes through the same cleaning as
    // above, with blanks for the quotes and a cut at 255.
    store.newFiberGroupName = QStringLiteral("with \"quotes\"") + QString(300, QLatin1Char('x'));
    addTrackedFiber(store, {s}, {s}, {cs}, {cs});
    ASSERT_EQ(store.nrOfFiberGroups(), 2);
    EXPECT_FALSE(store.newFiberGroupRequested);
    EXPECT_EQ(store.fiberGroups[1].name.size(), 255);
    EXPECT_TRUE(store.fiberGroups[1].name.startsWith("with  quotes "));

    // Deleting all meshes frees the fibres; the cache flags stay as they were.
    store.fiberLinesValid = true;
    // Reaches the fibres through the scene alone, without naming the store.
    deleteAllMeshesAsked(scene);
    EXPECT_EQ(store.nrOfFiberGroups(), 0);
    EXPECT_TRUE(store.fiberLinesValid);
    // Resets what deleting leaves alone: the cache flags and the settings for tracking and tensors
    // return to their defaults.
    initFiberVariables(store);
    EXPECT_FALSE(store.fiberLinesValid);
    EXPECT_EQ(store.tracking.trackingAngleThreshold, 50);
    EXPECT_FLOAT_EQ(store.tensorFAThreshold, 0.6f);
}

}  // namespace
