// Marking, counting, clamping, the enclosing box, component rewriting and the
// intensity inversion of the secondary volume, as tables on 6^3 volumes.

#include "anatomy/segmentation/voxel_labels.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

namespace {

// Tests the label operations of CerebrixZnDoc on hand-built volumes small enough for each expected
// count to be worked out from coordinates. The helpers at and fill prepare the cube for the
// marking test, and the table-driven tests start each case from a fresh volume because marking
// changes it in place. markComponent is called directly on a plain buffer with its own label
// array. The last test leaves voxels aside and covers the protocol intervals of the same document
// class.
constexpr int kN = 6;
// x runs fastest, then y, then z: at(2, 1, 4) is (4 * 6 + 1) * 6 + 2 = 152. Nothing checks the
// range, so callers keep each coordinate in 0..5.
size_t at(int x, int y, int z) { return size_t((z * kN + y) * kN + x); }

// Values 0..215 in scan order, labels 240 at (2..3, 1, 4).
void fill(CerebrixZnDoc& doc)
{
    doc.ResolutionX = doc.ResolutionY = doc.DimZ = kN;
    doc.VMRData.resize(kN * kN * kN);
    // The 216 values fit in a byte, so each intensity occurs once. The two 240 labels then replace
    // 152 and 153, which are missing from the volume afterwards.
    std::iota(doc.VMRData.begin(), doc.VMRData.end(), 0);
    doc.VMRData[at(2, 1, 4)] = doc.VMRData[at(3, 1, 4)] = 240;
}

TEST(VoxelLabels, MarkingCountingAndClamping)
{
    struct Case {
        const char* name;
        int value, low, high;
        VoxelBox box;
        int countValue;        // voxels holding the low byte of value afterwards
    };
    const Case cases[] = {
        {"box beyond the volume touches everything", 250, 0, 255, {-5, 1000, -5, 1000, -5, 1000}, 216},
        {"empty box changes nothing", 250, 0, 255, {10, 5, 0, 5, 0, 5}, 0},
        {"range inside a box", 250, 0, 9, {0, 5, 0, 5, 0, 5}, 10},
        {"range and box cut each other", 250, 0, 255, {1, 2, 0, 0, 0, 0}, 2},
        {"rename labels", 245, 226, 255, {0, 5, 0, 5, 0, 5}, 2},
        {"value above 255 is its low byte", 256 + 7, 100, 100, {0, 5, 0, 5, 0, 5}, 2},   // 7 is there already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc doc;
        fill(doc);
        // Both the intensity range and the box include their ends: 0..9 marks ten voxels, and x
        // 1..2 with y and z at 0 marks two.
        doc.markVoxelsInIntensityRange(c.value, c.low, c.high, c.box.xFrom, c.box.xTo, c.box.yFrom, c.box.yTo,
                                       c.box.zFrom, c.box.zTo);
        EXPECT_EQ(doc.countMarkedVoxels(c.value & 0xff, c.value & 0xff), c.countValue);
    }
    CerebrixZnDoc doc;
    fill(doc);
    EXPECT_EQ(doc.countMarkedVoxels(0, 255), kN * kN * kN);
    EXPECT_EQ(doc.countMarkedVoxels(241, 241), 0);
    doc.markVoxelsInIntensityRange(0, 1, 225, 0, 5, 0, 5, 0, 5);   // erase all intensities
    // The 214 voxels that still hold scan values all end at 0, the one that was 0 included; the
    // two 240 labels lie above the range and stay.
    EXPECT_EQ(doc.countMarkedVoxels(0, 0), kN * kN * kN - 2);
    doc.markVoxelsInBoundingBox(230, 0, 0, 0, 5, 0, 5);
    EXPECT_EQ(doc.countMarkedVoxels(230, 230), kN * kN);
}

TEST(VoxelLabels, EnclosingBoxStaysOffTheOuterLayer)
{
    struct Case {
        const char* name;
        std::vector<std::array<int, 3>> voxels;
        int threshold;
        std::array<int, 6> expected;   // x from, x to, y from, y to, z from, z to
    };
    const Case cases[] = {
        {"empty volume spans 1..dim-2", {}, 11, {1, 4, 1, 4, 1, 4}},
        {"only voxel at x 0", {{0, 2, 3}}, 11, {1, 4, 2, 4, 3, 4}},
        {"two voxels", {{2, 2, 2}, {3, 3, 3}}, 11, {2, 3, 2, 3, 2, 3}},
        {"threshold is strict", {{2, 2, 2}, {3, 3, 3}}, 200, {1, 4, 1, 4, 1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CerebrixZnDoc doc;
        doc.ResolutionX = doc.ResolutionY = doc.DimZ = kN;
        doc.VMRData.assign(kN * kN * kN, 5);
        for (const auto& p : c.voxels)
            doc.VMRData[at(p[0], p[1], p[2])] = 200;
        std::array<int, 6> b{};
        // Background 5 lies under threshold 11, so just the voxels set to 200 can shape the box.
        // With threshold 200 they no longer count, and the result is that of the empty volume.
        doc.getEnclosingBoundingBox(c.threshold, b[0], b[1], b[2], b[3], b[4], b[5], 1);
        EXPECT_EQ(b, c.expected);
    }
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    // No coordinate of a 6^3 volume is 9, so a 9 left in place shows that the refused call
    // returned without writing its output.
    std::array<int, 6> b{9, 9, 9, 9, 9, 9};
    doc.getEnclosingBoundingBox(11, b[0], b[1], b[2], b[3], b[4], b[5], 4);
    EXPECT_TRUE(feedback.hasMessageContaining("INTERNAL ERROR: a volume is specified which does not exist"));
    EXPECT_EQ(b[0], 9);
}

TEST(VoxelLabels, MarkComponentReadsLabelsOnly)
{
    // Labels 0, 1, 2 and a negative stray; the volume's old values must not matter.
    std::vector<unsigned char> volume(kN, 1);
    const std::int32_t labels[kN] = {0, 1, 2, 2, -3, 1};
    struct Case {
        int label;
        bool invert;
        std::vector<unsigned char> expected;
    };
    const Case cases[] = {
        {1, false, {0, 9, 0, 0, 0, 9}},
        {2, true, {0, 9, 0, 0, 0, 9}},
        {0, true, {0, 9, 9, 9, 0, 9}},
    };
    for (const Case& c : cases) {
        // A fresh copy filled with 1 for each case: a voxel that is not marked has to become 0,
        // not keep its 1. Inverting label 2 marks the other positive labels, here the two 1s, and
        // leaves out 0 and -3.
        std::vector<unsigned char> v = volume;
        EXPECT_EQ(markComponent({v.data(), kN, 1, 1}, labels, c.label, 9, c.invert),
                  std::count(c.expected.begin(), c.expected.end(), 9));
        EXPECT_EQ(v, c.expected);
    }
}

TEST(VoxelLabels, SecondaryIntensityInversion)
{
    CerebrixZnDoc doc;
    doc.ResolutionX = 8;
    doc.ResolutionY = 1;
    doc.DimZ = doc.SecondaryDimZ = 1;
    doc.SecondaryVMRData = {0, 9, 10, 11, 100, 225, 226, 255};
    // In the middle range a value v becomes 235 - v: 11 gives 224 and 100 gives 135. The entries
    // up to 10 and those above 225 end at 10.
    doc.invertSecondaryVMRIntensity();
    EXPECT_EQ(doc.SecondaryVMRData, (std::vector<unsigned char>{10, 10, 10, 224, 135, 10, 10, 10}));
}

TEST(VoxelLabels, ProtocolIntervalsClose)
{
    CerebrixZnDoc doc;
    doc.conditions.resize(2);
    doc.conditions[0].from = {5, 20};
    doc.conditions[0].to = {9, 24};
    // The count is kept beside the from and to vectors, so it has to be set by hand to match their
    // two entries.
    doc.conditions[0].nrOfIntervals = 2;
    doc.closeIntervalTo(0, 30);
    EXPECT_EQ(doc.conditions[0].to.back(), 30);
    // The length is added to the start of the last interval: 20 + 3 = 23, replacing the 30 set
    // before.
    doc.closeInterval(0, 3);
    EXPECT_EQ(doc.conditions[0].to.back(), 23);
    doc.closeInterval(1, 3);   // no interval: unchanged
    EXPECT_TRUE(doc.conditions[1].to.empty());
}

} // namespace
