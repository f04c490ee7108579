// Border preparation on the edge, corner and lone-voxel fixtures with a numpy
// scan for remaining contacts; border dilations never join parts (ndimage
// component counts) nor close a one-voxel gap; smoothing and side labelling
// tables; segment reloads, where a failed read leaves the volume untouched.

#include "anatomy/segmentation/border.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <gtest/gtest.h>

namespace {

// Runs the border operations on small volumes built in memory and compares the voxels afterwards
// with independent scans or hand-worked values. This helper fills a cube and contactsAndComponents
// hands a volume to numpy and scipy, so the preparation and dilation results are not judged by the
// code under test. Preparation, side labelling and reloads go through a CerebrixZnDoc, while
// dilation and smoothing work directly on a view of the TestVolume. Tests that compare before and
// after run on a copy and keep the source volume for reference.
void cube(TestVolume& v, int x0, int y0, int z0, int side, unsigned char value)
{
    // The upper end is exclusive: start 3 with side 5 fills 3..7. Nothing is clipped here, so the
    // cube must fit into the volume.
    for (int z = z0; z < z0 + side; ++z)
        for (int y = y0; y < y0 + side; ++y)
            for (int x = x0; x < x0 + side; ++x)
                v.data[v.at(x, y, z)] = value;
}

// Edge and corner contacts left in vol >= 100, and the 6-component count, by numpy.
std::vector<double> contactsAndComponents(const TestVolume& v)
{
    // Looks from each inside voxel along the 20 edge and corner directions and counts a contact
    // when the far voxel is inside but all steps between are outside. For direction (0, 1, 1)
    // those steps are (0, 1, 0) and (0, 0, 1). A contact is counted from both ends, so only zero
    // is a meaningful target. The padding of one outside layer keeps np.roll from wrapping one
    // face onto the opposite one. The result holds the contacts first, then the number of
    // face-connected components.
    return pythonNumbers(v, R"(
import sys, itertools, numpy as np
from scipy import ndimage
nx, ny, nz = [int(a) for a in sys.argv[2:5]]
a = np.pad(np.fromfile(sys.argv[1], dtype=np.uint8).reshape(nz, ny, nx) >= 100, 1)
def sh(dz, dy, dx):
    return np.roll(a, (-dz, -dy, -dx), axis=(0, 1, 2))
contacts = 0
for d in itertools.product((-1, 0, 1), repeat=3):
    nonzero = [i for i in range(3) if d[i]]
    if len(nonzero) < 2:
        continue
    others = []
    for mask in itertools.product((0, 1), repeat=3):
        e = tuple(d[i] * mask[i] for i in range(3))
        if any(e) and e != d:
            others.append(e)
    free = np.ones_like(a)
    for e in others:
        free &= ~sh(*e)
    contacts += int((a & sh(*d) & free).sum())
_, n = ndimage.label(a, structure=ndimage.generate_binary_structure(3, 1))
print(contacts, n)
)");
}

TEST(BorderPreparation, RemovesEdgeAndCornerContactsOnly)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    struct Case {
        const char* name;
        int passes, corrections;   // -1: any
        bool loneVoxelKept;
    };
    // Shapes without edge or corner contacts must report exactly zero passes and corrections; for
    // the others the numbers are left open but must not both be zero.
    const Case cases[] = {{"cube", 0, 0, false}, {"edge", -1, -1, false}, {"corner", -1, -1, false},
                          {"lone", 0, 0, true}, {"blobs", -1, -1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVolume v{20, 20, 20, std::vector<unsigned char>(8000, 0)};
        const std::string name = c.name;
        if (name == "cube")
            cube(v, 5, 5, 5, 6, 240);
        if (name == "edge") {
            cube(v, 3, 3, 5, 5, 240);
            cube(v, 8, 8, 5, 5, 240);   // shares the edge x 7/8, y 7/8 along z
        }
        if (name == "corner") {
            // The cubes cover 3..7 and 8..12 on each axis, so they meet only where voxel (7, 7, 7)
            // faces (8, 8, 8) across a corner.
            cube(v, 3, 3, 3, 5, 240);
            cube(v, 8, 8, 8, 5, 240);
        }
        if (name == "lone")
            v.data[v.at(9, 9, 9)] = 240;
        if (name == "blobs") {
            v = blobVolume(20, 20, 20, 8080u, 30, 240);
            for (int z = 0; z < 20; ++z)   // the box keeps the outer layer
                for (int y = 0; y < 20; ++y)
                    for (int x = 0; x < 20; ++x)
                        if (!x || !y || !z || x == 19 || y == 19 || z == 19)
                            v.data[v.at(x, y, z)] = 0;
        }
        RecordingFeedback feedback;
        CerebrixZnDoc doc;
        setAnatomicalVolume(doc, v);
        // Box limits are inclusive: 0..19 covers the whole 20-voxel axis.
        doc.prepareBorderReconstruction(240, 100, 255, 0, 19, 0, 19, 0, 19);
        TestVolume after{20, 20, 20, doc.VMRData};
        // Scans a copy of the result; only the contact count is used here, as the number of parts
        // may change when contacts are removed.
        const auto scan = contactsAndComponents(after);
        ASSERT_EQ(scan.size(), 2u);
        EXPECT_EQ(scan[0], 0.0);
        ASSERT_FALSE(feedback.statusTexts.isEmpty());
        if (c.passes >= 0) {
            EXPECT_EQ(feedback.statusTexts.last(),
                      QStringLiteral("NrOfIterations: %1,  NrOfCorrections: %2").arg(c.passes).arg(c.corrections));
        } else {
            EXPECT_NE(feedback.statusTexts.last(), QStringLiteral("NrOfIterations: 0,  NrOfCorrections: 0"));
        }
        // Every border voxel is 235, every other inside voxel 240.
        for (int z = 1; z < 19; ++z)
            for (int y = 1; y < 19; ++y)
                for (int x = 1; x < 19; ++x) {
                    const int value = after.data[after.at(x, y, z)];
                    if (value < 100)
                        continue;
                    // A voxel is border when one of its six face neighbours is outside. In the
                    // cube covering 5..10, (5, 5, 5) has an empty neighbour at x = 4 and must be
                    // 235, while (6, 6, 6) is enclosed and stays 240. The loops run over 1..18 so
                    // that each neighbour exists.
                    bool border = false;
                    for (int d = -1; d <= 1; d += 2)
                        border = border || after.data[after.at(x + d, y, z)] < 100 ||
                                 after.data[after.at(x, y + d, z)] < 100 || after.data[after.at(x, y, z + d)] < 100;
                    EXPECT_EQ(value, border ? 235 : 240);
                }
        // The scan above skips voxels below 100 and would therefore pass if the lone voxel had
        // been erased; this check makes sure it is still there.
        if (c.loneVoxelKept) {
            EXPECT_EQ(after.data[after.at(9, 9, 9)], 235);
        }
    }
}

TEST(BorderDilation, NeverJoinsPartsNorClosesAOneVoxelGap)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    TestVolume blobs = blobVolume(28, 26, 24, 6060u, 22, 240);
    // The background is 50 rather than 0, so a gap voxel that was altered in either direction
    // shows up. The cube covers x 3..6 and the wall stands at x = 8, leaving x = 7 as the gap.
    TestVolume gap{16, 16, 16, std::vector<unsigned char>(4096, 50)};
    cube(gap, 3, 3, 3, 4, 240);
    for (int z = 3; z < 7; ++z)
        for (int y = 3; y < 7; ++y)
            gap.data[gap.at(8, y, z)] = 240;   // a wall one voxel beyond the cube
    for (TestVolume* v : {&blobs, &gap}) {
        for (const bool checked : {false, true}) {
            SCOPED_TRACE(checked ? "with intensity check" : "plain");
            // Each variant starts from its own copy, and *v remains the reference for the growth
            // check.
            TestVolume t = *v;
            const double before = contactsAndComponents(t).at(1);
            for (int i = 0; i < 3; ++i) {
                if (checked) {
                    CheckedDilation d;
                    d.threshold = 240;
                    d.value = 240;
                    dilateBorderChecked(t.view(), d);
                } else {
                    dilateBorderSafely(t.view(), 240, 240, VoxelBox::whole(t.view()));
                }
            }
            // Something must have grown; a dilation that did nothing would satisfy the component
            // check as well.
            EXPECT_GT(std::count(t.data.begin(), t.data.end(), 240), std::count(v->data.begin(), v->data.end(), 240));
            // Joining two parts would lower the count, so it may not fall below the one taken
            // before the three dilations.
            EXPECT_GE(contactsAndComponents(t).at(1), before);
            if (v == &gap) {
                for (int z = 3; z < 7; ++z)
                    for (int y = 3; y < 7; ++y)
                        EXPECT_EQ(t.data[t.at(7, y, z)], 50);
            }
        }
    }
}

TEST(BorderDilation, RefusedCandidatesAreMarked)
{
    TestVolume v{12, 12, 12, std::vector<unsigned char>(1728, 0)};
    // Covers 3..5 on each axis, so (6, 4, 4) and (2, 4, 4) are the voxels just outside two
    // opposite faces. Only the first has another label behind it.
    cube(v, 3, 3, 3, 3, 240);
    v.data[v.at(7, 4, 4)] = 230;   // another label straight ahead of the candidate (6, 4, 4)
    // One byte per voxel with the same indexing as the volume. The buffer belongs to the test and
    // must stay alive during the call, since d keeps only a pointer to it.
    std::vector<unsigned char> marks(v.data.size(), 0);
    CheckedDilation d;
    d.threshold = 240;
    d.value = 240;
    d.labelsInside = true;
    d.marks = marks.data();
    dilateBorderChecked(v.view(), d);
    EXPECT_EQ(v.data[v.at(6, 4, 4)], 0);
    EXPECT_EQ(marks[v.at(6, 4, 4)], 226);
    EXPECT_EQ(v.data[v.at(2, 4, 4)], 240);   // the free side grows
    EXPECT_EQ(v.data[v.at(7, 4, 4)], 230);   // labels are never candidates
}

TEST(BorderSmoothing, LoneVoxelsGoAndBordersMove)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> voxels;
        std::vector<std::pair<std::array<int, 3>, int>> expected;
    };
    // A 3x3x1 plate: its corner voxels see border voxels to one side only and move.
    std::vector<std::array<int, 3>> plate;
    for (int y = 4; y <= 6; ++y)
        for (int x = 4; x <= 6; ++x)
            plate.push_back({x, y, 5});
    // The two kinds of removal leave different values: the lone voxel becomes 0, while a vacated
    // plate voxel takes the surrounding 20. One corner, one edge voxel and the centre stand for
    // the whole plate, whose other voxels are mirror images.
    const Case cases[] = {
        {"lone voxel", {{5, 5, 5}}, {{{5, 5, 5}, 0}}},
        // Corner and edge voxels of a plate see their border neighbours to one
        // side: each moves onto the centre and its old place takes the outside.
        {"plate", plate, {{{4, 4, 5}, 20}, {{5, 4, 5}, 20}, {{5, 5, 5}, 245}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestVolume v{11, 11, 11, std::vector<unsigned char>(1331, 20)};
        for (const auto& p : c.voxels)
            v.data[v.at(p[0], p[1], p[2])] = 240;
        // The plate is one voxel thick, so all nine voxels touch the outside along z. The centre
        // ends up with 245, the value passed last.
        smoothBorder(v.view(), 235, 100, 240, 0.4f, VoxelBox::whole(v.view()), 245);
        for (const auto& [p, value] : c.expected)
            EXPECT_EQ(v.data[v.at(p[0], p[1], p[2])], value) << p[0] << "," << p[1] << "," << p[2];
    }
}

TEST(SideLabelling, SeedsFollowTheGradientAndOtherMapCountsDoNothing)
{
    CerebrixZnDoc doc;
    TestVolume v{9, 9, 9, std::vector<unsigned char>(729, 0)};
    v.data[v.at(4, 4, 4)] = 245;
    // The count and the size of the store are set together, and each map holds 9 * 9 * 9 = 729
    // values, one per voxel.
    doc.vmpNrOfMaps = 3;
    doc.VMPs.resize(3);
    for (auto& m : doc.VMPs)
        m.vmpData.assign(729, 0.0f);
    // Only the first map is nonzero, so the gradient at the border voxel points along x.
    doc.VMPs[0].vmpData[v.at(4, 4, 4)] = 1.0f;
    TestVolume seeded = v;
    doc.labelInsideFromGradients(245, 243, 50, 0, seeded.data.data(), 9, 9, 9);
    // The two seeds lie on opposite sides along x, 243 against the gradient at x = 3 and 50 along
    // it at x = 6. Both are expected at y = z = 5, so they do not mirror each other around (4, 4,
    // 4).
    EXPECT_EQ(seeded.data[seeded.at(3, 5, 5)], 243);
    EXPECT_EQ(seeded.data[seeded.at(6, 5, 5)], 50);
    // Exactly three voxels are nonzero: the border voxel and the two seeds. Nothing has spread
    // further.
    EXPECT_EQ(std::count(seeded.data.begin(), seeded.data.end(), 0), 729 - 3);
    // One map in the store: nothing happens.
    doc.vmpNrOfMaps = 1;
    doc.VMPs.resize(1);
    TestVolume untouched = v;
    doc.labelInsideFromGradients(245, 243, 50, 3, untouched.data.data(), 9, 9, 9);
    EXPECT_EQ(untouched.data, v.data);
}

TEST(SideLabelling, MeanOfLabelledNeighbours)
{
    std::vector<unsigned char> labels(27, 0), intensity(27, 0);
    CerebrixZnDoc doc;
    // With no labelled neighbour there is nothing to average, and the result is 0.
    EXPECT_EQ(doc.getAvgIntensityFromMarkedNeighborVoxels(1, 1, 1, 1, 240, 240, labels.data(), intensity.data(), 3,
                                                          3, 3),
              0);
    // Indices 0 and 26 are opposite corners of the 3x3x3 block, so diagonal neighbours of the
    // centre have to count too.
    labels[0] = labels[26] = 240;
    intensity[0] = 100;
    intensity[26] = 101;   // mean 100.5 rounds up
    EXPECT_EQ(doc.getAvgIntensityFromMarkedNeighborVoxels(1, 1, 1, 1, 240, 240, labels.data(), intensity.data(), 3,
                                                          3, 3),
              101);
}

TEST(SegmentReload, IntensitiesComeBackAndFailedReadsChangeNothing)
{
    QTemporaryDir dir;
    TestVolume source = blobVolume(12, 7, 6, 11u, 3, 200);   // a first dimension of 2..10 is not storable
    const QString good = dir.filePath("source.vmr"), other = dir.filePath("other.vmr");
    {
        RecordingFeedback saving;
        ASSERT_TRUE(gSaveVMR(good, 12, 7, 6, source.data.data())) << saving.lastMessageText().toStdString();
    }
    std::vector<unsigned char> small(13 * 5 * 5, 9);
    ASSERT_TRUE(gSaveVMR(other, 13, 5, 5, small.data()));
    TestVolume marks{12, 7, 6, std::vector<unsigned char>(504, 0)};
    // Every third voxel is 240. Index 1 is no multiple of 3, so the single 230 set below replaces
    // a 0 and gives the add case its one target.
    for (size_t i = 0; i < marks.data.size(); i += 3)
        marks.data[i] = 240;
    marks.data[1] = 230;

    struct Case {
        const char* name;
        int kind;   // 0 marked, 1 non-marked, 2 add
        QString file;
        bool changes;
    };
    const Case cases[] = {
        {"marked", 0, good, true},  {"non-marked", 1, good, true},       {"add", 2, good, true},
        {"missing marked", 0, dir.filePath("none.vmr"), false},          {"other dims marked", 0, other, false},
        {"other dims non-marked", 1, other, false},                      {"missing add", 2, dir.filePath("x.vmr"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingFeedback feedback;
        CerebrixZnDoc doc;
        // Each case starts again from the same marks, so a reload cannot influence the next one.
        setAnatomicalVolume(doc, marks);
        if (c.kind == 0)
            doc.reloadMarkedSegment(c.file, 240);
        else if (c.kind == 1)
            doc.reloadNonMarkedSegment(c.file, 240);
        else
            doc.addMarkedSegment(c.file, 230, 235);
        // A missing file or one with other dimensions must leave every voxel as it was and must
        // also be reported.
        if (!c.changes) {
            EXPECT_EQ(doc.VMRData, marks.data);
            EXPECT_FALSE(feedback.messages.empty());
            continue;
        }
        for (size_t i = 0; i < marks.data.size(); ++i) {
            const bool marked = marks.data[i] == 240;
            // Index 0 (240) takes the source when marked voxels are reloaded, 0 when the others
            // are, and stays 240 on adding. Index 1 (230) gives 0, source and source; index 2 (0)
            // gives 0, source and 0.
            const int expected = c.kind == 0   ? (marked ? source.data[i] : 0)
                                 : c.kind == 1 ? (marked ? 0 : source.data[i])
                                               : (marks.data[i] == 230 ? source.data[i] : marks.data[i]);
            ASSERT_EQ(doc.VMRData[i], expected) << i;
        }
    }
}

} // namespace
