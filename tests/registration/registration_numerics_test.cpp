// Registration numerics: fit records (origin moves, level rescaling, centres
// of gravity), the SVD and its solver against numpy, the criterion, gradient
// and Hessian against numpy's J^T d / N and J^T J / N, Euler rotations against
// scipy, the Marquardt step, and fit files (round trip, errors, inversion).

#include "registration/cost.h"
#include "registration/fit_files.h"
#include "registration/optimiser.h"
#include "registration/records.h"
#include "registration/svd.h"
#include "foundation/recording_feedback.h"
#include "tests/registration/registration_test_files.h"
#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Steps a linear congruential generator once per byte, so a seed gives the same bytes on each run.
// Unsigned wrap-around is part of the recurrence. Seed 1 becomes 1103527590, whose upper half is
// 16838, and 16838 % 226 gives 114 as the first byte. The default range yields 0 to 225, and range
// 2 yields a 0/1 mask. The range must lie between 1 and 256: zero would divide by zero, and more
// would not fit a byte.
std::vector<unsigned char> randomBytes(size_t n, unsigned seed, int range = 226)
{
    std::vector<unsigned char> v(n);
    for (unsigned char& b : v) {
        seed = seed * 1103515245u + 12345u;
        b = (unsigned char)((seed >> 16) % unsigned(range));
    }
    return v;
}

// Builds a fit in which shift, angles, gain and matrix are all non-trivial, so that a field lost
// or swapped by a conversion shows up in the comparisons.
fitRec someFit()
{
    fitRec f;
    initialEstimate(&f, 32, 16, 8);
    f.dx[0] = 1.25;
    f.dx[1] = -2.5;
    f.dx[2] = 0.75;
    f.phi = 0.1;
    f.tht = -0.2;
    f.psi = 0.3;
    eulerRotation(&f);
    // Comes after eulerRotation, which fills the whole matrix from the angles and would wipe the
    // change out. With it the matrix is no longer a pure rotation.
    f.a[0][1] += 0.05;
    f.gam = 0.25;
    f.lbd = 0.01;
    return f;
}

// Test-volume position of an output voxel.
void samplePosition(const fitRec& f, const double p[3], double out[3])
{
    // Computes origin - dx + a (p - origin). At p = origin the matrix term vanishes: with
    // someFit's x origin of 15.5 and dx of 1.25, the x result is 14.25.
    for (int r = 0; r < 3; ++r) {
        out[r] = f.origin[r] - f.dx[r];
        for (int c = 0; c < 3; ++c)
            out[r] += f.a[r][c] * (p[c] - f.origin[c]);
    }
}

// The ASSERT inside returns from this helper alone. A failed write marks the test as failed, but
// the calling test carries on.
void writeBytes(const QString& path, const void* data, size_t n) { ASSERT_TRUE(writeRawBytes(path, data, n)); }

} // namespace

// Compares mappings rather than raw fields where a conversion may change the numbers: the same
// probe voxels go through samplePosition before and after. The raw fields are compared once a
// conversion has been undone.
TEST(RegistrationRecords, OriginMovesAndLevelRescalingKeepTheMapping)
{
    fitRec f = someFit();
    const fitRec before = f;
    double o[3] = {3.0, -7.0, 11.5};
    // Keeping the mapping while the origin moves from o to o' forces the shift to become dx + (I -
    // a)(o' - o). The call also hands the old origin back through o.
    convertOrigin(&f, o);
    // The first probe isolates the constant part of the mapping, and the other two bring in the
    // matrix columns, including the far corner of the 32 x 16 x 8 volume.
    const double probes[][3] = {{0, 0, 0}, {5, 9, 2}, {31, 15, 7}};
    for (const auto& p : probes) {
        double a[3], b[3];
        samplePosition(before, p, a);
        samplePosition(f, p, b);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(a[k], b[k], 1e-12);
    }
    EXPECT_EQ(o[0], before.origin[0]);
    // Works as an undo because o now holds the previous origin. Resetting o before this call would
    // break the round trip.
    convertOrigin(&f, o);  // back
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(f.dx[k], before.dx[k], 1e-12);

    // Down then up is the identity for every halving pattern; the kept axes rescale the matrix.
    const struct {
        // Index 0 is the fine size and index 1 the coarse one. An axis with {1, 1} or {64, 64}
        // keeps its size between the levels.
        long nx[2], ny[2], nz[2];
        int zSqueeze;
    } patterns[] = {{{64, 32}, {64, 32}, {64, 32}, 1}, {{64, 32}, {64, 32}, {64, 64}, 0},
                    {{64, 32}, {1, 1}, {64, 32}, 1},   {{64, 32}, {64, 32}, {1, 1}, 1},
                    {{1, 1}, {64, 32}, {64, 64}, 0}};
    for (const auto& pt : patterns) {
        fitRec g = someFit();
        downscaleFit(&g, pt.nx, pt.ny, pt.nz, 0, pt.zSqueeze);
        // A coarse voxel q maps like the fine voxel s q (s = 2 on halved axes).
        const bool halved[3] = {pt.nx[1] >= 2, pt.ny[1] >= 2, pt.zSqueeze && pt.nz[1] > 1};
        fitRec fine = someFit();
        const double q[3] = {3, 2, 1};
        double qf[3], pc[3], pf[3];
        // With x and y halved and z kept, coarse voxel (3, 2, 1) is fine voxel (6, 4, 1). The
        // mapped position is scaled by the same factors before it is compared below.
        for (int k = 0; k < 3; ++k)
            qf[k] = halved[k] ? 2.0 * q[k] : q[k];
        samplePosition(g, q, pc);
        samplePosition(fine, qf, pf);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(halved[k] ? 2.0 * pc[k] : pc[k], pf[k], 1e-9) << pt.zSqueeze << " axis " << k;
        upscaleFit(&g, pt.nx, pt.ny, pt.nz, 1, pt.zSqueeze);
        // Reads the record as 20 doubles in a row starting at dx[0]: shift, origin, matrix,
        // angles, gam and lbd. The count and the layout of fitRec have to change together.
        const double* x = &g.dx[0];
        const double* y = &fine.dx[0];
        for (int k = 0; k < 20; ++k)
            EXPECT_NEAR(x[k], y[k], 1e-12) << k;
    }
}

TEST(RegistrationRecords, CentreOfGravityAgainstScipy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    RecordingFeedback rec;
    const int nx = 9, ny = 7, nz = 6;
    // The mask takes its length from image, so image must be declared first. Range 2 makes it a
    // mix of zeros and ones.
    std::vector<unsigned char> image = randomBytes(size_t(nx * ny * nz), 5), mask = randomBytes(image.size(), 9, 2);
    QTemporaryDir dir;
    writeBytes(dir.filePath("i"), image.data(), image.size());
    writeBytes(dir.filePath("m"), mask.data(), mask.size());
    // x runs fastest in the buffers, hence the reshape to (z, y, x) and the reversed print order.
    // The centre is measured from voxel (n - 1) / 2 in integer division: 4, 3 and 2 for sizes 9, 7
    // and 6, so the even size uses the lower of its two middle voxels.
    const auto ref = referenceNumbers(R"(
import sys, numpy as np, scipy.ndimage as nd
i = np.fromfile(sys.argv[1], np.uint8).reshape(6, 7, 9).astype(float)
m = np.fromfile(sys.argv[2], np.uint8).reshape(6, 7, 9)
c = nd.center_of_mass(i * (m != 0))
print(c[2] - 4, c[1] - 3, c[0] - 2)
)",
                                      {dir.filePath("i"), dir.filePath("m")});
    ASSERT_EQ(ref.size(), 3u);
    double c[3];
    ASSERT_EQ(getCenter(image.data(), mask.data(), nx, ny, nz, &c[0], &c[1], &c[2]), 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(c[k], ref[size_t(k)], 1e-9);
    // With no voxel selected the total weight is zero and a centre would need a division by it, so
    // the call has to return 1 and report the reason.
    std::vector<unsigned char> none(image.size(), 0);
    EXPECT_EQ(getCenter(image.data(), none.data(), nx, ny, nz, &c[0], &c[1], &c[2]), 1);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Weightless image"));
}

// Goes from a diagonal matrix with a known answer, through a rank-deficient one checked against
// numpy, to the zero matrix. The last two also run the solver on the factors just computed.
TEST(RegistrationSvd, DecompositionAndSolveAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The diagonal keeps its order, made non-negative.
    double d[9] = {1, 0, 0, 0, -5, 0, 0, 0, 2}, w[3], v[9];
    ASSERT_EQ(reg_svdcmp(d, 3, 3, w, v), 0);
    EXPECT_DOUBLE_EQ(w[0], 1.0);
    EXPECT_DOUBLE_EQ(w[1], 5.0);
    EXPECT_DOUBLE_EQ(w[2], 2.0);
    EXPECT_EQ(reg_pythag(3, -4), 5.0);
    EXPECT_EQ(reg_pythag(0, 0), 0.0);

    // A random rank-deficient 13 x 13: singular values and the truncated solve against numpy.
    std::vector<double> a(169), b(13);
    unsigned seed = 77;
    // Each entry is a multiple of 0.001 from -1 to 1: a remainder of 1500 becomes 1.5 - 1 = 0.5.
    for (double& x : a) {
        seed = seed * 1103515245u + 12345u;
        x = double((seed >> 8) % 2001) / 1000.0 - 1.0;
    }
    // Row 12 becomes the sum of rows 0 and 1, which forces one singular value down to rounding
    // level and gives the truncated solve something to cut off.
    for (int j = 0; j < 13; ++j)
        a[size_t(12 * 13 + j)] = a[size_t(j)] + a[size_t(13 + j)];  // last row dependent
    // Runs from -6 to 6 and has to match np.arange(13.0) - 6 in the script, since b is not passed
    // over.
    for (int i = 0; i < 13; ++i)
        b[size_t(i)] = double(i) - 6.0;
    QString args;
    // Seventeen significant digits restore a double exactly, so numpy factors the very same
    // matrix. All the values travel as one argument that the script splits at the blanks.
    for (double x : a)
        args += QString::number(x, 'g', 17) + ' ';
    const auto ref = referenceLines(R"(
import sys, numpy as np
a = np.array([float(x) for x in sys.argv[1].split()]).reshape(13, 13)
b = np.arange(13.0) - 6
print(*np.sort(np.linalg.svd(a, compute_uv=False)))
print(*(np.linalg.pinv(a, rcond=1e-10) @ b))
)",
                                    {args});
    ASSERT_EQ(ref.size(), 2u);
    std::vector<double> u = a, W(13), V(169), x(13);
    ASSERT_EQ(reg_svdcmp(u.data(), 13, 13, W.data(), V.data()), 0);
    // reg_svdcmp does not sort, so a copy is sorted for the comparison with numpy. W itself must
    // keep its order, because W[k] belongs to column k of u and V.
    std::vector<double> sorted = W;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < 13; ++k)
        EXPECT_NEAR(sorted[size_t(k)], ref[0][size_t(k)], 1e-10);
    // U diag(w) V^T rebuilds a.
    for (int i = 0; i < 13; ++i)
        for (int j = 0; j < 13; ++j) {
            double s = 0.0;
            // u went in as the matrix and now holds U, so the product is compared with the
            // untouched copy a. Column k of both factors is read at stride 13.
            for (int k = 0; k < 13; ++k)
                s += u[size_t(i * 13 + k)] * W[size_t(k)] * V[size_t(j * 13 + k)];
            EXPECT_NEAR(s, a[size_t(i * 13 + j)], 1e-12);
        }
    // The cut-off is relative to the largest singular value, like rcond=1e-10 in the script. Both
    // sides must drop the same values, or the two solutions differ along the dropped direction.
    const double wmax = sorted.back();
    for (double& s : W)
        if (s < 1e-10 * wmax)
            s = 0.0;
    // A zero in W has to contribute nothing instead of being divided by. That gives the
    // least-squares solution of smallest norm, which is what numpy's pinv computes.
    ASSERT_EQ(reg_svbksb(u.data(), W.data(), V.data(), 13, 13, b.data(), x.data()), 0);
    for (int k = 0; k < 13; ++k)
        EXPECT_NEAR(x[size_t(k)], ref[1][size_t(k)], 1e-8);
    // A zero matrix: w = 0 and x = 0.
    std::vector<double> z(169, 0.0);
    // W and x still hold the previous results, so the exact zeros below show that both calls write
    // their outputs and that no 0 / 0 slips in as NaN.
    ASSERT_EQ(reg_svdcmp(z.data(), 13, 13, W.data(), V.data()), 0);
    ASSERT_EQ(reg_svbksb(z.data(), W.data(), V.data(), 13, 13, b.data(), x.data()), 0);
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(W[size_t(k)], 0.0);
        EXPECT_EQ(x[size_t(k)], 0.0);
    }
}

// Checks two parameter layouts against Jacobians written out in numpy: 13 parameters for the Skew
// functions and 8 for the Rot functions. Both work on the same images, gradients and mask.
TEST(RegistrationCost, CriterionGradientAndHessianAgainstNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy", "scipy");
    const int n = 8;
    const size_t N = size_t(n * n * n);
    std::vector<unsigned char> t = randomBytes(N, 1), u = randomBytes(N, 2), m = randomBytes(N, 3, 2);
    std::vector<float> g[3];
    // Gradients are sixteenths from -12.5 to 12.5, which a float holds exactly: a remainder of 300
    // gives 100 / 16 = 6.25. The cast to int comes before the subtraction, since an unsigned
    // difference would wrap for remainders below 200.
    for (int k = 0; k < 3; ++k) {
        g[k].resize(N);
        unsigned seed = 10u + unsigned(k);
        for (float& x : g[k]) {
            seed = seed * 1103515245u + 12345u;
            x = float(int((seed >> 8) % 401) - 200) / 16.0f;
        }
    }
    QTemporaryDir dir;
    writeBytes(dir.filePath("t"), t.data(), N);
    writeBytes(dir.filePath("u"), u.data(), N);
    writeBytes(dir.filePath("m"), m.data(), N);
    for (int k = 0; k < 3; ++k)
        writeBytes(dir.filePath(QString("g%1").arg(k)), g[k].data(), N * 4);
    // Differs on each axis and lies off the volume centre, so swapped axes or an ignored origin
    // change the sums. The script repeats these three numbers, so both places must change
    // together.
    const double o[3] = {3.5, 2.0, 4.25};
    // Each Jacobian row is one parameter: three shifts, then nine matrix terms or three rotations
    // and a scale, and last t itself. Output is five lines: gradient with criterion, then Hessian,
    // for the 13-row and the 8-row layout, and finally the rotation matrix.
    const auto ref = referenceLines(R"(
import sys, numpy as np
from scipy.spatial.transform import Rotation
d = sys.argv[1]
rd = lambda f, t: np.fromfile(d + '/' + f, t).astype(float)
t, u, m = rd('t', np.uint8), rd('u', np.uint8), rd('m', np.uint8) != 0
gx, gy, gz = (rd('g%d' % k, np.float32) for k in range(3))
k, j, i = np.meshgrid(np.arange(8), np.arange(8), np.arange(8), indexing='ij')
x, y, z = i.ravel() - 3.5, j.ravel() - 2.0, k.ravel() - 4.25
Ja = np.stack([-gx, -gy, -gz, x*gx, y*gx, z*gx, x*gy, y*gy, z*gy, x*gz, y*gz, z*gz, t])[:, m]
Jr = np.stack([-gx, -gy, -gz, y*gz - z*gy, z*gx - x*gz, x*gy - y*gx, x*gx + y*gy + z*gz, t])[:, m]
dd = (u - t)[m]
N = m.sum()
for J in (Ja, Jr):
    print(*(J @ dd / N), (dd @ dd) / N)
    print(*(J @ J.T / N).ravel())
print(*Rotation.from_euler('XYZ', [0.3, -0.7, 1.1]).as_matrix().ravel())
)",
                                    {dir.path()});
    ASSERT_EQ(ref.size(), 5u);
    // H keeps a row length of 13 in both layouts, while the numpy Hessian is packed with P per
    // row. That is why the two are indexed differently below.
    double beta[13], chi = 0.0, H[13][13];
    for (int layout = 0; layout < 2; ++layout) {
        const int P = layout == 0 ? 13 : 8;
        if (layout == 0) {
            computeSkewChisq(beta, t.data(), m.data(), u.data(), g[0].data(), g[1].data(), g[2].data(), &chi, n, n, n,
                             o[0], o[1], o[2]);
            computeSkewHessian(H, t.data(), g[0].data(), g[1].data(), g[2].data(), m.data(), n, n, n, o[0], o[1],
                               o[2]);
        } else {
            computeRotChisq(beta, t.data(), m.data(), u.data(), g[0].data(), g[1].data(), g[2].data(), &chi, n, n, n,
                            o[0], o[1], o[2]);
            computeRotHessian(H, t.data(), g[0].data(), g[1].data(), g[2].data(), m.data(), n, n, n, o[0], o[1], o[2]);
        }
        const auto& rb = ref[size_t(2 * layout)];
        const auto& rh = ref[size_t(2 * layout + 1)];
        // The tolerance is relative for large values and absolute near zero: a reference of 1000
        // allows about 1e-6, one of 0 allows 1e-9.
        for (int p = 0; p < P; ++p)
            EXPECT_NEAR(beta[p], rb[size_t(p)], 1e-9 * (1 + std::fabs(rb[size_t(p)]))) << layout << " beta " << p;
        // Matters for the 8-parameter layout, where entries 8 to 12 still hold the 13-parameter
        // gradient unless the call clears them.
        for (int p = P; p < 13; ++p)
            EXPECT_EQ(beta[p], 0.0);
        EXPECT_NEAR(chi, rb[size_t(P)], 1e-9 * rb[size_t(P)]);
        for (int p = 0; p < P; ++p)
            for (int q = 0; q < P; ++q)
                EXPECT_NEAR(H[p][q], rh[size_t(p * P + q)], 1e-9 * (1 + std::fabs(rh[size_t(p * P + q)])));
    }
    // An empty mask leaves everything 0.
    std::vector<unsigned char> none(N, 0);
    // The mean over zero voxels must come out as 0 and not as 0 / 0. chi holds the previous
    // criterion at this point, so the call has to overwrite it.
    computeSkewChisq(beta, t.data(), none.data(), u.data(), g[0].data(), g[1].data(), g[2].data(), &chi, n, n, n, 0, 0,
                     0);
    EXPECT_EQ(chi, 0.0);
    EXPECT_EQ(beta[12], 0.0);

    // scipy's upper-case 'XYZ' means rotations about the moving axes, so the expected matrix is
    // Rx(phi) Ry(tht) Rz(psi). Another multiplication order would fail here.
    fitRec f;
    f.phi = 0.3;
    f.tht = -0.7;
    f.psi = 1.1;
    eulerRotation(&f);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(f.a[r][c], ref[4][size_t(3 * r + c)], 1e-14);
    // The plain determinant of this reflection is -1, so the expected 1 depends on the sign being
    // dropped.
    const double mirror[3][3] = {{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    EXPECT_EQ(absDeterminant(mirror), 1.0);
}

TEST(RegistrationFitFiles, RoundTripLocaleErrorsAndInversion)
{
    SKIP_WITHOUT_PYTHON("numpy");
    RecordingFeedback rec;
    QTemporaryDir dir;
    const fitRec f = someFit();
    const QByteArray path = dir.filePath("fit.txt").toLocal8Bit();
    ASSERT_EQ(fExportFit(&f, path.constData()), 0);
    QFile file(QString::fromLocal8Bit(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    // The first line carries the x origin, (32 - 1) / 2 = 15.5. Seventeen decimals after the
    // leading digit are enough to restore a double, which is why most fields below are compared
    // for exact equality.
    EXPECT_TRUE(bytes.startsWith("$Ox1 =  +1.55000000000000000E+01\n")) << bytes.left(40).constData();
    EXPECT_EQ(bytes.count('\n'), 20);
    // The same bytes under a locale with a decimal comma.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        EXPECT_EQ(fitFileText(f), bytes);
        std::setlocale(LC_ALL, "C");
    }
    fitRec back;
    ASSERT_EQ(importFit(&back, path.constData()), 0);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(back.dx[k], f.dx[k]);
        EXPECT_EQ(back.origin[k], f.origin[k]);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(back.a[k][c], f.a[k][c]);
    }
    EXPECT_EQ(back.gam, f.gam);
    EXPECT_EQ(back.lbd, f.lbd);
    EXPECT_NEAR(back.psi, f.psi, 1e-15);

    // Free spacing is read; wrong keys and short files are refused with the key expected.
    QByteArray loose = bytes;
    // Turns "$Ox1 =  +1.55" into "$Ox1= +1.55". The next replacement adds a blank line and an
    // indent after each entry.
    loose.replace(" = ", "=");
    loose.replace("\n", "\n\n  ");
    // A null message marks text that must be accepted. The damaged variants start from a fresh
    // copy because replace edits in place, and the key in a message is the one the parser was
    // waiting for: a file starting with $Ox2 is reported as lacking $Ox1.
    const struct {
        QByteArray text;
        const char* message;
    } cases[] = {
        {loose, nullptr},
        {QByteArray(bytes).replace("$Ox1", "$OX1"), "ERROR - Unable to access $Ox1 variable"},
        {QByteArray(bytes).replace("$Ox1", "$Ox2"), "ERROR - Unable to recover $Ox1 variable"},
        {QByteArray(bytes).replace("$a23 =", "$a23 ="
                                             " x"),
         "ERROR - Unable to access $a23 variable"},
        {bytes.left(bytes.indexOf("$lbd")), "ERROR - Unable to recover $lbd variable"},
        {QByteArray(), "ERROR - Unable to access $Ox1 variable"},
    };
    for (const auto& c : cases) {
        fitRec r;
        QString why;
        EXPECT_EQ(parseFitFile(c.text, &r, why), c.message ? 1 : 0) << c.message;
        if (c.message)
            EXPECT_EQ(why, QString::fromLatin1(c.message));
        else
            EXPECT_EQ(r.dx[1], f.dx[1]);
    }
    // A missing file; a failed write keeps the old file.
    EXPECT_EQ(importFit(&back, dir.filePath("none.txt").toLocal8Bit().constData()), 1);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Unable to open fit file"));
    // The folder "sub" is not created in the temporary directory, so the file cannot be opened for
    // writing.
    const QByteArray blocked = dir.filePath("sub/fit.txt").toLocal8Bit();
    EXPECT_EQ(fExportFit(&f, blocked.constData()), 1);

    // Inversion against numpy, and the singular refusal.
    fitRec inv;
    // Solving y = o - dx + a (p - o) for p gives the inverse matrix and the shift -(inverse of a)
    // dx about the same origin. With an identity matrix, a shift of 1.25 simply becomes -1.25.
    ASSERT_EQ(invertFit(&f, &inv), 0);
    QString args;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            args += QString::number(f.a[r][c], 'g', 17) + ' ';
    const auto ref = referenceNumbers(QStringLiteral(R"(
import sys, numpy as np
a = np.array([float(x) for x in sys.argv[1].split()]).reshape(3, 3)
ai = np.linalg.inv(a)
print(*ai.ravel(), *(-(ai @ np.array([%1, %2, %3]))))
)")
                                          .arg(f.dx[0], 0, 'g', 17)
                                          .arg(f.dx[1], 0, 'g', 17)
                                          .arg(f.dx[2], 0, 'g', 17),
                                      {args});
    ASSERT_EQ(ref.size(), 12u);
    // Unpacks the nine row-major numbers: k = 5 is row 1, column 2. The three shift values follow
    // at indices 9 to 11.
    for (int k = 0; k < 9; ++k)
        EXPECT_NEAR(inv.a[k / 3][k % 3], ref[size_t(k)], 1e-13);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(inv.dx[k], ref[size_t(9 + k)], 1e-12);
    // gam is the logarithm of the grey gain, so undoing the gain flips its sign. phi comes back as
    // 0 although f.phi is 0.1, so the inverse has to be read from its matrix and not from its
    // angles.
    EXPECT_EQ(inv.gam, -f.gam);
    EXPECT_EQ(inv.phi, 0.0);
    // A column of zeros makes the matrix singular whatever the other entries are.
    fitRec singular = f;
    for (int r = 0; r < 3; ++r)
        singular.a[r][1] = 0.0;
    // Empties the record so that both messages must come from the inversion below.
    rec.clear();
    EXPECT_EQ(invertFit(&singular, &inv), 1);
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Singular matrix in Gauss inversion"));
    EXPECT_TRUE(rec.hasMessageContaining("ERROR - Non reversible transformation"));
}
