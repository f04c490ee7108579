// Patches of interest on a quad-grid mesh: removal and combination keep
// every patch's vertices (also after a reorder), name splits, areas against
// numpy; POI files of versions 0 to 2 from an independent Python writer,
// round trips, and refusals that leave the store as it was.
#include "surface/patches/mesh_patches.h"
#include "surface/patches/patch_volume.h"
#include "surface/patches/patch_vertex_table.h"
#include "surface/patches/poi_file.h"
#include "surface/patches/poi_details.h"
#include "surface/patches/patch_probability_maps.h"
#include "surface/patches/poi_palette.h"
#include "surface/patches/marked_regions.h"
#include "surface/mesh/color_codes.h"
#include "surface/maps/surface_map_block.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"
#include "tests/surface/mesh_test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <numeric>
#include <random>

namespace {

constexpr int kSide = 6;  // 6 x 6 vertices, 50 triangles

// Vertex i sits at column i % 6 and row i / 6, at (2x, 3y, xy/4). Vertex 8 is column 2, row 1, so
// it lies at (4, 3, 0.5), the numbers the report tests expect as text. The Python references build
// the same grid from their own copy of this formula, so a change here has to be made in them too.
SurfaceMesh grid()
{
    std::vector<std::array<float, 3>> v;
    std::vector<std::array<int, 3>> t;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            v.push_back({float(x) * 2.0f, float(y) * 3.0f, float(x * y) * 0.25f});
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            // a is the cell's corner with the lowest index, and both triangles share the diagonal
            // from a to a + 7. Cell 0 gives (0, 1, 7) and (0, 7, 6). The split decides which
            // triangles lie wholly inside a patch, and the corner order decides which vertex comes
            // first, which the volume projections use to pick a triangle's colour.
            const int a = y * kSide + x;
            t.push_back({a, a + 1, a + kSide + 1});
            t.push_back({a, a + kSide + 1, a + kSide});
        }
    SurfaceMesh m = meshFrom(v, t);
    m.fileName = QStringLiteral("/data/grid.srf");
    return m;
}

// A POI file written from the format description alone.
const char* kWriter = R"PY(
import sys
version, path = int(sys.argv[1]), sys.argv[2]
pois = [("left V1", "", (300, 20, -1), 7, [7, 8, 13, 14]),
        ("S01_V2", "v2 notes.txt", (1, 2, 3), 20, [20, 21, 26]),
        ("empty", "", (9, 9, 9), -1, [])]
out = ["", "FileVersion:      %d" % version, "", 'FromMeshFile:     "grid.srf"', "",
       "NrOfMeshVertices: 36", "", "", "NrOfPOIs:         %d" % len(pois), ""]
for name, info, rgb, label, verts in pois:
    if version == 2:
        out.append('NameOfPOI:        "%s"' % name)
        out.append('InfoTextFile:     "%s"' % info)
    else:
        out.append('NameOfPOI:        %s;' % name)
    out.append("ColorOfPOI:       %d %d %d" % rgb)
    if version == 2:
        out.append("LabelVertex:      %d" % label)
    out.append("NrOfVertices:     %d" % len(verts))
    out += [str(v) for v in verts]
    out.append("")
out += ["", "NrOfPOIMTCs: 2", sys.argv[3].replace("/", "\\"), "/no/such/run.mtc"]
open(path, "w").write("\n".join(out) + "\n")
)PY";

// The return type has to be void because a failing ASSERT returns from the function it stands in.
// A failure here ends only this helper, and the calling test goes on. The file is closed when f
// goes out of scope, so the bytes are there for the next reader.
void writeText(const QString& path, const QByteArray& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text);
}

}  // namespace

TEST(PatchStore, RemoveCombineAndReorderKeepEveryPatchsVertices)
{
    // The recorder is not handed to the store or to any call. The message checks further down rely
    // on it being alive while those calls run.
    RecordingFeedback feedback;
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    // The colours are filled in as soon as the store exists, before any patch is appended.
    EXPECT_EQ(p.m_ColorR[0], 138);
    EXPECT_EQ(p.m_ColorB[5], 51);
    EXPECT_EQ(p.m_ColorR[6], 255);
    EXPECT_EQ(p.m_ColorB[6], 0);
    EXPECT_EQ(p.m_ColorR[255], 0);
    // The vertex lists are laid end to end in one array: a at offset 0, b at 3 and c at 5, nine
    // entries in all. The later steps depend on this layout.
    ASSERT_TRUE(p.appendPOI("a", {1, 2, 3}));
    ASSERT_TRUE(p.appendPOI("b", {10, 11}));
    ASSERT_TRUE(p.appendPOI("c", {20, 21, 22, 23}));

    // Union and intersection, a POI listed twice intersects to itself.
    p.m_CombinationPOIs = {2, 0};
    // False asks for the union and true for the intersection. Although c is listed before a, the
    // result comes out in ascending vertex order, and its label is vertex 1, the first of the
    // merged list.
    ASSERT_TRUE(p.defineCombinationPOI(false));
    EXPECT_EQ(p.verticesOf(3), (std::vector<std::int32_t>{1, 2, 3, 20, 21, 22, 23}));
    EXPECT_EQ(p.m_LabelVertices[3], 1);
    p.m_CombinationPOIs = {1, 1};
    ASSERT_TRUE(p.defineCombinationPOI(true));
    EXPECT_EQ(p.verticesOf(4), (std::vector<std::int32_t>{10, 11}));
    p.m_CombinationPOIs = {0, 1};
    // a and b share no vertex, so the intersection is empty and is refused with a message. The
    // count stays at 5, the three patches plus the two combinations that worked.
    EXPECT_FALSE(p.defineCombinationPOI(true));
    EXPECT_TRUE(feedback.hasMessageContaining("ERROR: No voxels in computed POI! POI will not be added!"));
    EXPECT_EQ(p.m_NrOfPOIs, 5);

    // Reorder (swap a and c as the window's move does), then define and remove.
    std::swap(p.m_VertexOffsets[0], p.m_VertexOffsets[2]);
    // Only the offsets, counts and names trade places; the vertex array itself is untouched. POI 0
    // is now c at offset 5, while POI 2 is a at offset 0, so index order and storage order no
    // longer agree.
    std::swap(p.m_NrOfVertices[0], p.m_NrOfVertices[2]);
    p.m_POINames.swapItemsAt(0, 2);
    EXPECT_FALSE(p.hasAscendingOffsets());
    ASSERT_TRUE(p.appendPOI("d", {30, 31}));
    // The three entries of a lie at the very start of the array, so every other block has to move
    // down by 3, including those of c and b, whose indices are lower than 2. Shifting only the
    // POIs with a higher index would leave c and b reading the wrong vertices.
    p.removePOI(2);  // "a", whose block now lies after "b"
    const std::vector<std::vector<std::int32_t>> expected = {
        {20, 21, 22, 23}, {10, 11}, {1, 2, 3, 20, 21, 22, 23}, {10, 11}, {30, 31}};
    ASSERT_EQ(p.m_NrOfPOIs, 5);
    EXPECT_EQ(p.m_POINames, (QStringList{"c", "b", "", "", "d"}));
    for (int i = 0; i < p.m_NrOfPOIs; ++i)
        EXPECT_EQ(p.verticesOf(i), expected[std::size_t(i)]) << i;
    // Before the removal the blocks held 3 + 2 + 4 + 7 + 2 + 2 = 20 entries; without the 3 of a,
    // 17 remain. The next check asks that the array has shrunk to the same length, with no gap
    // left behind.
    EXPECT_EQ(p.usedLength(), 4 + 2 + 7 + 2 + 2);
    EXPECT_EQ(int(p.m_Vertices.size()), p.usedLength());
    // Index 0 is removed each time while the blocks are still out of order: c is POI 0, yet b's
    // block lies before it. An empty array at the end shows that every removal took out its own
    // entries.
    while (p.m_NrOfPOIs)
        p.removePOI(0);
    EXPECT_TRUE(p.m_Vertices.empty());

    // The store is full at 255.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(p.appendPOI(QString::number(i), {i % 36}));
    // Earlier messages are dropped so that the limit message found below can only come from the
    // calls after this line.
    feedback.messages.clear();
    // With 255 patches the indices run from 0 to 254. That keeps 255 free as the value
    // m_VertexPOIIndex holds for a vertex without a shown patch.
    EXPECT_FALSE(p.appendPOI("one more", {0}));
    // Patches 0 and 1 hold vertices 0 and 1, so their union is not empty. The refusal can
    // therefore only be due to the full store.
    p.m_CombinationPOIs = {0, 1};
    EXPECT_FALSE(p.defineCombinationPOI(false));
    EXPECT_TRUE(feedback.hasMessageContaining("INFO: Maximum number of POIs (255) reached"));
    EXPECT_EQ(p.m_NrOfPOIs, 255);
}

TEST(PatchStore, NameSplitsAreasAndMarkedVertices)
{
    RecordingFeedback feedback;
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    // Four triangles have all their corners in this patch: (0, 1, 7), (0, 7, 6), (1, 8, 7) and (6,
    // 7, 13). All four contain vertex 7, which the deletion check further down makes use of.
    p.appendPOI("S01_V1_left", {0, 1, 6, 7, 8, 13});
    p.appendPOI("S02_V1_left", {});
    p.appendPOI("S01_MT", {});
    // With the subject first, a name splits at its first underscore: S01_V1_left gives S01 and
    // V1_left. Repeated subjects and areas are listed once, in the order they first appear.
    EXPECT_EQ(p.getSubjectIDsFromPOINames(), (QStringList{"S01", "S02"}));
    EXPECT_EQ(p.m_AreaNames, (QStringList{"V1_left", "MT"}));
    p.m_SubjectIDFirst = false;
    // With the subject last, the split is at the last underscore instead, so S01_V1_left gives the
    // area S01_V1 and the subject left, and S01_MT gives S01 and MT.
    EXPECT_EQ(p.getSubjectIDsFromPOINames(), (QStringList{"left", "MT"}));
    EXPECT_EQ(p.m_AreaNames, (QStringList{"S01_V1", "S02_V1", "S01"}));
    EXPECT_EQ(p.getSubjectIDFromPOI(0), "left");
    // Index 9 is past the four patches at most in this store, and the answer is an empty string,
    // not a failure.
    EXPECT_EQ(p.getSubjectIDFromPOI(9), "");
    p.appendPOI("plain", {});
    // One name without an underscore empties both lists and raises a message; the names that could
    // be split are not kept on their own.
    EXPECT_TRUE(p.getSubjectIDsFromPOINames().isEmpty());
    EXPECT_TRUE(p.m_AreaNames.isEmpty());
    EXPECT_TRUE(feedback.hasMessageContaining("must be separated by \"_\" token."));

    // The area: triangles with all three corners in the patch, against numpy.
    SKIP_WITHOUT_PYTHON("numpy");
    const auto ref = referenceNumbers(R"PY(
import numpy as np
S = 6
P = np.array([[x * 2.0, y * 3.0, x * y * 0.25] for y in range(S) for x in range(S)])
T = []
for y in range(S - 1):
    for x in range(S - 1):
        a = y * S + x
        T += [(a, a + 1, a + S + 1), (a, a + S + 1, a + S)]
inside = {0, 1, 6, 7, 8, 13}
area = sum(0.5 * np.linalg.norm(np.cross(P[b] - P[a], P[c] - P[a])) for a, b, c in T if {a, b, c} <= inside)
print(area)
)PY");
    ASSERT_EQ(ref.size(), 1u);
    // The tolerance allows for the mesh holding float coordinates while numpy sums in double. The
    // two checks that follow tell the special results apart: 0 for a patch without vertices, -1
    // for an index that names no patch.
    EXPECT_NEAR(p.getPOIArea(0), ref[0], 1e-4);
    EXPECT_EQ(p.getPOIArea(1), 0.0f);
    EXPECT_EQ(p.getPOIArea(-1), -1.0f);
    mesh.colorCodes[7] = -1000;  // a deleted corner takes its triangles away
    // Every triangle inside the patch has vertex 7 as a corner, so marking that one vertex as
    // deleted removes the whole area, far more than the margin of 1.
    EXPECT_LT(p.getPOIArea(0), ref[0] - 1.0);

    // A painted code is 10000 + 2 x entry, plus 1 for the second form of the same entry. 10004 and
    // 10005 are thus both entry 2 and 10006 is entry 3, which makes the count 2. A mesh without
    // vertices answers -1 and not 0.
    mesh.colorCodes[3] = 10004, mesh.colorCodes[4] = 10005, mesh.colorCodes[5] = 10006;
    EXPECT_EQ(countMarkedVertices(mesh, 2), 2);
    EXPECT_EQ(countMarkedVertices(SurfaceMesh{}, 2), -1);
}

TEST(PoiFile, ReadsEveryVersionOfAnIndependentWriter)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback feedback;
    QTemporaryDir dir;
    const QString mtc = dir.filePath("run.mtc");
    // The content does not matter; the file only has to exist, because the loader keeps the listed
    // MTC files that it finds on disk.
    writeText(mtc, "x");
    struct Case {
        int version;
        QStringList names;
        QStringList info;
        std::vector<std::int32_t> labels;
    };
    // Versions 0 and 1 carry neither an info file nor a label line. For version 1 the label
    // becomes the patch's first vertex, 7 and 20, or -1 for the empty patch; for version 0 it
    // stays 0. Version 2 takes both from the file.
    const Case cases[] = {
        {2, {"left V1", "S01_V2", "empty"}, {"", "v2 notes.txt", ""}, {7, 20, -1}},
        {1, {"left V1", "S01_V2", "empty"}, {"", "", ""}, {7, 20, -1}},
        {0, {"left V1", "S01_V2", "empty"}, {"", "", ""}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const QString path = dir.filePath(QStringLiteral("v%1.poi").arg(c.version));
        QString out;
        ASSERT_TRUE(runPython(kWriter, out, {QString::number(c.version), path, mtc})) << out.toStdString();
        SurfaceMesh mesh = grid();
        ASSERT_TRUE(loadPOIFile(mesh, path, false));
        const MeshPatchesOfInterest* p = patchesOf(mesh);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(p->m_NrOfPOIs, 3);
        EXPECT_EQ(p->m_POINames, c.names);
        EXPECT_EQ(p->m_InfoTextFiles, c.info);
        EXPECT_EQ(p->m_LabelVertices, c.labels);
        // Channels are cut to a byte: 300 - 256 = 44, and the -1 written for blue becomes 255.
        EXPECT_EQ(p->m_ColorR[0], 44) << "300 keeps its low byte";
        EXPECT_EQ(p->m_ColorG[0], 20);
        EXPECT_EQ(p->m_ColorB[0], 255);
        EXPECT_EQ(p->verticesOf(0), (std::vector<std::int32_t>{7, 8, 13, 14}));
        EXPECT_EQ(p->verticesOf(1), (std::vector<std::int32_t>{20, 21, 26}));
        EXPECT_TRUE(p->verticesOf(2).empty());
        EXPECT_EQ(p->m_POIMTCFiles, QStringList{mtc}) << "backslashes turned, the missing file dropped";
        EXPECT_EQ(p->m_NrOfPOIMTCs, 1);
        EXPECT_EQ(p->m_POIFileName, path);
        EXPECT_FALSE(p->m_Modified);
    }
}

TEST(PoiFile, RoundTripAppendAndRefusals)
{
    RecordingFeedback feedback;
    QTemporaryDir dir;
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    p.appendPOI("with blanks", {5, 4, 3});
    p.appendPOI("b", {35});
    // The second patch gets its own info file, colour and label so that a mix-up between the two
    // patches shows after the reload.
    p.m_InfoTextFiles[1] = QStringLiteral("b.txt");
    p.m_ColorR[1] = 7;
    p.m_LabelVertices[1] = 35;
    // Reordered blocks are written in POI order.
    std::swap(p.m_VertexOffsets[0], p.m_VertexOffsets[1]);
    // The block of b starts at offset 3 and is now POI 0, while the other patch is POI 1 at offset
    // 0. The label, name and info file have to be swapped along with the offsets and counts, since
    // each array is indexed by POI.
    std::swap(p.m_NrOfVertices[0], p.m_NrOfVertices[1]);
    std::swap(p.m_LabelVertices[0], p.m_LabelVertices[1]);
    p.m_POINames.swapItemsAt(0, 1);
    p.m_InfoTextFiles.swapItemsAt(0, 1);
    p.m_Modified = true;
    const QString path = dir.filePath("set.poi");
    ASSERT_TRUE(savePOIFile(mesh, path));
    EXPECT_EQ(p.m_POIFileName, path);
    EXPECT_TRUE(p.m_Modified) << "writing leaves the mark to the caller";

    SurfaceMesh back = grid();
    ASSERT_TRUE(loadPOIFile(back, path, false));
    const MeshPatchesOfInterest& q = *patchesOf(back);
    EXPECT_EQ(q.m_POINames, p.m_POINames);
    EXPECT_EQ(q.m_InfoTextFiles, p.m_InfoTextFiles);
    EXPECT_EQ(q.m_LabelVertices, p.m_LabelVertices);
    // The file lists the vertices patch by patch, so the reloaded store starts with b at offset 0
    // and the other patch at 1. The vertex lists still match although the storage order differs
    // from that of p.
    EXPECT_TRUE(q.hasAscendingOffsets());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(q.verticesOf(i), p.verticesOf(i));

    // Appending keeps the file name and MTC list and sets the mark.
    ASSERT_TRUE(loadPOIFile(back, path, true));
    // True as the last argument appends to the two patches already there. The file's second patch
    // therefore lands at index 3.
    ASSERT_EQ(patchesOf(back)->m_NrOfPOIs, 4);
    EXPECT_EQ(patchesOf(back)->verticesOf(3), p.verticesOf(1));
    EXPECT_TRUE(patchesOf(back)->m_Modified);
    EXPECT_EQ(patchesOf(back)->m_POIFileName, path);

    // Refusals keep the store whole.
    const QByteArray good = poiFileText(p, "grid.srf", 36);
    struct Bad {
        const char* what;
        QByteArray text;
        const char* message;
    };
    // All 256 patches are well formed and on the mesh, so nothing but their number can cause the
    // refusal.
    QByteArray many = "\nFileVersion: 2\n\nFromMeshFile: \"g\"\nNrOfMeshVertices: 36\nNrOfPOIs: 256\n";
    for (int i = 0; i < 256; ++i)
        many += "NameOfPOI: \"p\"\nInfoTextFile: \"\"\nColorOfPOI: 1 2 3\nLabelVertex: 0\nNrOfVertices: 1\n0\n";
    const Bad bad[] = {
        {"version 3", QByteArray(good).replace("FileVersion:      2", "FileVersion:      3"),
         "ERROR: Unknown POI file version."},
        {"other mesh", QByteArray(good).replace("NrOfMeshVertices: 36", "NrOfMeshVertices: 37"),
         "ERROR: POI file does not match number of vertices of current mesh."},
        // Made for a smaller mesh, with a vertex beyond its count: the count is told first.
        {"smaller mesh", QByteArray(good).replace("NrOfMeshVertices: 36", "NrOfMeshVertices: 30"),
         "ERROR: POI file does not match number of vertices of current mesh."},
        {"short", good.left(good.indexOf("LabelVertex:      35")), "can not be read"},
        {"bad index", QByteArray(good).replace("\n35\n", "\n36\n"), "vertex 36 is not on the mesh"},
        {"count past the end", QByteArray(good).replace("NrOfVertices:     3", "NrOfVertices:     300000000"),
         "more than the file holds"},
        {"256 patches", many, "INFO: Maximum number of POIs (255) reached"},
        {"declared patches missing", QByteArray(good).replace("NrOfPOIs:         2", "NrOfPOIs:         90000"),
         "POI 3"},
        {"missing", QByteArray(), "WARNING: Can not open Patch-Of-Interest (.POI) file"},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.what);
        const QString file = dir.filePath("bad.poi");
        // The file of the previous case is still there, and the last case needs the path to be
        // free. An empty text stands for a file that is not created at all.
        QFile::remove(file);
        if (!b.text.isEmpty())
            writeText(file, b.text);
        feedback.messages.clear();
        EXPECT_FALSE(loadPOIFile(back, file, false));
        EXPECT_TRUE(feedback.hasMessageContaining(b.message));
        // Each failed load must leave the four patches from the append, and the file name that
        // belongs to them.
        EXPECT_EQ(patchesOf(back)->m_NrOfPOIs, 4);
        EXPECT_EQ(patchesOf(back)->m_POIFileName, path);
    }

    // No POIs: the information, nothing changes.
    const QString empty = dir.filePath("empty.poi");
    writeText(empty, QByteArray(good).replace("NrOfPOIs:         2", "NrOfPOIs:         0"));
    feedback.messages.clear();
    // A file that declares no patches returns true although nothing was loaded. A caller can't
    // read true as a sign that the patches were replaced.
    EXPECT_TRUE(loadPOIFile(back, empty, false));
    EXPECT_TRUE(feedback.hasMessageContaining("equals \"0\" - empty file?"));
    EXPECT_EQ(patchesOf(back)->m_NrOfPOIs, 4);

    // A name with a double quote is not written; the old file stays.
    p.m_POINames[0] = QStringLiteral("say \"hi\"");
    EXPECT_FALSE(savePOIFile(mesh, path));
    SurfaceMesh again = grid();
    ASSERT_TRUE(loadPOIFile(again, path, false));
    EXPECT_EQ(patchesOf(again)->m_POINames, (QStringList{"b", "with blanks"}));
}

TEST(PatchStore, PaintRegionsTintsAndMoves)
{
    SurfaceMesh mesh = grid();
    // 10002 and 10003 are the two codes of entry 1, and 10004 is entry 2. markedVertices(mesh, 1)
    // therefore returns both 3 and 9, in ascending order.
    mesh.colorCodes[9] = 10002, mesh.colorCodes[3] = 10003, mesh.colorCodes[4] = 10004;
    EXPECT_EQ(markedVertices(mesh, 1), (std::vector<std::int32_t>{3, 9}));
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    p.appendPOI("a", markedVertices(mesh, 1));
    p.appendPOI("b", {9, 10});
    p.m_ColorR[1] = 200;
    // Two selected POIs sharing a vertex: the later one tints it.
    showSelectedPOIs(p, mesh, {true, true});
    // Vertex 3 is in a alone and vertex 9 in both patches, where index 1 wins over 0. Vertex 11 is
    // in neither and holds 255.
    EXPECT_EQ(p.m_VertexPOIIndex[3], 0);
    EXPECT_EQ(p.m_VertexPOIIndex[9], 1);
    EXPECT_EQ(p.m_VertexPOIIndex[11], 255);
    showSelectedPOIs(p, mesh, {false, true});
    EXPECT_EQ(p.m_ShowPOI, (std::vector<std::uint8_t>{0, 1}));
    // Showing a new selection starts afresh: vertex 3 loses the tint that the previous call gave
    // it, now that a is no longer selected.
    EXPECT_EQ(p.m_VertexPOIIndex[3], 255);

    // The arguments are the patch index and the step. Patch 0 moves down by one; the same step
    // from the last place would leave the list and is refused.
    ASSERT_TRUE(moveSelectedPOI(p, 0, 1));
    EXPECT_FALSE(moveSelectedPOI(p, 1, 1));
    EXPECT_EQ(p.m_POINames, (QStringList{"b", "a"}));
    // Vertices, colour and label all travel with the name, so the 200 set at index 1 is now at
    // index 0, and a keeps its label 3 at index 1.
    EXPECT_EQ(p.verticesOf(0), (std::vector<std::int32_t>{9, 10}));
    EXPECT_EQ(p.m_ColorR[0], 200);
    EXPECT_EQ(p.m_LabelVertices[1], 3);

    ASSERT_TRUE(paintPOIAsMarkedRegion(p, mesh, 0));
    // Patch 0 is painted with entry 0, whose first code is 10000. Vertex 9 carried entry 1 before
    // and is overwritten, so both vertices of the patch now read as entry 0.
    EXPECT_EQ(mesh.colorCodes[10], 10000);
    EXPECT_EQ(markedVertices(mesh, 0), (std::vector<std::int32_t>{9, 10}));
    EXPECT_FALSE(paintPOIAsMarkedRegion(p, mesh, 2));
}

namespace {

// The patch-to-volume sampling written from its description, in float32.
const char* kPatchVolume = R"PY(
import sys, numpy as np
f32 = np.float32
S, mode, sel, d0, d1 = 6, sys.argv[1], int(sys.argv[2]), f32(sys.argv[3]), f32(sys.argv[4])
P = np.array([[x * 2.0 + 5.3, y * 3.0 + 4.1, x * y * 0.25 + 6.7] for y in range(S) for x in range(S)], f32)
N = np.tile(np.array([0.36, 0.48, 0.8], f32), (S * S, 1))
N[7] = np.array([0.0, 0.6, 0.8], f32)
T = []
for y in range(S - 1):
    for x in range(S - 1):
        a = y * S + x
        T += [(a, a + 1, a + S + 1), (a, a + S + 1, a + S)]
D = (24, 26, 20)
vol = np.full(D[::-1], 255, np.uint8)
def unit(v):
    return (v / f32(np.sqrt(np.sum(v * v, dtype=f32)))).astype(f32)
def rnd(v):
    return np.trunc(v + f32(0.5)).astype(f32)
def sample(p, n, w):
    d = d0
    while d <= d1:
        q = (p - n * d).astype(f32)
        x, y, z = [int(c + f32(0.5)) for c in q]
        if 0 <= x < D[0] and 0 <= y < D[1] and 0 <= z < D[2]:
            vol[z, y, x] = w
        d = f32(d + 1)
patch = {7, 8, 13, 14, 19, 20}
for a, b, c in T:
    if mode == 'poi' and {a, b, c} <= patch:
        C = ((P[a] + P[b] + P[c]) / f32(3)).astype(f32)
        nC = unit((N[a] + N[b] + N[c]) / f32(3))
        for p, n in ((P[a], N[a]), (P[b], N[b]), (P[c], N[c]), (C, nC)):
            sample(p, n, sel)
        sample(rnd((P[a] + C + P[b]) / f32(3)), unit((nC + N[a] + N[b]) / f32(3)), sel)
        sample(rnd((P[b] + C + P[c]) / f32(3)), unit((nC + N[b] + N[c]) / f32(3)), sel)
        sample(rnd((P[c] + P[a] + C) / f32(3)), unit((nC + N[a] + N[c]) / f32(3)), sel)
    if mode == 'region' and a in (7, 8, 14):
        C = ((P[a] + P[b] + P[c]) / f32(3)).astype(f32)
        for p, n in ((P[a], N[a]), (P[b], N[b]), (P[c], N[c]), (C, unit((N[a] + N[b] + N[c]) / f32(3)))):
            sample(p, n, sel)
print(' '.join(str(i) for i in np.flatnonzero(vol != 255)))
print(' '.join(str(int(v)) for v in vol.ravel()[vol.ravel() != 255]))
)PY";

}  // namespace

TEST(PatchVolume, PatchesAndRegionsAlongNormalsMatchNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    SurfaceMesh mesh = grid();
    // The offsets put the vertices between voxel centres, so the rounding of each sample matters.
    // (0.36, 0.48, 0.8) has length 1. The script adds the same offsets and uses the same normals,
    // so the two must be changed together.
    for (int v = 0; v < mesh.nrOfVertices; ++v) {
        mesh.vertexX[std::size_t(v)] += 5.3f;
        mesh.vertexY[std::size_t(v)] += 4.1f;
        mesh.vertexZ[std::size_t(v)] += 6.7f;
        mesh.normalX[std::size_t(v)] = 0.36f, mesh.normalY[std::size_t(v)] = 0.48f, mesh.normalZ[std::size_t(v)] = 0.8f;
    }
    // (0, 0.6, 0.8) also has length 1 but points another way. Triangles with vertex 7 as a corner
    // thus average unlike normals, which comes out shorter than 1 and has to be scaled back to
    // unit length.
    mesh.normalX[7] = 0.0f, mesh.normalY[7] = 0.6f;
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    p.appendPOI("other", {0});
    p.appendPOI("patch", {7, 8, 13, 14, 19, 20, 99});  // 99 is off the mesh
    // 10006 and 10007 are the two codes of entry 3. In the script a triangle belongs to the region
    // when its first corner is one of these three vertices, whatever its other corners are.
    mesh.colorCodes[7] = 10006, mesh.colorCodes[14] = 10007, mesh.colorCodes[8] = 10006;
    const std::array<int, 3> dims{24, 26, 20};
    struct Case {
        const char* mode;
        float from, to;
    };
    // Samples are taken at p - n x d with d rising by 1: from -1 to 3 that is five depths, from
    // 0.5 to 2 only 0.5 and 1.5. In the last case the start lies past the end, so the call
    // succeeds and marks nothing.
    const Case cases[] = {{"poi", -1, 3}, {"poi", 0.5f, 2}, {"region", -1, 3}, {"poi", 3, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.from));
        const bool poi = std::string(c.mode) == "poi";
        const auto ref = referenceLines(kPatchVolume, {c.mode, poi ? "1" : "3", QString::number(c.from),
                                                       QString::number(c.to)});
        // The vector starts with the wrong size and with zeros. The calls have to resize it to the
        // whole volume and fill it with 255, the value of an unmarked voxel.
        std::vector<std::uint8_t> marks(5, 0);
        ASSERT_TRUE(poi ? markPatchInVolume(mesh, 1, {c.from, c.to}, dims, marks)
                        : markRegionInVolume(mesh, 3, {c.from, c.to}, dims, marks));
        ASSERT_EQ(marks.size(), std::size_t(24 * 26 * 20));
        std::vector<double> set, values;
        // The flat index runs with x fastest, then y, then z, as in the script's array of shape
        // (20, 26, 24). The marked positions come out ascending, so both lists can be compared
        // element by element.
        for (std::size_t i = 0; i < marks.size(); ++i)
            if (marks[i] != 255)
                set.push_back(double(i)), values.push_back(marks[i]);
        // With nothing marked the script prints blank lines, and the size checks let a reference
        // without rows stand for an empty list.
        const std::vector<double> none;
        EXPECT_EQ(set, ref.size() > 0 ? ref[0] : none);
        EXPECT_EQ(values, ref.size() > 1 ? ref[1] : none);
        if (c.from > c.to)
            EXPECT_TRUE(set.empty());
        else
            EXPECT_FALSE(set.empty());
    }
    std::vector<std::uint8_t> kept(3, 9);
    // There are only patches 0 and 1, and 255 is the value for unmarked and not a region. Both
    // calls are refused before the output vector is resized.
    EXPECT_FALSE(markPatchInVolume(mesh, 2, {}, dims, kept));
    EXPECT_FALSE(markRegionInVolume(mesh, 255, {}, dims, kept));
    EXPECT_EQ(kept.size(), 3u);
}

TEST(PatchVertexTable, LayoutsRowsAndColumns)
{
    SurfaceMesh mesh = grid();
    mesh.normalX[8] = 0.36f, mesh.normalY[8] = 0.48f, mesh.normalZ[8] = 0.8f;
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    p.appendPOI("p", {8, 99, 3});  // 99 is off the mesh: its column stays empty
    // Each value tells its vertex and time point: vertex 8 at the last point gives 8 x 1000 + 99 +
    // 0.5 = 8099.5. The return value says whether the vertex has a time course.
    const VertexCourseReader course = [](int v, float* out) {
        for (int k = 0; k < 100; ++k)
            out[k] = float(v * 1000 + k) + 0.5f;
        return true;
    };
    struct Case {
        int code;
        int rows;
        QString first;
    };
    // The code's decimal digits switch the leading rows on: hundreds for the ID, ones for the
    // three coordinates, tens for the three normals. 111 gives 1 + 3 + 3 + 100 = 107 rows and 101
    // gives 104. The rows keep the order ID, coordinates, normals, time points.
    const Case cases[] = {{111, 107, "ID"}, {0, 100, "t 1"}, {1, 103, "x"}, {10, 103, "nx"}, {101, 104, "ID"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        PatchVertexTable t;
        ASSERT_TRUE(patchVertexTable(mesh, 0, c.code, 100, course, t));
        EXPECT_EQ(int(t.rowLabels.size()), c.rows);
        EXPECT_EQ(t.rowLabels.front(), c.first);
        EXPECT_EQ(t.rowLabels.back(), "t 100");
        // Columns are numbered by place in the patch and not by vertex index. The vertex off the
        // mesh keeps its column, so the third entry stays under v 3.
        EXPECT_EQ(t.columnLabels, (QStringList{"v 1", "v 2", "v 3"}));
        EXPECT_EQ(t.cells.back()[0], "8099.5");
        EXPECT_TRUE(t.cells.back()[1].isEmpty());
    }
    PatchVertexTable t;
    ASSERT_TRUE(patchVertexTable(mesh, 0, 111, 100, course, t));
    EXPECT_EQ(t.cells[0][0], "8");
    EXPECT_EQ(t.cells[0][2], "3");
    EXPECT_EQ(t.cells[1][0], "4");  // x of vertex 8 (column 2 of row 1)
    // The table shows the normals with their sign turned: the mesh holds 0.36, 0.48 and 0.8 for
    // this vertex.
    EXPECT_EQ((std::vector<QString>{t.cells[4][0], t.cells[5][0], t.cells[6][0]}),
              (std::vector<QString>{"-0.36", "-0.48", "-0.8"}));
    // The three refusals are no time points, a patch index past the single patch, and a reader
    // that has no course to give.
    EXPECT_FALSE(patchVertexTable(mesh, 0, 0, 0, course, t));
    EXPECT_FALSE(patchVertexTable(mesh, 1, 0, 100, course, t));
    EXPECT_FALSE(patchVertexTable(mesh, 0, 0, 100, [](int, float*) { return false; }, t));
}

TEST(PoiDetails, ReportWithoutAndWithMapsSplittingLags)
{
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    p.appendPOI("p", {8, 99, 3});  // 99 is off the mesh: no line
    p.appendPOI("square", {0, 1, 6, 7});
    // The count line gives the length of the patch's list, 3 with the entry off the mesh, while
    // only two vertex lines follow. The area is 0 because no triangle has all its corners among
    // these vertices.
    EXPECT_EQ(poiDetailsText(mesh, p, 0, "p", nullptr),
              "\n        DETAILS FOR POI \"p\"\n\n"
              "NrOfSurfaceMaps:  0\n\n"
              "NrOfVertices:     3\n"
              "Area:             0\n\n"
              "     8      4.000   3.000   0.500    \n"
              "     3      6.000   0.000   0.000    \n");

    appendSurfaceMaps(mesh, newSurfaceMaps(0, 2, false, mesh.nrOfVertices));
    SurfaceMapSet* maps = surfaceMapsOf(mesh);
    ASSERT_NE(maps, nullptr);
    maps->maps[0].smpType = kSmpTypeT;
    maps->maps[1].smpType = kSmpTypeLags;
    maps->maps[0].smpData[8] = 2.5f, maps->maps[0].smpData[3] = -1.0f;
    // The fractions 0.375 and 0.25 are exact in binary, so the printed digits can be compared as
    // text. The sign of the map value goes to the correlation, and the lag is shown without it.
    maps->maps[1].smpData[8] = -2000.375f;   // lag 2, r -0.375
    maps->maps[1].smpData[3] = 1000.25f;     // lag 1, r 0.25
    const QStringList lines = poiDetailsText(mesh, p, 0, "p", maps).split('\n');
    EXPECT_EQ(lines[4], "TypeOfMaps:       1 3");
    EXPECT_EQ(lines[9], "     8      4.000   3.000   0.500      2.500000    2  -0.375000");
    EXPECT_EQ(lines[10], "     3      6.000   0.000   0.000     -1.000000    1   0.250000");
    // The example of a lag map value: -(2 x 1000 + 0.4) shows lag 2 and about -0.4.
    maps->maps[1].smpData[8] = -2000.4f;
    const QString line = poiDetailsText(mesh, p, 0, "p", maps).split(QLatin1Char(10))[9];
    // The lag's last digit is at column 51 and the correlation starts after column 52. A float
    // near 2000 can't hold 0.4 exactly, so the correlation is compared as a number with a
    // tolerance.
    EXPECT_EQ(line.mid(49, 4), "  2 ");
    EXPECT_NEAR(line.mid(53).trimmed().toDouble(), -0.4, 1e-3) << line.toStdString();
    // Two triangles of the square: 2 x 3 / 2 each (z = x * y / 4 tilts one corner).
    const QString area = poiDetailsText(mesh, p, 1, "square", nullptr).split('\n')[6];
    EXPECT_EQ(area, QStringLiteral("Area:             %1").arg(double(p.getPOIArea(1)), 0, 'g', 6));
    EXPECT_GT(p.getPOIArea(1), 5.9f);
}

TEST(PatchProbabilityMaps, TwoSubjectsOverlapAndTheLoggedStatistics)
{
    RecordingFeedback feedback;
    SurfaceMesh mesh = grid();   // 36 vertices
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    // V1 of S1: 0..14, of S2: 5..19 (10 shared, 5 + 5 own); S1's lists vertex 3 twice.
    std::vector<std::int32_t> s1(15), s2(15);
    for (int i = 0; i < 15; ++i)
        s1[size_t(i)] = i, s2[size_t(i)] = i + 5;
    // The repeated vertex must count once for its subject: the value at vertex 3 has to stay at 50
    // and not reach 100.
    s1.push_back(3);
    p.appendPOI("S1_V1", s1);
    p.appendPOI("S1_MT", {30, 31});
    p.appendPOI("S2_V1", s2);
    p.appendPOI("S2_MT", {31});
    std::vector<PoiProbabilityMap> maps;
    QString why;
    ASSERT_TRUE(poiProbabilityMaps(p, 36, {"V1", "MT"}, maps, why)) << why.toStdString();
    ASSERT_EQ(maps.size(), 2u);
    EXPECT_EQ(maps[0].area, "V1");
    EXPECT_EQ(maps[0].nrOfSubjects, 2);
    // Vertices 5 to 14 are in both patches and give 100. The test for v < 20 then catches 0 to 4
    // and 15 to 19, which one subject covers, at 50.
    for (int v = 0; v < 36; ++v)
        EXPECT_EQ(maps[0].values[size_t(v)], v >= 5 && v < 15 ? 100.0f : v < 20 ? 50.0f : 0.0f) << v;
    // 20 vertices are covered and 10 of them shared, so the overlap is 10 / 20 = 0.5. The mean
    // number of subjects is (10 x 2 + 10 x 1) / 20 = 1.5, and 1.5 of 2 is 0.75. The histogram
    // gives the shares covered by one subject and by two, half each.
    EXPECT_EQ(maps[0].logLine, QStringLiteral("POI \"V1\": extent: 20, mean overlap: 0.5, mean subjects: 0.75  "
                                              "histogram:        0.5        0.5"));
    EXPECT_EQ(maps[1].values[31], 100.0f);
    EXPECT_EQ(maps[1].values[30], 50.0f);
    EXPECT_EQ(p.m_AreaNames, (QStringList{"V1", "MT"}));

    // Area first: the same names give the areas S1 and S2.
    p.m_SubjectIDFirst = false;
    maps.clear();
    // The subjects are now V1 and MT. Vertex 0 is in S1_V1 but not in S1_MT, so one of two
    // subjects covers it, which gives 50.
    ASSERT_TRUE(poiProbabilityMaps(p, 36, {"S1"}, maps, why));
    EXPECT_EQ(p.m_AreaNames, (QStringList{"S1", "S2"}));
    EXPECT_EQ(maps[0].values[0], 50.0f) << "S1_V1 of subject V1";
    // A subject without the area's patch stops after the earlier areas.
    p.m_SubjectIDFirst = true;
    p.appendPOI("S3_V1", {0});
    maps.clear();
    // S3 has a V1 patch but none for MT. The V1 map is already in the output when the call fails,
    // so a caller has to go by the return value and not by whether maps is empty.
    EXPECT_FALSE(poiProbabilityMaps(p, 36, {"V1", "MT"}, maps, why));
    EXPECT_EQ(maps.size(), 1u);
    EXPECT_EQ(why, "ERROR - Unable to retrieve information for referenced POI No. 0.");

    // One subject: the overlap is not defined; nothing covered: no means.
    SurfaceMesh single = grid();
    MeshPatchesOfInterest& q = ensurePatches(single);
    q.appendPOI("S1_V1_left", {1, 2});
    q.appendPOI("S1_V2_left", {});
    maps.clear();
    ASSERT_TRUE(poiProbabilityMaps(q, 36, {"V1_left", "V2_left"}, maps, why));
    EXPECT_EQ(maps[0].logLine, QStringLiteral("POI \"V1_left\": extent: 2, mean overlap: n/a, mean subjects: 1  "
                                              "histogram:          1"));
    EXPECT_EQ(maps[1].logLine, QStringLiteral("POI \"V2_left\": extent: 0, mean overlap: n/a, mean subjects: n/a  "
                                              "histogram:        n/a"));
}

TEST(PatchProbabilityMaps, TwentySubjectsAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    QFile lists(dir.filePath("patches.txt"));
    ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
    // The fixed seed keeps the engine's sequence the same on each run. The drawn lists go to the
    // file that numpy reads, so the comparison holds whatever numbers the distribution makes of
    // that sequence.
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> vertex(0, 35);
    for (int s = 0; s < 20; ++s) {
        std::vector<std::int32_t> v(12);
        for (auto& x : v)
            x = vertex(rng);   // repeats included
        p.appendPOI(QStringLiteral("S%1_A").arg(s), v);
        // One line per subject, repeats included. The script reduces each line to its distinct
        // vertices, so the maps must count a subject once per vertex; each subject adds 5 to the
        // percentage.
        for (auto x : v)
            lists.write(QByteArray::number(x) + ' ');
        lists.write("\n");
    }
    // Closing writes out what is still buffered, and the script below needs the complete file.
    lists.close();
    std::vector<PoiProbabilityMap> maps;
    QString why;
    ASSERT_TRUE(poiProbabilityMaps(p, 36, {"A"}, maps, why));
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np
P = np.zeros(36)
for line in open(sys.argv[1]):
    if line.strip():
        np.add.at(P, np.unique(np.array(line.split(), dtype=int)), 1)
print(*(P / 20 * 100))
)"), {dir.filePath("patches.txt")});
    ASSERT_EQ(ref.size(), 36u);
    for (int v = 0; v < 36; ++v)
        EXPECT_NEAR(maps[0].values[size_t(v)], ref[size_t(v)], 1e-4) << v;
}

TEST(PoiPalette, FilesOfAnIndependentWriterReadAndOursWritten)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString theirs = dir.filePath("theirs.ppl");
    // Written from the file layout: keywords padded to 23 characters.
    const std::vector<double> n = referenceNumbers(QStringLiteral(R"(
import sys
entries = [(255, 0, 0), (0, 128, 255), (7, 7, 7)]
mapping = [1, 3, 2, 2]
lines = ["", "%-23s1" % "FileVersion:", "", "%-23s%d" % ("NrOfPaletteEntries:", len(entries))]
lines += ["%d %d %d" % e for e in entries]
lines += ["", "%-23s%d" % ("NrOfPOIIndexMappings:", len(mapping))]
lines += ["%d %d" % (i + 1, m) for i, m in enumerate(mapping)]
open(sys.argv[1], "w", newline="\n").write("\n".join(lines) + "\n")
print(len(entries))
)"), {theirs});
    // The script prints its entry count last, so this also shows that it ran through and wrote the
    // file.
    ASSERT_EQ(n, std::vector<double>{3});
    QFile f(theirs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    PoiPalette p;
    QString why;
    ASSERT_TRUE(parsePplText(bytes, p, why)) << why.toStdString();
    EXPECT_EQ(p.entries, (std::vector<std::array<int, 3>>{{255, 0, 0}, {0, 128, 255}, {7, 7, 7}}));
    // There is one mapping per patch, and it names a palette entry counted from 1: the second
    // patch takes entry 3, the grey (7, 7, 7).
    EXPECT_EQ(p.indices, (std::vector<int>{1, 3, 2, 2}));
    // Writing must give back the same bytes, with the padding, the blank lines and the final line
    // break, so any change to pplText's layout shows here.
    EXPECT_EQ(pplText(p), bytes);

    const struct {
        const char* text;
        const char* why;
    } refusals[] = {
        {"", "no version"},
        {"FileVersion: 1\nNrOfPaletteEntries: 0\n", "0 palette entries"},
        {"FileVersion: 1\nNrOfPaletteEntries: 100\n", "100 palette entries"},
        {"FileVersion: 1\nNrOfPaletteEntries: 2\n1 2 3\n", "entry 2"},
        {"FileVersion: 1\nNrOfPaletteEntries: 1\n1 256 3\n", "entry 1"},
        {"FileVersion: 1\nNrOfPaletteEntries: 1\n1 x 3\n", "entry 1"},
        {"FileVersion: 1\nNrOfPaletteEntries: 1\n1 2 3\nNrOfPOIIndexMappings: 2\n1 1\n2\n", "line 2"},
        {"FileVersion: 1\nNrOfPaletteEntries: 1\n1 2 3\nNrOfPOIIndexMappings: 99999\n1 1\n", "more than"},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.text);
        // Each reason has to name the place that is wrong, such as the entry or the mapping line.
        // A mapping count larger than the text can hold is refused for the count itself.
        EXPECT_FALSE(parsePplText(c.text, p, why));
        EXPECT_TRUE(why.contains(QLatin1String(c.why))) << why.toStdString();
    }

    // Applying: all or nothing.
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& store = ensurePatches(mesh);
    for (int i = 0; i < 3; ++i)
        store.appendPOI(QStringLiteral("P%1").arg(i), {i});
    const std::vector<std::array<int, 3>> entries{{10, 20, 30}, {40, 50, 60}};
    store.m_ColorR[0] = 1;
    // Row 2 asks for entry 3 of a palette with two. Row 1 is valid, yet the first patch keeps its
    // red value of 1, so all rows have to be checked before the first colour is written.
    EXPECT_FALSE(applyPoiPalette(store, entries, {1, 3, 1}, why));
    EXPECT_TRUE(why.contains("row 2")) << why.toStdString();
    EXPECT_EQ(store.m_ColorR[0], 1);
    // Entries count from 1, so 0 is refused as well; the next line has a channel value above 255.
    EXPECT_FALSE(applyPoiPalette(store, entries, {0, 1, 1}, why));
    EXPECT_FALSE(applyPoiPalette(store, {{10, 300, 30}}, {1, 1, 1}, why));
    EXPECT_EQ(store.m_ColorR[0], 1);
    // The first patch takes entry 2, (40, 50, 60), and the second takes entry 1, whose blue is 30.
    ASSERT_TRUE(applyPoiPalette(store, entries, {2, 1, 2}, why));
    EXPECT_EQ((std::array<int, 3>{store.m_ColorR[0], store.m_ColorG[0], store.m_ColorB[0]}),
              (std::array<int, 3>{40, 50, 60}));
    EXPECT_EQ(store.m_ColorB[1], 30);
}

TEST(MarkedRegions, SrgFilesBothFormsAndRefusals)
{
    SKIP_WITHOUT_PYTHON();
    QTemporaryDir dir;
    const QString theirs = dir.filePath("theirs.srg");
    ASSERT_EQ(referenceNumbers(QStringLiteral(R"(
import sys
lines = ["%-18s1" % "FileVersion:", "", "%-18s3" % "RegionColorIndex:",
         "%-18s%3i %3i %3i" % ("ConvexColor:", 255, 12, 0), "%-18s%3i %3i %3i" % ("ConcaveColor:", 128, 6, 0), "",
         "%-18s3" % "NrOfVertices:", "4", "9", "17"]
open(sys.argv[1], "w", newline="\n").write("\n".join(lines) + "\n")
print(1)
)"), {theirs}), std::vector<double>{1});
    QFile f(theirs);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    SrgRegion r;
    QString why;
    ASSERT_TRUE(parseSrgText(bytes, r, why)) << why.toStdString();
    EXPECT_EQ(r.entry, 3);
    EXPECT_TRUE(r.hasColors);
    EXPECT_EQ(r.convex, (std::array<int, 3>{255, 12, 0}));
    EXPECT_EQ(r.concave, (std::array<int, 3>{128, 6, 0}));
    EXPECT_EQ(r.vertices, (std::vector<std::int32_t>{4, 9, 17}));
    // The writer has to reproduce the file byte for byte, including the right-aligned colour
    // numbers.
    EXPECT_EQ(srgText(r), bytes);

    // The short form has no version and no colours. hasColors must go back to false although r
    // still comes from the file read before, which had them.
    ASSERT_TRUE(parseSrgText("RegionColorIndex: 7\nNrOfVertices: 2\n1\n2\n", r, why));
    EXPECT_FALSE(r.hasColors);
    EXPECT_EQ(r.entry, 7);
    // A region without vertices is valid, and the list from the previous parse must be gone.
    ASSERT_TRUE(parseSrgText("RegionColorIndex: 7\nNrOfVertices: 0\n", r, why));
    EXPECT_TRUE(r.vertices.empty());
    // The cases cover an empty text, an entry above and one below the range of a byte, fewer
    // vertex lines than declared, a colour with two channels, and a count far beyond what the text
    // holds.
    for (const char* bad : {"", "RegionColorIndex: 256\nNrOfVertices: 0\n", "RegionColorIndex: -1\nNrOfVertices: 0\n",
                            "RegionColorIndex: 1\nNrOfVertices: 3\n1\n2\n", "FileVersion: 1\nRegionColorIndex: 1\n"
                            "ConvexColor: 1 2\n", "RegionColorIndex: 1\nNrOfVertices: 999999\n1\n"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(parseSrgText(bad, r, why));
        EXPECT_FALSE(why.isEmpty());
    }
    // Half intensity maps to 128 and not 127, and values above 1 are held at 255.
    EXPECT_EQ(paintChannel(0.5f), 128);
    EXPECT_EQ(paintChannel(1.2f), 255);
}

TEST(MarkedRegions, APatchTakesItsRegionAndLaterBlocksMove)
{
    SurfaceMesh mesh = grid();
    MeshPatchesOfInterest& p = ensurePatches(mesh);
    p.appendPOI("a", {0, 1, 2, 3, 4});
    p.appendPOI("b", {5, 6, 7, 8, 9, 10, 11, 12});
    p.appendPOI("c", {30, 31, 32, 33});
    std::vector<std::int32_t> eleven(11);
    std::iota(eleven.begin(), eleven.end(), 13);
    // The blocks are 5, 8 and 4 long. Growing the middle one from 8 to 11 makes 20 entries and
    // moves c from offset 13 to 16, while a stays where it is.
    ASSERT_TRUE(replacePOIVertices(p, 1, eleven));
    EXPECT_EQ(p.m_Vertices.size(), 20u);
    EXPECT_EQ(p.m_VertexOffsets[2], 16);
    EXPECT_EQ(p.verticesOf(1), eleven);
    EXPECT_EQ(p.verticesOf(2), (std::vector<std::int32_t>{30, 31, 32, 33}));
    EXPECT_EQ(p.verticesOf(0), (std::vector<std::int32_t>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(replacePOIVertices(p, 1, {7}));   // shrinking too
    // Shrinking b to one vertex leaves 5 + 1 + 4 = 10 entries, and c must follow it down to stay
    // readable.
    EXPECT_EQ(p.m_Vertices.size(), 10u);
    EXPECT_EQ(p.verticesOf(2), (std::vector<std::int32_t>{30, 31, 32, 33}));
    // Reordered blocks are refused.
    std::swap(p.m_VertexOffsets[0], p.m_VertexOffsets[2]);
    std::swap(p.m_NrOfVertices[0], p.m_NrOfVertices[2]);
    // POI 0 now has the last block and POI 2 the first. Moving the blocks of all higher indices
    // would be wrong in this order, so the call declines.
    EXPECT_FALSE(replacePOIVertices(p, 0, {1}));
}

TEST(MarkedRegions, ProjectionIntoTheVolumeAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    SurfaceMesh mesh = grid();   // x 0..10, y 0..15, z = x y / 4
    mesh.colorCodes.assign(36, 0);
    // A third of the vertices stays unmarked, and the rest mix entries and both code forms, so
    // neighbouring triangles write different values.
    for (int v = 0; v < 36; ++v)
        if (v % 3 != 2)
            mesh.colorCodes[size_t(v)] = colorcode::kPaintBase + 2 * (v % 5) + (v % 2);   // both codes of entries 0..4
    mesh.colorCodes[7] = 10000 + 2 * 255;   // entry 255 reads as unmarked
    std::vector<std::uint8_t> marks;
    // The dimensions are given as x, y, z, while the script's array has the shape (30, 12, 8) to
    // get the same flat order.
    projectMarkedRegions({&mesh}, {8, 12, 30}, marks);   // x beyond 7 and y beyond 11 fall outside
    QString triangles, points, codes;
    // The triangles go over in mesh order. Where samples of several triangles fall in one voxel
    // the last one wins, so another order could give another volume.
    for (int t = 0; t < mesh.nrOfTriangles; ++t)
        triangles += QStringLiteral("%1 %2 %3 ").arg(mesh.triangles[size_t(3 * t)]).arg(mesh.triangles[size_t(3 * t + 1)]).arg(mesh.triangles[size_t(3 * t + 2)]);
    for (int v = 0; v < 36; ++v) {
        // Nine significant digits are enough to get the same float back from its text, so both
        // sides start from identical coordinates.
        points += QStringLiteral("%1 %2 %3 ").arg(double(mesh.vertexX[size_t(v)]), 0, 'g', 9).arg(double(mesh.vertexY[size_t(v)]), 0, 'g', 9).arg(double(mesh.vertexZ[size_t(v)]), 0, 'g', 9);
        codes += QString::number(mesh.colorCodes[size_t(v)]) + QLatin1Char(' ');
    }
    const std::vector<double> ref = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np
T = np.array(sys.argv[1].split(), dtype=int).reshape(-1, 3)
P = np.array(sys.argv[2].split(), dtype=np.float32).reshape(-1, 3)
C = np.array(sys.argv[3].split(), dtype=int)
vol = np.full((30, 12, 8), 255, dtype=np.uint8)
for a, b, c in T:
    code = C[a]
    if not (10000 <= code < 10000 + 512):
        continue
    p0, p1, p2 = P[a], P[b], P[c]
    ce = (p0 + p1 + p2) / np.float32(3)
    pts = [p0, p1, p2, ce, (p0 + ce + p1) / np.float32(3), (p1 + ce + p2) / np.float32(3), (p2 + p0 + ce) / np.float32(3)]
    for p in pts:
        f = p + np.float32(0.5)
        if np.all(f > -1) and f[0] < 8 and f[1] < 12 and f[2] < 30:
            x, y, z = np.trunc(f).astype(int)
            vol[z, y, x] = (code - 10000) // 2
print(*vol.ravel())
)"), {triangles, points, codes});
    // Equal sizes, 8 x 12 x 30 = 2880, are a condition for the loop below, which reads ref by the
    // index of marks.
    ASSERT_EQ(ref.size(), marks.size());
    // Counting the differences gives one failure message in place of one for each voxel. The count
    // of marked voxels keeps two empty volumes from passing as a match.
    size_t differ = 0, marked = 0;
    for (size_t i = 0; i < marks.size(); ++i) {
        differ += marks[i] != std::uint8_t(ref[i]);
        marked += marks[i] != 255;
    }
    EXPECT_EQ(differ, 0u);
    EXPECT_GT(marked, 10u);
}

TEST(MarkedRegions, SmrTextWithALagMapAndWithoutMaps)
{
    SurfaceMesh mesh = grid();
    mesh.colorCodes.assign(36, 0);
    // Vertices 8 and 13 carry the two codes of entry 4 and vertex 14 carries entry 5, so the text
    // for entry 4 lists exactly two vertices.
    mesh.colorCodes[8] = colorcode::kPaintBase + 2 * 4;       // entry 4, basic
    mesh.colorCodes[13] = colorcode::kPaintBase + 2 * 4 + 1;  // and concave
    mesh.colorCodes[14] = colorcode::kPaintBase + 2 * 5;
    EXPECT_EQ(smrText(mesh, 4, "V1", nullptr),
              "\n\n\n\"V1\"\n\nRegionColorIndex: 4\n\nNrOfSurfaceMaps:  0\nTypeOfMaps:      \n\nNrOfVertices:     2\n\n"
              "     8   4.000   3.000   0.500    \n    13   2.000   6.000   0.500    \n");
    appendSurfaceMaps(mesh, newSurfaceMaps(0, 2, false, mesh.nrOfVertices));
    SurfaceMapSet* maps = surfaceMapsOf(mesh);
    maps->maps[0].smpType = kSmpTypeT;
    maps->maps[1].smpType = kSmpTypeLags;
    maps->maps[0].smpData[8] = 2.5f;
    maps->maps[1].smpData[8] = 3000.375f;   // lag 3, r 0.375
    const QStringList lines = QString::fromLatin1(smrText(mesh, 4, "V1", maps)).split(QLatin1Char(10));
    EXPECT_EQ(lines[8], "TypeOfMaps:       1 3");
    // The lag is written here with six decimals, 3.000000, where the patch report shows a whole
    // number; the correlation 0.375 is what remains of 3000.375 after the lag.
    EXPECT_EQ(lines[12], "     8   4.000   3.000   0.500      2.500000    3.000000   0.375000");
}
