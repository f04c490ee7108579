/*
 * Accumulates products of voxel derivatives and grey differences over a mask for a least-squares
 * fit, and adds a few small matrix and memory helpers. The public compute functions just choose a
 * Layout; chisq and hessian then hand an add lambda to maskedSums, which walks the voxels of one
 * slice each time sliceSums asks for it. Workers write to separate per-slice arrays, so they share
 * no sums and need no lock. Dividing by the number of masked voxels at the end turns the sums into
 * means.
 */
#include "registration/cost.h"

#include "registration/bspline.h"
#include "registration/records.h"
#include "registration/volumes.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Fixes the meaning of the derivative slots at compile time. Affine uses 13: three shifts, nine
// matrix terms and t. Rotation uses 8: three shifts, three turns, one scale and t.
enum class Layout { Affine, Rotation };

// Derivative vector of one voxel.
template <Layout L>
inline void derivatives(double* J, double x, double y, double z, double gx, double gy, double gz, double t)
{
    J[0] = -gx;
    J[1] = -gy;
    J[2] = -gz;
    if constexpr (L == Layout::Affine) {
        J[3] = x * gx;
        J[4] = y * gx;
        J[5] = z * gx;
        J[6] = x * gy;
        J[7] = y * gy;
        J[8] = z * gy;
        J[9] = x * gz;
        J[10] = y * gz;
        J[11] = z * gz;
        J[12] = t;
    } else {
        // Slots 3..5 are the cross product of position and gradient, slot 6 their dot product. At
        // position (1, 0, 0) with gradient (0, 2, 0), slot 5 is 1 * 2 = 2 and slots 3, 4 and 6 are
        // 0.
        J[3] = y * gz - z * gy;
        J[4] = z * gx - x * gz;
        J[5] = x * gy - y * gx;
        J[6] = x * gx + y * gy + z * gz;
        J[7] = t;
        // chisq reads 13 slots in both layouts, so the spare ones need a defined zero; beta[8..12]
        // then come out as 0.
        for (int k = 8; k < 13; ++k)
            J[k] = 0.0;
    }
}

// Per-slice sums of `Width` values; fn(z, sums) fills one slice. The slices
// are added in slice order.
template <size_t Width, class Fn>
std::array<double, Width> sliceSums(WorkerPool* pool, int nz, Fn fn)
{
    // Allocated before the parallel part, so the vector never moves while workers write into it. A
    // negative nz gives no slices.
    std::vector<std::array<double, Width>> slices(size_t(nz > 0 ? nz : 0));
    registrationParallelFor(pool, long(nz), [&](long first, long end) {
        for (long z = first; z < end; ++z) {
            slices[size_t(z)].fill(0.0);
            fn(z, slices[size_t(z)].data());
        }
    });
    std::array<double, Width> total{};
    for (const auto& s : slices)
        for (size_t k = 0; k < Width; ++k)
            total[k] += s[k];
    return total;
}

// Per-slice sums over the masked voxels: add(i, J, s) with the voxel's index
// and derivative vector; the last of the Width sums counts the voxels.
template <Layout L, size_t Width, class Add>
std::array<double, Width> maskedSums(const unsigned char* t, const unsigned char* m, const float* gx,
                                     const float* gy, const float* gz, int nx, int ny, int nz, double ox, double oy,
                                     double oz, WorkerPool* pool, Add add)
{
    return sliceSums<Width>(pool, nz, [&](long z, double* s) {
        double J[13];
        const double zc = double(z) - oz;
        // Computed from z alone, so slices can run in any order: with nx = 4 and ny = 3, slice 2
        // starts at 24. The cast comes first so that the whole product is made in long.
        long i = long(z) * nx * ny;
        for (long y = 0; y < ny; ++y) {
            const double yc = double(y) - oy;
            // The index advances in the loop header, so voxels skipped by the mask still move it
            // on.
            for (long x = 0; x < nx; ++x, ++i) {
                if (!m[i])
                    continue;
                derivatives<L>(J, double(x) - ox, yc, zc, gx[i], gy[i], gz[i], t[i]);
                add(i, J, s);
                // The last slot is the voxel count, so an add lambda must not write to it.
                s[Width - 1] += 1.0;
            }
        }
    });
}

// Gathers beta and chi in one pass, since both need the same residual. Residuals 3 and -1 over two
// voxels give chi = (9 + 1) / 2 = 5.
template <Layout L>
void chisq(double* beta, const unsigned char* t, const unsigned char* m, const unsigned char* u, const float* gx,
           const float* gy, const float* gz, double* chi, int nx, int ny, int nz, double ox, double oy, double oz,
           WorkerPool* pool)
{
    // Slots 0..12 beta, 13 chi, 14 count.
    const auto sums = maskedSums<L, 15>(t, m, gx, gy, gz, nx, ny, nz, ox, oy, oz, pool,
                                        [&](long i, const double* J, double* s) {
                                            const double d = double(u[i]) - double(t[i]);
                                            for (int k = 0; k < 13; ++k)
                                                s[k] += J[k] * d;
                                            s[13] += d * d;
                                        });
    // An empty mask leaves the count at 0, and the results are then set to 0 instead of dividing
    // by it.
    const double n = sums[14];
    for (int k = 0; k < 13; ++k)
        beta[k] = n > 0.0 ? sums[size_t(k)] / n : 0.0;
    *chi = n > 0.0 ? sums[13] / n : 0.0;
}

template <Layout L>
void hessian(double (*H)[13], const unsigned char* t, const float* gx, const float* gy, const float* gz,
             const unsigned char* m, int nx, int ny, int nz, double ox, double oy, double oz, WorkerPool* pool)
{
    // P is the number of slots in use, and the matrix is symmetric, so the upper triangle is
    // enough: 13 * 14 / 2 = 91 sums for Affine, 8 * 9 / 2 = 36 for Rotation.
    constexpr int P = L == Layout::Affine ? 13 : 8;
    constexpr size_t Upper = size_t(P * (P + 1) / 2);
    const auto sums = maskedSums<L, Upper + 1>(t, m, gx, gy, gz, nx, ny, nz, ox, oy, oz, pool,
                                               [](long, const double* J, double* s) {
                                                   size_t k = 0;
                                                   for (int p = 0; p < P; ++p)
                                                       for (int q = p; q < P; ++q, ++k)
                                                           s[k] += J[p] * J[q];
                                               });
    // Clearing all 13 x 13 entries covers the empty mask below and rows and columns 8..12 of the
    // rotation layout.
    for (int p = 0; p < 13; ++p)
        for (int q = 0; q < 13; ++q)
            H[p][q] = 0.0;
    const double n = sums[Upper];
    if (n <= 0.0)
        return;
    // This walk must visit p and q in the same order as the lambda above, because k is the sole
    // link between a sum and its cell.
    size_t k = 0;
    for (int p = 0; p < P; ++p)
        for (int q = p; q < P; ++q, ++k)
            H[p][q] = H[q][p] = sums[k] / n;
}

} // namespace

// The three volumes have the same type, so swapping two of them compiles silently; keep the order
// test, mask, resampled.
void computeSkewChisq(double* beta, const unsigned char* test, const unsigned char* mask,
                      const unsigned char* resampled, const float* gx, const float* gy, const float* gz, double* chi,
                      int nx, int ny, int nz, double ox, double oy, double oz, WorkerPool* pool)
{
    chisq<Layout::Affine>(beta, test, mask, resampled, gx, gy, gz, chi, nx, ny, nz, ox, oy, oz, pool);
}

void computeRotChisq(double* beta, const unsigned char* test, const unsigned char* mask,
                     const unsigned char* resampled, const float* gx, const float* gy, const float* gz, double* chi,
                     int nx, int ny, int nz, double ox, double oy, double oz, WorkerPool* pool)
{
    chisq<Layout::Rotation>(beta, test, mask, resampled, gx, gy, gz, chi, nx, ny, nz, ox, oy, oz, pool);
}

// Unlike the chi functions, the mask comes after the gradients here.
void computeSkewHessian(double (*H)[13], const unsigned char* test, const float* gx, const float* gy,
                        const float* gz, const unsigned char* mask, int nx, int ny, int nz, double ox, double oy,
                        double oz, WorkerPool* pool)
{
    hessian<Layout::Affine>(H, test, gx, gy, gz, mask, nx, ny, nz, ox, oy, oz, pool);
}

void computeRotHessian(double (*H)[13], const unsigned char* test, const float* gx, const float* gy,
                       const float* gz, const unsigned char* mask, int nx, int ny, int nz, double ox, double oy,
                       double oz, WorkerPool* pool)
{
    hessian<Layout::Rotation>(H, test, gx, gy, gz, mask, nx, ny, nz, ox, oy, oz, pool);
}

// Angles are in radians. With phi = tht = 0 and psi at a quarter turn, the first row of the matrix
// becomes (0, -1, 0) up to rounding.
void eulerRotation(fitRec* fit)
{
    const double cp = std::cos(fit->phi), sp = std::sin(fit->phi);
    const double ct = std::cos(fit->tht), st = std::sin(fit->tht);
    const double cs = std::cos(fit->psi), ss = std::sin(fit->psi);
    const double rx[3][3] = {{1, 0, 0}, {0, cp, -sp}, {0, sp, cp}};
    const double ry[3][3] = {{ct, 0, st}, {0, 1, 0}, {-st, 0, ct}};
    const double rz[3][3] = {{cs, -ss, 0}, {ss, cs, 0}, {0, 0, 1}};
    double xy[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            xy[r][c] = rx[r][0] * ry[0][c] + rx[r][1] * ry[1][c] + rx[r][2] * ry[2][c];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            fit->a[r][c] = xy[r][0] * rz[0][c] + xy[r][1] * rz[1][c] + xy[r][2] * rz[2][c];
}

// Expands the six products of the 3 x 3 determinant. The sign is dropped, so a mirrored matrix
// gives the same value as its unmirrored one; exportSummary takes the logarithm of the result.
double absDeterminant(const double (*a)[3])
{
    return std::fabs(a[0][0] * a[1][1] * a[2][2] + a[1][0] * a[2][1] * a[0][2] + a[0][1] * a[2][0] * a[1][2] -
                     a[2][1] * a[0][0] * a[1][2] - a[2][2] * a[1][0] * a[0][1] - a[2][0] * a[1][1] * a[0][2]);
}

// The gradient array must have three entries. The coefficients pointer comes by value, so the
// caller's copy is not nulled and must not be used afterwards.
void freeTmp(float** gradient, double* coefficients)
{
    for (int k = 2; k >= 0; --k) {
        if (gradient[k]) {
            freeVolF(gradient[k]);
            gradient[k] = nullptr;
        }
    }
    if (coefficients)
        freeVolD(coefficients);
}
