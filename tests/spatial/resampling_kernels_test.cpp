// The shared sampling kernels: nearest neighbour and trilinear against
// scipy.ndimage.affine_transform on an oblique 37 x 29 x 23 volume, the
// table-driven sinc against a direct numpy sum, the neighbourhood, the
// result policies and the thread-count independence of the slab runner.

#include "foundation/numeric_helpers.h"
#include "spatial/volume_resampling.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// The three sizes of each volume differ, so swapped axes show up as wrong values. All are odd,
// which makes the centres whole numbers: 18, 14, 11 in the source and 15, 13, 12 in the target.
// The Python scripts and the comparison loop repeat these numbers as literals, so a change here
// has to be made there too.
constexpr int kSx = 37, kSy = 29, kSz = 23;   // source
constexpr int kTx = 31, kTy = 27, kTz = 25;   // target

// An oblique target-to-source matrix: rotation, anisotropic scale and shift.
C3dMatrix obliqueMatrix()
{
    C3dMatrix m;
    // Shift and scales are mild so that a good part of the target still falls inside the source;
    // the scipy test requires more than a third of its voxels to do so.
    m.Translate(1.3f, -0.7f, 0.45f);
    m.Rotate(17.0f, -11.0f, 23.0f);
    m.Scale(1.07f, 0.93f, 1.12f);
    return m;
}

// Whole numbers within 0 to 200, repeatable for a given seed. Each reference script reads the same
// data from a file, so no expected value depends on the random sequence itself.
std::vector<float> randomVolume(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<float> d(0.0f, 200.0f);
    std::vector<float> v(static_cast<size_t>(n));
    for (float& x : v)
        x = std::floor(d(gen));
    return v;
}

// True only if every byte was written. The file closes when `f` goes out of scope, before Python
// opens it.
bool writeRaw(const QString& path, const void* data, qint64 bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(static_cast<const char*>(data), bytes) == bytes;
}

std::vector<float> readFloats(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives an empty vector, which the caller's size check then
    // reports.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // Whole floats only: up to three bytes left over at the end are dropped.
    std::vector<float> v(size_t(b.size()) / 4);
    std::memcpy(v.data(), b.constData(), v.size() * 4);
    return v;
}

QStringList matrixArgs(const C3dMatrix& m)
{
    QStringList a;
    // Nine significant digits are enough to carry a float through text without loss, so scipy
    // works with the very same matrix. The script reshapes the 16 numbers row by row and takes the
    // shift from the last column.
    for (float v : m.m)
        a << QString::number(double(v), 'g', 9);
    return a;
}

// scipy's answer for orders 0 and 1 at the same geometry (numpy axes are z, y, x).
const char* const kScipy = R"(
import sys, numpy as np
from scipy import ndimage
src, out0, out1 = sys.argv[1:4]
m = np.array([float(v) for v in sys.argv[4:20]], dtype=np.float64).reshape(4, 4)
vol = np.fromfile(src, dtype=np.float32).reshape(23, 29, 37)
P = np.eye(3)[::-1]
A = P @ m[:3, :3] @ P
ct = np.array([(25 - 1) / 2, (27 - 1) / 2, (31 - 1) / 2])
cs = np.array([(23 - 1) / 2, (29 - 1) / 2, (37 - 1) / 2])
off = cs + P @ m[:3, 3] - A @ ct
for order, name in ((0, out0), (1, out1)):
    ndimage.affine_transform(vol, A, offset=off, output_shape=(25, 27, 31), order=order, mode='constant',
                             cval=0.0, prefilter=False).astype(np.float32).tofile(name)
print('ok')
)";

}  // namespace

TEST(ResamplingKernels, NearestAndTrilinearAgreeWithScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    QTemporaryDir dir;
    const std::vector<float> vol = randomVolume(kSx * kSy * kSz, 7);
    const QString src = dir.filePath(QStringLiteral("src.raw"));
    ASSERT_TRUE(writeRaw(src, vol.data(), qint64(vol.size()) * 4));
    const C3dMatrix m = obliqueMatrix();
    QStringList args{src, dir.filePath(QStringLiteral("o0.raw")), dir.filePath(QStringLiteral("o1.raw"))};
    args << matrixArgs(m);
    QString out;
    ASSERT_TRUE(runPython(QString::fromLatin1(kScipy), out, args)) << out.toStdString();
    const std::vector<float> ref0 = readFloats(args[1]), ref1 = readFloats(args[2]);
    ASSERT_EQ(ref0.size(), size_t(kTx * kTy * kTz));

    const ResampleGeometry g = affineGeometry(kTx, kTy, kTz, m, kSx, kSy, kSz);
    const VolumeView<float> view{vol.data(), kSx, kSy, kSz};
    std::vector<float> ours0(ref0.size()), ours1(ref0.size());
    // The run starts with the default method, nearest neighbour, which is compared with scipy's
    // order 0.
    ResampleRun run;
    ASSERT_TRUE(resampleVolume(view, g, run, ours0.data()));
    run.policy.method = SampleMethod::Trilinear;
    // Three threads here, so the comparison with scipy also covers volumes put together from
    // several threads.
    run.threads = 3;
    ASSERT_TRUE(resampleVolume(view, g, run, ours1.data()));

    int compared0 = 0, compared1 = 0;
    for (int k = 0; k < kTz; ++k)
        for (int j = 0; j < kTy; ++j)
            for (int i = 0; i < kTx; ++i) {
                // Recomputes where the target voxel lands in the source, by the rule in the
                // script: offset from the target centre, through the matrix, plus the source
                // centre. Target voxel (15, 13, 12) has offset 0 and lands at (18, 14, 11) plus
                // the matrix's shift.
                const C3dVector p = m * C3dVector(i - 15.0f, j - 13.0f, k - 12.0f);
                const double c[3] = {p.x + 18.0, p.y + 14.0, p.z + 11.0};
                const int dims[3] = {kSx, kSy, kSz};
                bool interior = true, tie = false;
                for (int a = 0; a < 3; ++a) {
                    // The upper limit leaves out the last plane, since trilinear also needs the
                    // next voxel: along x the position must be below 36.
                    interior = interior && c[a] >= 0.0 && c[a] < dims[a] - 1;
                    // Halfway between two voxels, a tiny rounding difference decides which one is
                    // nearest. A position such as 4.5002 is within 0.001 of the half and is left
                    // out of the exact comparison.
                    tie = tie || std::fabs(c[a] - std::floor(c[a]) - 0.5) < 1e-3;
                }
                if (!interior)
                    continue;
                // x runs fastest, then y, then z, the same layout as the script's output shape
                // (25, 27, 31).
                const size_t idx = size_t((k * kTy + j) * kTx + i);
                EXPECT_NEAR(ours1[idx], ref1[idx], 2e-3f) << i << " " << j << " " << k;
                ++compared1;
                if (!tie) {
                    // Nearest neighbour copies a voxel and blends nothing, so the values must be
                    // equal, with no tolerance.
                    EXPECT_EQ(ours0[idx], ref0[idx]) << i << " " << j << " " << k;
                    ++compared0;
                }
            }
    // Guards against a test that passes by skipping: of the 20925 target voxels more than 6975
    // must be interior, and ties may take away less than a tenth of those.
    EXPECT_GT(compared1, kTx * kTy * kTz / 3);
    EXPECT_GT(compared0, compared1 * 9 / 10);
}

TEST(ResamplingKernels, SincMatchesADirectSum)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    // The sinc weights come from this table, so it has to exist before a kernel is used.
    ASSERT_TRUE(createSinCosTable());
    const std::vector<float> vol = randomVolume(kSx * kSy * kSz, 11);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("src.raw"));
    ASSERT_TRUE(writeRaw(src, vol.data(), qint64(vol.size()) * 4));
    // Positions near the edges too, where outside samples drop out.
    const float points[][3] = {{10.3f, 7.8f, 5.49f}, {0.2f, 0.7f, 0.1f}, {36.4f, 28.2f, 22.3f},
                               {18.0f, 14.0f, 11.0f}, {-0.6f, 5.5f, 12.25f}, {20.71f, 3.02f, 17.5f}};
    for (int radius : {1, 3, 6}) {
        QStringList args{src, QString::number(radius)};
        for (const auto& p : points)
            for (float c : p)
                args << QString::number(double(c), 'g', 9);
        // The reference adds up the samples with |dx| + |dy| + |dz| <= R around the rounded
        // centre, without dividing by the sum of the weights. Its window falls to 0 at distance R
        // + 1. For x = -0.6 the centre is floor(-0.1) = -1, outside the volume, yet neighbours
        // from x = 0 on still count.
        const std::vector<double> ref = referenceNumbers(R"(
import sys, numpy as np
vol = np.fromfile(sys.argv[1], dtype=np.float32).reshape(23, 29, 37).astype(np.float64)
R = int(sys.argv[2]); pts = np.array([float(v) for v in sys.argv[3:]]).reshape(-1, 3)
def w(dist):
    d = np.pi * dist
    return 1.0 if abs(d) < 1e-5 else np.sin(d) / d * 0.5 * (1 + np.cos(abs(d) / (R + 1)))
out = []
for x, y, z in pts:
    c = [int(np.floor(v + 0.5)) for v in (x, y, z)]; s = 0.0
    for dz in range(-R, R + 1):
        for dy in range(-R, R + 1):
            for dx in range(-R, R + 1):
                if abs(dx) + abs(dy) + abs(dz) > R: continue
                sx, sy, sz = c[0] + dx, c[1] + dy, c[2] + dz
                if 0 <= sx < 37 and 0 <= sy < 29 and 0 <= sz < 23:
                    s += w(x - sx) * w(y - sy) * w(z - sz) * vol[sz, sy, sx]
    out.append(s)
print(*out))",
                                                         args);
        ASSERT_EQ(ref.size(), std::size(points));
        // The sampler gets only the address of the kernel, so the kernel is declared first and
        // outlives it.
        SincKernel kernel(radius);
        SamplerPolicy policy;
        policy.method = SampleMethod::Sinc;
        VolumeSampler<float> sampler({vol.data(), kSx, kSy, kSz}, policy, &kernel);
        // The tolerance is relative above 1 and absolute below: a reference of 150 allows 0.15,
        // one of 0.2 allows 0.001.
        for (size_t i = 0; i < std::size(points); ++i)
            EXPECT_NEAR(sampler.sample(points[i][0], points[i][1], points[i][2]), ref[i],
                        1e-3 * std::max(1.0, std::fabs(ref[i])))
                << "R " << radius << " point " << i;
    }
}

TEST(ResamplingKernels, NeighbourhoodCoversAnyRadiusInOrder)
{
    // The counts are the grid points with |dx| + |dy| + |dz| <= R, which is (2R + 1)(2R² + 2R + 3)
    // / 3. For R = 3 that is 7 * 27 / 3 = 63.
    const struct {
        int radius;
        size_t count;
    } cases[] = {{0, 1}, {1, 7}, {3, 63}, {5, 231}, {6, 377}, {8, 833}};
    for (const auto& c : cases) {
        const std::vector<SincOffset> n = enumerateSincNeighborhood(c.radius);
        ASSERT_EQ(n.size(), c.count) << c.radius;
        EXPECT_EQ(n.front().dz, -c.radius);
        EXPECT_EQ(n.back().dz, c.radius);
        for (size_t i = 1; i < n.size(); ++i) {
            const auto key = [](const SincOffset& o) { return std::make_tuple(o.dz, o.dy, o.dx); };
            // Strictly rising keys prove two things at once: the offsets are sorted by dz, dy, dx,
            // and none occurs twice. Radius 0 has one offset and skips the loop.
            EXPECT_LT(key(n[i - 1]), key(n[i]));
        }
    }
}

TEST(ResamplingKernels, SineIndexWrapsAtTwoPi)
{
    ASSERT_TRUE(createSinCosTable());
    const SincKernel kernel(8);
    // pi * 1.9999999 lies within half a table step below 2 pi: the index rounds to the table size.
    for (float dist : {1.9999999f, -1.9999999f, 2.0f, 4.0f, -3.99999f}) {
        const float w = kernel.weight(dist);
        EXPECT_TRUE(std::isfinite(w)) << dist;
        EXPECT_NEAR(w, 0.0f, 1e-4f) << dist;   // sin of a whole turn
    }
    // At distance 0 the formula would be 0 / 0, so the weight has to be exactly 1.
    EXPECT_EQ(kernel.weight(0.0f), 1.0f);
    // Window width is radius + 1 = 9: 0.63662 * 0.99240 gives about 0.6318.
    EXPECT_NEAR(kernel.weight(0.5f), std::sin(M_PI / 2) / (M_PI / 2) * 0.5 * (1 + std::cos(M_PI / 2 / 9)), 1e-4);
}

TEST(ResamplingKernels, ResultPoliciesRoundClampAndTruncate)
{
    const unsigned char one = 1;
    // The limit must be applied before the conversion to the voxel type, since 70000 does not fit
    // into 16 bits. Without rounding 100.6 becomes 100, with it 101.
    const struct {
        const char* name;
        SampleMethod method;
        bool round;
        float max;
        float blended;
        int expected;
    } cases[] = {
        {"transformation trilinear truncates", SampleMethod::Trilinear, false, 255, 100.6f, 100},
        {"talairach trilinear rounds", SampleMethod::Trilinear, true, 255, 100.6f, 101},
        {"sinc clamps to 225", SampleMethod::Sinc, true, 225, 300.2f, 225},
        {"sinc below zero", SampleMethod::Sinc, true, 225, -4.0f, 0},
        {"16-bit transformation sinc caps and truncates", SampleMethod::Sinc, false, 65535, 70000.0f, 65535},
        {"16-bit transformation sinc truncates", SampleMethod::Sinc, false, 65535, 100.6f, 100},
        {"16-bit Talairach sinc rounds", SampleMethod::Sinc, true, 65535, 100.6f, 101},
    };
    for (const auto& c : cases) {
        SamplerPolicy p;
        p.method = c.method;
        p.roundResult = c.round;
        p.maxValue = c.max;
        // A limit of 65535 needs a 16-bit voxel type. The one-voxel volumes only serve to build a
        // sampler; convert() works on the blended value alone, so even the sinc cases do without a
        // kernel.
        if (c.max > 255) {
            const std::uint16_t v = 1;
            VolumeSampler<std::uint16_t> s({&v, 1, 1, 1}, p, nullptr);
            EXPECT_EQ(int(s.convert(c.blended)), c.expected) << c.name;
        } else {
            VolumeSampler<unsigned char> s({&one, 1, 1, 1}, p, nullptr);
            EXPECT_EQ(int(s.convert(c.blended)), c.expected) << c.name;
        }
    }
}

TEST(ResamplingKernels, CentreRoundingAndLastPlaneRules)
{
    const float v[4] = {1, 2, 3, 4};   // 4 x 1 x 1
    // Voxel x holds x + 1, so a result tells which voxels were read: at 2.5 trilinear gives (3 +
    // 4) / 2 = 3.5. With the truncated base, -0.5 keeps base 0 and a fraction of -0.5, which
    // extrapolates: 1 * 1.5 + 2 * -0.5 = 0.5.
    const struct {
        const char* name;
        SamplerPolicy policy;
        float x;
        float expected;
    } cases[] = {
        {"floor(v + 0.5) of -0.7 is -1: outside", {SampleMethod::Nearest}, -0.7f, 0.0f},
        {"trunc(v + 0.5) of -0.7 is 0: inside", {.method = SampleMethod::Nearest, .truncatingCentre = true}, -0.7f, 1.0f},
        {"last voxel inside", {SampleMethod::Nearest}, 3.2f, 4.0f},
        {"last plane outside for maps", {.method = SampleMethod::Nearest, .lastPlaneOutside = true}, 3.2f, 0.0f},
        {"trilinear needs the next voxel", {SampleMethod::Trilinear}, 2.5f, 3.5f},
        {"trilinear on the last plane is 0", {SampleMethod::Trilinear}, 3.0f, 0.0f},
        {"trunc base of -0.5 is 0: inside", {.method = SampleMethod::Trilinear, .truncatingBase = true}, -0.5f, 0.5f},
    };
    for (const auto& c : cases) {
        // A 4 x 2 x 2 volume repeating v keeps the trilinear y and z neighbours inside.
        float vol[16];
        for (int i = 0; i < 16; ++i)
            vol[i] = v[i % 4];
        VolumeSampler<float> s({vol, 4, 2, 2}, c.policy, nullptr);
        // y and z stay at 0, the first of two planes, so the last-plane rule can only be triggered
        // by x.
        EXPECT_FLOAT_EQ(s.sample(c.x, 0.0f, 0.0f), c.expected) << c.name;
    }
}

TEST(ResamplingKernels, ResultDoesNotDependOnTheThreadCountAndCancelStops)
{
    ASSERT_TRUE(createSinCosTable());
    std::mt19937 gen(3);
    std::vector<unsigned char> vol(64 * 48 * 40);
    for (auto& b : vol)
        b = static_cast<unsigned char>(gen() % 226);
    const ResampleGeometry g = affineGeometry(50, 50, 50, obliqueMatrix(), 64, 48, 40);
    for (SampleMethod method : {SampleMethod::Trilinear, SampleMethod::Sinc}) {
        // A new run for each method, so the cancelling callback set at the end does not carry
        // over.
        ResampleRun run;
        run.policy.method = method;
        run.policy.roundResult = true;
        run.policy.maxValue = 225;
        run.sincRadius = 3;
        std::vector<unsigned char> one(50 * 50 * 50), many(one.size());
        ASSERT_TRUE(resampleVolume(VolumeView<unsigned char>{vol.data(), 64, 48, 40}, g, run, one.data()));
        // 50 target planes cannot be shared out evenly among 7 threads, so uneven parts are
        // covered too.
        run.threads = 7;
        int calls = 0;
        run.progress = [&](int done, int total) {
            EXPECT_LE(done, total);
            // A plain int: the count relies on progress calls not overlapping between threads.
            ++calls;
            return true;
        };
        ASSERT_TRUE(resampleVolume(VolumeView<unsigned char>{vol.data(), 64, 48, 40}, g, run, many.data()));
        // Byte for byte equal, with no tolerance for either method.
        EXPECT_EQ(one, many);
        EXPECT_GT(calls, 2);
        // Returning false asks for a stop, here once `done` reaches 14, and resampleVolume must
        // then report false. What `many` holds after that is not checked.
        run.progress = [](int done, int) { return done < 14; };
        EXPECT_FALSE(resampleVolume(VolumeView<unsigned char>{vol.data(), 64, 48, 40}, g, run, many.data()));
    }
}
