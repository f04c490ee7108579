// Gradient edges of byte volumes: the Gaussian-derivative gradients and their
// magnitude against numpy and scipy on an asymmetric volume, the suppression
// rules on small hand-made cases, the enclosing box, and the document's edge
// filter with its maps and refusals.

#include "anatomy/gradient_edges.h"
#include "document/cerebrix_zn_doc.h"
#include "foundation/recording_feedback.h"
#include "maps/map_store_ops.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The three sizes differ, so a mix-up of axes shows up as wrong values instead of passing by
// symmetry. The numpy reference below repeats them as nx, ny, nz = 13, 11, 9, so both places have
// to change together.
constexpr EdgeGrid kGrid{13, 11, 9};

// Smooth blobs plus a little noise, so every axis has its own gradient.
std::vector<unsigned char> testVolume(const EdgeGrid& g)
{
    std::vector<unsigned char> v(size_t(g.voxels()));
    // The noise comes from a fixed seed and unsigned arithmetic that wraps modulo 2^32, so each
    // run builds the same volume and the byte comparisons below can be repeated.
    unsigned seed = 12345;
    size_t i = 0;
    for (int z = 0; z < g.dimZ; ++z)
        for (int y = 0; y < g.dimY; ++y)
            for (int x = 0; x < g.dimX; ++x, ++i) {
                seed = seed * 1103515245u + 12345u;
                const double blob = 150.0 * std::exp(-((x - 4.0) * (x - 4.0) / 8.0 + (y - 6.0) * (y - 6.0) / 5.0 +
                                                       (z - 3.0) * (z - 3.0) / 10.0));
                const double ramp = 6.0 * x - 4.0 * y + 9.0 * z;
                // The clamp matters at the low end. At (0, 10, 0) the ramp is -40, so even with
                // the 20 and a noise of at most 12 the sum stays negative; cast without the clamp,
                // it would wrap to a bright byte.
                v[i] = (unsigned char)std::clamp(int(blob + ramp + 20.0 + double((seed >> 16) % 13)), 0, 255);
            }
    return v;
}

bool writeBytes(const QString& name, const void* data, qint64 size)
{
    QFile f(name);
    // A short write counts as failure too. The file is closed when f goes out of scope, so its
    // buffer is on disk before the Python process opens it.
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), size) == size;
}

std::vector<double> readDoubles(const QString& name)
{
    QFile f(name);
    // A missing file gives an empty vector, which the caller's size check then reports.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // The division drops an incomplete trailing double, and the copy below takes just the whole
    // ones. Copying the bytes avoids reading doubles through a pointer that may not be aligned for
    // them.
    std::vector<double> v(size_t(b.size()) / sizeof(double));
    std::memcpy(v.data(), b.constData(), v.size() * sizeof(double));
    return v;
}

// The same filter in numpy, straight from its rules (numpy axes are z, y, x),
// with the magnitudes; and scipy's Gaussian derivative over the interior,
// which equals -sigma^2 * (sum of the unnormalised weights) times ours there.
const char* const kReference = R"(
import sys, numpy as np
from scipy import ndimage
src, out, fwhm = sys.argv[1], sys.argv[2], int(sys.argv[3])
nx, ny, nz = 13, 11, 9
x0, x1, y0, y1, z0, z1 = [int(v) for v in sys.argv[4:10]]
vol = np.fromfile(src, dtype=np.uint8).reshape(nz, ny, nx).astype(np.float64)
r = int(np.floor(np.float32(fwhm) * np.float32(0.5) * np.float32(1.8) + np.float32(0.5)))
sigma = fwhm / np.sqrt(8 * np.log(2))
t = np.arange(-r, r + 1, dtype=np.float64)
e = np.exp(-t * t / (2 * sigma * sigma))
g, d = e / e.sum(), -t * e
lo = {2: x0, 1: y0, 0: z0}; hi = {2: x1, 1: y1, 0: z1}
box = (slice(z0, z1 + 1), slice(y0, y1 + 1), slice(x0, x1 + 1))
def passes(a, axis, k):
    sub = a[box]
    res = np.zeros_like(sub)
    n = sub.shape[axis]
    for i, w in enumerate(k):
        idx = np.arange(n) + i - r
        ok = (idx >= 0) & (idx < n)
        shifted = np.take(sub, np.clip(idx, 0, n - 1), axis=axis)
        shape = [1, 1, 1]; shape[axis] = n
        res += w * np.where(ok.reshape(shape), shifted, sub)
    outa = a.copy(); outa[box] = res
    return outa
order = {2: (2, 1, 0), 1: (1, 2, 0), 0: (0, 1, 2)}   # x: x, y, z; y: y, x, z; z: z, y, x
comps = []
for axis in (2, 1, 0):
    a = passes(vol, order[axis][0], d)
    a = passes(a, order[axis][1], g)
    a = passes(a, order[axis][2], g)
    c = np.zeros_like(vol); c[box] = a[box]
    comps.append(c)
m2 = comps[0] ** 2 + comps[1] ** 2 + comps[2] ** 2
mag = vol.copy()
root = np.sqrt(m2[box].max())
mag[box] = np.clip(np.trunc(np.sqrt(m2[box]) / root * 225 + 0.5), 0, 225) if root > 0 else 0
np.concatenate([c.ravel() for c in comps] + [mag.ravel()]).tofile(out)
# scipy's derivative over voxels whose whole neighbourhood lies in the box
scale = -sigma * sigma * e.sum()
inner = (slice(z0 + r, z1 + 1 - r), slice(y0 + r, y1 + 1 - r), slice(x0 + r, x1 + 1 - r))
worst = 0.0
for k, axis in enumerate((2, 1, 0)):
    orders = [0, 0, 0]; orders[axis] = 1
    ref = scale * ndimage.gaussian_filter(vol, sigma, order=orders, truncate=(r + 0.25) / sigma)
    worst = max(worst, np.abs(ref[inner] - comps[k][inner]).max())
print(worst, inner[0].stop - inner[0].start, inner[1].stop - inner[1].start, inner[2].stop - inner[2].start)
)";

TEST(GradientEdges, KernelRadiusFollowsTheFwhm)
{
    const struct {
        int fwhm, radius;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}};   // 0.9, 1.8, 2.7, 3.6, 4.5 rounded half up
    for (const auto& c : cases) {
        EXPECT_EQ(gaussianKernelRadius(c.fwhm), c.radius) << c.fwhm;
        const std::vector<float> g = gaussianSmoothingKernel(c.radius, gaussianSigma(c.fwhm));
        // One centre weight plus radius weights on either side: a width of 3 has radius 3 and so 7
        // weights.
        ASSERT_EQ(g.size(), size_t(2 * c.radius + 1));
        float sum = 0.0f;
        for (float w : g)
            sum += w;
        // The weights are rounded floats, so their sum reaches 1 only to within rounding. A sum
        // further off would brighten or darken a uniform region.
        EXPECT_NEAR(sum, 1.0f, 1e-6f);
    }
    // A width of zero keeps the volume as it is and has no derivative.
    EXPECT_EQ(gaussianSmoothingKernel(0, gaussianSigma(0)), std::vector<float>{1.0f});
    // The comparison is exact on purpose. A NaN from dividing zero by a zero sigma would compare
    // unequal to 0 and fail here.
    EXPECT_EQ(gaussianDerivativeKernel(0, gaussianSigma(0)), std::vector<float>{0.0f});
}

TEST(GradientEdges, GradientsAndMagnitudeAgreeWithNumpyAndScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const std::vector<unsigned char> vol = testVolume(kGrid);
    const struct {
        int fwhm;
        // Both ends of a range belong to the box, so 0..12 covers all 13 voxels along x. The
        // script adds 1 to the upper ends because numpy slices leave them out.
        EdgeBox box;
    } cases[] = {
        {3, EdgeBox{0, 12, 0, 10, 0, 8}},   // the whole volume
        {3, EdgeBox{1, 11, 2, 9, 0, 7}},    // a box touching one face only
        {2, EdgeBox{2, 10, 1, 8, 1, 8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "fwhm " << c.fwhm << " box " << c.box.x0 << ".." << c.box.x1 << " "
                                        << c.box.y0 << ".." << c.box.y1 << " " << c.box.z0 << ".." << c.box.z1);
        // A new directory for each case keeps a reference written for an earlier box from being
        // read by mistake.
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("vol.raw")), out = dir.filePath(QStringLiteral("ref.raw"));
        ASSERT_TRUE(writeBytes(src, vol.data(), qint64(vol.size())));
        QStringList args{src, out, QString::number(c.fwhm)};
        // The order must be that in which the script unpacks argv[4:10]: lower and upper end of x,
        // then y, then z.
        for (int v : {c.box.x0, c.box.x1, c.box.y0, c.box.y1, c.box.z0, c.box.z1})
            args << QString::number(v);
        const std::vector<double> scipy = referenceNumbers(QString::fromLatin1(kReference), args);
        // The script prints the worst deviation from scipy, then the interior's extents in z, y
        // and x. The volumes themselves come back through the file, as they are too large for
        // printed text.
        ASSERT_EQ(scipy.size(), 4u);
        const std::vector<double> ref = readDoubles(out);
        const size_t n = size_t(kGrid.voxels());
        // Four blocks of n doubles lie one after the other: the x, y and z components, then the
        // magnitude. Component k of voxel i is therefore at k * n + i.
        ASSERT_EQ(ref.size(), 4 * n);

        GradientComponents grads;
        computeGaussianGradients(vol.data(), kGrid, c.box, c.fwhm, grads);
        // The derivative weights are not normalised, so the size of the gradients depends on the
        // width. Scaling the tolerance by the largest reference value keeps the check equally
        // strict for each case.
        double largest = 0.0;
        for (size_t i = 0; i < n; ++i)
            for (size_t k = 0; k < 3; ++k)
                largest = std::max(largest, std::fabs(ref[k * n + i]));
        for (size_t k = 0; k < 3; ++k)
            for (size_t i = 0; i < n; ++i)
                ASSERT_NEAR(grads[k][i], ref[k * n + i], 2e-5 * largest) << "component " << k << " voxel " << i;
        // The scipy check covered a real interior, and its derivative matches our sign and axes.
        EXPECT_GT(scipy[1] * scipy[2] * scipy[3], 0.0);
        // For the whole volume at radius 3 the interior is x 3..9, y 3..7 and z 3..5, or 105
        // voxels. This compares numpy's doubles with scipy's, without our floats, so the limit is
        // tighter than the 2e-5 above.
        EXPECT_LT(scipy[0], 1e-6 * largest);

        // The magnitude is written inside the box alone, so the array starts as a copy of the
        // volume, just as the reference does with vol.copy(). The largest gradient in the box maps
        // to 225 and half of it to 113, from 112.5 + 0.5.
        std::vector<unsigned char> mag = vol;
        writeGradientMagnitude(grads, kGrid, c.box, mag.data());
        int off = 0;
        for (size_t i = 0; i < n; ++i) {
            const int diff = std::abs(int(mag[i]) - int(ref[3 * n + i]));
            ASSERT_LE(diff, 1) << "voxel " << i;   // float sums may flip a rounding at .5
            off += diff;
        }
        // A difference of 1 is accepted for rare rounding flips. More than two such voxels in a
        // volume would point to a different rounding or scaling rule.
        EXPECT_LE(off, 2);
    }
}

TEST(GradientEdges, ConstantBoxHasNoEdgesAndTheRestIsKept)
{
    std::vector<unsigned char> vol(size_t(kGrid.voxels()), 90);
    vol[0] = 7;   // outside the box
    // The box leaves out one layer on each side, so the loop below sees both changed and kept
    // voxels along each axis.
    const EdgeBox box{1, 11, 1, 9, 1, 7};
    GradientComponents grads;
    // A neighbour beyond the box counts as the voxel itself, so the weights left and right of the
    // centre cancel at the box faces as well. Reading it as 0 would put an edge around the box.
    computeGaussianGradients(vol.data(), kGrid, box, 3, grads);
    // The largest gradient is 0 here, so there is nothing to scale by. The box must become 0, not
    // the result of a division by zero.
    writeGradientMagnitude(grads, kGrid, box, vol.data());
    // No mask is passed. The gradient gives no direction to step in, and the zeros in the box must
    // stay zeros all the same.
    suppressNonMaxima(vol.data(), kGrid, box, grads, nullptr);
    for (int z = 0; z < kGrid.dimZ; ++z)
        for (int y = 0; y < kGrid.dimY; ++y)
            for (int x = 0; x < kGrid.dimX; ++x) {
                const size_t i = size_t((z * kGrid.dimY + y) * kGrid.dimX + x);
                const bool inside = x >= 1 && x <= 11 && y >= 1 && y <= 9 && z >= 1 && z <= 7;
                EXPECT_EQ(vol[i], inside ? 0 : (i == 0 ? 7 : 90)) << x << " " << y << " " << z;
                // Components have the size of the full grid and hold 0 outside the box as well, so
                // they can be shown as maps without further masking.
                EXPECT_EQ(grads[0][i], 0.0f);
            }
}

// Suppression on a 7 x 5 x 5 volume whose values rise and fall along x.
class NonMaximumSuppression : public testing::Test {
protected:
    static constexpr EdgeGrid kSmall{7, 5, 5};
    // x runs fastest, then y, then z: (3, 2, 2) is (2 * 5 + 2) * 7 + 3 = 87.
    static size_t at(int x, int y, int z) { return size_t((z * kSmall.dimY + y) * kSmall.dimX + x); }

    void SetUp() override
    {
        // One peak of 200 at x = 3, with flanks falling on both sides. The 1 at the end is the
        // largest value that suppression leaves alone.
        const int profile[7] = {0, 40, 120, 200, 120, 40, 1};
        vol.resize(size_t(kSmall.voxels()));
        for (auto& g : grads)
            g.assign(vol.size(), 0.0f);
        for (int z = 0; z < 5; ++z)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 7; ++x) {
                    vol[at(x, y, z)] = (unsigned char)profile[x];
                    // The length 2 makes sure the step is scaled by its largest component. A step
                    // of two voxels from x = 2 would meet the equal 120 at x = 4 and keep a voxel
                    // that has to go.
                    grads[0][at(x, y, z)] = x < 3 ? 2.0f : -2.0f;   // only the direction counts
                }
    }

    std::vector<unsigned char> vol;
    GradientComponents grads;
    const EdgeBox whole{0, 6, 0, 4, 0, 4};
};

TEST_F(NonMaximumSuppression, KeepsTheRidgeAlongTheGradient)
{
    // Comparisons must use the values from before thinning. The 40 at x = 5 goes because x = 4
    // still reads 120; had x = 4 already been replaced by 0, the 40 would look like a maximum and
    // stay.
    suppressNonMaxima(vol.data(), kSmall, whole, grads, nullptr);
    // Inside the grid's cells only the ridge stays; 1 and below are never touched.
    const int expected[7] = {0, 0, 0, 200, 0, 0, 1};
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(vol[at(x, 2, 2)], expected[x]) << x;
    // In the last row every neighbour's cell leaves the grid, reads 0, and nothing is thinned.
    const int lastRow[7] = {0, 40, 120, 200, 120, 40, 1};
    // y = 4 is the last index, so the interpolation cell would reach to y = 5 although the step
    // does not move in y. At x = 2 the 200 ahead is therefore read as 0, and the 120 stays.
    for (int x = 0; x < 7; ++x)
        EXPECT_EQ(vol[at(x, 4, 2)], lastRow[x]) << x;
}

TEST_F(NonMaximumSuppression, MaskClearsFirstAndOnlyInsideTheBox)
{
    std::vector<unsigned char> mask(vol.size(), 0);
    mask[at(3, 2, 2)] = 1;   // the ridge voxel inside the box
    mask[at(3, 0, 0)] = 1;   // outside the box: no effect
    // The box spans the full x range but only the middle three rows and slices, which puts (3, 0,
    // 0) outside and (3, 1, 1) on its corner.
    const EdgeBox box{0, 6, 1, 3, 1, 3};
    suppressNonMaxima(vol.data(), kSmall, box, grads, mask.data());
    EXPECT_EQ(vol[at(3, 2, 2)], 0);
    // Its neighbours compare with the cleared value, so they stay.
    EXPECT_EQ(vol[at(2, 2, 2)], 120);
    // With 200 still at x = 3, both flanks would be cleared, as in the test above. The mask
    // therefore has to be applied to the box before the first comparison: in scan order x = 2
    // comes before the masked voxel and would otherwise still see 200.
    EXPECT_EQ(vol[at(4, 2, 2)], 120);
    EXPECT_EQ(vol[at(3, 0, 0)], 200);
    // This voxel is in the box but not masked, so it goes through the ordinary comparison and
    // stays, with 120 on either side.
    EXPECT_EQ(vol[at(3, 1, 1)], 200);
}

TEST(GradientEdges, DiagonalStepSamplesBetweenSlices)
{
    // Gradient (2, 2, 1): the step is (1, 1, 0.5); the neighbours ahead are
    // (4, 3, 2) and (4, 3, 3) halfway, behind (2, 1, 1) and (2, 1, 2).
    constexpr EdgeGrid grid{7, 6, 5};
    auto at = [&](int x, int y, int z) { return size_t((z * grid.dimY + y) * grid.dimX + x); };
    const struct {
        // The values in slices 2 and 3 are averaged, as the step ends halfway. 90 and 120 give 105
        // and clear the 100; 90 and 100 give 95 and keep it. An equal 100 keeps it too, while 101
        // and 100 give 100.5, which must not be cut to 100 before the comparison.
        int ahead2, ahead3;
        int expected;
    } cases[] = {{90, 120, 0}, {90, 100, 100}, {100, 100, 100}, {101, 100, 0}};
    for (const auto& c : cases) {
        // The background of 50 makes the sample behind 50 in each case, so the outcome depends on
        // the two voxels ahead.
        std::vector<unsigned char> vol(size_t(grid.voxels()), 50);
        GradientComponents grads;
        for (auto& g : grads)
            g.assign(vol.size(), 0.0f);
        vol[at(3, 2, 2)] = 100;
        vol[at(4, 3, 2)] = (unsigned char)c.ahead2;
        vol[at(4, 3, 3)] = (unsigned char)c.ahead3;
        grads[0][at(3, 2, 2)] = 2.0f;
        grads[1][at(3, 2, 2)] = 2.0f;
        grads[2][at(3, 2, 2)] = 1.0f;
        // The box holds the single voxel (3, 2, 2), yet its neighbours are read from outside the
        // box.
        suppressNonMaxima(vol.data(), grid, EdgeBox{3, 3, 2, 2, 2, 2}, grads, nullptr);
        EXPECT_EQ(vol[at(3, 2, 2)], c.expected) << c.ahead2 << " " << c.ahead3;
    }
}

TEST(GradientEdges, EnclosingBoxStaysOffTheOuterLayer)
{
    constexpr EdgeGrid grid{10, 8, 6};
    auto at = [&](int x, int y, int z) { return size_t((z * grid.dimY + y) * grid.dimX + x); };
    const struct {
        const char* name;
        std::vector<std::array<int, 4>> voxels;   // x, y, z, value
        EdgeBox expected;
    } cases[] = {
        {"empty", {}, EdgeBox{1, 8, 1, 6, 1, 4}},
        {"at the threshold only", {{4, 4, 3, 11}}, EdgeBox{1, 8, 1, 6, 1, 4}},
        {"inner block", {{3, 2, 2, 12}, {6, 5, 3, 200}}, EdgeBox{3, 6, 2, 5, 2, 3}},
        {"corners", {{0, 0, 0, 50}, {9, 7, 5, 50}}, EdgeBox{1, 8, 1, 6, 1, 4}},
    };
    for (const auto& c : cases) {
        // The background of 5 lies below the threshold of 11, so just the listed voxels can extend
        // the box.
        std::vector<unsigned char> vol(size_t(grid.voxels()), 5);
        for (const auto& v : c.voxels)
            vol[at(v[0], v[1], v[2])] = (unsigned char)v[3];
        // A voxel counts when it is above 11: the 12 does, the 11 does not. With nothing found,
        // the result is the grid without its outer layer, not an empty box. The corner voxels span
        // 0..9 in x, which is cut to 1..8.
        EXPECT_EQ(enclosingBoundingBox(vol.data(), grid, 11), c.expected) << c.name;
    }
}

class DocumentEdges : public testing::Test {
protected:
    void SetUp() override
    {
        // No secondary or third volume is set, and the refusal tests below rely on that.
        doc.ResolutionX = kGrid.dimX;
        doc.ResolutionY = kGrid.dimY;
        doc.DimZ = kGrid.dimZ;
        doc.VMRData = testVolume(kGrid);
    }
    // Declared before doc, so it is constructed first and destroyed last, and is there for the
    // document's whole life.
    RecordingFeedback rec;
    CerebrixZnDoc doc;
};

TEST_F(DocumentEdges, FilterWritesEdgesAndReplacesTheMaps)
{
    doc.vmpNrOfMaps = 1;
    doc.VMPs.resize(1);
    // The stamp has to be taken after the map is added, so that it matches the maps as they now
    // are. The filter is then expected to replace them without a message.
    doc.vmpSavedStamp = volumeMapsStamp(static_cast<const MapStoreAR&>(doc));   // maps a file holds
    const std::vector<unsigned char> before = doc.VMRData;
    // The limits are deliberately out of range or close to it: -4 becomes 0 and 99 becomes 10, the
    // last y index. The false turns off the thinning, so the expected volume below is built
    // without suppressNonMaxima.
    doc.applyCannyFilterVMR(3, false, -4, 10, 1, 99, 2, 6, 1, nullptr);
    EXPECT_TRUE(rec.messages.empty());
    ASSERT_EQ(doc.vmpNrOfMaps, 3);
    ASSERT_EQ(doc.VMPs.size(), 3u);
    const char* names[3] = {"Gradient X", "Gradient Y", "Gradient Z"};
    const MapColor colours[3] = {{0, 255, 0}, {0, 0, 255}, {255, 0, 0}};
    for (int i = 0; i < 3; ++i) {
        const VolumeMapAR& m = doc.VMPs[size_t(i)];
        EXPECT_EQ(m.vmpMapName, QLatin1String(names[i]));
        EXPECT_EQ(m.vmpThreshMin, 10.0f);
        EXPECT_EQ(m.vmpThreshMax, 50.0f);
        EXPECT_EQ(m.vmpColorPosMin, MapColor{});
        EXPECT_EQ(m.vmpColorNegMin, MapColor{});
        EXPECT_EQ(m.vmpColorPosMax, colours[i]);
        EXPECT_EQ(m.vmpColorNegMax, colours[i]);
        EXPECT_TRUE(m.vmpUseMapColors);
        EXPECT_EQ(m.vmpOpacity, -1.0f);
        EXPECT_EQ(m.vmpData.size(), size_t(kGrid.voxels()));
    }
    // The maps cover the whole grid at resolution 1, with inclusive ends, although the filter box
    // is smaller. The extra parentheses are needed because the preprocessor would split the
    // macro's arguments at the commas inside the braces.
    EXPECT_EQ((std::array<int, 7>{doc.vmpXStart, doc.vmpXEnd, doc.vmpYStart, doc.vmpYEnd, doc.vmpZStart,
                                  doc.vmpZEnd, doc.vmpResolution}),
              (std::array<int, 7>{0, 12, 0, 10, 0, 8, 1}));
    // The box is clamped to 0..10, 1..10, 2..6; voxels outside keep their values, maps are 0 there.
    GradientComponents grads;
    const EdgeBox box{0, 10, 1, 10, 2, 6};
    // The gradients are taken from the saved copy, since the filter has already overwritten
    // doc.VMRData with the magnitudes.
    computeGaussianGradients(before.data(), kGrid, box, 3, grads);
    std::vector<unsigned char> expected = before;
    writeGradientMagnitude(grads, kGrid, box, expected.data());
    EXPECT_EQ(doc.VMRData, expected);
    EXPECT_EQ(doc.VMPs[1].vmpData, grads[1]);
    EXPECT_EQ(doc.VMRData[size_t(12)], before[12]);   // x = 12 lies outside
}

TEST_F(DocumentEdges, MissingOrUnknownVolumeIsRefusedWithoutChange)
{
    // One map is present beforehand, so a refusal that comes only after the maps were replaced
    // would be noticed.
    doc.vmpNrOfMaps = 1;
    doc.VMPs.resize(1);
    const std::vector<unsigned char> before = doc.VMRData;
    for (int volume : {3, 4, 0}) {   // no third volume; no such choice
        // Without clearing, the message of the previous round would satisfy the check even if this
        // call reported nothing.
        rec.clear();
        doc.applyCannyFilterVMR(3, true, 0, 99, 0, 99, 0, 99, volume, nullptr);
        EXPECT_EQ(rec.lastMessageText(), "INTERNAL ERROR: a volume is specified which does not exist") << volume;
        EXPECT_EQ(doc.vmpNrOfMaps, 1);
        EXPECT_EQ(doc.VMPs.size(), 1u);
        EXPECT_EQ(doc.VMRData, before);
    }
}

TEST_F(DocumentEdges, AlignmentEdgesComeFromTheSecondaryVolume)
{
    doc.createCannyEdgesForAlignment();   // no source volume: no edges, no message
    EXPECT_TRUE(doc.GradientVolume.empty());
    EXPECT_TRUE(rec.messages.empty());

    // A source with background around it: the edges cover the box of values above 11.
    std::vector<unsigned char> source(size_t(kGrid.voxels()), 0);
    const std::vector<unsigned char> vol = testVolume(kGrid);
    // The lowest ramp in this block is -2, at (2, 8, 2), so with the 20 added each copied voxel is
    // at least 18. All of them exceed 11, and the enclosing box is exactly the block.
    for (int z = 2; z <= 6; ++z)
        for (int y = 3; y <= 8; ++y)
            for (int x = 2; x <= 9; ++x) {
                const size_t i = size_t((z * kGrid.dimY + y) * kGrid.dimX + x);
                source[i] = vol[i];
            }
    doc.SecondaryVMRData = source;
    doc.SecondaryDimZ = kGrid.dimZ;
    doc.createCannyEdgesForAlignment();
    ASSERT_EQ(doc.GradientVolume.size(), source.size());
    // The edges go into GradientVolume, and the source has to stay as it was.
    EXPECT_EQ(doc.SecondaryVMRData, source);
    const EdgeBox box = enclosingBoundingBox(source.data(), kGrid, 11);
    ASSERT_EQ(box, (EdgeBox{2, 9, 3, 8, 2, 6}));
    GradientComponents grads;
    computeGaussianGradients(source.data(), kGrid, box, 3, grads);
    std::vector<unsigned char> expected = source;
    writeGradientMagnitude(grads, kGrid, box, expected.data());
    // Suppression comes last because it thins the magnitudes along the gradients. Unlike the
    // filter test above, the alignment edges include this step.
    suppressNonMaxima(expected.data(), kGrid, box, grads, nullptr);
    EXPECT_EQ(doc.GradientVolume, expected);
    // The gradient maps are also set by this path, one for each axis.
    EXPECT_EQ(doc.vmpNrOfMaps, 3);
    EXPECT_TRUE(rec.messages.empty());
}

}   // namespace
