/*
 * Fits one diffusion tensor per voxel by least squares on the logarithm of the signal.
 * fitTensorsOLS checks its input, builds one design matrix from gradients and b values, decomposes
 * it once, and has fitVoxel solve and diagonalise each voxel against that shared result. The
 * decomposition is only read during the voxel loop, so slabs of z slices can run in parallel with
 * scratch buffers of their own. The fit does not scale directions: they must arrive at unit
 * length, which normalizeGradientDirections provides, and VDW directions must first be turned by
 * gradientsInAnatomicalFrame, whose codes have to satisfy interpretationCodesValid.
 */
#include "diffusion/tensor_fit.h"

#include "document/linked_time_course.h"
#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/numerics/linear_algebra.h"
#include "preprocessing/worker_pool.h"

#include <cmath>
#include <limits>
#include <new>

namespace {

constexpr float kSingularValueCut = 1.0e-13f;   // relative to the largest singular value
// The largest b value a volume without a gradient direction may have: up to
// it the volume is a b = 0 image, as diffusion tools take it.
constexpr float kLargestB0 = 50.0f;

// A 1-based m x n matrix in one block, as the decompositions take it.
struct Matrix1 {
    // Both vectors have one spare element because indices start at 1: row i starts at (i - 1) * n
    // and its first value is at offset 1. For 7 x 7 the last cell is 42 + 7 = 49, so 50 cells are
    // needed. Do not copy a Matrix1: the copied row pointers would still point into the source's
    // cells.
    Matrix1(int m, int n) : cells(size_t(m) * size_t(n) + 1), rows(size_t(m) + 1, nullptr)
    {
        for (int i = 1; i <= m; ++i)
            rows[size_t(i)] = cells.data() + size_t(i - 1) * size_t(n);
    }
    float** p() { return rows.data(); }
    std::vector<float> cells;
    std::vector<float*> rows;
};

QString number(double v)
{
    return QStringLiteral("%1").arg(v, 12, 'f', 6);
}

QString row(const float* values, int count)
{
    QStringList parts;
    for (int i = 0; i < count; ++i)
        parts << number(values[i]);
    return parts.join(QLatin1Char(' '));
}

// One voxel; false when it gets no tensor.
bool fitVoxel(const TensorFitInput& in, qint64 voxel, int n, float** u, float* w, float** v, float* y, float* x,
              float** d, float* eigenvalues, float** e, DiagonalizedTensor& out)
{
    const std::int16_t* s = in.samples.base + voxel * in.samples.voxelStride;
    if (in.mask && in.mask[voxel] == 0)
        return false;
    // The comparison is strict: with a threshold of 100, a reference signal of 100 gives no
    // tensor. The default of -1 lets a signal of 0 through here, but the loop below then rejects
    // it.
    if (!(int(s[qint64(in.referenceVolume) * in.samples.volumeStride]) > in.intensityThreshold))
        return false;
    // One volume with a signal of zero or less discards the whole voxel, since the shared
    // decomposition needs a value for every row.
    for (int i = 0; i < n; ++i) {
        const int signal = s[qint64(i) * in.samples.volumeStride];
        if (signal <= 0)
            return false;   // its logarithm is not finite
        y[i + 1] = float(std::log(double(signal)));
    }
    if (!nr::svbksb(u, w, v, n, 7, y, x))
        return false;
    // The solution follows the column order of the design matrix: x[1] is ln S0 and is not kept,
    // x[2] to x[4] are the diagonal XX, YY, ZZ, and x[5] to x[7] are XY, XZ, YZ. Changing the
    // columns in fitTensorsOLS means changing this mapping too. The matrix is refilled for each
    // voxel because jacobi overwrites it.
    d[1][1] = x[2];
    d[1][2] = d[2][1] = x[5];
    d[1][3] = d[3][1] = x[6];
    d[2][2] = x[3];
    d[2][3] = d[3][2] = x[7];
    d[3][3] = x[4];
    int rotations = 0;
    if (!nr::jacobi(d, 3, eigenvalues, e, &rotations))
        return false;
    // Sorting moves the eigenvectors along with their eigenvalues, which gives the descending
    // order DiagonalizedTensor promises.
    nr::eigsrt(eigenvalues, e, 3);
    for (int c = 0; c < 3; ++c) {
        // The vectors are the columns of e, while the record stores each one as a row, hence the
        // swapped indices.
        for (int r = 0; r < 3; ++r)
            out.eigenvector[c][r] = e[r + 1][c + 1];
        out.eigenvalue[c] = eigenvalues[c + 1];
    }
    return true;
}

}  // namespace

void normalizeGradientDirections(std::vector<GradientDirection>& directions)
{
    for (GradientDirection& g : directions) {
        const double length = std::sqrt(double(g.x) * g.x + double(g.y) * g.y + double(g.z) * g.z);
        // A direction already of unit length to float precision stays as it
        // is: dividing again moves its last bits, and the next estimate on
        // the same table would give other tensors.
        if (std::fabs(length - 1.0) <= 2.0 * double(std::numeric_limits<float>::epsilon()))
            continue;
        // Zero vectors, as b = 0 volumes have, stay as they are instead of being divided by zero.
        // A NaN length fails both tests and is left for fitTensorsOLS to refuse.
        if (length > 1e-7) {
            g.x = float(g.x / length);
            g.y = float(g.y / length);
            g.z = float(g.z / length);
        }
    }
}

bool interpretationCodesValid(int xCode, int yCode, int zCode)
{
    int seen = 0;
    for (int code : {xCode, yCode, zCode}) {
        if (code < 1 || code > 6)
            return false;
        // Codes 1 and 2 set bit 0, 3 and 4 bit 1, 5 and 6 bit 2. So 2, 3, 5 give 1 + 2 + 4 = 7 and
        // pass, while 1, 2, 5 name the first axis twice, give 5 and fail.
        seen |= 1 << ((code - 1) / 2);
    }
    return seen == 7;
}

std::vector<GradientDirection> gradientsInAnatomicalFrame(const std::vector<GradientDirection>& directions,
                                                          const std::array<int, 3>& codes,
                                                          const std::vector<VdwTransformation>& transformations,
                                                          C3dMatrix& matrix)
{
    C3dMatrix a;
    for (const VdwTransformation& t : transformations) {
        if (t.Type != 1)
            continue;
        C3dMatrix m;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                m(r, c) = t.Matrix[size_t(3 * r + c)];
        // Multiplying from the left applies the transformations in list order, the first one
        // first.
        a = m * a;
    }
    matrix = a;
    std::vector<GradientDirection> out(directions.size());
    for (size_t i = 0; i < directions.size(); ++i) {
        const float component[3] = {directions[i].x, directions[i].y, directions[i].z};
        float p[3] = {0, 0, 0};
        for (int k = 0; k < 3; ++k) {
            const int code = codes[size_t(k)];
            // Each pair of codes shares an axis and the code also picks the sign: code 4 for the
            // first component gives axis (4 - 1) / 2 = 1 and negates, so x lands in p[1] as -x.
            // Valid codes fill every element of p exactly once.
            const int axis = (code - 1) / 2;
            const bool negate = code == 1 || code == 4 || code == 6;
            p[axis] = negate ? -component[k] : component[k];
        }
        GradientDirection& g = out[i];
        g.x = a(0, 0) * p[0] + a(0, 1) * p[1] + a(0, 2) * p[2];
        g.y = a(1, 0) * p[0] + a(1, 1) * p[1] + a(1, 2) * p[2];
        g.z = a(2, 0) * p[0] + a(2, 1) * p[1] + a(2, 2) * p[2];
    }
    return out;
}

VDWBox vdwBoxOf(const LinkedTimeCourse& linked)
{
    // The bounds are copied unchecked; VDWBox derives the sizes from them, so start 57, end 177
    // and resolution 2 make 60 voxels.
    VDWBox b;
    b.resolution = linked.VTCResolution;
    b.xStart = linked.VTCXStart;
    b.xEnd = linked.VTCXEnd;
    b.yStart = linked.VTCYStart;
    b.yEnd = linked.VTCYEnd;
    b.zStart = linked.VTCZStart;
    b.zEnd = linked.VTCZEnd;
    return b;
}

bool fitTensorsOLS(const TensorFitInput& in, TensorFitResult& out, QString& why)
{
    const int n = int(in.gradients.size());
    if (n == 0 || in.bValues.size() != size_t(n) || !in.samples.base || in.dimX <= 0 || in.dimY <= 0
        || in.dimZ <= 0 || in.referenceVolume < 0 || in.referenceVolume >= n) {
        why = QStringLiteral("ERROR - The diffusion data and the gradient table do not fit each other.");
        return false;
    }
    for (int i = 0; i < n; ++i) {
        const GradientDirection& g = in.gradients[size_t(i)];
        if (!std::isfinite(g.x) || !std::isfinite(g.y) || !std::isfinite(g.z) || !std::isfinite(in.bValues[size_t(i)])) {
            why = QStringLiteral("ERROR - The gradient table holds a value that is no number (volume %1).").arg(i + 1);
            return false;
        }
        const float b = in.bValues[size_t(i)];
        if (b < 0) {
            why = QStringLiteral("ERROR - The gradient table gives volume %1 a negative b value (%2).").arg(i + 1).arg(b);
            return false;
        }
        // Without a direction the volume's row is that of a b = 0 image: it
        // would be fitted as one. Small b values (up to kLargestB0) are taken
        // as b = 0 images, as scanners record them.
        if (b > kLargestB0 && !(std::sqrt(double(g.x) * g.x + double(g.y) * g.y + double(g.z) * g.z) > 1e-7)) {
            why = QStringLiteral("ERROR - The gradient table gives volume %1 a b value of %2 but no gradient direction.")
                      .arg(i + 1)
                      .arg(b);
            return false;
        }
    }
    QStringList log;
    const QString blank = QStringLiteral(" ");
    log << blank
        << (in.vdwData ? QStringLiteral("VMR-VDW: Estimation of diffusion tensors using ordinary least squares")
                       : QStringLiteral("DMR-DWI: Estimation of diffusion tensors using ordinary least squares"))
        << blank << QStringLiteral("Length-normalized gradients (3D aligned coordinate system):")
        << QStringLiteral("%1 %2 %3").arg(QStringLiteral("X"), 12).arg(QStringLiteral("Y"), 12).arg(QStringLiteral("Z"), 12);
    for (const GradientDirection& g : in.gradients) {
        const float values[3] = {g.x, g.y, g.z};
        log << row(values, 3);
    }

    Matrix1 u(n, 7), v(7, 7);
    std::vector<float> w(8, 0.0f);
    for (int i = 0; i < n; ++i) {
        const GradientDirection& g = in.gradients[size_t(i)];
        const float b = in.bValues[size_t(i)];
        const float q[6] = {g.x * g.x, g.y * g.y, g.z * g.z, g.x * g.y, g.x * g.z, g.y * g.z};
        float* r = u.p()[i + 1];
        // The column of ones carries ln S0. For b = 1000 and g = (0.6, 0.8, 0) the row is 1, -360,
        // -640, 0, -960, 0, 0; the mixed terms are doubled because the symmetric tensor holds each
        // of them twice.
        r[1] = 1.0f;
        r[2] = -b * q[0];
        r[3] = -b * q[1];
        r[4] = -b * q[2];
        for (int k = 0; k < 3; ++k)
            r[5 + k] = float(-2.0 * double(b) * double(q[3 + k]));
    }
    log << blank << QStringLiteral("Design Matrix B:");
    {
        QString head = QStringLiteral("C");
        for (const char* c : {"XX", "YY", "ZZ", "XY", "XZ", "YZ"})
            head += QStringLiteral(" %1").arg(QLatin1String(c), 12);
        log << head;
    }
    // The design has to be logged before svdcmp, which replaces the contents of u with U.
    for (int i = 1; i <= n; ++i)
        log << row(u.p()[i] + 1, 7);

    if (!nr::svdcmp(u.p(), n, 7, w.data(), v.p())) {
        why = QStringLiteral("ERROR - Not enough memory for the estimation of tensors.");
        return false;
    }
    float wmax = 0.0f;
    for (int j = 1; j <= 7; ++j)
        wmax = std::max(wmax, w[size_t(j)]);
    // A singular value set to exactly zero is left out by svbksb instead of being divided by, so a
    // direction the gradients do not determine adds nothing to the solution.
    for (int j = 1; j <= 7; ++j)
        if (w[size_t(j)] < kSingularValueCut * wmax)
            w[size_t(j)] = 0.0f;
    log << blank << QStringLiteral("SVD of Design Matrix B:") << QStringLiteral("U:");
    for (int i = 1; i <= n; ++i)
        log << row(u.p()[i] + 1, 7);
    log << blank << QStringLiteral("W:") << row(w.data() + 1, 7) << blank << QStringLiteral("V:");
    for (int i = 1; i <= 7; ++i)
        log << row(v.p()[i] + 1, 7);

    std::unique_ptr<TensorVolume> volume;
    try {
        volume = std::make_unique<TensorVolume>(in.dimX, in.dimY, in.dimZ, in.voxelSize[0], in.voxelSize[1],
                                                in.voxelSize[2], in.gap[0], in.gap[1], in.gap[2], in.origin[0],
                                                in.origin[1], in.origin[2]);
        TensorVolume& tv = *volume;
        auto slab = [&](int zFirst, int zEnd) {
            // Scratch memory belongs to one slab call, so parallel slabs share only the
            // decomposition and the input, and each writes the records of its own slices.
            std::vector<float> y(size_t(n) + 1), x(8), eigenvalues(4);
            Matrix1 d(3, 3), e(3, 3);
            for (int z = zFirst; z < zEnd; ++z)
                for (int yy = 0; yy < in.dimY; ++yy)
                    for (int xx = 0; xx < in.dimX; ++xx) {
                        // Samples and mask are indexed with x fastest, whereas record() places z
                        // fastest; the two indices are not interchangeable.
                        const qint64 voxel = xx + qint64(in.dimX) * (yy + qint64(in.dimY) * z);
                        DiagonalizedTensor t;
                        if (!fitVoxel(in, voxel, n, u.p(), w.data(), v.p(), y.data(), x.data(), d.p(),
                                      eigenvalues.data(), e.p(), t))
                            t = DiagonalizedTensor{};
                        tv.record(xx, yy, z) = t;
                    }
        };
        if (in.threads <= 1) {
            slab(0, in.dimZ);
        } else {
            // A slice is the smallest piece of work, so 16 threads on 10 slices make a pool of 10.
            WorkerPool pool(std::min(in.threads, in.dimZ));
            pool.run(in.dimZ, slab);
        }
    } catch (const std::bad_alloc&) {
        why = QStringLiteral("ERROR - Not enough memory for the estimation of tensors.");
        return false;
    }
    // The result is handed over only here, so a failed fit leaves `out` untouched.
    out.volume = std::move(volume);
    out.log = std::move(log);
    return true;
}
