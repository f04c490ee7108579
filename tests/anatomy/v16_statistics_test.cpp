// The 16-bit volume: the contrast/brightness table at its landmarks, the
// whole-volume statistics against numpy (divided by N), the inversion, and
// the three planes around a preview, restored where they were taken.

#include "anatomy/v16_conversion.h"
#include "document/cerebrix_zn_doc.h"
#include "preprocessing/functional_images.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

TEST(V16Mapping, ContrastAndBrightnessLandmarks)
{
    // Centre 1000 in 0..2000: contrast 50 / brightness 50 maps the centre to 117
    // with a window of half the range; contrast 100 leaves a window of 1.
    const V16Statistics st{0, 2000, 1000};
    struct Case {
        int contrast, brightness;
        std::uint16_t value;
        int expected;
    };
    const Case cases[] = {{50, 50, 1000, 117}, {50, 50, 500, 10}, {50, 50, 1499, 224}, {50, 50, 1500, 225},
                          {100, 50, 999, 10},  {100, 50, 1001, 225}, {150, -3, 1000, 10}};
    for (const Case& c : cases) {
        V16MappingParams p;
        p.contrast = c.contrast;
        p.brightness = c.brightness;
        unsigned char out = 0;
        mapV16To8Bit(&c.value, &out, 1, st, p);
        EXPECT_EQ(out, c.expected) << c.contrast << "/" << c.brightness << " " << c.value;
        EXPECT_GE(p.contrast, 0);
        EXPECT_LE(p.contrast, 100);
    }
}

TEST(V16Mapping, AWholeVolumeMapsAsEachValueAloneForEveryThreadCount)
{
    // A volume past the table size, in pieces over the worker threads: every
    // value as the one-value mapping gives it.
    std::vector<std::uint16_t> v(size_t(3) * 1024 * 1024 + 77);
    unsigned seed = 11;
    for (auto& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = std::uint16_t(seed >> 9);
    }
    const V16Statistics st{100, 30000, 9000};
    std::vector<unsigned char> single(v.size());
    V16MappingParams p;
    p.contrast = 35;
    p.brightness = 60;
    for (size_t i = 0; i < v.size(); ++i)
        mapV16To8Bit(&v[i], &single[i], 1, st, p);
    for (int threads : {1, 3, 8}) {
        std::vector<unsigned char> whole(v.size(), 0);
        mapV16To8Bit(v.data(), whole.data(), v.size(), st, p, threads);
        EXPECT_TRUE(whole == single) << threads << " threads";
    }
}

TEST(V16Statistics, WholeVolumeMeanAndDeviationDivideByTheCount)
{
    SKIP_WITHOUT_PYTHON("numpy");
    std::vector<std::uint16_t> v(3000);
    unsigned seed = 7;
    for (auto& x : v) {
        seed = seed * 1103515245u + 12345u;
        x = std::uint16_t((seed >> 8) % 4000);
    }
    const V16Statistics st = wholeV16Statistics(v.data(), v.size(), 100);
    QStringList values;
    for (auto x : v)
        values << QString::number(x);
    const std::vector<double> ref = referenceNumbers(R"(
import sys, numpy as np
v = np.array([int(a) for a in sys.argv[1:]], dtype=np.float64)
s = v[v >= 100]
print(v.min(), v.max(), s.mean(), s.std())
)", values);
    ASSERT_EQ(ref.size(), 4u);
    EXPECT_EQ(st.min, int(ref[0]));
    EXPECT_EQ(st.max, int(ref[1]));
    EXPECT_NEAR(st.mean, ref[2], 1e-3);
    EXPECT_NEAR(st.stdDev, ref[3], 1e-2);
    EXPECT_EQ(st.centre, int(std::floor(ref[2] + 0.5)));

    // No voxel at or above the threshold: mean and deviation 0.
    const std::vector<std::uint16_t> dark(10, 50);
    const V16Statistics none = wholeV16Statistics(dark.data(), dark.size(), 100);
    EXPECT_EQ(none.mean, 0.0f);
    EXPECT_EQ(none.stdDev, 0.0f);
    EXPECT_EQ(none.max, 50);

    CerebrixZnDoc doc;
    doc.ResolutionX = 30;
    doc.ResolutionY = 10;
    doc.DimZ = 10;
    doc.V16Data.assign(v.begin(), v.end());
    int low = 0, high = 0;
    doc.computeV16MinMaxMean(low, high);
    EXPECT_NEAR(doc.v16Mean, ref[2], 1e-3);
    EXPECT_EQ(low, int(doc.v16Mean) - int(StdDevScale * doc.v16StdDev));
    EXPECT_EQ(high, int(doc.v16Mean) + int(StdDevScale * doc.v16StdDev));
    // Inverting twice gives v - min.
    doc.invert16BitIntensities();
    doc.invert16BitIntensities();
    for (size_t i = 0; i < v.size(); ++i)
        ASSERT_EQ(doc.V16Data[i], v[i] - st.min);
}

TEST(V16Preview, PlanesComeBackWhereTheyWereTakenAfterTheCrossMoved)
{
    CerebrixZnDoc doc;
    TestVolume vol = blobVolume(9, 8, 7, 3u, 4, 200);
    setAnatomicalVolume(doc, vol);
    doc.V16Data.resize(vol.data.size());
    for (size_t i = 0; i < vol.data.size(); ++i)
        doc.V16Data[i] = std::uint16_t(i * 7 % 3000);
    doc.v16Min = 0;
    doc.v16Max = 3000;
    doc.v16Median = 1500;
    doc.CrossX = 2;
    doc.CrossY = 5;
    doc.CrossZ = 4;
    doc.saveVMRTraSagCor();
    doc.convert16To8BitTraSagCor(60, 40, true, true, false);
    int changed = 0;
    for (int z = 0; z < 7; ++z)
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 9; ++x) {
                const bool onPlane = x == 2 || y == 5 || z == 4;
                const bool differs = doc.VMRData[vol.at(x, y, z)] != vol.data[vol.at(x, y, z)];
                ASSERT_TRUE(onPlane || !differs) << x << " " << y << " " << z;
                changed += differs;
            }
    EXPECT_GT(changed, 0);
    doc.CrossX = 6;   // the user moved the cross before cancelling
    doc.CrossY = 1;
    doc.CrossZ = 0;
    doc.restoreVMRTraSagCor();
    EXPECT_EQ(doc.VMRData, vol.data);
    EXPECT_TRUE(doc.SavedTra.empty());
    doc.restoreVMRTraSagCor();   // nothing held: nothing happens
    EXPECT_EQ(doc.VMRData, vol.data);
}

} // namespace
