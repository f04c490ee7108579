// Region growing against the 6-connected ndimage.label component that holds
// the seed (within range and box), the seed, mask and wide-volume cases, the
// refusal of a seed outside the volume, and two widenings against two
// binary_dilation steps with a full 3x3x3 structure restricted to the range.

#include "anatomy/segmentation/region_growing.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(RegionGrowing, MatchesTheNdimageComponentOfTheSeedWithinRangeAndBox)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const char* script = R"(
value, low, high, x0, x1, y0, y1, z0, z1, sx, sy, sz = args
box = np.zeros(vol.shape, bool)
box[z0:z1 + 1, y0:y1 + 1, x0:x1 + 1] = True
ok = (vol >= low) & (vol <= high) & (vol != value) & box
ok[sz, sy, sx] = True
lab, n = ndimage.label(ok, structure=ndimage.generate_binary_structure(3, 1))
out = vol.copy()
out[lab == lab[sz, sy, sx]] = value
save(out)
)";
    struct Case {
        int value, low, high;
        VoxelBox box;
        GrowSeed seed;
    };
    const Case cases[] = {
        {245, 100, 255, {0, 30, 0, 24, 0, 20}, {0, 0, 0}},     // whole volume
        {245, 200, 250, {3, 25, 2, 20, 4, 18}, {10, 10, 10}},  // a box
        {240, 0, 95, {0, 30, 0, 24, 0, 20}, {5, 6, 7}},        // the value inside the range
        {230, 0, 50, {12, 30, 0, 24, 0, 20}, {14, 4, 4}},      // a dark range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " seed " << c.seed.x);
        TestVolume v = blobVolume(31, 25, 21, 999u, 25);
        const auto expected = pythonVolume(
            v, QString(kPythonPrologue) + script,
            {QString::number(c.value), QString::number(c.low), QString::number(c.high), QString::number(c.box.xFrom),
             QString::number(c.box.xTo), QString::number(c.box.yFrom), QString::number(c.box.yTo),
             QString::number(c.box.zFrom), QString::number(c.box.zTo), QString::number(c.seed.x),
             QString::number(c.seed.y), QString::number(c.seed.z)});
        const std::int64_t before = std::count(v.data.begin(), v.data.end(), (unsigned char)c.value);
        const std::int64_t n = growRegionInVolume(v.view(), c.seed, c.value, c.low, c.high, c.box, nullptr, 0);
        EXPECT_EQ(countDifferences(v.data, expected), 0u);
        EXPECT_GE(n, std::count(v.data.begin(), v.data.end(), (unsigned char)c.value) - before);
    }
}

TEST(RegionGrowing, SeedMaskAndWideVolumeCases)
{
    // A row of 50s with the seed at 200 (outside the range) and a mask.
    TestVolume v{300, 3, 3, std::vector<unsigned char>(2700, 0)};   // 300 > 256 along x
    for (int x = 0; x < 300; ++x)
        v.data[v.at(x, 1, 1)] = 50;
    v.data[v.at(0, 1, 1)] = 200;
    const VoxelBox all{0, 299, 0, 2, 0, 2};
    struct Case {
        int maskAt, maskValue, threshold;
        std::int64_t count;
    };
    const Case cases[] = {
        {-1, 0, 0, 300},     // no mask: the whole row of 300 voxels
        {120, 51, 50, 121},  // stops spreading at x = 120, which stays labelled
        {120, 50, 50, 300},  // a mask value equal to the threshold spreads
    };
    for (const Case& c : cases) {
        TestVolume t = v;
        std::vector<unsigned char> mask(t.data.size(), 0);
        if (c.maskAt >= 0)
            mask[t.at(c.maskAt, 1, 1)] = (unsigned char)c.maskValue;
        EXPECT_EQ(growRegionInVolume(t.view(), {0, 1, 1}, 240, 40, 60, all, c.maskAt >= 0 ? mask.data() : nullptr,
                                     c.threshold),
                  c.count);
        EXPECT_EQ(std::count(t.data.begin(), t.data.end(), 240), c.count);
    }
    // Neighbours all outside the range: the seed alone, labelled although its value is outside.
    TestVolume lone{4, 4, 4, std::vector<unsigned char>(64, 10)};
    EXPECT_EQ(growRegionInVolume(lone.view(), {1, 1, 1}, 240, 100, 200, {0, 3, 0, 3, 0, 3}, nullptr, 0), 1);
    EXPECT_EQ(lone.data[lone.at(1, 1, 1)], 240);
}

TEST(RegionGrowing, TheDocumentGrowsFromTheCrossAndRefusesACrossOutsideTheVolume)
{
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, TestVolume{8, 8, 8, std::vector<unsigned char>(512, 120)});
    doc.CrossX = 3.7f;
    doc.CrossY = 2.2f;
    doc.CrossZ = 5.9f;
    // The seed (3, 2, 5) lies above the box's z 0..3: the box bounds each step
    // on the side of its comparison only, so the seed's plane and z = 4 fill too.
    EXPECT_EQ(doc.growRegion(240, 100, 130, 0, 7, 0, 7, 0, 3, nullptr, 0), 8 * 8 * 6);
    EXPECT_EQ(doc.VMRData[size_t((5 * 8 + 2) * 8 + 3)], 240);
    EXPECT_EQ(std::count(doc.VMRData.begin() + 6 * 64, doc.VMRData.end(), 120), 128);
    for (const float cross : {-1.0f, 8.0f, 300.0f}) {
        const auto before = doc.VMRData;
        doc.CrossX = cross;
        EXPECT_EQ(doc.growRegion(240, 0, 255, 0, 7, 0, 7, 0, 7, nullptr, 0), -1);
        EXPECT_EQ(doc.VMRData, before);
    }
    EXPECT_TRUE(feedback.hasMessageContaining("outside the volume"));
}

TEST(RegionGrowing, TwoWideningsMatchTwoRestrictedDilations)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const char* script = R"(
value, low, high, x0, x1, y0, y1, z0, z1 = args
box = np.zeros(vol.shape, bool)
box[z0:z1 + 1, y0:y1 + 1, x0:x1 + 1] = True
out = vol.copy()
for step in range(2):
    allowed = (out >= low) & (out <= high) & box
    grown = ndimage.binary_dilation((out == value) & box, structure=np.ones((3, 3, 3)), mask=allowed)
    out[grown] = value
save(out)
)";
    TestVolume v = blobVolume(24, 22, 20, 31337u, 6, 240);
    const VoxelBox box{2, 20, 3, 21, 0, 15};
    const auto expected = pythonVolume(v, QString(kPythonPrologue) + script,
                                       {"240", "30", "80", "2", "20", "3", "21", "0", "15"});
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, v);
    for (int i = 0; i < 2; ++i)
        doc.expandSegmentation(240, 30, 80, box.xFrom, box.xTo, box.yFrom, box.yTo, box.zFrom, box.zTo);
    EXPECT_EQ(countDifferences(doc.VMRData, expected), 0u);
}

} // namespace
