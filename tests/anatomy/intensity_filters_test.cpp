// The intensity filters: the Gaussian mode against a numpy emulation of the
// box-edge rule and truncation (and scipy's correlate1d in the interior), the
// sigma filter against a numpy brute force, byte-identical results for any
// worker count, the stop flag, the median outlier rule against scipy's
// median_filter, the pyramid's subsampling, and the difference of two VMRs.

#include "anatomy/filters/intensity_smoothing.h"
#include "anatomy/gradient_edges.h"
#include "app/settings_globals.h"
#include "document/cerebrix_zn_doc.h"
#include "document/vmr_file.h"
#include "foundation/feedback.h"
#include "foundation/recording_feedback.h"
#include "tests/anatomy/segmentation/segmentation_test_support.h"

#include <gtest/gtest.h>

namespace {

// Noise with bright blocks and a few labels, so both edges and labels occur.
TestVolume headLikeNoise(int dx, int dy, int dz, unsigned seed)
{
    TestVolume v = blobVolume(dx, dy, dz, seed, 6, 180);
    // 240 lies above 225, the highest intensity the filters write, so it stands for a label. 97 is
    // prime and divides none of the row lengths used here, so the labels wander through x instead
    // of lining up.
    for (size_t i = 0; i < v.data.size(); i += 97)
        v.data[i] = 240;
    return v;
}

QStringList floats(const std::vector<float>& w)
{
    QStringList s;
    // Nine significant digits are enough to restore a float exactly. With fewer, the script would
    // compute with slightly different weights and the byte-for-byte comparisons could fail.
    for (float x : w)
        s << QString::number(double(x), 'g', 9);
    return s;
}

// The reference prologue without its integer arguments (ours carry kernel weights).
QString floatPrologue()
{
    // The removed line would call int() on weights such as 0.25 and raise an error. The text must
    // match the prologue exactly, otherwise the replacement does nothing; each script then parses
    // its own arguments from argv[6] on.
    return QString(kPythonPrologue).replace(QStringLiteral("args = [int(a) for a in sys.argv[6:]]"), QString());
}

struct ThreadCountGuard {
    // The worker count is a global that other tests share. Restoring it in the destructor also
    // works when a failed ASSERT leaves the test early.
    int saved = NrOfWorkerThreads;
    ~ThreadCountGuard() { NrOfWorkerThreads = saved; }
};

TEST(GaussianSmoothing, MatchesTheBoxEdgeRuleAndCorrelate1dInside)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const TestVolume source = headLikeNoise(23, 19, 17, 5u);
    struct Case {
        int fwhm;
        VoxelBox box;
    };
    // The third box reaches beyond the volume on purpose: -4..40 becomes 0..22 in x and 0..30
    // becomes 0..16 in z. The filter gets it as it is and has to clamp it itself.
    const Case cases[] = {{1, {0, 22, 0, 18, 0, 16}}, {2, {3, 15, 2, 17, 4, 12}}, {3, {-4, 40, 5, 18, 0, 30}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fwhm);
        TestVolume v = source;
        smoothBoxGaussian(v.view(), c.fwhm, c.box, nullptr);
        // The script indexes with these numbers directly, and a negative start would count from
        // the end in numpy, so it gets the clamped box.
        const VoxelBox b = c.box.clamped(v.view(), 0);
        const int r = gaussianKernelRadius(c.fwhm);
        QStringList args{QString::number(b.xFrom), QString::number(b.xTo), QString::number(b.yFrom),
                         QString::number(b.yTo),   QString::number(b.zFrom), QString::number(b.zTo)};
        // Both sides use our own weights, so this test checks the passes, the edge rule and the
        // truncation, not the kernel.
        args += floats(gaussianSmoothingKernel(r, gaussianSigma(c.fwhm)));
        const std::vector<unsigned char> expected = pythonVolume(source, floatPrologue() + R"(
box = [int(a) for a in sys.argv[6:12]]
w = np.array([float(a) for a in sys.argv[12:]], dtype=np.float32)
r = len(w) // 2
def q(s):
    return np.where(s > 225, 225, np.where(s < 10, 10, np.trunc(s))).astype(np.uint8)
def one_pass(a, axis, lo, hi):
    out = a.copy()
    sl = [slice(box[4], box[5] + 1), slice(box[2], box[3] + 1), slice(box[0], box[1] + 1)]
    sub = a[tuple(sl)]
    n = sub.shape[axis]
    s = np.zeros(sub.shape, dtype=np.float32)
    for i in range(2 * r + 1):
        idx = np.arange(n) - r + i
        inside = (idx >= 0) & (idx < n)
        shifted = np.take(sub, np.clip(idx, 0, n - 1), axis=axis)
        shape = [1, 1, 1]; shape[axis] = n
        vals = np.where(inside.reshape(shape), shifted, sub).astype(np.float32)
        s = s + w[i] * vals
    out[tuple(sl)] = q(s)
    return out
a = one_pass(vol, 2, box[0], box[1])
a = one_pass(a, 1, box[2], box[3])
a = one_pass(a, 0, box[4], box[5])
save(a)
)", args);
        // Exact equality is possible because the script adds float32 products in the same order
        // and cuts to a byte after each pass. Results are held to 10..225, so an area of label 240
        // comes out as 225.
        ASSERT_EQ(v.data, expected);
    }
    // Inside, three correlate1d passes on floats stay within the byte truncations.
    TestVolume v = source;
    smoothBoxGaussian(v.view(), 2, VoxelBox::whole(v.view()), nullptr);
    const std::vector<unsigned char> inner = pythonVolume(source, floatPrologue() + R"(
w = np.array([float(a) for a in sys.argv[6:]])
a = vol.astype(np.float64)
for ax in (2, 1, 0):
    a = np.clip(np.trunc(ndimage.correlate1d(a, w, axis=ax, mode='nearest')), 10, 225)
save(a)
)", floats(gaussianSmoothingKernel(2, gaussianSigma(2))));
    ASSERT_EQ(inner.size(), v.data.size());
    // The margin of 2 is the kernel radius for a width of 2. Nearer the border the rules differ:
    // scipy repeats the border voxel, whereas ours puts the centre voxel in place of a missing
    // neighbour.
    for (int z = 2; z < v.dimZ - 2; ++z)
        for (int y = 2; y < v.dimY - 2; ++y)
            for (int x = 2; x < v.dimX - 2; ++x)
                ASSERT_NEAR(v.data[v.at(x, y, z)], inner[v.at(x, y, z)], 2) << x << " " << y << " " << z;
}

TEST(SigmaFilter, MatchesANumpyBruteForce)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const TestVolume source = headLikeNoise(20, 20, 20, 9u);
    struct Case {
        int fwhm;
        int threshold;
        VoxelBox box;
    };
    // With a threshold of 0 no neighbour qualifies, since even a difference of 0 is not below it.
    // The centre value then stands in for each neighbour, and the voxel keeps its value up to the
    // weights' rounding and the 10..225 limits.
    const Case cases[] = {{2, 30, {0, 99, 0, 99, 0, 99}}, {1, 60, {2, 15, 1, 18, 3, 12}}, {2, 0, {0, 19, 0, 19, 0, 19}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fwhm * 1000 + c.threshold);
        TestVolume v = source;
        SigmaFilterRun run{v.view(), c.fwhm, float(c.threshold), c.box, 1, nullptr};
        ASSERT_TRUE(sigmaFilterBox(run));
        // The box's upper end is inclusive, but the script's slices stop before it, as this filter
        // does: z 3..12 changes slices 3 to 11. Neighbours are read from the whole volume, also
        // beyond the box, and with their values from before the filter.
        const VoxelBox b = c.box.clamped(v.view(), 0);
        const int r = gaussianKernelRadius(c.fwhm);
        QStringList args{QString::number(c.threshold), QString::number(b.xFrom), QString::number(b.xTo),
                         QString::number(b.yFrom), QString::number(b.yTo), QString::number(b.zFrom),
                         QString::number(b.zTo), QString::number(r)};
        // The weights are listed with z outermost and x innermost, 125 of them for radius 2. The
        // script adds them in that order, because float sums depend on the order and the bytes
        // have to match.
        args += floats(gaussianKernel3D(r, gaussianSigma(c.fwhm)));
        const std::vector<unsigned char> expected = pythonVolume(source, floatPrologue() + R"(
thr = np.float32(sys.argv[6]); x0, x1, y0, y1, z0, z1, r = [int(a) for a in sys.argv[7:14]]
k = np.array([float(a) for a in sys.argv[14:]], dtype=np.float32)
c = vol.astype(np.int32)
s = np.zeros(vol.shape, dtype=np.float32)
z, y, x = np.meshgrid(np.arange(nz), np.arange(ny), np.arange(nx), indexing='ij')
i = 0
for dz in range(-r, r + 1):
    for dy in range(-r, r + 1):
        for dx in range(-r, r + 1):
            zz, yy, xx = z + dz, y + dy, x + dx
            inside = (zz >= 0) & (zz < nz) & (yy >= 0) & (yy < ny) & (xx >= 0) & (xx < nx)
            u = c[np.clip(zz, 0, nz - 1), np.clip(yy, 0, ny - 1), np.clip(xx, 0, nx - 1)]
            take = inside & (np.abs(u - c).astype(np.float32) < thr)
            s = s + k[i] * np.where(take, u, c).astype(np.float32)
            i += 1
q = np.where(s > 225, 225, np.where(s < 10, 10, np.trunc(s))).astype(np.uint8)
out = vol.copy()
out[z0:z1, y0:y1, x0:x1] = q[z0:z1, y0:y1, x0:x1]
save(out)
)", args);
        ASSERT_EQ(v.data, expected);
    }
}

TEST(IntensitySmoothing, AnyWorkerCountGivesTheSameBytesAndStopLeavesTheVolume)
{
    ThreadCountGuard guard;
    RecordingFeedback feedback;
    const TestVolume source = headLikeNoise(37, 29, 33, 21u);
    for (const bool sigma : {false, true}) {
        std::vector<unsigned char> first;
        for (int threads = 1; threads <= 8; ++threads) {
            SCOPED_TRACE(threads);
            // Smoothing overwrites the volume, so each worker count starts from a new document
            // with the same source.
            CerebrixZnDoc doc;
            setAnatomicalVolume(doc, source);
            NrOfWorkerThreads = threads;
            doc.smoothGaussianVMR(sigma, 2, 35, 1, 35, 0, 27, 2, 30);
            if (threads == 1)
                first = doc.VMRData;
            else
                ASSERT_EQ(doc.VMRData, first);
        }
        // Identical results would also come from a filter that does nothing, which this rules out.
        EXPECT_NE(first, source.data);
    }
    // The slabs: N = 2 over z 0..5 gives 0..1 and 2..4.
    EXPECT_EQ(sigmaSlabStart(1, 2, 0, 5), 2);
    // The start of slab 2 is the end of slab 1, one past its last slice 4. Slice 5 belongs to no
    // slab, in line with the last layer that the sigma filter keeps.
    EXPECT_EQ(sigmaSlabStart(2, 2, 0, 5), 5);
    // A stop request, for one or several workers, leaves the volume as it was.
    for (const int threads : {1, 3}) {
        CerebrixZnDoc doc;
        setAnatomicalVolume(doc, source);
        NrOfWorkerThreads = threads;
        // The request is set before the call, so smoothing must not clear it on entry.
        g_StopComputations = 1;
        doc.smoothGaussianVMR(true, 2, 35, 0, 99, 0, 99, 0, 99);
        // The stop flag is global and the guard above does not cover it. Left set, it would also
        // stop the smoothing further down.
        resetComputationFlags();
        EXPECT_EQ(doc.VMRData, source.data) << threads;
    }
    // Labels in the box come out as intensities; the sigma filter keeps the last layers.
    TestVolume labels{6, 6, 6, std::vector<unsigned char>(216, 250)};
    CerebrixZnDoc doc;
    setAnatomicalVolume(doc, labels);
    // A threshold of 500 is more than two bytes can differ by, so each neighbour in the volume is
    // accepted. The mean of 250 is then capped at 225, while voxels with a coordinate of 5, the
    // clamped upper end, keep 250.
    doc.smoothGaussianVMR(true, 1, 500, 0, 99, 0, 99, 0, 99);
    for (int z = 0; z < 6; ++z)
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(doc.VMRData[labels.at(x, y, z)], (x == 5 || y == 5 || z == 5) ? 250 : 225);
}

TEST(MedianFilter, ReplacesOnlyOutliersLikeScipyInside)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    TestVolume source = headLikeNoise(18, 16, 14, 3u);
    for (size_t i = 5; i < source.data.size(); i += 31)
        source.data[i] = 0;   // dark specks inside bright blobs are outliers
    for (const int k : {3, 5}) {
        TestVolume v = source;
        medianOutlierFilter(v.view(), k, VoxelBox{0, 99, 0, 99, 0, 99});
        const std::vector<unsigned char> ref = pythonVolume(source, QString(kPythonPrologue) + R"(
k = args[0]
m = ndimage.median_filter(vol, size=k, mode='nearest').astype(np.int32)
c = vol.astype(np.int32)
save(np.where(np.abs(c - m) > 100, m, c))
)", {QString::number(k)});
        // For k = 3 and 14 slices, z runs from 1 to 11. Windows that leave the volume are not
        // compared, as scipy fills them with repeated border voxels; the last slice where the
        // window would just fit is left out too.
        const int h = k / 2;
        int changed = 0;
        for (int z = h; z < v.dimZ - 1 - h; ++z)
            for (int y = h; y < v.dimY - 1 - h; ++y)
                for (int x = h; x < v.dimX - 1 - h; ++x) {
                    ASSERT_EQ(v.data[v.at(x, y, z)], ref[v.at(x, y, z)]) << k << ": " << x << " " << y << " " << z;
                    changed += v.data[v.at(x, y, z)] != source.data[v.at(x, y, z)];
                }
        // Without a changed voxel, the comparison above would also pass for a filter that copies
        // its input.
        EXPECT_GT(changed, 0);
    }
    // An even window changes nothing.
    TestVolume v = source;
    // An even window has no centre voxel, so there is no symmetric neighbourhood to take a median
    // of.
    medianOutlierFilter(v.view(), 4, VoxelBox{0, 99, 0, 99, 0, 99});
    EXPECT_EQ(v.data, source.data);
}

TEST(GaussianPyramid, LevelsAreSmoothedVolumesSampledAtEvenVoxels)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const TestVolume source = headLikeNoise(21, 18, 13, 8u);
    EdgeGrid halved;
    // Sizes are halved with the remainder dropped: 21 becomes 10 and 13 becomes 6. Voxel i takes
    // the value at 2 * i without any averaging, so x = 20 of the source is not used.
    const std::vector<unsigned char> level = subsampledByTwo(source.data.data(), {21, 18, 13}, halved);
    EXPECT_EQ(halved.dimX, 10);
    EXPECT_EQ(halved.dimY, 9);
    EXPECT_EQ(halved.dimZ, 6);
    const std::vector<double> ref = pythonNumbers(source, R"(
import sys, numpy as np
nx, ny, nz = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
v = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(nz, ny, nx)
print(' '.join(str(int(a)) for a in v[0:2 * (nz // 2):2, 0:2 * (ny // 2):2, 0:2 * (nx // 2):2].ravel()))
)");
    ASSERT_EQ(ref.size(), level.size());
    for (size_t i = 0; i < level.size(); ++i)
        ASSERT_EQ(double(level[i]), ref[i]) << i;

    // The document keeps three levels of halved sizes and lays them side by side.
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    // Each size is divisible by 8, so three halvings leave no remainder, and the level widths 32 +
    // 16 + 8 = 56 fit side by side into 64.
    TestVolume big = headLikeNoise(64, 40, 32, 4u);
    setAnatomicalVolume(doc, big);
    // The call also replaces VMRData with the display of the levels. Voxel (3, 4, 2) of level 2 is
    // shown at x = 32 + 3 = 35, y = 4 and z = 16 - 4 + 2 = 14.
    ASSERT_EQ(doc.createGaussianPyramid(), 1);
    EXPECT_EQ(doc.NrOfPyramidLevels, 3);
    EXPECT_EQ(doc.PyramidLevels[1].size(), size_t(32 * 20 * 16));
    EXPECT_EQ(doc.PyramidLevels[2].size(), size_t(16 * 10 * 8));
    EXPECT_EQ(doc.PyramidLevels[3].size(), size_t(8 * 5 * 4));
    // Level 2 stands right of level 1, centred in z.
    EXPECT_EQ(doc.VMRData[big.at(32 + 3, 4, 32 / 2 - 8 / 2 + 2)], doc.PyramidLevels[2][(2 * 10 + 4) * 16 + 3]);
    // Levels are stored from index 1, so slot 0 stays empty and an index equals its level.
    EXPECT_TRUE(doc.PyramidLevels[0].empty());
}

TEST(SubtractVMRs, TwiceAMinusBClampedAndOtherSizesRefused)
{
    QTemporaryDir dir;
    TestVolume a = headLikeNoise(12, 6, 5, 2u), b = headLikeNoise(12, 6, 5, 7u);
    const QString fa = dir.filePath("a.vmr"), fb = dir.filePath("b.vmr"), small = dir.filePath("s.vmr");
    ASSERT_TRUE(gSaveVMR(fa, 12, 6, 5, a.data.data()));
    ASSERT_TRUE(gSaveVMR(fb, 12, 6, 5, b.data.data()));
    std::vector<unsigned char> s(12 * 6 * 4, 1);
    ASSERT_TRUE(gSaveVMR(small, 12, 6, 4, s.data()));
    RecordingFeedback feedback;
    CerebrixZnDoc doc;
    // The document starts with b while the first subtraction names a twice, so a result equal to a
    // shows that the data came from the files.
    setAnatomicalVolume(doc, b);
    // Twice a minus a is a itself, so what remains visible is the cap: a label of 240 is stored as
    // 225.
    doc.subtractVMRs(fa, fa);
    for (size_t i = 0; i < a.data.size(); ++i)
        ASSERT_EQ(doc.VMRData[i], a.data[i] == 0 ? 0 : std::min<int>(a.data[i], 225));
    doc.subtractVMRs(fa, fb);
    // The difference is formed in int and clamped afterwards. Values of 50 and 180 give -80,
    // stored as 0, where byte arithmetic would wrap.
    for (size_t i = 0; i < a.data.size(); ++i)
        ASSERT_EQ(doc.VMRData[i], std::clamp(2 * a.data[i] - b.data[i], 0, 225));
    const std::vector<unsigned char> before = doc.VMRData;
    // The second file has 4 slices instead of 5. The refusal has to come before the first voxel is
    // written, which the comparison with the saved copy checks.
    doc.subtractVMRs(fa, small);
    EXPECT_EQ(doc.VMRData, before);
    EXPECT_TRUE(feedback.hasMessageContaining("different dimensions"));
}

} // namespace
