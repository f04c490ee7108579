// The whole data set in memory: layout changes and the mean over time.

#include "preprocessing/functional_data.h"
#include "tests/preprocessing/stc_test_support.h"

namespace {

// The sum is 5049 + 4900 = 9949, so the mean of the 100 values is 99.49, just below the point
// where it would round up to 100.
std::vector<std::int16_t> ninetyNinePointFortyNine()
{
    std::vector<std::int16_t> s(51, 99);
    s.insert(s.end(), 49, 100);
    return s;
}

TEST(FunctionalData, RearrangingKeepsEverySampleAtItsVolumeAndVoxel)
{
    FunctionalDataSet d = patternDataSet(kLayoutVolumeMajor);
    // A copy, since the rearrangement works on d itself and the old order is needed for
    // comparison.
    const FunctionalDataSet start = d;
    QString why;
    ASSERT_TRUE(rearrangeFunctionalDataSet(d, kLayoutVoxelMajor, why));
    EXPECT_EQ(d.layout, kLayoutVoxelMajor);
    for (int v = 0; v < d.volumes; ++v)
        for (qint64 i = 0; i < d.voxels; ++i)
            ASSERT_EQ(d.timeCourse(i)[v], start.volume(v)[i]);
    ASSERT_TRUE(rearrangeFunctionalDataSet(d, kLayoutVolumeMajor, why));
    EXPECT_EQ(d.samples, start.samples);
}

TEST(FunctionalData, RearrangingRefusesAnEmptySetAndUnknownLayouts)
{
    FunctionalDataSet empty;
    QString why;
    EXPECT_FALSE(rearrangeFunctionalDataSet(empty, kLayoutVoxelMajor, why));
    FunctionalDataSet d = patternDataSet(kLayoutVolumeMajor);
    const auto before = d.samples;
    // 2 is a storage format but not a layout, so it must be refused with the set unchanged.
    EXPECT_FALSE(rearrangeFunctionalDataSet(d, 2, why));
    EXPECT_EQ(d.layout, kLayoutVolumeMajor);
    EXPECT_EQ(d.samples, before);
}

TEST(FunctionalData, MeanRoundsHalfUpAndIsTheSameFromEitherLayout)
{
    // The mean is the sum over the count plus 0.5, cut toward zero: 99.5 gives 100, while 20.33
    // gives 20.83 and so 20.
    struct Case {
        std::vector<std::int16_t> series;
        std::int16_t mean;
    } cases[] = {
        {{99, 100}, 100},                     // 99.5
        {ninetyNinePointFortyNine(), 99},     // 51 x 99 and 49 x 100
        {{10, 20, 31}, 20},                   // 20.33
        {{-3, -4}, -3},                       // -3.5 + 0.5 truncated toward zero
    };
    for (const Case& c : cases) {
        const int V = int(c.series.size());
        for (int layout : {kLayoutVolumeMajor, kLayoutVoxelMajor}) {
            FunctionalDataSet d;
            QString why;
            ASSERT_TRUE(allocateFunctionalDataSet(d, layout, V, 3, why));
            for (int v = 0; v < V; ++v)
                d.setSample(v, 1, c.series[size_t(v)]);
            std::vector<std::int16_t> mean;
            ASSERT_TRUE(averageFunctionalDataSet(d, mean, why));
            ASSERT_EQ(mean.size(), 3u);
            EXPECT_EQ(mean[1], c.mean) << "layout " << layout << ", " << V << " volumes";
            EXPECT_EQ(mean[0], 0);
        }
    }
}

TEST(FunctionalData, AllocationRefusesEmptyOrHugeSetsAndKeepsTheOldOne)
{
    FunctionalDataSet d = patternDataSet(kLayoutVoxelMajor);
    const auto before = d.samples;
    QString why;
    EXPECT_FALSE(allocateFunctionalDataSet(d, kLayoutVolumeMajor, 0, 10, why));
    EXPECT_FALSE(allocateFunctionalDataSet(d, kLayoutVolumeMajor, 10, -1, why));
    // 2^20 volumes of 2^31 voxels are 2^51 samples. The qint64 cast is needed because 1 << 31 does
    // not fit an int.
    EXPECT_FALSE(allocateFunctionalDataSet(d, kLayoutVolumeMajor, 1 << 20, qint64(1) << 31, why));
    // Every refusal must come before the old set is touched.
    EXPECT_EQ(d.layout, kLayoutVoxelMajor);
    EXPECT_EQ(d.samples, before);
}

}   // namespace
