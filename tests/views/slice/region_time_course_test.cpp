// Region time courses of the slice view: sums of a VTC written by a small
// Python writer, from memory and from the file, against numpy (samples of
// 32768 and above included, read as the signed values the format holds);
// the one-voxel box margin and the functional grid's edge; short and missing
// files; rectangle sums against numpy (threshold, Alt, reversed drag, cluster
// sizes); where a curve goes (new, add, replace, lengths, 102nd curve); the
// VOI overlay in both conventions.
#include "views/slice/region_time_course.h"

#include "plots/time_course_plot_data.h"
#include "tests/support/python_reference.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

// Writes a version-2 VTC with struct.pack only; box 14 x 11 x 8 functional
// voxels of resolution 3 (document axes x, y, z), 37 volumes, samples
// covering the whole 16-bit range. Prints the header size.
const char* kVtcWriter = R"PY(
import struct, sys
import numpy as np
path = sys.argv[1]
nx, ny, nz, n, r = 14, 11, 8, 37, 3
xs, ys, zs = 40, 61, 35
rng = np.random.default_rng(5)
data = rng.integers(0, 65536, size=(nz, ny, nx, n), dtype=np.uint32).astype(np.uint16)
data[0, 0, 0, :] = 65535
head = struct.pack('<h', 2) + b'run.fmr\0' + b'<none>\0'
head += struct.pack('<8H', n, r, xs, xs + nx * r, ys, ys + ny * r, zs, zs + nz * r)
head += struct.pack('<Hfff2H', 1, 2000.0, 2.5, 1.25, 10, 0)
with open(path, 'wb') as f:
    f.write(head)
    f.write(data.astype('<u2').tobytes())
np.save(path + '.npy', data)
print(len(head))
)PY";

// numpy's region sum with the same rules: margin, rounding, grid edge.
const char* kVtcSums = R"PY(
import sys
import numpy as np
data = np.load(sys.argv[1] + '.npy').view(np.int16)
nz, ny, nx, n = data.shape
r, xs, ys, zs = 3, 40, 61, 35
ends = (xs + nx * r, ys + ny * r, zs + nz * r)
vox = np.array([int(v) for v in sys.argv[2].split(',')]).reshape(-1, 3)
s = np.zeros(n, dtype=np.int64)
c = 0
for x, y, z in vox:
    if not (xs + 1 < x < ends[0] - 1 and ys + 1 < y < ends[1] - 1 and zs + 1 < z < ends[2] - 1):
        continue
    ix, iy, iz = (int(np.floor((v - o) / r + 0.5)) for v, o in ((x, xs), (y, ys), (z, zs)))
    if not (0 <= ix < nx and 0 <= iy < ny and 0 <= iz < nz):
        continue
    s += data[iz, iy, ix]
    c += 1
print(c, ' '.join(str(v) for v in s))
)PY";

// Repeats the box that kVtcWriter writes and kVtcSums assumes: x 40 to 82, y 61 to 94, z 35 to 59,
// which is 14 x 11 x 8 functional voxels of edge 3. The three have to be changed together, or the
// sums are taken from different samples.
RegionGrid testGrid(qint64 headerSize)
{
    RegionGrid g;
    g.nrOfVolumes = 37;
    g.resolution = 3;
    g.xStart = 40;
    g.xEnd = 40 + 14 * 3;
    g.yStart = 61;
    g.yEnd = 61 + 11 * 3;
    g.zStart = 35;
    g.zEnd = 35 + 8 * 3;
    g.dataOffset = headerSize;
    return g;
}

// Gives each test its own freshly written VTC, so a test may cut or change the file without
// touching another. The samples behind the header are also loaded into memory, which lets the same
// sums be taken from both sources.
class RegionTimeCourseVtc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SKIP_WITHOUT_PYTHON("numpy");
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("run.vtc"));
        // The writer prints one number, the header size. It is not hard-coded because the header
        // contains zero-terminated strings of varying length.
        const std::vector<double> h = referenceNumbers(QString::fromLatin1(kVtcWriter), {path});
        ASSERT_EQ(h.size(), 1u);
        headerSize = qint64(h[0]);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Two bytes per sample: 14 * 11 * 8 voxels times 37 volumes gives 45584 samples.
        memory.resize(size_t(bytes.size() - headerSize) / 2);
        std::memcpy(memory.data(), bytes.constData() + headerSize, memory.size() * 2);
    }

    QTemporaryDir dir;
    QString path;
    qint64 headerSize = 0;
    std::vector<std::uint16_t> memory;   // little-endian host
};

TEST_F(RegionTimeCourseVtc, MemoryAndFileSumsEqualNumpyIncludingHighSamples)
{
    std::mt19937 rng(3);
    // The ranges reach two anatomical voxels past the box on each side (x 38 to 84 for a box of 40
    // to 82), so voxels outside the box and in its margin are drawn too and must be left out of
    // the count.
    std::uniform_int_distribution<int> ux(38, 84), uy(59, 96), uz(33, 61);
    std::vector<ClusterVoxel> voxels;
    for (int i = 0; i < 300; ++i)
        voxels.push_back({ux(rng), uy(rng), uz(rng), 0});
    voxels.push_back({42, 63, 37, 0});   // functional voxel (0, 0, 0): all 65535, i.e. -1
    QStringList list;
    for (const ClusterVoxel& v : voxels)
        list << QString::number(v.x) << QString::number(v.y) << QString::number(v.z);
    // The drawn voxels themselves are passed to numpy, so the comparison does not depend on which
    // numbers a standard library's distribution yields for the seed. The reply is the count
    // followed by 37 sums, 38 numbers in all.
    const std::vector<double> ref = referenceNumbers(QString::fromLatin1(kVtcSums), {path, list.join(',')});
    ASSERT_EQ(ref.size(), 38u);
    // Guards against a comparison that passes because nearly every voxel was rejected.
    ASSERT_GT(ref[0], 50.0);

    const RegionGrid g = testGrid(headerSize);
    VtcSamples fromMemory;
    // The memory source starts at the first sample while the file source is told to skip the
    // header. Positions given to read() therefore count samples of the data block, the same for
    // both.
    fromMemory.useMemory(memory.data(), memory.size());
    VtcSamples fromFile;
    QString why;
    ASSERT_TRUE(fromFile.openFile(path, headerSize, why)) << why.toStdString();
    for (VtcSamples* src : {&fromMemory, &fromFile}) {
        RegionSums s;
        ASSERT_TRUE(sumRegionTimeCourses(g, voxels, *src, s, why)) << why.toStdString();
        EXPECT_EQ(s.count, int(ref[0]));
        ASSERT_EQ(s.sums.size(), 37u);
        // Exact equality is right here: at most 301 voxels of magnitude 32768 add up to 9863168,
        // below 2^24 = 16777216, so a float holds each sum without rounding.
        for (size_t t = 0; t < 37; ++t)
            EXPECT_EQ(s.sums[t], float(ref[t + 1])) << "time point " << t;
    }
    // Samples of 32768 and above are negative, from either source.
    std::int16_t a[37], b[37];
    // Time points of a voxel lie next to each other, so the first 37 samples are the whole course
    // of the first functional voxel. The writer set them to 65535, which is -1 as a signed 16-bit
    // value.
    ASSERT_TRUE(fromMemory.read(0, 37, a, why));
    ASSERT_TRUE(fromFile.read(0, 37, b, why));
    EXPECT_EQ(a[0], -1);
    EXPECT_EQ(b[0], -1);
}

TEST_F(RegionTimeCourseVtc, ShortOrMissingFileIsReportedNotRead)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // Ten bytes are five samples, so the last functional voxel loses the end of its time course
    // and all others stay complete.
    ASSERT_TRUE(f.resize(f.size() - 10));
    f.close();
    VtcSamples src;
    QString why;
    // Opening succeeds although the file is too short; the shortage shows up when samples beyond
    // the end are asked for.
    ASSERT_TRUE(src.openFile(path, headerSize, why));
    RegionSums s;
    // A value no sum here can produce. The first call must replace it with 1, and the failing
    // second call must leave that 1 in place.
    s.count = 99;
    // The last functional voxel lies in the cut bytes.
    const std::vector<ClusterVoxel> last{{50, 70, 45, 0}, {40 + 13 * 3, 61 + 10 * 3, 35 + 7 * 3, 0}};
    EXPECT_TRUE(sumRegionTimeCourses(testGrid(headerSize), {last[0]}, src, s, why)) << why.toStdString();
    // This voxel is functional voxel (13, 10, 7), number (7 * 11 + 10) * 14 + 13 = 1231. Its
    // samples run from 45547 to 45583, but the cut file ends after sample 45578.
    EXPECT_FALSE(sumRegionTimeCourses(testGrid(headerSize), {last[1]}, src, s, why));
    EXPECT_TRUE(why.contains(QStringLiteral("ends before"))) << why.toStdString();
    EXPECT_EQ(s.count, 1);   // the failed sum left the earlier result

    VtcSamples missing;
    EXPECT_FALSE(missing.openFile(dir.filePath(QStringLiteral("gone.vtc")), headerSize, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: Unable to open file \"%1\" for reading!").arg(dir.filePath(QStringLiteral("gone.vtc"))));

    // Memory shorter than the grid promises is refused the same way.
    std::vector<std::uint16_t> few(10, 1);
    // Ten samples do not even cover one time course of 37, and the voxel asked for begins at
    // sample 507 * 37 = 18759.
    VtcSamples small;
    small.useMemory(few.data(), few.size());
    EXPECT_FALSE(sumRegionTimeCourses(testGrid(headerSize), {{50, 70, 45, 0}}, small, s, why));
}

TEST(RegionGrid, MarginAndFunctionalEdge)
{
    // The x extent of 20 is deliberately no multiple of the resolution 3, so the margin test and
    // the functional grid disagree at the upper edge. The other two axes divide evenly into 10
    // functional voxels.
    RegionGrid g;
    g.nrOfVolumes = 1;
    g.resolution = 3;
    g.xStart = 10;
    g.xEnd = 30;   // 20 voxels: 6 functional voxels, the last 2 anatomical ones round past
    g.yStart = 10;
    g.yEnd = 40;
    g.zStart = 10;
    g.zEnd = 40;
    // Inside means more than one voxel away from both ends: 10 + 1 < x < 30 - 1, which leaves 12
    // to 28. The y and z of 20 are well inside, so x alone decides.
    struct Case {
        int x;
        bool inside;
    } cases[] = {{10, false}, {11, false}, {12, true}, {28, true}, {29, false}, {30, false}};
    for (const Case& c : cases)
        EXPECT_EQ(g.insideMargin(c.x, 20, 20), c.inside) << c.x;
    // The index rounds to the nearest functional voxel: (26 - 10) / 3 + 0.5 = 5.83, rounded down
    // to 5, the last of the six.
    EXPECT_EQ(g.functionalIndex(26, 10, 10), 5);
    // 27 and 28 lie inside the margin but round to 6 = nx: never read.
    EXPECT_EQ(g.functionalIndex(27, 10, 10), -1);
    EXPECT_EQ(g.functionalIndex(28, 10, 10), -1);
    // Below the start the value is (8 - 10) / 3 + 0.5 = -0.17. It has to be rounded down to -1;
    // cutting off the fraction would give 0 and read the first voxel instead.
    EXPECT_EQ(g.functionalIndex(8, 10, 10), -1);
    // x runs fastest, then y, then z: 11, 13 and 16 round to 0, 1 and 2, so the index is 0 + 6 +
    // 120 = 126.
    EXPECT_EQ(g.functionalIndex(11, 13, 16), 0 + 1 * 6 + 2 * 6 * 10);
}

// ---- Rectangles ----

const char* kRectangleSums = R"PY(
import sys
import numpy as np
R, C, V = 9, 13, 21
rng = np.random.default_rng(11)
tc = rng.integers(-32768, 32768, size=(V, R, C)).astype(np.int16)
m = rng.uniform(-6, 6, size=(R, C)).astype(np.float32)
tc.tofile(sys.argv[1]); m.tofile(sys.argv[2])
x1, y1, x2, y2, thr = (float(v) for v in sys.argv[3].split(','))
x1, y1, x2, y2 = int(x1), int(y1), int(x2), int(y2)
rows = slice(min(y1, y2), max(y1, y2)); cols = slice(min(x1, x2), max(x1, x2))
for use_map in (1, 0):
    sel = np.ones((R, C), bool)
    if use_map:
        sel = (m >= thr) | (m <= -thr)
    mask = np.zeros((R, C), bool); mask[rows, cols] = True; mask &= sel
    print(int(mask.sum()), ' '.join(str(int(v)) for v in tc[:, mask].astype(np.int64).sum(axis=1)))
)PY";

TEST(SliceRectangle, SumsEqualNumpyWithAndWithoutMapAndReversed)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    const QString tcPath = dir.filePath(QStringLiteral("tc.bin")), mapPath = dir.filePath(QStringLiteral("map.bin"));
    // The script writes the time courses and the map to the two paths and prints two lines, first
    // with the map threshold, then without. The last argument holds both corners of the rectangle
    // and the threshold 2.5, which has to match the values set below.
    const auto lines = referenceLines(QString::fromLatin1(kRectangleSums), {tcPath, mapPath, QStringLiteral("2,1,10,7,2.5")});
    ASSERT_EQ(lines.size(), 2u);
    QFile tf(tcPath), mf(mapPath);
    ASSERT_TRUE(tf.open(QIODevice::ReadOnly) && mf.open(QIODevice::ReadOnly));
    const QByteArray tb = tf.readAll(), mb = mf.readAll();
    // The samples are stored volume by volume, each row by row with the column running fastest,
    // which is the layout sumSliceRectangle reads.
    std::vector<std::int16_t> tc(size_t(tb.size()) / 2);
    std::memcpy(tc.data(), tb.constData(), size_t(tb.size()));
    std::vector<float> map(size_t(mb.size()) / 4);
    std::memcpy(map.data(), mb.constData(), size_t(mb.size()));

    // The input holds pointers to the vectors, so tc and map have to outlive it and must not be
    // resized while it is in use.
    SliceRegionInput in;
    in.columns = 13;
    in.rows = 9;
    in.nrOfVolumes = 21;
    in.timeCourses = &tc;
    in.threshMin = 2.5f;
    for (int useMap : {1, 0}) {
        in.map = useMap ? &map : nullptr;   // null: Alt held or no map
        const std::vector<double>& ref = lines[size_t(1 - useMap)];
        // Both corner orders describe the same half-open area, columns 2 to 9 and rows 1 to 6.
        // Without a map that is 8 * 6 = 48 pixels.
        for (SliceRectangle r : {SliceRectangle{2, 1, 10, 7}, SliceRectangle{10, 7, 2, 1}}) {
            SliceRegionSums s;
            QString why;
            ASSERT_TRUE(sumSliceRectangle(in, r, s, why)) << why.toStdString();
            // Stops before the sums are compared, since different pixel sets would make all 21
            // time points fail at once.
            ASSERT_EQ(s.count, int(ref[0]));
            for (size_t t = 0; t < 21; ++t)
                EXPECT_EQ(s.sums[t], float(ref[t + 1]));
            EXPECT_EQ(s.pixelsX.size(), size_t(s.count));
        }
    }
}

TEST(SliceRectangle, EmptyWidthTakesOneColumnAndClusterSizesDecide)
{
    std::vector<std::int16_t> tc(2 * 4 * 5);
    // Each sample equals its own index, so a sum tells exactly which samples were read.
    for (size_t i = 0; i < tc.size(); ++i)
        tc[i] = std::int16_t(i);
    std::vector<float> map(20, 0.0f);
    std::vector<std::int32_t> sizes(20, 1);
    // Pixel (column 3, row 1) is the one pixel in a cluster of at least 5. The map is zero
    // everywhere, so the cluster size is what tells the pixels apart.
    sizes[1 * 5 + 3] = 7;
    SliceRegionInput in;
    in.columns = 5;
    in.rows = 4;
    in.nrOfVolumes = 2;
    in.timeCourses = &tc;
    in.map = &map;
    in.clusterSizes = &sizes;
    in.minClusterSize = 5;
    // The end column is exclusive, so a drag without width covers nothing. widenEmpty moves the
    // end from 3 to 4, leaving column 3 with its four rows as candidates.
    SliceRectangle r{3, 0, 3, 4};
    r.widenEmpty();
    EXPECT_EQ(r.x2, 4);
    SliceRegionSums s;
    QString why;
    ASSERT_TRUE(sumSliceRectangle(in, r, s, why));
    ASSERT_EQ(s.count, 1);
    EXPECT_EQ(s.pixelsX[0], 3);
    EXPECT_EQ(s.pixelsY[0], 1);
    // Pixel (3, 1) has offset 1 * 5 + 3 = 8 in a volume, and the second volume begins 20 samples
    // later, hence 8 and 28.
    EXPECT_EQ(s.sums[0], 8.0f);
    EXPECT_EQ(s.sums[1], 28.0f);
    // A rectangle reaching past the slice reads nothing outside it.
    in.map = nullptr;
    // The rectangle is clipped to the slice, giving 5 * 4 = 20 pixels. The cluster sizes are still
    // set, so the full count also shows that the cluster limit does not apply without a map.
    ASSERT_TRUE(sumSliceRectangle(in, SliceRectangle{-3, -2, 50, 60}, s, why));
    EXPECT_EQ(s.count, 20);
}

// ---- Where a curve goes ----

TimeCourseRegionCurve curveOf(int n, float v, int region = 0)
{
    // A curve of one constant value: reading any point of the plot data then tells which curve
    // ended up there.
    TimeCourseRegionCurve c;
    c.values.assign(size_t(n), v);
    c.voxelCount = 1;
    c.regionIndex = region;
    return c;
}

TEST(PlaceCurve, NewAddReplaceAndLengthRules)
{
    // The steps share this one window and each starts from the state the previous one left, so
    // their order matters.
    TimeCoursePlotData w;
    QString why;
    ASSERT_TRUE(placeCurve(w, curveOf(100, 1.0f), CurveRequest::NewWindow, why));
    EXPECT_EQ(w.nrOfCurves, 1);
    // A one-curve window being replaced adopts the new length.
    ASSERT_TRUE(placeCurve(w, curveOf(120, 2.0f), CurveRequest::Replace, why));
    // The new length is allowed because no other curve has to share it. Point 119 is the last one
    // and would not exist had the window kept 100 points.
    EXPECT_EQ(w.nrOfTimePoints, 120);
    EXPECT_EQ(w.getTCValue(0, 119), 2.0f);
    // Adding another length is refused and changes nothing.
    EXPECT_FALSE(placeCurve(w, curveOf(100, 3.0f), CurveRequest::Add, why));
    EXPECT_EQ(why, QStringLiteral("ERROR: RTCs have different number of time points!"));
    // The refused call must not have counted the curve before noticing its length.
    EXPECT_EQ(w.nrOfCurves, 1);
    ASSERT_TRUE(placeCurve(w, curveOf(120, 3.0f, 4), CurveRequest::Add, why));
    EXPECT_EQ(w.nrOfCurves, 2);
    // Replacing in a two-curve window overwrites the last curve only, same length only.
    ASSERT_TRUE(placeCurve(w, curveOf(120, 5.0f, 6), CurveRequest::Replace, why));
    EXPECT_EQ(w.nrOfCurves, 2);
    EXPECT_EQ(w.getTCValue(0, 0), 2.0f);
    EXPECT_EQ(w.getTCValue(1, 0), 5.0f);
    EXPECT_EQ(w.regionIndices[1], 6);
    // With two curves the length is fixed by the one that stays, so 90 points are refused, and the
    // window keeps its 120.
    EXPECT_FALSE(placeCurve(w, curveOf(90, 5.0f), CurveRequest::Replace, why));
    EXPECT_EQ(w.nrOfTimePoints, 120);
    // 101 curves fit; the 102nd is refused with a message.
    while (w.nrOfCurves < kMaxTimeCourseCurves)
        ASSERT_TRUE(placeCurve(w, curveOf(120, 1.0f), CurveRequest::Add, why));
    EXPECT_FALSE(placeCurve(w, curveOf(120, 1.0f), CurveRequest::Add, why));
    EXPECT_TRUE(why.contains(QStringLiteral("101"))) << why.toStdString();
    EXPECT_EQ(w.nrOfCurves, kMaxTimeCourseCurves);
    // All curves lie in one vector behind each other, 101 * 120 = 12120 values. A refused curve
    // that had been appended before the check would show here.
    EXPECT_EQ(w.timeCourses.size(), size_t(kMaxTimeCourseCurves) * 120);
}

TEST(AcRelative, TextsAndRounding)
{
    // The value is the AC coordinate minus the voxel coordinate, 128 - 130 = -2, written with one
    // decimal even when it is whole.
    EXPECT_EQ(acRelativeText(128, 130), QStringLiteral("-2.0"));
    EXPECT_EQ(acRelativeText(128, 100), QStringLiteral("28.0"));
    EXPECT_EQ(acRelativeRounded(128, 130), -2);
}

// ---- VOI overlay ----

TEST(VoiOverlay, CubeCentreIndexAndTalairachConventions)
{
    VoiList list;
    list.voiNames = {QStringLiteral("first"), QStringLiteral("cube"), QStringLiteral("empty")};
    list.nrOfVOIs = 3;
    list.voiNrOfVoxels = {1, 27, 0};
    // First positions count voxels, not numbers: the cube starts at voxel 1, which is element 3 of
    // voiVoxels. The empty VOI points to 28, one past the last voxel, so its position must not be
    // read.
    list.voiFirstVoxel = {0, 1, 28};
    list.voiVoxels = {5, 5, 5};
    for (int dz = -1; dz <= 1; ++dz)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                list.voiVoxels.insert(list.voiVoxels.end(), {100 + dx, 120 + dy, 90 + dz});
    // Three different dimensions make a mix-up of axes land on another overlay element.
    const int dimX = 160, dimY = 150, dimZ = 130;
    // 255 stands for no VOI; a voxel that belongs to one receives the index of its VOI in the
    // list, here 1 for "cube".
    std::vector<std::uint8_t> overlay(size_t(dimX) * dimY * dimZ, 255);
    // Values that cannot be a centre, so it is visible whether the call has set them.
    int cx = -7, cy = -7, cz = -7;
    ASSERT_TRUE(addVOIToOverlay(list, QStringLiteral("cube"), AcPoint{}, true, dimX, dimY, dimZ, overlay, cx, cy, cz));
    EXPECT_EQ(cx, 100);
    EXPECT_EQ(cy, 120);
    EXPECT_EQ(cz, 90);
    EXPECT_EQ(std::count(overlay.begin(), overlay.end(), 1), 27);
    // The far corner of the cube, (101, 121, 91), checks the index formula with x fastest and z
    // slowest.
    EXPECT_EQ(overlay[(size_t(91) * dimY + 121) * dimX + 101], 1);

    // An empty VOI and an unknown name leave everything alone.
    cx = cy = cz = -7;
    EXPECT_FALSE(addVOIToOverlay(list, QStringLiteral("empty"), AcPoint{}, true, dimX, dimY, dimZ, overlay, cx, cy, cz));
    EXPECT_FALSE(addVOIToOverlay(list, QStringLiteral("none"), AcPoint{}, true, dimX, dimY, dimZ, overlay, cx, cy, cz));
    EXPECT_EQ(cx, -7);
    EXPECT_EQ(cz, -7);

    // Talairach (10, 0, 0) with the AC point at 128: z = 118 radiological, 138 neurological.
    VoiList tal;
    tal.voiCoordsTAL = true;
    tal.voiNames = {QStringLiteral("t")};
    tal.nrOfVOIs = 1;
    tal.voiNrOfVoxels = {1};
    tal.voiFirstVoxel = {0};
    tal.voiVoxels = {10, 0, 0};
    std::vector<std::uint8_t> big(size_t(256) * 256 * 256, 255);
    // Both passes write into the same overlay. They mark different z positions, so the voxel left
    // by the first cannot satisfy the second.
    for (bool radiological : {true, false}) {
        ASSERT_TRUE(addVOIToOverlay(tal, QStringLiteral("t"), AcPoint{}, radiological, 256, 256, 256, big, cx, cy, cz));
        EXPECT_EQ(cx, 128);
        EXPECT_EQ(cy, 128);
        // The first Talairach coordinate runs along z here: 128 - 10 = 118 or 128 + 10 = 138. The
        // two zeros land on the AC value 128.
        EXPECT_EQ(cz, radiological ? 118 : 138);
        EXPECT_EQ(big[(size_t(cz) * 256 + 128) * 256 + 128], 0);
    }

    // The 256th VOI (index 255) can not be written.
    VoiList many;
    // Each VOI has a single voxel, all at (1, 1, 1), so the position in the list is the one thing
    // that differs between the accepted and the refused call.
    for (int i = 0; i < 256; ++i) {
        many.voiNames << QStringLiteral("v%1").arg(i);
        many.voiNrOfVoxels.push_back(1);
        many.voiFirstVoxel.push_back(i);
        many.voiVoxels.insert(many.voiVoxels.end(), {1, 1, 1});
    }
    many.nrOfVOIs = 256;
    EXPECT_TRUE(addVOIToOverlay(many, QStringLiteral("v254"), AcPoint{}, true, 4, 4, 4, big, cx, cy, cz));
    // Index 255 equals the overlay's mark for no VOI, so this VOI could not be told from the
    // background.
    EXPECT_FALSE(addVOIToOverlay(many, QStringLiteral("v255"), AcPoint{}, true, 4, 4, 4, big, cx, cy, cz));
}

}  // namespace
