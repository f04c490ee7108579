// Spline resampling: forward resampling against scipy's map_coordinates
// (spline_filter first, mirror ends) inside the mask, identity copies, the
// grey gain, outside voxels, the gradient of a ramp, the refusals, and the
// same numbers on one and on three worker threads.

#include "registration/cost.h"
#include "registration/masks.h"
#include "registration/records.h"
#include "registration/registration_engine.h"
#include "registration/resampling.h"
#include "foundation/recording_feedback.h"
#include "preprocessing/worker_pool.h"
#include "tests/registration/registration_test_files.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Adds noise of 0 to 29 to a wave between 50 and 170, so values stay from 50 to 199: no voxel is
// 0, the value given to outside voxels, and none reaches the clip at 225. At x = 0 the sine
// vanishes, so seed 4 starts with 110 + 17 = 127. The noise keeps neighbouring voxels different,
// which makes a wrong interpolation weight visible. Voxels are laid out with x fastest.
std::vector<unsigned char> smoothVolume(int nx, int ny, int nz, unsigned seed)
{
    std::vector<unsigned char> v(size_t(nx * ny * nz));
    size_t i = 0;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x, ++i) {
                seed = seed * 1103515245u + 12345u;
                v[i] = (unsigned char)(110.0 + 60.0 * std::sin(x * 0.5) * std::cos(y * 0.4 + z * 0.3) +
                                       double((seed >> 16) % 30));
            }
    return v;
}

} // namespace

// Resamples one rotated and shifted volume with linear and cubic interpolation against scipy, then
// uses an identity fit to check copying, gain and the refusals, where the expected results need no
// reference.
TEST(RegistrationResampling, ForwardAgainstScipyMapCoordinates)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    const int nx = 20, ny = 18, nz = 16;
    const size_t n = size_t(nx * ny * nz);
    const std::vector<unsigned char> in = smoothVolume(nx, ny, nz, 4);
    std::vector<unsigned char> maskIn(n, 1);
    fitRec f;
    initialEstimate(&f, nx, ny, nz);
    f.phi = 0.2;
    f.tht = -0.1;
    f.psi = 0.15;
    // The angles act through the matrix, so they must be set before this call. Both the resampling
    // and the script's arguments read f.a.
    eulerRotation(&f);
    f.dx[0] = 1.3;
    f.dx[1] = -0.6;
    f.dx[2] = 0.45;
    QTemporaryDir dir;
    ASSERT_TRUE(writeRawBytes(dir.filePath("in"), in.data(), n));
    QString args;
    // Each row contributes five numbers: three matrix entries, the shift and the origin. The
    // script's slices, such as p[5:8], p[8] and p[9] for the second row, depend on this order.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            args += QString::number(f.a[r][c], 'g', 17) + ' ';
        args += QString::number(f.dx[r], 'g', 17) + ' ' + QString::number(f.origin[r], 'g', 17) + ' ';
    }
    // A voxel counts as inside when its nearest source voxel exists: a coordinate of -0.4 rounds
    // to 0 and is kept, -0.6 rounds to -1 and is marked -1. Coordinates are reversed with s[::-1]
    // because scipy expects z, y, x.
    const auto ref = referenceLines(R"(
import sys, numpy as np, scipy.ndimage as nd
v = np.fromfile(sys.argv[1], np.uint8).reshape(16, 18, 20).astype(float)
p = [float(x) for x in sys.argv[2].split()]
A = np.array([p[0:3], p[5:8], p[10:13]]); d = np.array([p[3], p[8], p[13]]); o = np.array([p[4], p[9], p[14]])
z, y, x = np.meshgrid(np.arange(16), np.arange(18), np.arange(20), indexing='ij')
q = np.stack([x.ravel(), y.ravel(), z.ravel()]).astype(float)
s = o[:, None] + A @ (q - o[:, None]) - d[:, None]
inside = np.all((np.floor(s + 0.5) >= 0) & (np.floor(s + 0.5) < np.array([20, 18, 16])[:, None]), axis=0)
for order in (1, 3):
    c = nd.spline_filter(v, order=order, mode='mirror') if order == 3 else v
    r = nd.map_coordinates(c, s[::-1], order=order, mode='mirror', prefilter=False)
    print(*np.where(inside, np.clip(np.floor(r + 0.5), 0, 225), -1))
)",
                                    {dir.filePath("in"), args});
    ASSERT_EQ(ref.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        // The resampler numbers its interpolations differently from scipy: degree 1 is linear like
        // order 1, but degree 2 is the cubic spline, order 3.
        const int degree = k == 0 ? 1 : 2;
        // The 99 fill makes a voxel that is never written stand out, since outside voxels must
        // come back as 0 and inside mask voxels as 1.
        std::vector<unsigned char> out(n, 99), maskOut(n, 99);
        ASSERT_EQ(dirMskTransform(&f, in.data(), out.data(), maskIn.data(), maskOut.data(), nx, ny, nz, 0, degree,
                                  nullptr),
                  0);
        int off = 0;
        for (size_t i = 0; i < n; ++i) {
            // A negative reference is the outside marker. Real grey values start at 0, so the two
            // cannot be confused.
            const double r = ref[size_t(k)][i];
            if (r < 0) {
                EXPECT_EQ(out[i], 0);
                EXPECT_EQ(maskOut[i], 0);
            } else {
                EXPECT_EQ(maskOut[i], 1);
                // One grey level of difference is tolerated, because a value close to a half may
                // round either way in the two programs. Counting the misses gives one failure
                // instead of one per voxel.
                off += std::fabs(double(out[i]) - r) > 1.0;
            }
        }
        EXPECT_EQ(off, 0) << "degree " << degree;
    }

    // The identity copies; a gain of 2 doubles and clips; nearest neighbour copies the mask.
    fitRec id;
    initialEstimate(&id, nx, ny, nz);
    std::vector<unsigned char> out(n), maskOut(n);
    // marks cycles through 0, 1 and 2, so a mask reduced to 0 and 1 on the way would not compare
    // equal.
    std::vector<unsigned char> flat(n, 100), flat150(n, 150), marks(n);
    for (size_t i = 0; i < n; ++i)
        marks[i] = (unsigned char)(i % 3);
    // Grey values must match the input everywhere, also at the voxels where marks is 0: the mask
    // value travels along but does not blank the image here.
    for (int degree : {0, 1, 2}) {
        ASSERT_EQ(dirMskTransform(&id, in.data(), out.data(), marks.data(), maskOut.data(), nx, ny, nz, 0, degree,
                                  nullptr),
                  0);
        EXPECT_EQ(out, in) << degree;
        EXPECT_EQ(maskOut, marks) << degree;
    }
    // The gain is exp(gam), here 2. With the gain argument set to 1, 100 becomes 200, while 150
    // would become 300 and stops at the ceiling of 225.
    id.gam = std::log(2.0);
    ASSERT_EQ(dirMskTransform(&id, flat.data(), out.data(), maskIn.data(), maskOut.data(), nx, ny, nz, 1, 2, nullptr),
              0);
    EXPECT_EQ(out[n / 2], 200);
    ASSERT_EQ(
        dirMskTransform(&id, flat150.data(), out.data(), maskIn.data(), maskOut.data(), nx, ny, nz, 1, 1, nullptr), 0);
    EXPECT_EQ(out[n / 2], 225);
    // Degrees 0, 1 and 2 are the accepted ones, so 3 is the first value past the range.
    EXPECT_EQ(dirMskTransform(&id, flat.data(), out.data(), maskIn.data(), maskOut.data(), nx, ny, nz, 0, 3, nullptr),
              1);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Unknown interpolation specification"));

    // A singular fit cannot be resampled backward.
    fitRec singular = f;
    for (int r = 0; r < 3; ++r)
        singular.a[r][0] = 0.0;
    std::vector<double> coefficients(n, 0.0);
    rec.clear();
    EXPECT_EQ(invTransform(&singular, in.data(), coefficients.data(), out.data(), maskIn.data(), maskOut.data(), nx,
                           ny, nz, 2),
              1);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Unable to compute the backward transformation"));
}

// Uses an image whose slope is known: 2 along x and 0 along y and z, so no outside reference is
// needed.
TEST(RegistrationResampling, GradientOfARamp)
{
    const int nx = 101, ny = 3, nz = 2;
    std::vector<unsigned char> ramp(size_t(nx * ny * nz));
    // i % nx is the x position, so rows and slices are identical. Values run from 0 to 200 and fit
    // a byte at nx = 101; a much longer ramp would wrap around.
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = (unsigned char)(2 * (i % size_t(nx)));
    std::vector<float> g[3];
    // Starts at -1, which is none of the expected slopes, so an entry left unwritten fails the
    // check.
    for (auto& v : g)
        v.assign(ramp.size(), -1.0f);
    float* p[3] = {g[0].data(), g[1].data(), g[2].data()};
    // Cubic: only linear interpolation reproduces the ramp's ends exactly; inside both give 2.
    for (int degree : {1, 2}) {
        ASSERT_EQ(spatialGradient(p, ramp.data(), nx, ny, nz, degree), 0);
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                const size_t i = size_t(nx * y + x);
                // At an end voxel the mirrored neighbour equals the real one and the slope is 0.
                // That kink disturbs the cubic spline nearby, fading by a factor of about 0.27 per
                // voxel. Nine voxels in, roughly 7e-6 of it is left, far below the tolerance of
                // 1e-3, so the cubic check covers x = 9 to 91.
                if (degree == 1 || (x > 8 && x < nx - 9))
                    EXPECT_NEAR(g[0][i], (x == 0 || x == nx - 1) ? 0.0 : 2.0, degree == 1 ? 1e-5 : 1e-3)
                        << degree << " x " << x;
                EXPECT_NEAR(g[1][i], 0.0, 1e-5);
                EXPECT_NEAR(g[2][i], 0.0, 1e-5);
            }
    }
    RecordingFeedback rec;
    // Degree 0 is valid for dirMskTransform but must be refused here.
    EXPECT_EQ(spatialGradient(p, ramp.data(), nx, ny, nz, 0), 1);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Invalid interpolation degree"));
}

// Checks the call that takes a matrix instead of a fit record. The script repeats its rule: cubic
// values where the nearest source voxel lies in the head mask, a plain nearest copy elsewhere
// inside the volume, and 0 outside.
TEST(RegistrationResampling, MatrixEntryPointAgainstScipyAffineTransform)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    const int nx = 24, ny = 22, nz = 20;
    const size_t n = size_t(nx * ny * nz);
    std::vector<unsigned char> in = smoothVolume(nx, ny, nz, 8);
    // The smooth volume never falls below 50, so 5 is clearly darker. A step of 7 does not divide
    // the row length of 24, which spreads these voxels over all columns.
    for (size_t i = 0; i < n; i += 7)
        in[i] = 5;  // some background for the head mask
    // The engine's matrix: block transposed, shift negated, of m (target p reads source m (p - o) + o + t).
    C3dMatrix m;
    m.Translate(1.5f, -0.75f, 2.25f);
    m.Rotate(6.0f, -4.0f, 9.0f);
    // Starting from a copy keeps the last row of the matrix. The loop reads from m and writes to
    // e, since transposing within one matrix would read entries already replaced.
    C3dMatrix e = m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c)
            e(r, c) = m(c, r);
        e(r, 3) = -m(r, 3);
    }
    std::vector<unsigned char> mask(n, 1), out(n, 77);
    // Builds the head mask with the same input, so that the script can tell which voxels get the
    // cubic value and which the nearest copy.
    ASSERT_EQ(maskFromData(in.data(), mask.data(), nx, ny, nz, 2.0, 2.0, 2.0, 2, nullptr, nullptr), 0);
    ASSERT_TRUE(applyTransformationUsingSplineInterpolation(nullptr, in.data(), out.data(), e, nx, ny, nz));
    QTemporaryDir dir;
    ASSERT_TRUE(writeRawBytes(dir.filePath("in"), in.data(), n));
    ASSERT_TRUE(writeRawBytes(dir.filePath("mask"), mask.data(), n));
    QString args;
    // Passes the upper three rows, four numbers each: k = 7 is row 1, column 3, the y shift. It
    // sends m and not e, because the script maps target to source directly.
    for (int k = 0; k < 12; ++k)
        args += QString::number(double(m(k / 4, k % 4)), 'g', 9) + ' ';
    const auto ref = referenceNumbers(R"(
import sys, numpy as np, scipy.ndimage as nd
sh = (20, 22, 24)
v = np.fromfile(sys.argv[1] + '/in', np.uint8).reshape(sh).astype(float)
mk = np.fromfile(sys.argv[1] + '/mask', np.uint8).reshape(sh)
p = np.array([float(x) for x in sys.argv[2].split()]).reshape(3, 4)
o = (np.array([24, 22, 20]) - 1) / 2
z, y, x = np.meshgrid(np.arange(20), np.arange(22), np.arange(24), indexing='ij')
q = np.stack([x.ravel(), y.ravel(), z.ravel()]).astype(float)
s = p[:, :3] @ (q - o[:, None]) + o[:, None] + p[:, 3:4]
k = np.floor(s + 0.5).astype(int)
inside = np.all((k >= 0) & (k < np.array([24, 22, 20])[:, None]), axis=0)
kc = np.clip(k, 0, np.array([23, 21, 19])[:, None])
near = v[kc[2], kc[1], kc[0]]
mm = mk[kc[2], kc[1], kc[0]] > 0
cub = nd.map_coordinates(nd.spline_filter(v, order=3, mode='mirror'), s[::-1], order=3, mode='mirror', prefilter=False)
r = np.where(mm, np.clip(np.floor(cub + 0.5), 0, 225), near)
print(*r, *(~inside).astype(int))
)",
                                      {dir.path(), args});
    // The script prints n grey values followed by n flags, with 1 for outside, so ref[n + i] tells
    // how to judge voxel i.
    ASSERT_EQ(ref.size(), 2 * n);
    int off = 0, outside = 0;
    for (size_t i = 0; i < n; ++i) {
        if (ref[n + i] > 0) {
            ++outside;
            // Outside voxels have to be exactly 0. Neither the 77 fill nor a difference of one
            // grey level is accepted there.
            off += out[i] != 0;
        } else {
            off += std::fabs(double(out[i]) - ref[i]) > 1.0;
        }
    }
    // Guards the test itself: if the motion pushed no voxel out of the volume, the outside rule
    // would go unchecked.
    EXPECT_GT(outside, 0);
    EXPECT_EQ(off, 0) << "voxels off by more than 1";

    // A cancelled run reports false.
    rec.cancelProgressAfter = 2;
    EXPECT_FALSE(applyTransformationUsingSplineInterpolation(nullptr, in.data(), out.data(), e, nx, ny, nz));
}

// Runs the same sequence of kernels with one and with three threads and compares everything they
// wrote byte by byte. Even a last-bit change from adding partial sums in another order fails, so a
// kernel must combine its sums in an order that does not depend on the thread count.
TEST(RegistrationResampling, ThreadCountDoesNotChangeAnyNumber)
{
    RecordingFeedback rec;
    const int nx = 19, ny = 17, nz = 15;
    const size_t n = size_t(nx * ny * nz);
    const std::vector<unsigned char> in = smoothVolume(nx, ny, nz, 6), other = smoothVolume(nx, ny, nz, 7);
    std::vector<unsigned char> maskIn(n);
    // Clears every fifth voxel, so the masked kernels meet both selected and skipped voxels all
    // through the volume.
    for (size_t i = 0; i < n; ++i)
        maskIn[i] = (unsigned char)(i % 5 != 0);
    fitRec f;
    initialEstimate(&f, nx, ny, nz);
    f.phi = 0.15;
    f.tht = 0.05;
    f.psi = -0.2;
    eulerRotation(&f);
    f.dx[0] = 0.7;
    f.dx[1] = -1.1;
    f.dx[2] = 0.3;
    f.gam = 0.1;
    C3dMatrix e;
    e.Rotate(4.0f, -3.0f, 7.0f);
    e(0, 3) = 1.25f;
    e(1, 3) = -0.5f;
    e(2, 3) = 0.75f;

    // Everything each kernel writes, as bytes, for one thread count.
    auto run = [&](int threads) {
        // A single thread gets no pool, so the kernels then receive a null pointer and must do
        // their work without one.
        const std::unique_ptr<WorkerPool> pool = makeRegistrationPool(threads);
        EXPECT_EQ(pool != nullptr, threads > 1);
        QByteArray all;
        auto keep = [&all](const void* p, size_t bytes) { all.append(static_cast<const char*>(p), qsizetype(bytes)); };
        std::vector<float> g[3];
        for (auto& v : g)
            v.assign(n, 0.0f);
        float* gp[3] = {g[0].data(), g[1].data(), g[2].data()};
        // The arrays keep the degree 2 gradient after this loop, and the criterion and Hessian
        // calls further down read it.
        for (int degree : {1, 2}) {
            EXPECT_EQ(spatialGradient(gp, in.data(), nx, ny, nz, degree, pool.get()), 0);
            for (const auto& v : g)
                keep(v.data(), n * sizeof(float));
        }
        // Input and output are the same array, so the filter has to work in place. c then holds
        // the spline coefficients that invTransform needs, which ties this step to its position
        // before the backward calls.
        std::vector<double> c(in.begin(), in.end());
        EXPECT_EQ(directBsplineMirror(c.data(), c.data(), nx, ny, nz, 3, pool.get()), 0);
        keep(c.data(), n * sizeof(double));
        std::vector<unsigned char> out(n), maskOut(n);
        for (int degree : {0, 1, 2}) {
            EXPECT_EQ(dirMskTransform(&f, in.data(), out.data(), maskIn.data(), maskOut.data(), nx, ny, nz, 1, degree,
                                      nullptr, pool.get()),
                      0);
            keep(out.data(), n);
            keep(maskOut.data(), n);
        }
        // out and maskOut are overwritten on each pass. Those of the degree 2 pass stay behind and
        // become the image and mask for the criterion below.
        for (int degree : {1, 2}) {
            EXPECT_EQ(invTransform(&f, in.data(), c.data(), out.data(), maskIn.data(), maskOut.data(), nx, ny, nz,
                                   degree, pool.get()),
                      0);
            keep(out.data(), n);
            keep(maskOut.data(), n);
        }
        // The criterion, gradient and Hessian of both layouts over the resampled mask.
        double beta[13], chi = 0.0, H[13][13];
        const double* o = f.origin;
        computeSkewChisq(beta, other.data(), maskOut.data(), out.data(), gp[0], gp[1], gp[2], &chi, nx, ny, nz, o[0],
                         o[1], o[2], pool.get());
        computeSkewHessian(H, other.data(), gp[0], gp[1], gp[2], maskOut.data(), nx, ny, nz, o[0], o[1], o[2],
                           pool.get());
        keep(beta, sizeof beta);
        keep(&chi, sizeof chi);
        keep(H, sizeof H);
        computeRotChisq(beta, other.data(), maskOut.data(), out.data(), gp[0], gp[1], gp[2], &chi, nx, ny, nz, o[0],
                        o[1], o[2], pool.get());
        computeRotHessian(H, other.data(), gp[0], gp[1], gp[2], maskOut.data(), nx, ny, nz, o[0], o[1], o[2],
                          pool.get());
        keep(beta, sizeof beta);
        keep(&chi, sizeof chi);
        keep(H, sizeof H);
        // The matrix entry point (head mask, then cubic resampling).
        std::vector<unsigned char> moved(n, 77);
        // This call takes the number of threads and not the pool, so it is handed the raw count.
        EXPECT_TRUE(applyTransformationUsingSplineInterpolation(nullptr, in.data(), moved.data(), e, nx, ny, nz,
                                                                threads));
        keep(moved.data(), n);
        return all;
    };
    const QByteArray one = run(1), three = run(3);
    // Two empty results would compare equal, so the comparison means something only when bytes
    // were collected.
    ASSERT_FALSE(one.isEmpty());
    // Comparing inside EXPECT_TRUE keeps a failure from printing both buffers, which hold several
    // arrays of 4845 voxels each.
    EXPECT_TRUE(one == three);
    // Covers both runs: a kernel that reported a problem fails the test even if its output
    // matched.
    EXPECT_TRUE(rec.messages.empty());
}
