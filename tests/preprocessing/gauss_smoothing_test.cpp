// Gaussian smoothing: the kernel table, the separable 3D convolution against
// scipy.ndimage.correlate1d (inside, where the kernel fits), the
// frequency-domain smoothing of slice images against numpy.fft.rfft2, and the
// smoothing of time courses.

#include "preprocessing/gauss_smoothing.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <vector>

namespace {

std::vector<std::int16_t> texturedVolume(int nx, int ny, int nz)
{
    std::vector<std::int16_t> v(size_t(nx) * ny * nz);
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x)
                v[size_t((z * ny + y) * nx + x)] =
                    std::int16_t(1500 + 700 * std::sin(0.9 * x + 0.4 * y) * std::cos(0.7 * z + 0.3 * x) +
                                 ((x * 131 + y * 71 + z * 37) % 97) * 5);
    return v;
}

bool writeSamples(const QString& path, const std::vector<std::int16_t>& v)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * 2)) == qint64(v.size() * 2);
}

// A kernel's weights as numpy reads them back (exact for single precision).
QString weightsArgument(const GaussKernel& k)
{
    QStringList w;
    for (const float v : k.weights)
        w << QString::number(double(v), 'g', 9);
    return w.join(QLatin1Char(','));
}

// numpy's one pass of a kernel along an axis, edges repeated, rounded and
// clipped to 0 .. 32767 as each of our passes is.
const char* const kNumpyOnePass =
    "def one_pass(a, w, axis):\n"
    "    a = np.moveaxis(a, axis, 0); n = a.shape[0]; h = len(w) // 2\n"
    "    acc = np.zeros_like(a)\n"
    "    for j in range(-h, h + 1):\n"
    "        idx = np.arange(n) + j; out = (idx < 0) | (idx >= n)\n"
    "        idx[out] = np.arange(n)[out]\n"
    "        acc = acc + np.float32(w[j + h]) * a[idx]\n"
    "    acc = np.floor(np.clip(acc, np.float32(0), np.float32(32767)) + np.float32(0.5))\n"
    "    return np.moveaxis(acc.astype(np.float32), 0, axis)\n";

// numpy's x and y passes (the weights of the last two arguments) of the
// samples in the first argument, shaped `shape` (planes first: x is axis 2,
// y axis 1), then the z pass with each (result file, z weights) pair between:
// a line for each result, the samples that differ, the reference's least
// and largest value.
std::vector<std::vector<double>> differencesFromNumpy(const QString& shape, const QStringList& args)
{
    const QString script =
        QStringLiteral("import sys, numpy as np\n") + QLatin1String(kNumpyOnePass) +
        QStringLiteral("weights = lambda arg: np.array([float(x) for x in arg.split(',')], np.float32)\n"
                       "shape = (%1)\n"
                       "v = np.fromfile(sys.argv[1], '<u2').astype(np.float32).reshape(shape)\n"
                       "v = one_pass(one_pass(v, weights(sys.argv[-2]), 2), weights(sys.argv[-1]), 1)\n"
                       "for k in range(2, len(sys.argv) - 2, 2):\n"
                       "    ours = np.fromfile(sys.argv[k], '<i2').reshape(shape)\n"
                       "    ref = one_pass(v, weights(sys.argv[k + 1]), 0)\n"
                       "    print(int((ref != ours).sum()), int(ref.min()), int(ref.max()))\n")
            .arg(shape);
    return referenceLines(script, args);
}

// The planes of `input` (nz of `plane` samples each) walked stretch by
// stretch as a run takes them: held `held` at a time in `planes` (plane z at
// (z % held) * plane, -7 at first), each copied a stretch ahead of its x and
// y passes, inPlane(from, to) for the planes the next z pass needs (h of its
// kernel), across(z0, z1, out) giving a stretch's planes; those gathered.
std::vector<std::int16_t>
walkedInStretches(const std::vector<std::int16_t>& input, std::int64_t plane, int nz, int held, int stretch, int h,
                  const std::function<void(std::int16_t*, int, int)>& inPlane,
                  const std::function<void(const std::int16_t*, int, int, std::int16_t*)>& across)
{
    std::vector<std::int16_t> planes(size_t(held * plane), -7), result(input.size(), -7);
    const auto copyPlanes = [&](int from, int to) {
        for (int z = from; z < to; ++z)
            std::copy(input.begin() + z * plane, input.begin() + (z + 1) * plane, planes.begin() + z % held * plane);
    };
    int inPlaneDone = 0, copied = std::min(nz, stretch + h);
    copyPlanes(0, copied);
    for (int z0 = 0; z0 < nz; z0 += stretch) {
        const int z1 = std::min(nz, z0 + stretch), need = std::min(nz, z1 + h);
        const int ahead = std::min(nz, z1 + stretch + h);
        copyPlanes(copied, ahead); // the next stretch's, as a run reads them beside this one
        copied = ahead;
        inPlane(planes.data(), inPlaneDone, need);
        inPlaneDone = need;
        std::vector<std::int16_t> out(size_t((z1 - z0) * plane), -7);
        across(planes.data(), z0, z1, out.data());
        std::copy(out.begin(), out.end(), result.begin() + z0 * plane);
    }
    return result;
}

// A line of differencesFromNumpy: no sample differs, the reference in 0 .. 32767.
void expectSameAsNumpy(const std::vector<double>& line, const std::string& what)
{
    ASSERT_EQ(line.size(), 3u) << what;
    EXPECT_EQ(line[0], 0.0) << "samples that differ, " << what;
    EXPECT_GE(line[1], 0.0) << what;
    EXPECT_LE(line[2], 32767.0) << what;
}

} // namespace

TEST(GaussSmoothing, KernelTable)
{
    GaussKernel k;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, k, why));
    ASSERT_EQ(k.halfWidth, 2);
    const float expected[] = {1.f / 34, 8.f / 34, 16.f / 34, 8.f / 34, 1.f / 34};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(k.weights[size_t(i)], expected[i], 1e-6f);
    ASSERT_TRUE(makeGaussKernel(56.0f, k, why));
    EXPECT_EQ(k.weights.size(), 101u);
    ASSERT_TRUE(makeGaussKernel(1.5f, k, why));
    EXPECT_EQ(k.halfWidth, 1); // 3 s at TR 2000 ms
    for (const float bad : {57.0f, 0.0f, -1.0f, NAN}) {
        why.clear();
        EXPECT_FALSE(makeGaussKernel(bad, k, why)) << bad;
        EXPECT_FALSE(why.isEmpty());
    }
}

TEST(GaussSmoothing, VolumeMatchesScipyInsideAndKeepsConstants)
{
    const int nx = 23, ny = 19, nz = 11;
    const std::vector<std::int16_t> input = texturedVolume(nx, ny, nz);
    GaussKernel kx, ky, kz;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, kx, why));
    ASSERT_TRUE(makeGaussKernel(3.0f, ky, why));
    ASSERT_TRUE(makeGaussKernel(1.5f, kz, why));
    std::vector<std::int16_t> out = input;
    WorkerPool pool(4);
    smoothVolumeGauss3D(out.data(), nx, ny, nz, kx, ky, kz, &pool);

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    ASSERT_TRUE(writeSamples(in, input));
    const QString script =
        QStringLiteral("import sys, numpy as np\n"
                       "from scipy.ndimage import correlate1d\n"
                       "nx, ny, nz = 23, 19, 11\n"
                       "v = np.fromfile(sys.argv[1], '<i2').astype(np.float64).reshape(nz, ny, nx)\n"
                       "def kern(f):\n"
                       "    h = int(np.floor(np.float32(f * 1.8 * 0.5) + 0.5)); s = f / np.sqrt(8 * np.log(2))\n"
                       "    k = np.arange(-h, h + 1); w = np.exp(-k * k / (2 * s * s)); return w / w.sum(), h\n"
                       "out = v\n"
                       "hs = []\n"
                       "for f, ax in ((2.0, 2), (3.0, 1), (1.5, 0)):\n"
                       "    w, h = kern(f); hs.append(h)\n"
                       "    out = np.clip(np.floor(correlate1d(out, w, axis=ax, mode='nearest') + 0.5), 0, 32767)\n"
                       "hx, hy, hz = hs\n"
                       "print(hx, hy, hz)\n"
                       "print(' '.join(str(int(x)) for x in out[hz:nz - hz, hy:ny - hy, hx:nx - hx].ravel()))\n");
    const std::vector<std::vector<double>> lines = referenceLines(script, {in});
    ASSERT_EQ(lines.size(), 2u);
    const int hx = int(lines[0][0]), hy = int(lines[0][1]), hz = int(lines[0][2]);
    size_t i = 0;
    for (int z = hz; z < nz - hz; ++z)
        for (int y = hy; y < ny - hy; ++y)
            for (int x = hx; x < nx - hx; ++x, ++i) {
                ASSERT_LT(i, lines[1].size());
                // Single against double precision may move a rounding by one in each pass.
                EXPECT_NEAR(out[size_t((z * ny + y) * nx + x)], lines[1][i], 2.0) << x << " " << y << " " << z;
            }

    std::vector<std::int16_t> constant(size_t(nx) * ny * nz, 777);
    smoothVolumeGauss3D(constant.data(), nx, ny, nz, kx, ky, kz, &pool);
    EXPECT_EQ(constant, std::vector<std::int16_t>(size_t(nx) * ny * nz, 777));
}

TEST(GaussSmoothing, SpreadFollowsEachAxisWidthAndThreadsAgree)
{
    const int nx = 21, ny = 21, nz = 9;
    std::vector<std::int16_t> v(size_t(nx) * ny * nz, 0);
    v[size_t((4 * ny + 10) * nx + 10)] = 30000;
    GaussKernel kx, ky, kz;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, kx, why));
    ASSERT_TRUE(makeGaussKernel(4.0f, ky, why));
    ASSERT_TRUE(makeGaussKernel(1.0f, kz, why));
    std::vector<std::int16_t> one = v, eight = v;
    WorkerPool p1(1), p8(8);
    smoothVolumeGauss3D(one.data(), nx, ny, nz, kx, ky, kz, &p1);
    smoothVolumeGauss3D(eight.data(), nx, ny, nz, kx, ky, kz, &p8);
    EXPECT_EQ(one, eight);
    const auto at = [&](int x, int y, int z) { return one[size_t((z * ny + y) * nx + x)]; };
    EXPECT_GT(at(10, 13, 4), at(13, 10, 4)); // wider along y than along x
    EXPECT_GT(at(10, 10, 4), at(10, 10, 5));
}

// The whole volume, borders included, against the passes written out in
// numpy's single precision (taps summed in order from -h, the centre sample
// standing in outside, each pass clamped and rounded half up): the same sums
// bit for bit, on every thread count. The widths give several column blocks
// with short ends and kernels longer than an axis; samples above 32767 are
// read as unsigned 16 bits.
TEST(GaussSmoothing, WholeVolumeExactOnEveryThreadCount)
{
    const int nx = 301, ny = 7, nz = 40;
    std::vector<std::int16_t> input = texturedVolume(nx, ny, nz);
    for (size_t i = 0; i < input.size(); i += 53)
        input[i] = std::int16_t(-1 - int(i % 30000)); // 35536 .. 65535 unsigned
    GaussKernel kx, ky, kz;
    QString why;
    ASSERT_TRUE(makeGaussKernel(3.0f, kx, why));
    ASSERT_TRUE(makeGaussKernel(5.0f, ky, why)); // h = 5: longer than the 7 rows on each side
    ASSERT_TRUE(makeGaussKernel(2.0f, kz, why));
    std::vector<std::int16_t> serial = input;
    smoothVolumeGauss3D(serial.data(), nx, ny, nz, kx, ky, kz, nullptr);
    for (const int threads : {1, 3, 4, 8}) {
        WorkerPool pool(threads);
        std::vector<std::int16_t> out = input;
        smoothVolumeGauss3D(out.data(), nx, ny, nz, kx, ky, kz, &pool);
        EXPECT_EQ(out, serial) << threads << " threads";
    }

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw")), result = dir.filePath(QStringLiteral("out.raw"));
    ASSERT_TRUE(writeSamples(in, input));
    ASSERT_TRUE(writeSamples(result, serial));
    QStringList args{in, result};
    for (const GaussKernel* k : {&kx, &ky, &kz})
        args << weightsArgument(*k);
    const QString script =
        QStringLiteral("import sys, numpy as np\n"
                       "nx, ny, nz = 301, 7, 40\n"
                       "v = np.fromfile(sys.argv[1], '<u2').astype(np.float32).reshape(nz, ny, nx)\n"
                       "ours = np.fromfile(sys.argv[2], '<i2').reshape(nz, ny, nx)\n") +
        QLatin1String(kNumpyOnePass) +
        QStringLiteral("for arg, axis in ((sys.argv[3], 2), (sys.argv[4], 1), (sys.argv[5], 0)):\n"
                       "    v = one_pass(v, np.array([float(x) for x in arg.split(',')], np.float32), axis)\n"
                       "print(int((v != ours).sum()), int(v.min()), int(v.max()))\n");
    const std::vector<double> r = referenceNumbers(script, args);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0], 0.0) << "samples that differ from the reference";
    EXPECT_GE(r[1], 0.0);
    EXPECT_LE(r[2], 32767.0);
}

// The volume smoothed a few planes at a time (the x and y passes running ahead
// of the z pass by the planes it needs, the z pass giving each stretch of
// planes into a buffer of its own) against the passes written out in numpy:
// stretches of one plane, of several with a short last one, and the whole
// volume, with a z kernel longer than a stretch and one longer than the volume;
// the volume held whole or only by the planes still needed, taken in turn
// (the planes copied in a stretch ahead of their x and y passes).
TEST(GaussSmoothing, PlanesInStretchesExactAsTheWholeVolume)
{
    const int nx = 37, ny = 9, nz = 13;
    std::vector<std::int16_t> input = texturedVolume(nx, ny, nz);
    for (size_t i = 0; i < input.size(); i += 41)
        input[i] = std::int16_t(-1 - int(i % 20000)); // above 32767 unsigned
    GaussKernel kx, ky;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, kx, why));
    ASSERT_TRUE(makeGaussKernel(3.0f, ky, why));
    struct Case
    {
        float fwhmZ;
        int stretch;
        bool inTurn; // planes held: 2 * stretch + 2 * h at most
    };
    const Case cases[] = {{5.0f, 1, false}, {5.0f, 3, false}, {5.0f, 13, false}, {2.0f, 4, false}, {20.0f, 2, false},
                          {2.0f, 1, true},  {2.0f, 2, true},  {5.0f, 1, true}}; // h 5 5 5 2 18 2 2 5
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    ASSERT_TRUE(writeSamples(in, input));
    const std::int64_t plane = std::int64_t(nx) * ny;
    QStringList args{in};
    for (size_t c = 0; c < std::size(cases); ++c) {
        GaussKernel kz;
        ASSERT_TRUE(makeGaussKernel(cases[c].fwhmZ, kz, why));
        const int stretch = cases[c].stretch, h = kz.halfWidth;
        const int held = cases[c].inTurn ? std::min(nz, 2 * stretch + 2 * h) : nz;
        ASSERT_TRUE(!cases[c].inTurn || held < nz) << c;
        GaussPlaneSmoother smoother(nx, ny, nz, held, kx, ky, kz);
        const std::vector<std::int16_t> result = walkedInStretches(
            input, plane, nz, held, stretch, h,
            [&](std::int16_t* volume, int from, int to) { smoother.inPlane(volume, from, to); },
            [&](const std::int16_t* volume, int z0, int z1, std::int16_t* out) {
                smoother.across(volume, z0, z1, out);
            });
        const QString out = dir.filePath(QStringLiteral("out%1.raw").arg(c));
        ASSERT_TRUE(writeSamples(out, result));
        args << out << weightsArgument(kz);
    }
    args << weightsArgument(kx) << weightsArgument(ky);
    const std::vector<std::vector<double>> lines =
        differencesFromNumpy(QStringLiteral("%1, %2, %3").arg(nz).arg(ny).arg(nx), args);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t c = 0; c < lines.size(); ++c)
        expectSameAsNumpy(lines[c],
                          (testing::Message() << "z FWHM " << cases[c].fwhmZ << ", stretches of " << cases[c].stretch
                                              << (cases[c].inTurn ? ", planes in turn" : ""))
                              .GetString());
}

// Volumes held voxel-major (each voxel's samples of all volumes side by side)
// and smoothed where they lie, a stretch of planes at a time with the planes
// held in turn, rows, columns and z pieces cut at odd places: every volume
// is numpy's three passes (x, y, z) of that volume alone. Samples above
// 32767 unsigned, a z kernel longer than the volume, one plane a stretch and
// the whole volume in one.
TEST(GaussSmoothing, VoxelMajorVolumesInStretchesAsEachAlone)
{
    const int nx = 13, ny = 9, nz = 11, count = 7;
    const std::int64_t plane = std::int64_t(nx) * ny * count, row = std::int64_t(nx) * count;
    std::vector<std::int16_t> input(size_t(plane * nz));
    for (int v = 0; v < count; ++v) {
        const std::vector<std::int16_t> volume = texturedVolume(nx, ny, nz);
        for (size_t i = 0; i < volume.size(); ++i)
            input[i * count + size_t(v)] = std::int16_t(volume[i] + 97 * v);
    }
    for (size_t i = 0; i < input.size(); i += 43)
        input[i] = std::int16_t(-1 - int(i % 20000)); // above 32767 unsigned
    GaussKernel kx, ky;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, kx, why));
    ASSERT_TRUE(makeGaussKernel(3.0f, ky, why));
    struct Case
    {
        float fwhmZ;
        int stretch;
    };
    const Case cases[] = {{2.0f, 1}, {5.0f, 2}, {2.0f, 4}, {20.0f, 2}, {3.0f, 11}}; // h 2 5 2 18 3
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("in.raw"));
    ASSERT_TRUE(writeSamples(in, input));
    QStringList args{in};
    for (size_t c = 0; c < std::size(cases); ++c) {
        GaussKernel kz;
        ASSERT_TRUE(makeGaussKernel(cases[c].fwhmZ, kz, why));
        const int stretch = cases[c].stretch, h = kz.halfWidth, held = std::min(nz, 2 * stretch + 2 * h);
        GaussCourseSmoother smoother(nx, ny, nz, count, held, kx, ky, kz);
        ASSERT_EQ(smoother.planeSamples(), plane);
        const std::vector<std::int16_t> result = walkedInStretches(
            input, plane, nz, held, stretch, h,
            [&](std::int16_t* planes, int from, int to) {
                for (int z = from; z < to; ++z) {
                    for (int y = 0; y < ny; y += 2)
                        smoother.rows(planes, z, y, std::min(ny, y + 2));
                    for (std::int64_t c0 = 0; c0 < row; c0 += 50)
                        smoother.columns(planes, z, c0, std::min(row, c0 + 50));
                }
            },
            [&](const std::int16_t* planes, int z0, int z1, std::int16_t* out) {
                for (std::int64_t c0 = 0; c0 < plane; c0 += 77)
                    smoother.across(planes, z0, z1, c0, std::min(plane, c0 + 77), out);
            });
        const QString out = dir.filePath(QStringLiteral("out%1.raw").arg(c));
        ASSERT_TRUE(writeSamples(out, result));
        args << out << weightsArgument(kz);
    }
    args << weightsArgument(kx) << weightsArgument(ky);
    const std::vector<std::vector<double>> lines =
        differencesFromNumpy(QStringLiteral("%1, %2, %3, %4").arg(nz).arg(ny).arg(nx).arg(count), args);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t c = 0; c < lines.size(); ++c)
        expectSameAsNumpy(
            lines[c],
            (testing::Message() << "z FWHM " << cases[c].fwhmZ << ", stretches of " << cases[c].stretch).GetString());
}

// Several volumes in one run give each volume what it gets alone; the gaps
// between volumes (a stride above the volume's size) stay untouched.
TEST(GaussSmoothing, VolumesInOneRunAsEachAlone)
{
    const int nx = 19, ny = 13, nz = 7, count = 5;
    const std::int64_t size = std::int64_t(nx) * ny * nz, stride = size + 3;
    GaussKernel k2, k3;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, k2, why));
    ASSERT_TRUE(makeGaussKernel(3.0f, k3, why));
    std::vector<std::int16_t> input(size_t(stride * count));
    for (size_t i = 0; i < input.size(); ++i)
        input[i] = std::int16_t((i * 7919) % 4001);
    std::vector<std::int16_t> alone = input;
    std::vector<std::uint16_t> aloneVtc(input.begin(), input.end());
    for (int v = 0; v < count; ++v) {
        smoothVolumeGauss3D(alone.data() + v * stride, nx, ny, nz, k2, k3, k2, nullptr);
        smoothVolumeGauss3D(aloneVtc.data() + v * stride, nx, ny, nz, k3, nullptr);
    }
    for (const int threads : {1, 2, 4}) { // 2: each volume whole on a thread; 4: volumes shared
        WorkerPool pool(threads);
        std::vector<std::int16_t> together = input;
        smoothVolumesGauss3D(together.data(), count, stride, nx, ny, nz, k2, k3, k2, &pool);
        EXPECT_EQ(together, alone) << threads << " threads";
        std::vector<std::uint16_t> vtc(input.begin(), input.end());
        smoothVolumesGauss3D(vtc.data(), count, stride, nx, ny, nz, k3, &pool);
        EXPECT_EQ(vtc, aloneVtc) << threads << " threads";
    }
    for (int v = 0; v < count; ++v)
        for (std::int64_t g = size; g < stride; ++g)
            EXPECT_EQ(alone[size_t(v * stride + g)], input[size_t(v * stride + g)]);
}

TEST(GaussSmoothing, FrequencyDomainMatchesNumpy)
{
    const int rows = 16, columns = 32;
    std::vector<std::int16_t> image(size_t(rows * columns));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            image[size_t(r * columns + c)] =
                std::int16_t(2000 + 800 * std::sin(0.5 * c) * std::cos(0.8 * r) + ((r * 31 + c * 17) % 23) * 20);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("img.raw"));
    ASSERT_TRUE(writeSamples(in, image));
    // The transform here is the conjugate of numpy's; element j of a row holds
    // the real (odd j) or imaginary (even j) part of column frequency (j - 1) / 2.
    // The weighting is not symmetric in the rows, and the inverse transform
    // folds that part of column frequency 0 into the highest column frequency,
    // which numpy drops: both results are compared without that frequency.
    const QString script =
        QStringLiteral("import sys, numpy as np\n"
                       "R, C = 16, 32; cut = float(sys.argv[2])\n"
                       "img = np.fromfile(sys.argv[1], '<i2').astype(np.float64).reshape(R, C)\n"
                       "ours = np.fromfile(sys.argv[3], '<i2').astype(np.float64).reshape(R, C)\n"
                       "F = np.conj(np.fft.rfft2(img))\n"
                       "c = int(cut + 0.5); k0 = 1; s = float(c - k0)\n"
                       "re = F.real[:, :C // 2].copy(); im = F.imag[:, :C // 2].copy()\n"
                       "if c < min(R, C) // 2:\n"
                       "    keep = re[0, 0]\n"
                       "    for i in range(1, R + 1):\n"
                       "        di = i - k0 if i < R // 2 else R - k0 - i\n"
                       "        for j in range(1, C + 1):\n"
                       "            w = np.exp((di * di + (j * 0.5 - k0) ** 2) / (s * -2 * s))\n"
                       "            k = (j - 1) // 2\n"
                       "            if j % 2: re[i - 1, k] *= w\n"
                       "            else: im[i - 1, k] *= w\n"
                       "    re[0, 0] = keep\n"
                       "G = np.zeros((R, C // 2 + 1), complex); G[:, :C // 2] = np.conj(re + 1j * im)\n"
                       "want = np.fft.irfft2(G, s=(R, C))\n"
                       "def drop_top(a):\n"
                       "    A = np.fft.rfft2(a); A[:, C // 2] = 0; return np.fft.irfft2(A, s=(R, C))\n"
                       "print(np.abs(drop_top(ours) - drop_top(want)).max(), ours.min())\n");
    for (const float cutoff : {4.0f, 20.0f}) { // 20: no weighting, only the top column frequency goes
        const FftSmoothingParams params{cutoff, 1.0f};
        QString why;
        ASSERT_TRUE(checkFftSmoothing(rows, columns, params, why));
        std::vector<std::int16_t> out = image;
        smoothImageFFT(out.data(), rows, columns, params);
        const QString result = dir.filePath(QStringLiteral("out.raw"));
        ASSERT_TRUE(writeSamples(result, out));
        const std::vector<double> diff = referenceNumbers(script, {in, QString::number(double(cutoff)), result});
        ASSERT_EQ(diff.size(), 2u);
        EXPECT_LT(diff[0], 1.5) << "cut-off " << cutoff; // truncation of every pixel
        EXPECT_GE(diff[1], 0.0);
    }
    QString why;
    EXPECT_FALSE(checkFftSmoothing(80, 80, {10.0f, 1.0f}, why)); // not a power of two
    EXPECT_FALSE(checkFftSmoothing(64, 64, {1.2f, 1.0f}, why));  // cut-off at the origin
    EXPECT_TRUE(checkFftSmoothing(64, 64, {1.6f, 1.0f}, why));
}

TEST(GaussSmoothing, TimeCourses)
{
    GaussKernel k;
    QString why;
    ASSERT_TRUE(makeGaussKernel(2.0f, k, why));
    std::vector<std::int16_t> spike{0, 0, 0, 340, 0, 0, 0};
    smoothTimeCoursesGauss(spike.data(), 1, 7, 1, 7, k, false, nullptr);
    EXPECT_EQ(spike, (std::vector<std::int16_t>{0, 10, 80, 160, 80, 10, 0}));
    std::vector<std::uint16_t> vtcSpike{0, 0, 0, 340, 0, 0, 0};
    smoothTimeCoursesGauss(vtcSpike.data(), 1, 7, 1, 7, k, true, nullptr);
    EXPECT_EQ(vtcSpike, (std::vector<std::uint16_t>{0, 10, 80, 160, 80, 10, 0}));
    // Two interleaved courses (time stride 2) of constants stay constant.
    std::vector<std::int16_t> two{5, -9, 5, -9, 5, -9, 5, -9};
    smoothTimeCoursesGauss(two.data(), 2, 1, 2, 4, k, false, nullptr);
    EXPECT_EQ(two, (std::vector<std::int16_t>{5, -9, 5, -9, 5, -9, 5, -9}));
    // A VTC course is read signed and limited at 0.
    std::vector<std::uint16_t> negative(5, std::uint16_t(std::int16_t(-40)));
    smoothTimeCoursesGauss(negative.data(), 1, 5, 1, 5, k, true, nullptr);
    EXPECT_EQ(negative, std::vector<std::uint16_t>(5, 0));
}
