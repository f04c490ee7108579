// Edits of the VOI list: union and intersection against Python sets (repeats
// inside a VOI, cells off the work grid, both coordinate systems); random
// remove and swap runs keep the list's invariants and each VOI's voxels,
// name and colour together; mirroring twice is the identity and uses the
// volume's slice count; the duplicate check logs, asks and corrects.
#include "roi/voi_edit.h"

#include "foundation/recording_feedback.h"
#include "tests/roi/voi_test_lists.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

std::vector<std::int32_t> storedOf(const VoiList& l, int i)
{
    std::vector<std::int32_t> out;
    for (const VoiVoxel& v : voiStoredVoxels(l, i))
        out.insert(out.end(), {v.x, v.y, v.z});
    return out;
}

QString joined(const std::vector<std::int32_t>& v)
{
    QStringList s;
    for (int x : v)
        s << QString::number(x);
    return s.join(',');
}

// Union and intersection of the VOIs' grid cells (indices 1..255), in slice,
// row, column order, converted back for Talairach lists.
const char* kSets = R"PY(
import sys
tal = sys.argv[1] == '1'
vois = [[tuple(int(x) for x in t.split(',')[i:i + 3]) for i in range(0, len(t.split(',')), 3)] if t else []
        for t in sys.argv[2:]]
def cell(v):
    return (128 - v[1], 128 - v[2], 128 - v[0]) if tal else v
def back(c):
    return (128 - c[2], 128 - c[0], 128 - c[1]) if tal else c
sets = [set(c for c in map(cell, v) if all(1 <= a <= 255 for a in c)) for v in vois]
for s in (set.union(*sets), set.intersection(*sets)):
    print(' '.join('%d %d %d' % back(c) for c in sorted(s, key=lambda c: (c[2], c[1], c[0]))) or 'none')
)PY";

TEST(VoiCombination, UnionAndIntersectionMatchPythonSets)
{
    SKIP_WITHOUT_PYTHON();
    RecordingFeedback feedback;
    std::mt19937 rng(11);
    for (const bool tal : {false, true}) {
        SCOPED_TRACE(tal);
        VoiList list;
        list.voiCoordsTAL = tal;
        QStringList args{tal ? "1" : "0"};
        for (int v = 0; v < 3; ++v) {
            std::vector<std::int32_t> t;
            std::uniform_int_distribution<int> c(tal ? -2 : 0, tal ? 2 : 4);
            for (int k = 0; k < 60; ++k)
                t.insert(t.end(), {c(rng), c(rng), c(rng)});
            // A repeated voxel, and cells off the grid (index 0, or past 255).
            t.insert(t.end(), {t[0], t[1], t[2]});
            t.insert(t.end(), tal ? std::initializer_list<int>{128, 1, 1} : std::initializer_list<int>{0, 3, 3});
            t.insert(t.end(), tal ? std::initializer_list<int>{-200, 1, 1} : std::initializer_list<int>{300, 1, 1});
            addTestVoi(list, QStringLiteral("v%1").arg(v), t);
            args << joined(t);
        }
        const std::vector<std::vector<double>> want = referenceLines(kSets, args);
        ASSERT_EQ(want.size(), 2u);
        for (const bool intersection : {false, true}) {
            VoiList l = list;
            l.voiCombinationIndices = {0, 1, 2};
            ASSERT_TRUE(defineCombinationVOI(l, intersection));
            l.voiNames.append("combined");
            EXPECT_TRUE(l.consistent());
            const std::vector<std::int32_t> got = storedOf(l, 3);
            const std::vector<double>& w = want[intersection ? 1 : 0];
            EXPECT_EQ(std::vector<double>(got.begin(), got.end()), w);
        }
    }

    // A VOI that lists a voxel twice does not make an intersection on its own;
    // VOIs that share nothing give the message and no VOI.
    VoiList l;
    addTestVoi(l, "a", {5, 5, 5, 5, 5, 5});
    addTestVoi(l, "b", {6, 6, 6});
    l.voiCombinationIndices = {0, 1};
    EXPECT_FALSE(defineCombinationVOI(l, true));
    EXPECT_EQ(feedback.messages.back().text, "ERROR: No voxels in computed ROI! ROI will not be added!");
    EXPECT_EQ(l.nrOfVOIs, 2);
    ASSERT_TRUE(defineCombinationVOI(l, false));
    EXPECT_EQ(storedOf(l, 2), (std::vector<std::int32_t>{5, 5, 5, 6, 6, 6}));
}

TEST(VoiCombination, IntersectionOfManyVoisCountsPast255)
{
    RecordingFeedback feedback;
    VoiList l;
    for (int i = 0; i < 300; ++i) {
        addTestVoi(l, QString::number(i), {7, 8, 9, 7, 8, 9});
        l.voiCombinationIndices.push_back(i);
    }
    ASSERT_TRUE(defineCombinationVOI(l, true));
    EXPECT_EQ(storedOf(l, 300), (std::vector<std::int32_t>{7, 8, 9}));
}

TEST(VoiEditing, RandomRemoveAndSwapKeepTheList)
{
    std::mt19937 rng(3);
    VoiList l;
    // Each VOI's voxels carry its serial number, as does its colour.
    for (int i = 0; i < 20; ++i) {
        std::vector<std::int32_t> t;
        for (int k = 0; k < int(rng() % 5); ++k)
            t.insert(t.end(), {i, k, 0});
        addTestVoi(l, QString::number(i), t);
        l.overlayColorsR[size_t(i)] = std::uint8_t(i);
    }
    for (int step = 0; step < 200 && l.nrOfVOIs > 0; ++step) {
        const int i = int(rng() % unsigned(l.nrOfVOIs + 2)) - 1;
        if (rng() % 4 == 0) {
            const int before = l.nrOfVOIs;
            removeVOI(l, i);
            EXPECT_EQ(l.nrOfVOIs, before - (i >= 0 && i < before ? 1 : 0));
        } else {
            const int s = rng() % 2 ? 1 : -1;
            const bool valid = i >= 0 && i < l.nrOfVOIs && i + s >= 0 && i + s < l.nrOfVOIs;
            EXPECT_EQ(moveSelectedVOI(l, i, s), valid);
        }
        ASSERT_TRUE(l.consistent());
        for (int v = 0; v < l.nrOfVOIs; ++v) {
            const int serial = l.voiNames[v].toInt();
            EXPECT_EQ(l.overlayColorsR[size_t(v)], serial);
            for (const VoiVoxel& x : voiStoredVoxels(l, v))
                EXPECT_EQ(x.x, serial);
        }
    }
    while (l.nrOfVOIs > 0)
        removeVOI(l, 0);
    EXPECT_TRUE(l.voiVoxels.empty() && l.voiNrOfVoxels.empty() && l.voiFirstVoxel.empty());
}

TEST(VoiEditing, MirrorAndAppend)
{
    VoiList internal;
    addTestVoi(internal, "a", {1, 2, 0, 3, 4, 175});
    const VoiList before = internal;
    mirrorVOIsLeftRight(internal, 176);
    EXPECT_EQ(storedOf(internal, 0), (std::vector<std::int32_t>{1, 2, 175, 3, 4, 0}));
    EXPECT_TRUE(internal.voiModified);
    mirrorVOIsLeftRight(internal, 176);
    EXPECT_EQ(internal.voiVoxels, before.voiVoxels);

    VoiList tal;
    tal.voiCoordsTAL = true;
    addTestVoi(tal, "t", {-30, 5, 7});
    mirrorVOIsLeftRight(tal, 256);
    EXPECT_EQ(storedOf(tal, 0), (std::vector<std::int32_t>{30, 5, 7}));

    // The first VOI fixes the system; Talairach voxels come by the document rule.
    VoiList fresh;
    fresh.voiFileName = "old.voi";
    appendVoi(fresh, "n", {{100, 120, 90}}, AcPoint{}, true, true);
    EXPECT_TRUE(fresh.voiCoordsTAL);
    EXPECT_TRUE(fresh.voiFileName.isEmpty());
    EXPECT_EQ(storedOf(fresh, 0), (std::vector<std::int32_t>{38, 28, 8}));
    EXPECT_EQ(voiInternalVoxels(fresh, 0, AcPoint{}, true)[0].z, 90);
}

TEST(VoiEditing, CheckFindsRepeatsAndCorrectsOnYes)
{
    RecordingFeedback feedback;
    VoiList l;
    addTestVoi(l, "clean", {1, 1, 1});
    addTestVoi(l, "dup", {4, 4, 4, 2, 2, 2, 4, 4, 4, 0, 9, 9});
    addTestVoi(l, "after", {7, 7, 7});
    EXPECT_TRUE(checkVOI(l, 0));
    EXPECT_EQ(feedback.messages.back().text, "  VOI \"clean\" OK  - no multiple voxel entries. ");
    feedback.answers = {false};
    EXPECT_FALSE(checkVOI(l, 1));
    EXPECT_EQ(l.voiNrOfVoxels[1], 4);
    EXPECT_TRUE(feedback.logLines.contains("// voxel: 4 4 4 "));
    feedback.answers = {true};
    EXPECT_FALSE(checkVOI(l, 1));
    EXPECT_TRUE(l.consistent());
    // Grid order, each cell once; the off-grid voxel is lost.
    EXPECT_EQ(storedOf(l, 1), (std::vector<std::int32_t>{2, 2, 2, 4, 4, 4}));
    EXPECT_EQ(storedOf(l, 2), (std::vector<std::int32_t>{7, 7, 7}));
    EXPECT_TRUE(l.voiModified);
}

}  // namespace
