// Least-squares tensor fit: dipy's OLS TensorModel on its shipped small_64D,
// a phantom of known rotated tensors, the placement of VDW directions against
// numpy, the voxel guards and the log.

#include "diffusion/tensor_fit.h"
#include "spatial/vtc_file.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

// small_64D as int16, voxel-interleaved (the VDW layout, x fastest), with
// dipy's OLS fit per voxel: l1 l2 l3 e1x e1y e1z fa, and the gradient table.
constexpr const char* kDipy = R"(
import sys, os, numpy as np, nibabel as nib, warnings
warnings.simplefilter("ignore")
from dipy.data import get_fnames
from dipy.core.gradients import gradient_table
from dipy.reconst.dti import TensorModel
out = sys.argv[1]
f = get_fnames("small_64D")
data = np.asarray(nib.load(f[0]).dataobj).astype(np.int16)
bvals, bvecs = np.loadtxt(f[1]), np.loadtxt(f[2])
if bvecs.shape[0] == 3: bvecs = bvecs.T
bvecs = np.nan_to_num(bvecs)   # the b0 row is nan
np.ascontiguousarray(data.transpose(2, 1, 0, 3)).astype("<i2").tofile(os.path.join(out, "data.raw"))
fit = TensorModel(gradient_table(bvals, bvecs), fit_method="OLS").fit(data.astype(np.float64))
ev, vec, fa = fit.evals, fit.evecs[..., :, 0], fit.fa
with open(os.path.join(out, "ref.txt"), "w") as r:
    for z in range(data.shape[2]):
        for y in range(data.shape[1]):
            for x in range(data.shape[0]):
                r.write(" ".join("%.9g" % v for v in list(ev[x, y, z]) + list(vec[x, y, z]) + [fa[x, y, z]]) + "\n")
print(*data.shape)
for g, b in zip(bvecs, bvals): print(g[0], g[1], g[2], b)
)";

// Reads the file as 16-bit numbers in the byte order of the machine; the script writes
// little-endian, so both have to agree. A file that cannot be opened gives an empty vector, which
// the caller's size check catches.
std::vector<std::int16_t> readRaw(const QString& name)
{
    QFile f(name);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    std::vector<std::int16_t> v(size_t(bytes.size()) / 2);
    std::memcpy(v.data(), bytes.data(), v.size() * 2);
    return v;
}

// S = S0 exp(-b g'Dg) for D = R diag(l) R' with six directions at b 1000 and one b 0.
struct Phantom {
    // One unweighted entry and six different directions give seven equations for seven unknowns:
    // six tensor elements and the constant for S0. The fit can therefore reproduce the tensor up
    // to rounding.
    std::vector<GradientDirection> g = {{0, 0, 0},        {1, 0, 0},         {0, 1, 0},         {0, 0, 1},
                                        {0.7071f, 0.7071f, 0}, {0.7071f, 0, 0.7071f}, {0, 0.7071f, 0.7071f}};
    // Runs parallel to g, so the zero direction belongs to the entry with b 0.
    std::vector<float> b = {0, 1000, 1000, 1000, 1000, 1000, 1000};
};

// Computes g'Dg, the diffusion coefficient along g. For D = diag(l) and g = (1, 0, 0) this is
// simply l[0].
double quadratic(const double d[3][3], const GradientDirection& g)
{
    const double v[3] = {g.x, g.y, g.z};
    double s = 0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            s += v[i] * d[i][j] * v[j];
    return s;
}

}  // namespace

TEST(TensorFit, AgreesWithDipyOLSOnSmall64D)
{
    SKIP_WITHOUT_PYTHON("numpy", "nibabel", "dipy");
    QTemporaryDir dir;
    // The script leaves data.raw and ref.txt in the directory and prints the dimensions, followed
    // by one line of x, y, z and b for each volume.
    const std::vector<std::vector<double>> lines = referenceLines(QString::fromUtf8(kDipy), {dir.path()});
    ASSERT_GT(lines.size(), 8u);
    const int dimX = int(lines[0][0]), dimY = int(lines[0][1]), dimZ = int(lines[0][2]), n = int(lines[0][3]);
    ASSERT_EQ(lines.size(), size_t(n) + 1);
    const std::vector<std::int16_t> data = readRaw(dir.filePath(QStringLiteral("data.raw")));
    // The loops below index data without checks, so an empty or short file has to stop the test
    // here.
    ASSERT_EQ(data.size(), size_t(dimX) * dimY * dimZ * n);
    std::vector<std::vector<double>> ref;
    {
        QFile f(dir.filePath(QStringLiteral("ref.txt")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty())
                ref.push_back(parseNumbers(QString::fromLatin1(line)));
    }
    // ref has one line for each voxel with x running fastest, the same order as the voxel index v
    // below.
    ASSERT_EQ(ref.size(), size_t(dimX) * dimY * dimZ);

    TensorFitInput in;
    in.dimX = dimX;
    in.dimY = dimY;
    in.dimZ = dimZ;
    for (int i = 1; i <= n; ++i) {
        in.gradients.push_back({float(lines[size_t(i)][0]), float(lines[size_t(i)][1]), float(lines[size_t(i)][2])});
        in.bValues.push_back(float(lines[size_t(i)][3]));
    }
    normalizeGradientDirections(in.gradients);
    // The two numbers are the steps through the data: n to the next voxel and 1 to the next
    // volume, so volume i of voxel v is at v * n + i.
    in.samples = {data.data(), n, 1};
    in.vdwData = true;
    in.threads = 3;
    TensorFitResult r;
    QString why;
    ASSERT_TRUE(fitTensorsOLS(in, r, why)) << why.toStdString();

    int compared = 0, zero = 0;
    for (int z = 0; z < dimZ; ++z)
        for (int y = 0; y < dimY; ++y)
            for (int x = 0; x < dimX; ++x) {
                const qint64 v = x + qint64(dimX) * (y + qint64(dimY) * z);
                const DiagonalizedTensor& t = r.volume->record(x, y, z);
                // The fit works on the logarithm of the signal, so a single sample of 0 or less
                // rules out the whole voxel.
                bool positive = true;
                for (int i = 0; i < n; ++i)
                    positive = positive && data[size_t(v * n + i)] > 0;
                if (!positive) {   // a signal <= 0 gets no tensor
                    EXPECT_FALSE(t.valid());
                    ++zero;
                    continue;
                }
                const std::vector<double>& e = ref[size_t(v)];
                if (t.eigenvalue[2] <= 0.0f)
                    continue;   // dipy clips what is not positive
                ++compared;
                // The tolerance scales with the largest eigenvalue: for 1e-3 it is 2e-6. The floor
                // of 1e-4 keeps it from shrinking to nothing in voxels with almost no diffusion.
                const double scale = std::max(e[0], 1e-4);
                for (int k = 0; k < 3; ++k)
                    EXPECT_NEAR(t.eigenvalue[k], e[size_t(k)], 2e-3 * scale) << "voxel " << v << " eigenvalue " << k;
                // An eigenvector and its opposite are equally right, so the absolute value of the
                // dot product is compared. When the two largest eigenvalues are nearly equal the
                // direction is arbitrary, hence the 5 percent condition.
                const double dot = t.eigenvector[0][0] * e[3] + t.eigenvector[0][1] * e[4] + t.eigenvector[0][2] * e[5];
                if ((e[0] - e[1]) > 0.05 * e[0])   // a defined principal direction
                    EXPECT_GT(std::fabs(dot), 0.999) << "voxel " << v;
                EXPECT_NEAR(TensorVolume::getFA(t.eigenvalue[0], t.eigenvalue[1], t.eigenvalue[2]), e[6], 2e-3)
                    << "voxel " << v;
            }
    // Voxels can be skipped in two places above; without a minimum count the test could pass with
    // hardly a comparison made.
    EXPECT_GT(compared, 500);
    RecordProperty("compared", compared);
    RecordProperty("zero", zero);
}

TEST(TensorFit, RecoversRotatedPhantomTensorsForAnyThreadCount)
{
    const Phantom p;
    // Three tensors: axis-aligned, rotated 30 degrees about z, rotated about x and z.
    const double l[3] = {1.7e-3, 0.5e-3, 0.3e-3};
    // Builds Rz(az) * Rx(ax), so a vector is turned about x first and then about z. The angles are
    // in radians. r has to start at zero because the products are summed into it.
    auto rotation = [](double az, double ax) {
        const double cz = std::cos(az), sz = std::sin(az), cx = std::cos(ax), sx = std::sin(ax);
        const double rz[3][3] = {{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}};
        const double rx[3][3] = {{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}};
        std::array<std::array<double, 3>, 3> r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    r[size_t(i)][size_t(j)] += rz[i][k] * rx[k][j];
        return r;
    };
    const std::array<std::array<std::array<double, 3>, 3>, 3> rotations = {rotation(0, 0), rotation(M_PI / 6, 0),
                                                                            rotation(0.4, 1.1)};
    const int n = 7, voxels = 3;
    std::vector<std::int16_t> samples(size_t(n) * voxels);
    for (int v = 0; v < voxels; ++v) {
        // D = R diag(l) R', so column k of R is the eigenvector for l[k], which the check of the
        // vectors below relies on.
        double d[3][3] = {};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    d[i][j] += rotations[size_t(v)][size_t(i)][size_t(k)] * l[k] * rotations[size_t(v)][size_t(j)][size_t(k)];
        // Volume i of voxel v is stored at i * voxels + v. For the first voxel along x the signal
        // is 20000 * exp(-1.7), about 3653.7, stored as 3654. The 20000 fits into 16 bits and is
        // large enough to keep the effect of rounding small.
        for (int i = 0; i < n; ++i)
            samples[size_t(i) * voxels + size_t(v)] =
                std::int16_t(std::lround(20000.0 * std::exp(-p.b[size_t(i)] * quadratic(d, p.g[size_t(i)]))));
    }
    TensorFitInput in;
    in.dimX = voxels;
    in.dimY = in.dimZ = 1;
    in.gradients = p.g;
    normalizeGradientDirections(in.gradients);
    in.bValues = p.b;
    // The steps are the reverse of the interleaved layout: 1 to the next voxel and voxels to the
    // next volume.
    in.samples = {samples.data(), 1, voxels};   // the DMR layout: one volume after the other
    TensorFitResult one;
    QString why;
    ASSERT_TRUE(fitTensorsOLS(in, one, why)) << why.toStdString();
    for (int v = 0; v < voxels; ++v) {
        const DiagonalizedTensor& t = one.volume->record(v, 0, 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(t.eigenvalue[k], l[k], 2e-6) << "voxel " << v;
            double dot = 0;
            // Sums over the rows of column k of the rotation, the true eigenvector. The sign is
            // free, so the absolute value has to be 1.
            for (int c = 0; c < 3; ++c)
                dot += t.eigenvector[k][c] * rotations[size_t(v)][size_t(c)][size_t(k)];
            EXPECT_NEAR(std::fabs(dot), 1.0, 1e-3) << "voxel " << v << " vector " << k;
        }
    }
    // Slabs on several threads give the very same records.
    in.dimX = 1;
    // Moving the three voxels from x to z leaves their order in memory unchanged, so the same
    // samples serve, but there are now three slices to share among three threads.
    in.dimZ = voxels;
    TensorFitResult many;
    in.threads = 3;
    ASSERT_TRUE(fitTensorsOLS(in, many, why));
    // Compares bytes, not values within a tolerance: the number of threads must not change even
    // the last digit.
    EXPECT_EQ(std::memcmp(many.volume->data.data(), one.volume->data.data(), sizeof(DiagonalizedTensor) * voxels), 0);
}

TEST(TensorFit, VoxelGuardsGiveZeroRecords)
{
    const Phantom p;
    const int n = 7;
    // Reference volume 0; threshold 100. Voxels: reference 100 (not greater), 101,
    // 0 with threshold -1 in a second run, and a zero diffusion-weighted signal.
    const std::vector<std::vector<std::int16_t>> voxels = {
        {100, 50, 50, 50, 50, 50, 50}, {101, 50, 60, 70, 55, 65, 75}, {1000, 300, 400, 0, 350, 360, 370},
        {-5, 50, 60, 70, 55, 65, 75}};
    std::vector<std::int16_t> samples;
    // Each voxel's seven samples are appended as a block, which gives the interleaved layout with
    // steps n and 1.
    for (const auto& v : voxels)
        samples.insert(samples.end(), v.begin(), v.end());
    TensorFitInput in;
    in.dimX = int(voxels.size());
    in.dimY = in.dimZ = 1;
    in.gradients = p.g;
    in.bValues = p.b;
    in.samples = {samples.data(), n, 1};
    // The reference has to be greater than the threshold: 100 fails and 101 passes.
    in.intensityThreshold = 100;
    TensorFitResult r;
    QString why;
    ASSERT_TRUE(fitTensorsOLS(in, r, why));
    EXPECT_FALSE(r.volume->record(0, 0, 0).valid());
    EXPECT_TRUE(r.volume->record(1, 0, 0).valid());
    const DiagonalizedTensor zeros{};
    // Rejected voxels must be zero in every byte, not merely invalid. Voxel 0 fails at the
    // threshold, voxel 2 has a weighted sample of 0, and voxel 3 has a negative reference.
    for (int v : {0, 2, 3})
        EXPECT_EQ(std::memcmp(&r.volume->record(v, 0, 0), &zeros, sizeof zeros), 0) << "voxel " << v;
    // A mask byte 0 skips the voxel.
    const std::uint8_t mask[4] = {1, 0, 1, 1};
    in.mask = mask;
    // Voxel 1 has reference 101 and passed even at threshold 100, so at -1 only its mask byte can
    // be the reason that it has no tensor.
    in.intensityThreshold = -1;
    ASSERT_TRUE(fitTensorsOLS(in, r, why));
    EXPECT_FALSE(r.volume->record(1, 0, 0).valid());
    // Inconsistent input is refused.
    in.gradients[0].x = std::nanf("");
    EXPECT_FALSE(fitTensorsOLS(in, r, why));
    // The direction is made valid again, so the next refusal can only come from having six b
    // values for seven gradients.
    in.gradients[0].x = 0.0f;
    in.bValues.pop_back();
    EXPECT_FALSE(fitTensorsOLS(in, r, why));
}

TEST(TensorFit, LogShowsGradientsDesignAndDecomposition)
{
    const Phantom p;
    // The same signal everywhere is enough here, because the checked lines show the gradients and
    // the design, not the fitted tensor.
    std::vector<std::int16_t> samples(7, 100);
    TensorFitInput in;
    in.dimX = in.dimY = in.dimZ = 1;
    in.gradients = p.g;
    in.bValues = p.b;
    in.samples = {samples.data(), 7, 1};
    TensorFitResult r;
    QString why;
    ASSERT_TRUE(fitTensorsOLS(in, r, why));
    const QStringList& log = r.log;
    // The sum follows the sections of the log: each 7 is a table with one row for each volume or
    // unknown, the 1 is the single row of W, and the other numbers are titles, column heads and
    // blank lines. A changed section shifts every index below.
    ASSERT_EQ(log.size(), 5 + 7 + 3 + 7 + 3 + 7 + 2 + 1 + 2 + 7);
    EXPECT_EQ(log[0], QStringLiteral(" "));
    EXPECT_EQ(log[1], QStringLiteral("DMR-DWI: Estimation of diffusion tensors using ordinary least squares"));
    EXPECT_EQ(log[3], QStringLiteral("Length-normalized gradients (3D aligned coordinate system):"));
    EXPECT_EQ(log[4], QStringLiteral("           X            Y            Z"));
    EXPECT_EQ(log[6], QStringLiteral("    1.000000     0.000000     0.000000"));
    EXPECT_EQ(log[13], QStringLiteral("Design Matrix B:"));
    EXPECT_EQ(log[14], QStringLiteral("C           XX           YY           ZZ           XY           XZ           YZ"));
    EXPECT_EQ(log[15], QStringLiteral("    1.000000     0.000000     0.000000     0.000000     0.000000     0.000000     0.000000"));
    // The row for direction (1, 0, 0) at b 1000: a 1 for the constant, then -b * x * x = -1000
    // under XX, and zeros because y and z are 0.
    EXPECT_EQ(log[16], QStringLiteral("    1.000000 -1000.000000     0.000000     0.000000     0.000000     0.000000     0.000000"));
    EXPECT_EQ(log[23], QStringLiteral("SVD of Design Matrix B:"));
    EXPECT_EQ(log[24], QStringLiteral("U:"));
    EXPECT_EQ(log[33], QStringLiteral("W:"));
    EXPECT_EQ(log[36], QStringLiteral("V:"));
}

TEST(TensorFit, VDWDirectionsPlacedByCodesAndTurnedLikeNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    const std::vector<GradientDirection> g = {{0.6f, 0.0f, 0.8f}, {0.1f, -0.7f, 0.2f}};
    VdwTransformation first, second, other;
    first.Matrix = {0, -1, 0, 1, 0, 0, 0, 0, 1};           // 90 degrees about z
    second.Matrix = {1, 0, 0, 0, 0.6f, -0.8f, 0, 0.8f, 0.6f};   // about x; does not commute with the first
    other.Type = 2;
    other.Matrix = {9, 9, 9, 9, 9, 9, 9, 9, 9};             // not a direction transformation: ignored
    // A code names the axis and sign for one component: 1 and 2 are -x and +x, 3 and 4 are +y and
    // -y, 5 and 6 are +z and -z. With {3, 5, 2} the direction (0.6, 0, 0.8) becomes (0.8, 0.6, 0).
    // Placement comes first, then the transformations in list order, hence M2 @ M1.
    const struct {
        std::array<int, 3> codes;
        std::vector<VdwTransformation> t;
        const char* numpy;   // A and the placement P (rows: target axis)
    } cases[] = {
        {{2, 3, 5}, {}, "A = I; P = I"},
        {{1, 3, 5}, {}, "A = I; P = np.diag([-1., 1, 1])"},
        {{3, 5, 2}, {}, "A = I; P = np.array([[0, 0, 1], [1., 0, 0], [0, 1, 0]])"},
        {{2, 3, 5}, {first, other, second}, "A = M2 @ M1; P = I"},
        {{4, 6, 1}, {first, second}, "A = M2 @ M1; P = np.array([[0, 0, -1], [-1., 0, 0], [0, -1, 0]])"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.numpy);
        // Receives the combined transformation A alone; the placement P goes into the directions
        // but not into this matrix.
        C3dMatrix a;
        const std::vector<GradientDirection> out = gradientsInAnatomicalFrame(g, c.codes, c.t, a);
        const std::vector<double> ref = referenceNumbers(
            QStringLiteral("import numpy as np\nI = np.eye(3)\nM1 = np.array([[0, -1, 0], [1., 0, 0], [0, 0, 1]])\n"
                           "M2 = np.array([[1., 0, 0], [0, 0.6, -0.8], [0, 0.8, 0.6]])\n%1\n"
                           "for g in ([0.6, 0, 0.8], [0.1, -0.7, 0.2]): print(*(A @ P @ np.array(g)))\n"
                           "print(*A.ravel())\n")
                .arg(QLatin1String(c.numpy)));
        // Two directions of three numbers, then the nine elements of A row by row, which is why
        // the matrix starts at index 6.
        ASSERT_EQ(ref.size(), 15u);
        for (size_t i = 0; i < 2; ++i) {
            EXPECT_NEAR(out[i].x, ref[3 * i], 1e-6);
            EXPECT_NEAR(out[i].y, ref[3 * i + 1], 1e-6);
            EXPECT_NEAR(out[i].z, ref[3 * i + 2], 1e-6);
        }
        for (int k = 0; k < 9; ++k)
            EXPECT_NEAR(a(k / 3, k % 3), ref[size_t(6 + k)], 1e-6);
    }
    // Codes are valid when each component gets an axis of its own: 3, 5, 2 stand for y, z and x.
    // Unset codes of 0 are refused.
    EXPECT_TRUE(interpretationCodesValid(3, 5, 2));
    EXPECT_FALSE(interpretationCodesValid(0, 0, 0));
    EXPECT_FALSE(interpretationCodesValid(1, 2, 5));   // two components on the x axis
}
