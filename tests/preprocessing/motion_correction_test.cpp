// Rigid motion estimation and reslicing: a smooth anisotropic phantom moved by
// scipy.ndimage.affine_transform with known parameters is brought back within
// 0.2 mm and 0.2 degrees; trilinear reslicing against
// scipy.ndimage.map_coordinates(order=1) inside the volume, the windowed sinc
// against a numpy sum, and the text of the log and design-matrix files.

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/recording_feedback.h"
#include "glm/design_files.h"
#include "preprocessing/motion_correction.h"
#include "preprocessing/motion_correction_files.h"
#include "preprocessing/worker_pool.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// The Python scripts in this file spell out the same 36 x 30 x 22 grid and the 3, 3.5 and 4 mm
// voxel sizes as literals, so a change here must be made there too. Three different sizes and
// counts make a mix-up of axes show in the results.
const MotionGeometry kGeometry{36, 30, 22, 3.0f, 3.5f, 4.0f};

// Smooth blobs of several sizes on a dark background: anisotropic, so every
// parameter is visible.
std::vector<std::int16_t> phantom(const MotionGeometry& g)
{
    // Samples lie with x running fastest, then y, then z, which is the order the scripts get back
    // with reshape(nz, ny, nx).
    std::vector<std::int16_t> v(size_t(g.voxels()));
    struct Blob
    {
        float x, y, z, sx, sy, sz, a;
    };
    // Centres and widths are in voxels, not millimetres. The first blob sits near the middle of
    // the volume, and the others are off centre with unequal widths, so that turning the phantom
    // about any axis changes it.
    const Blob blobs[] = {{18, 15, 11, 9, 6, 5, 900},
                          {10, 9, 8, 3, 4, 2.5f, 700},
                          {26, 20, 14, 4, 2.5f, 3, 800},
                          {20, 8, 15, 2.5f, 3, 2, 600},
                          {12, 22, 12, 3.5f, 2, 3, 650}};
    for (int z = 0; z < g.nz; ++z)
        for (int y = 0; y < g.ny; ++y)
            for (int x = 0; x < g.nx; ++x) {
                float s = 0.0f;
                for (const Blob& b : blobs) {
                    const float dx = (x - b.x) / b.sx, dy = (y - b.y) / b.sy, dz = (z - b.z) / b.sz;
                    s += b.a * std::exp(-0.5f * (dx * dx + dy * dy + dz * dz));
                }
                // The sum is cut to an integer. It cannot overflow: even if every blob peaked at
                // one voxel the total would be 900 + 700 + 800 + 600 + 650 = 3650, far below
                // 32767.
                v[size_t((z * g.ny + y) * g.nx + x)] = std::int16_t(s);
            }
    return v;
}

// Writes the samples without a header in the byte order of the host; the scripts read them as
// '<i2', so this relies on a little-endian machine. A short write counts as a failure, just like a
// file that cannot be opened.
bool writeRaw(const QString& path, const std::vector<std::int16_t>& v)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) &&
           f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * 2)) == qint64(v.size() * 2);
}

// A file that cannot be opened gives an empty vector, so callers must compare the size before they
// use the data. An odd last byte would be dropped by the division by two.
std::vector<std::int16_t> readRaw(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    std::vector<std::int16_t> v(size_t(b.size() / 2));
    std::memcpy(v.data(), b.constData(), v.size() * 2);
    return v;
}

// Passes the rotation as nine numbers, row by row, so that the scripts never build a matrix from
// angles themselves. The order and sign of the three rotations therefore come from C3dMatrix
// alone. Nine significant digits are enough to carry a float through text unchanged.
QString rotationArg(const MotionParameters& p)
{
    C3dMatrix m;
    m.Rotate(p[3], p[4], p[5]);
    QStringList parts;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            parts << QString::number(double(m(r, c)), 'g', 9);
    return parts.join(QLatin1Char(','));
}

// Python: writes to argv[2] the input moved so that reslicing it with p gives
// it back: source(q) = input(R^T (q + t)) in centred millimetres.
const char* kMoveScript = R"(
import sys, numpy as np
from scipy.ndimage import affine_transform
nx, ny, nz = 36, 30, 22
vox = np.array([4.0, 3.5, 3.0])                       # z, y, x order
R = np.array([float(v) for v in sys.argv[3].split(',')]).reshape(3, 3)   # x, y, z order
t = np.array([float(v) for v in sys.argv[4].split(',')])
P = np.array([[0, 0, 1], [0, 1, 0], [1, 0, 0]])        # x, y, z <-> z, y, x
Rz = P @ R.T @ P; tz = P @ t
c = (np.array([nz, ny, nx]) - 1) / 2.0
D = np.diag(vox); Di = np.diag(1 / vox)
M = Di @ Rz @ D
offset = c - M @ c + Di @ Rz @ tz
v = np.fromfile(sys.argv[1], '<i2').astype(np.float64).reshape(nz, ny, nx)
out = affine_transform(v, M, offset=offset, order=3, mode='constant')
np.clip(np.round(out), 0, 32767).astype('<i2').tofile(sys.argv[2])
)";

} // namespace

// Python moves the phantom by the inverse of the wanted correction, so the fit from the moved
// volume back to the phantom must return the very parameters given to the script. The move uses
// cubic splines and rounds to integers, which is one reason why the result is compared with a
// tolerance.
TEST(MotionCorrection, FitRecoversKnownMotion)
{
    RecordingFeedback rec;
    const std::vector<std::int16_t> target = phantom(kGeometry);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("target.raw")), out = dir.filePath(QStringLiteral("source.raw"));
    ASSERT_TRUE(writeRaw(in, target));
    struct Case
    {
        MotionParameters p;
        bool force2D;
        int step;
    };
    // The first case moves along and about all axes. The second has motion only within the slice
    // plane, x and y shift and z rotation, because a fit with force2D could not recover anything
    // else. The third repeats a full motion with a sampling step of 2 on each axis.
    const Case cases[] = {{{1.2f, -0.8f, 0.6f, 2.0f, -1.5f, 3.0f}, false, 1},
                          {{-0.7f, 1.1f, 0.0f, 0.0f, 0.0f, -2.5f}, true, 1},
                          {{0.9f, 0.5f, -1.0f, -1.0f, 1.2f, 1.0f}, false, 2}};
    for (const Case& c : cases) {
        QString text;
        // The arguments must keep the order the script reads them in: input file, output file,
        // rotation matrix, translation in millimetres.
        ASSERT_TRUE(runPython(QString::fromLatin1(kMoveScript), text,
                              {in, out, rotationArg(c.p),
                               QStringLiteral("%1,%2,%3").arg(double(c.p[0])).arg(double(c.p[1])).arg(double(c.p[2]))}))
            << text.toStdString();
        const std::vector<std::int16_t> source = readRaw(out);
        // This has to stop the test, since the fit gets bare pointers and takes the extent from
        // kGeometry; a short or empty source would be read past its end.
        ASSERT_EQ(source.size(), target.size());
        MotionFitOptions o;
        o.force2D = c.force2D;
        o.stepX = o.stepY = o.stepZ = c.step;
        MotionFitResult r;
        WorkerPool pool(4);
        ASSERT_TRUE(fitRigidMotion(source.data(), target.data(), kGeometry, o, {}, r, {}, &pool));
        // Entries 0 to 2 are millimetres and 3 to 5 are degrees, and the same tolerance of 0.2
        // serves both.
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(r.parameters[size_t(k)], c.p[size_t(k)], 0.2) << "parameter " << k << " step " << c.step;
        // The three parameters that force2D locks must be exactly zero. The tolerance above would
        // let a small drift pass, for example a z shift of 0.1 mm.
        if (c.force2D) {
            EXPECT_EQ(r.parameters[2], 0.0f);
            EXPECT_EQ(r.parameters[3], 0.0f);
            EXPECT_EQ(r.parameters[4], 0.0f);
        }
    }
}

// Checks two things that need no outside reference: a fit with nothing to correct ends at once
// with exact zeros, and the number of workers has no influence on the result. The second part
// compares bit for bit, so float sums added up in an order that depends on the thread count would
// make it fail.
TEST(MotionCorrection, IdenticalVolumesStopAfterOneStepAndThreadsAgree)
{
    const std::vector<std::int16_t> v = phantom(kGeometry);
    MotionFitResult r;
    WorkerPool pool(3);
    ASSERT_TRUE(fitRigidMotion(v.data(), v.data(), kGeometry, MotionFitOptions{}, {}, r, {}, &pool));
    EXPECT_EQ(r.steps, 1);
    for (float p : r.parameters)
        EXPECT_EQ(p, 0.0f);

    // All six parameters are non-zero, so that the reslicing works between the samples on every
    // axis.
    const MotionParameters p{0.7f, -1.3f, 0.4f, 1.5f, -2.0f, 2.5f};
    std::vector<std::int16_t> a(v.size()), b(v.size());
    WorkerPool one(1), eight(8);
    for (const auto m : {MotionInterpolation::Trilinear, MotionInterpolation::Sinc}) {
        resliceVolume(v.data(), a.data(), kGeometry, p, m, &one);
        resliceVolume(v.data(), b.data(), kGeometry, p, m, &eight);
        EXPECT_EQ(a, b);
    }
    // The two fits are compared with each other and not with p; how well a known motion is
    // recovered is the matter of the test before this one. Equal step counts show that both took
    // the same number of iterations to get there.
    MotionFitResult r1, r8;
    std::vector<std::int16_t> moved(v.size());
    resliceVolume(v.data(), moved.data(), kGeometry, p, MotionInterpolation::Trilinear, &one);
    ASSERT_TRUE(fitRigidMotion(moved.data(), v.data(), kGeometry, MotionFitOptions{}, {}, r1, {}, &one));
    ASSERT_TRUE(fitRigidMotion(moved.data(), v.data(), kGeometry, MotionFitOptions{}, {}, r8, {}, &eight));
    EXPECT_EQ(r1.parameters, r8.parameters);
    EXPECT_EQ(r1.steps, r8.steps);
}

// A volume without any voxel above the intensity threshold gives the fit nothing to work on. It
// must report that through its return value, the terminated flag of the result and a message, and
// must not hand back parameters as if it had succeeded.
TEST(MotionCorrection, EmptyVolumeStopsTheFitWithAWarning)
{
    RecordingFeedback rec;
    // The flag is global, so it is cleared before the fit, where a value left by an earlier test
    // could interfere, and again at the end so that nothing carries over to the tests that follow.
    nr::g_Terminate = 0;
    const std::vector<std::int16_t> dark(size_t(kGeometry.voxels()), 50); // all below the threshold
    MotionFitResult r;
    EXPECT_FALSE(fitRigidMotion(dark.data(), dark.data(), kGeometry, MotionFitOptions{}, {}, r, {}, nullptr));
    EXPECT_TRUE(r.terminated);
    EXPECT_TRUE(rec.hasMessageContaining(QStringLiteral("Zero covariance matrix")));
    nr::g_Terminate = 0;
}

// Checks both interpolations voxel by voxel against references computed in double precision. The
// scripts get the same rotation matrix through rotationArg, so what is compared here is the
// mapping of positions and the interpolation, not the meaning of the angles.
TEST(MotionCorrection, ResliceMatchesScipyAndNumpy)
{
    const std::vector<std::int16_t> v = phantom(kGeometry);
    const MotionParameters p{1.1f, -0.6f, 0.9f, 3.0f, -2.0f, 4.0f};
    std::vector<std::int16_t> tri(v.size()), sinc(v.size());
    resliceVolume(v.data(), tri.data(), kGeometry, p, MotionInterpolation::Trilinear, nullptr);
    resliceVolume(v.data(), sinc.data(), kGeometry, p, MotionInterpolation::Sinc, nullptr);
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("v.raw"));
    ASSERT_TRUE(writeRaw(in, v));
    // Source positions of every voxel from the same matrix; both references
    // print value and whether the trilinear cell lies inside.
    const QString script = QStringLiteral(R"(
import sys, numpy as np
from scipy.ndimage import map_coordinates
nx, ny, nz = 36, 30, 22; vx, vy, vz = 3.0, 3.5, 4.0
R = np.array([float(v) for v in sys.argv[2].split(',')]).reshape(3, 3)
t = np.array([float(v) for v in sys.argv[3].split(',')])
v = np.fromfile(sys.argv[1], '<i2').astype(np.float64).reshape(nz, ny, nx)
z, y, x = np.meshgrid(np.arange(nz), np.arange(ny), np.arange(nx), indexing='ij')
c = np.array([(nx - 1) / 2, (ny - 1) / 2, (nz - 1) / 2])
p = np.stack([(x - c[0]) * vx, (y - c[1]) * vy, (z - c[2]) * vz]).reshape(3, -1)
q = R @ p - t[:, None]
X, Y, Z = q[0] / vx + c[0], q[1] / vy + c[1], q[2] / vz + c[2]
inside = (np.floor(X) >= 0) & (np.floor(X) + 1 < nx) & (np.floor(Y) >= 0) & (np.floor(Y) + 1 < ny) & (np.floor(Z) >= 0) & (np.floor(Z) + 1 < nz)
tri = np.trunc(map_coordinates(v, [Z, Y, X], order=1))
def w(d):
    a = np.pi * d
    return np.where(np.abs(a) < 1e-5, 1.0, np.sin(a) / np.where(a == 0, 1, a) * 0.5 * (1 + np.cos(a / 4)))
ix, iy, iz = np.floor(X + 0.5).astype(int), np.floor(Y + 0.5).astype(int), np.floor(Z + 0.5).astype(int)
s = np.zeros(X.shape)
for dz in range(-3, 4):
    for dy in range(-3, 4):
        for dx in range(-3, 4):
            if abs(dx) + abs(dy) + abs(dz) > 3: continue
            sx, sy, sz = ix + dx, iy + dy, iz + dz
            ok = (sx >= 0) & (sx < nx) & (sy >= 0) & (sy < ny) & (sz >= 0) & (sz < nz)
            val = v[np.clip(sz, 0, nz - 1), np.clip(sy, 0, ny - 1), np.clip(sx, 0, nx - 1)]
            s += np.where(ok, val * w(X - sx) * w(Y - sy) * w(Z - sz), 0)
s = np.clip(np.trunc(np.where(s > 0, s, 0)), 0, 32767)
print(' '.join(str(int(a)) for a in inside))
print(' '.join(str(int(a)) for a in tri))
print(' '.join(str(int(a)) for a in s))
)");
    // The script prints three lines with one number per voxel, x fastest: the inside flag, the
    // trilinear values and the windowed sinc values.
    const std::vector<std::vector<double>> lines = referenceLines(
        script, {in, rotationArg(p), QStringLiteral("%1,%2,%3").arg(double(p[0])).arg(double(p[1])).arg(double(p[2]))});
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].size(), v.size());
    int inside = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // Trilinear values are compared only where all eight corners of the cell exist. Elsewhere
        // the program takes the nearest sample, which map_coordinates does not do.
        if (lines[0][i] != 0.0) {
            ++inside;
            EXPECT_NEAR(tri[i], lines[1][i], 1.0) << i; // single against double precision
        }
        // The sinc needs no such limit, because the reference leaves out neighbours beyond the
        // volume just as it clips the sum to 0..32767. The tolerance of 1 is due to truncation:
        // 299.9999 becomes 299 while 300.0001 becomes 300.
        EXPECT_NEAR(sinc[i], lines[2][i], 1.0) << i;
    }
    // Guards against a comparison that passes because it hardly took place: more than 11880 of the
    // 23760 voxels must have been checked.
    EXPECT_GT(inside, int(v.size()) / 2);
}

TEST(MotionCorrection, TrilinearFallsBackToTheNearestSampleAtTheEdges)
{
    // With voxels of 1 mm and no rotation, column x samples at X = x minus the shift. The values
    // 100 to 123 differ in every voxel, so each result tells which sample it came from.
    const MotionGeometry g{4, 3, 2, 1.0f, 1.0f, 1.0f};
    std::vector<std::int16_t> v(24);
    for (int i = 0; i < 24; ++i)
        v[size_t(i)] = std::int16_t(100 + i);
    std::vector<std::int16_t> out(24);
    // A shift of 1.2 columns: the first column samples at -1.2 (first sample), the last cell does not fit.
    resliceVolume(v.data(), out.data(), g, {1.2f, 0, 0, 0, 0, 0}, MotionInterpolation::Trilinear, nullptr);
    EXPECT_EQ(out[0], v[0]); // X = -1.2: nearest is column 0
    EXPECT_EQ(out[1], v[0]); // X = -0.2: nearest is column 0
    EXPECT_EQ(out[2], 100);  // X = 0.8: cell 0..1, truncated 100.8
    // The expected values fit a rounding that adds 0.5 and cuts toward zero: -1.2 gives -0.7 and
    // so column 0, while -1.6 gives -1.1 and so column -1, which is outside and yields 0. Rounding
    // with floor would already put -1.2 outside.
    resliceVolume(v.data(), out.data(), g, {1.6f, 0, 0, 0, 0, 0}, MotionInterpolation::Trilinear, nullptr);
    EXPECT_EQ(out[0], 0); // X = -1.6: outside
}

// The texts are compared byte for byte, including blanks and line ends, so any change of a format
// string shows here.
TEST(MotionCorrection, LogAndDesignMatrixText)
{
    MotionLogOptions o;
    EXPECT_EQ(motionLogHeader(o), QByteArray("InterpolationMethod: Trilinear\nFullDataSet: Yes\n"
                                             "MaxNrOfLevMarqIterations: 100\n\n"));
    o.trilinearSinc = true;
    // Sampling steps other than 1 turn the FullDataSet line from Yes to No and add the three steps
    // in the order x, y, z.
    o.stepX = 4;
    o.stepY = 4;
    o.stepZ = 1;
    o.maxIterations = 30;
    EXPECT_EQ(motionLogHeader(o),
              QByteArray("InterpolationMethod: TrilinearDuringDetection_WindowedSincFunctionForCorrection\n"
                         "FullDataSet: No   (sampling: 4 4 1)\nMaxNrOfLevMarqIterations: 30\n\n"));
    const MotionParameters p{0.5f, -0.25f, 0.0f, 1.0f, -1.5f, 0.125f};
    // Volumes are counted from 0 in the program and from 1 in the log, so index 1 is printed as 2.
    EXPECT_EQ(motionLogResultLine(1, 7, p),
              QByteArray("-> volume:    2   n_its:    7   dx: 0.5000 mm  dy: -0.2500 mm  dz: 0.0000 mm    "
                         "rx: 1.0000 degs   ry: -1.5000 degs  rz: 0.1250 degs\n"));
    // Index -1 prints a name in place of a number and puts an empty line before the entry.
    EXPECT_TRUE(motionLogResultLine(-1, 3, p).startsWith("\n-> volume: T1FirstVol   n_its:    3   dx: 0.5000 mm"));
    MotionFitStep s;
    s.iteration = 2;
    s.error = 12.5;
    s.lambda = 0.001;
    s.parameters = p;
    // Both the volume and the iteration are printed one higher than they are stored: 0 becomes 1
    // and 2 becomes 3. The gradient was not set above, so its zero comes from the defaults of
    // MotionFitStep.
    EXPECT_TRUE(motionVerboseStepBlock(0, s).startsWith(
        "volume: 1 iteration: 3   Error: 12.500000   Lambda: 1.000000e-03\nGradientX: 0.000000   TranslX: 0.500000\n"));

    // The outer index is the parameter and the inner one the volume, while the text has one row
    // per volume. The two data rows expected below are thus the columns of this table.
    std::array<std::vector<float>, 6> params;
    params[0] = {0.0f, 0.0512345f};
    params[1] = {0.0f, -1.23457e-05f};
    params[2] = {0.0f, 1.0f};
    params[3] = {0.0f, -0.5f};
    params[4] = {0.0f, 2.25f};
    params[5] = {0.0f, 10.0f};
    EXPECT_EQ(motionSdmText(params),
              QByteArray("FileVersion:             1\n\nNrOfPredictors:          6\nNrOfDataPoints:          2\n"
                         "IncludesConstant:        0\nFirstConfoundPredictor:  1\n\n"
                         "255 50 50   50 255 50   50 50 255   255 255 0   255 0 255   0 255 255\n"
                         "\"Translation CX-X [mm]\" \"Translation CX-Y [mm]\" \"Translation CX-Z [mm]\" "
                         "\"Rotation CX-X [deg]\" \"Rotation CX-Y [deg]\" \"Rotation CX-Z [deg]\"\n"
                         "           0           0           0           0           0           0\n"
                         "   0.0512345 -1.23457e-05           1        -0.5        2.25          10\n"));
}

// Values whose text fills the 12-character field (negative, small, large)
// stay apart: the program's design reader and numpy's whitespace reader both
// read every value back.
TEST(MotionCorrectionFiles, DesignFileReadsBackEveryValue)
{
    // The first six values belong to volume 0 and the last six to volume 1, so the value of
    // predictor k in volume v is planted[v * 6 + k].
    const std::vector<float> planted = {-0.000335341f, -0.00034111f, -1.23457e-05f, 123456.0f, -98765.4f,
                                        0.0f,          -7.5e-10f,    1.5f,          -0.000999999f, 3.25e+07f,
                                        -4.2e-07f,     0.125f};
    std::array<std::vector<float>, 6> params;
    for (size_t k = 0; k < 6; ++k)
        params[k] = {planted[k], planted[k + 6]};
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run_3DMC.sdm"));
    {
        // The inner block closes the file, which flushes it, before it is read back.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(motionSdmText(params));
    }
    SdmRecord sdm;
    QString why;
    ASSERT_TRUE(readSdmFile(path, sdm, why)) << why.toStdString();
    ASSERT_EQ(sdm.nrOfPredictors, 6);
    ASSERT_EQ(sdm.nrOfDataPoints, 2);
    ASSERT_EQ(sdm.values.size(), size_t(12));
    // The reader stores all volumes of one predictor together, hence k * 2 + v. The tolerance is
    // relative because the text keeps six significant digits; for the planted 0 it becomes 0, so
    // that value must come back exactly.
    for (size_t k = 0; k < 6; ++k)
        for (size_t v = 0; v < 2; ++v)
            EXPECT_NEAR(sdm.values[k * 2 + v], planted[v * 6 + k], std::fabs(planted[v * 6 + k]) * 1e-5)
                << "predictor " << k << ", volume " << v;

    // Placed after the checks of the program's own reader, so that these run even where Python or
    // numpy is lacking.
    SKIP_WITHOUT_PYTHON("numpy");
    const std::vector<std::vector<double>> rows = referenceLines(
        QStringLiteral("import sys, numpy\n"
                       "m = numpy.loadtxt(sys.argv[1], skiprows=9, ndmin=2)\n"
                       "assert m.shape == (2, 6), m.shape\n"
                       "for r in m: print(' '.join(repr(float(x)) for x in r))\n"),
        {path});
    ASSERT_EQ(rows.size(), size_t(2));
    for (size_t v = 0; v < 2; ++v) {
        ASSERT_EQ(rows[v].size(), size_t(6));
        for (size_t k = 0; k < 6; ++k) {
            const double want = planted[v * 6 + k];
            EXPECT_TRUE(std::isfinite(rows[v][k]));
            EXPECT_NEAR(rows[v][k], want, std::fabs(want) * 1e-5) << v << " " << k;
        }
    }
    // Values that fit keep the field of 12; one that fills it gets a blank before it.
    const QList<QByteArray> lines = motionSdmText(params).split('\n');
    // Nine header lines, blank ones included, come before the two data rows; this is also why
    // loadtxt skips 9 rows and why the first data row is lines[9].
    ASSERT_GE(lines.size(), 11);
    // -0.000335341 has 12 characters and gets an extra blank, so it takes 13; -0.00034111 has 11
    // and is merely padded to 12. Without that blank two full fields would run together into one
    // unreadable number.
    EXPECT_EQ(lines[9], QByteArray(" -0.000335341 -0.00034111 -1.23457e-05      123456    -98765.4           0"));
}
