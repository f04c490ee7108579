// The 16-bit volume: the contrast/brightness table at its landmarks, the
// whole-volume statistics against numpy (divided by N), the central box's
// counts and statistics on the workers against numpy, the mapping into a new
// 8-bit volume against numpy's single-precision steps, the inversion, and
// the three planes around a preview, restored where they were taken.

#include "anatomy/central_value_counts.h"
#include "anatomy/v16_conversion.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/counted_order.h"
#include "preprocessing/functional_images.h"
#include "preprocessing/worker_pool.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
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

// Values at both ends of the range, runs of one value and a spread between.
std::vector<std::uint16_t> edgeVolume(size_t n, unsigned seed)
{
    std::vector<std::uint16_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        v[i] = i % 97 == 0 ? 65535 : i % 89 == 0 ? 0 : (i / 300) % 5 == 0 ? 777 : std::uint16_t(1000 + (seed >> 16) % 3000);
    }
    return v;
}

bool writeVoxels(const QString& path, const std::vector<std::uint16_t>& v)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * 2)) == qint64(v.size() * 2);
}

TEST(V16Statistics, CentralBoxCountedOnTheWorkersIsNumpysForEveryThreadCount)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Under 16 slices the box takes every slice; odd sizes truncate each
    // bound; a single voxel has an empty box; the last volume's box is large
    // enough for the statistics' own pooled count.
    struct Case {
        int x, y, z;
    };
    const Case cases[] = {{7, 5, 3}, {37, 29, 15}, {64, 48, 16}, {101, 77, 41}, {1, 1, 1}, {130, 131, 129}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QStringList> runs;
    std::vector<std::vector<std::uint16_t>> volumes;
    for (const Case& c : cases) {
        volumes.push_back(edgeVolume(size_t(c.x) * c.y * c.z, unsigned(c.x * 131 + c.z)));
        const QString path = dir.filePath(QStringLiteral("v%1.raw").arg(runs.size()));
        ASSERT_TRUE(writeVoxels(path, volumes.back()));
        runs.push_back({path, QString::number(c.x), QString::number(c.y), QString::number(c.z)});
    }
    // min, max, median (the n / 2-th smallest from 1), distinct values, count, sum, sum of squares.
    const auto refs = referenceLinesOfRuns(R"(
import sys, numpy as np
x, y, z = (int(a) for a in sys.argv[2:5])
v = np.fromfile(sys.argv[1], dtype=np.uint16).reshape(z, y, x)
zb = (int(0.25 * z), int(0.75 * z)) if z > 15 else (0, z)
b = v[zb[0]:zb[1], int(0.25 * y):int(0.75 * y), int(0.25 * x):int(0.75 * x)].ravel().astype(np.int64)
if b.size == 0:
    print(0, 0, 0, 0, 0, 0, 0)
else:
    s = np.sort(b)
    print(s[0], s[-1], s[max(b.size // 2 - 1, 0)], np.unique(b).size, b.size, b.sum(), (b * b).sum())
)", runs);
    ASSERT_EQ(refs.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        ASSERT_EQ(refs[k].size(), 1u);
        const std::vector<double>& ref = refs[k][0];
        ASSERT_EQ(ref.size(), 7u);
        for (int threads : {1, 2, 7}) {
            const std::string at = std::to_string(c.x) + "x" + std::to_string(c.y) + "x" + std::to_string(c.z) + ", " +
                                   std::to_string(threads) + " threads";
            const std::vector<std::uint64_t> counts =
                countCentralValuesOnWorkers(volumes[k].data(), c.x, c.y, c.z, threads);
            ASSERT_EQ(counts.size(), 65536u) << at;
            double distinct = 0, n = 0, sum = 0, squares = 0;
            for (size_t v = 0; v < counts.size(); ++v) {
                distinct += counts[v] > 0;
                n += double(counts[v]);
                sum += double(counts[v]) * double(v);
                squares += double(counts[v]) * double(v) * double(v);
            }
            EXPECT_EQ(distinct, ref[3]) << at;
            EXPECT_EQ(n, ref[4]) << at;
            EXPECT_EQ(sum, ref[5]) << at;
            EXPECT_EQ(squares, ref[6]) << at;
            const V16Statistics st = centralV16Statistics(volumes[k].data(), c.x, c.y, c.z, threads);
            EXPECT_EQ(st.min, int(ref[0])) << at;
            EXPECT_EQ(st.max, int(ref[1])) << at;
            EXPECT_EQ(st.centre, int(ref[2])) << at;
            const V16Statistics fromCounts = centralV16StatisticsOfCounts(counts, c.x, c.y, c.z);
            EXPECT_EQ(fromCounts.centre, int(ref[2])) << at;
        }
    }
}

TEST(V16Statistics, CentralBoxCountedSliceBySliceInAnyOrderAddsUp)
{
    // The series load's way: whole slices, some outside the box, in reverse
    // order and from several threads; rows asked beyond the box add nothing.
    const int x = 22, y = 19, z = 40;
    const std::vector<std::uint16_t> v = edgeVolume(size_t(x) * y * z, 5u);
    const std::vector<std::uint64_t> whole = countCentralValuesOnWorkers(v.data(), x, y, z, 1);
    CentralValueCounts counts(x, y, z);
    forEachIndexOnWorkers(3, z, [&](int k) {
        const int s = z - 1 - k;
        counts.countRows(v.data() + size_t(s) * x * y, s, -5, y + 5);
    });
    EXPECT_EQ(counts.totals(), whole);
    std::uint64_t n = 0;
    for (std::uint64_t c : whole)
        n += c;
    EXPECT_EQ(qint64(n), centralV16Box(x, y, z).count());
}

TEST(V16Mapping, ANewVolumeMappedOnTheWorkersIsNumpysSinglePrecisionSteps)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // Brightness 50: the window's low end is centre - w / 2 with w = f range,
    // f = 1 - contrast / 100 (at most 0.5 here, so not widened).
    const V16Statistics st{200, 4200, 1700};
    struct Case {
        size_t count;
        int contrast;
    };
    const Case cases[] = {{5, 50}, {16, 80}, {size_t(3) * 65536 + 17, 50}, {size_t(1) << 20, 80}};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::vector<QStringList> runs;
    std::vector<std::vector<std::uint16_t>> volumes;
    for (const Case& c : cases) {
        volumes.push_back(edgeVolume(c.count, unsigned(c.count)));
        const QString path = dir.filePath(QStringLiteral("m%1.raw").arg(runs.size()));
        ASSERT_TRUE(writeVoxels(path, volumes.back()));
        runs.push_back({path, QString::number(c.contrast), dir.filePath(QStringLiteral("m%1.out").arg(runs.size()))});
    }
    const auto refs = referenceLinesOfRuns(R"(
import sys, numpy as np
f32 = np.float32
v = np.fromfile(sys.argv[1], dtype=np.uint16)
rng = f32(4200 - 200)
f = f32(1) - f32(int(sys.argv[2])) / f32(100)
w = f * rng if f * rng > f32(1) else f32(1)
low = f32(1700) - w / f32(2)
t = np.clip(f32(215) * (v.astype(f32) - low) / w, f32(0), f32(215))
out = (t.astype(np.int32) + 10).astype(np.uint8)
out.tofile(sys.argv[3])
print(out.size, int(out.min()), int(out.max()))
)", runs);
    ASSERT_EQ(refs.size(), std::size(cases));
    for (size_t k = 0; k < std::size(cases); ++k) {
        ASSERT_EQ(refs[k].size(), 1u);
        ASSERT_EQ(refs[k][0].size(), 3u);
        QFile f(runs[k][2]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray expected = f.readAll();
        ASSERT_EQ(size_t(expected.size()), cases[k].count);
        if (cases[k].count > 1000) {
            EXPECT_EQ(refs[k][0][1], 10.0);   // the volume reaches past both ends of the window
            EXPECT_EQ(refs[k][0][2], 225.0);
        }
        for (int threads : {1, 2, 8}) {
            V16MappingParams p;
            p.contrast = cases[k].contrast;
            p.brightness = 50;
            // A volume that held something else before, in room larger than needed.
            std::vector<unsigned char> vmr(cases[k].count + 100, 3);
            vmr.resize(7);
            mapV16To8BitGrowing(volumes[k].data(), cases[k].count, st, p, vmr, threads);
            ASSERT_EQ(vmr.size(), cases[k].count) << threads << " threads";
            EXPECT_EQ(std::memcmp(vmr.data(), expected.constData(), vmr.size()), 0)
                << cases[k].count << " voxels, " << threads << " threads";
        }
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
