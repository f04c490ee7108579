/*
 * Factors a matrix into U, w and V and uses the factors to solve linear systems. The matrix is
 * first reduced to two diagonals, kept in w and rv1, while the reflections are stored in the
 * matrix itself. These are then unfolded into V and U, and shifted QR sweeps shrink rv1 to
 * nothing, settling one singular value at a time from the last. A solve needs the output of a
 * decomposition that returned 0, with the same m and n.
 */
#include "registration/svd.h"

#include "foundation/feedback.h"

#include <cmath>
#include <cstdlib>

namespace {

inline double withSignOf(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

// The pass with this number gives up before sweeping, so at most 29 shifted sweeps are applied per
// value.
constexpr int kMaxSweeps = 30;

} // namespace

double reg_pythag(double a, double b)
{
    const double A = std::fabs(a), B = std::fabs(b);
    if (A > B)
        return A * std::sqrt(1.0 + (B * B) / (A * A));
    if (B == 0.0)
        return 0.0;
    return B * std::sqrt(1.0 + (A * A) / (B * B));
}

int reg_svdcmp(double* a, long m, long n, double* w, double* v)
{
    // At least one element is requested, because malloc of 0 bytes may return null and would look
    // like a shortage.
    double* rv1 = static_cast<double*>(std::malloc(sizeof(double) * size_t(n > 0 ? n : 1)));
    if (!rv1) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for rv1 in svdcmp"));
        return 1;
    }
    auto A = [&](long i, long j) -> double& { return a[i * n + j]; };
    auto V = [&](long i, long j) -> double& { return v[i * n + j]; };
    double g = 0.0, scale = 0.0, anorm = 0.0;
    long l = 0;
    // Householder reduction to bidiagonal form.
    for (long i = 0; i < n; ++i) {
        l = i + 1;
        // Superdiagonal entry left by the previous row step. For i = 0 both factors are still 0,
        // so rv1[0] is 0, and the splitting search below relies on that.
        rv1[i] = scale * g;
        g = scale = 0.0;
        double s = 0.0;
        if (i < m) {
            for (long k = i; k < m; ++k)
                scale += std::fabs(A(k, i));
            if (scale != 0.0) {
                for (long k = i; k < m; ++k) {
                    A(k, i) /= scale;
                    s += A(k, i) * A(k, i);
                }
                const double f = A(i, i);
                // g gets the sign opposite to f, so f - g adds magnitudes and loses no digits. For
                // a column (3, 4), scale is 7, f is 3/7 and g is -5/7, which makes w[i] = -5; the
                // sign is turned at the end.
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                A(i, i) = f - g;
                for (long j = l; j < n; ++j) {
                    s = 0.0;
                    for (long k = i; k < m; ++k)
                        s += A(k, i) * A(k, j);
                    const double ff = s / h;
                    for (long k = i; k < m; ++k)
                        A(k, j) += ff * A(k, i);
                }
                for (long k = i; k < m; ++k)
                    A(k, i) *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0;
        if (i < m && i != n - 1) {
            for (long k = l; k < n; ++k)
                scale += std::fabs(A(i, k));
            if (scale != 0.0) {
                for (long k = l; k < n; ++k) {
                    A(i, k) /= scale;
                    s += A(i, k) * A(i, k);
                }
                const double f = A(i, l);
                g = -withSignOf(std::sqrt(s), f);
                const double h = f * g - s;
                A(i, l) = f - g;
                // rv1 beyond i serves as scratch here; each entry is overwritten with its real
                // value when i reaches it.
                for (long k = l; k < n; ++k)
                    rv1[k] = A(i, k) / h;
                for (long j = l; j < m; ++j) {
                    s = 0.0;
                    for (long k = l; k < n; ++k)
                        s += A(j, k) * A(i, k);
                    for (long k = l; k < n; ++k)
                        A(j, k) += s * rv1[k];
                }
                for (long k = l; k < n; ++k)
                    A(i, k) *= scale;
            }
        }
        // Yardstick for the tests below: a value that leaves anorm unchanged when added counts as
        // zero.
        anorm = std::fmax(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    // Right-hand transformations.
    for (long i = n - 1; i >= 0; --i) {
        if (i < n - 1) {
            // Built from i = n - 1 downwards, as each step uses the columns of V to its right, and
            // l still holds i + 1 from the step before. Dividing twice instead of by the product
            // guards against underflow.
            if (g != 0.0) {
                for (long j = l; j < n; ++j)
                    V(j, i) = (A(i, j) / A(i, l)) / g;
                for (long j = l; j < n; ++j) {
                    double s = 0.0;
                    for (long k = l; k < n; ++k)
                        s += A(i, k) * V(k, j);
                    for (long k = l; k < n; ++k)
                        V(k, j) += s * V(k, i);
                }
            }
            for (long j = l; j < n; ++j)
                V(i, j) = V(j, i) = 0.0;
        }
        V(i, i) = 1.0;
        g = rv1[i];
        l = i;
    }
    // Left-hand transformations.
    for (long i = (m < n ? m : n) - 1; i >= 0; --i) {
        l = i + 1;
        g = w[i];
        for (long j = l; j < n; ++j)
            A(i, j) = 0.0;
        // A zero w[i] can't be inverted; its column is cleared instead, and the increment below
        // makes it a unit vector.
        if (g != 0.0) {
            g = 1.0 / g;
            for (long j = l; j < n; ++j) {
                double s = 0.0;
                for (long k = l; k < m; ++k)
                    s += A(k, i) * A(k, j);
                const double f = (s / A(i, i)) * g;
                for (long k = i; k < m; ++k)
                    A(k, j) += f * A(k, i);
            }
            for (long j = i; j < m; ++j)
                A(j, i) *= g;
        } else {
            for (long j = i; j < m; ++j)
                A(j, i) = 0.0;
        }
        ++A(i, i);
    }
    // Diagonalisation of the bidiagonal form.
    for (long k = n - 1; k >= 0; --k) {
        for (int its = 1; its <= kMaxSweeps; ++its) {
            bool flag = true;
            long nm = 0;
            for (l = k; l >= 0; --l) {
                nm = l - 1;
                // Looks for the start l of a block that can be treated alone. The zero in rv1[0]
                // ends the search at l = 0 at the latest, before w[nm] would be read at index -1.
                if (std::fabs(rv1[l]) + anorm == anorm) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) + anorm == anorm)
                    break;
            }
            // Here w[nm] is negligible but rv1[l] is not. Rotations between column nm and columns
            // l to k of U move rv1[l] out of the matrix.
            if (flag) {
                double c = 0.0, s = 1.0;
                for (long i = l; i <= k; ++i) {
                    const double f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) + anorm == anorm)
                        break;
                    g = w[i];
                    double h = reg_pythag(f, g);
                    w[i] = h;
                    h = 1.0 / h;
                    c = g * h;
                    s = -f * h;
                    for (long j = 0; j < m; ++j) {
                        const double y = A(j, nm), z = A(j, i);
                        A(j, nm) = y * c + z * s;
                        A(j, i) = z * c - y * s;
                    }
                }
            }
            const double z = w[k];
            // A block of one value has converged. Flipping w[k] together with its column of V
            // keeps the product unchanged.
            if (l == k) {
                if (z < 0.0) {
                    w[k] = -z;
                    for (long j = 0; j < n; ++j)
                        V(j, k) = -V(j, k);
                }
                break;
            }
            if (its == kMaxSweeps) {
                std::free(rv1);
                showWarningMessageBox(
                    QStringLiteral("ERROR - Singular value decomposition iterations do not converge"));
                return 1;
            }
            double x = w[l];
            nm = k - 1;
            double y = w[nm];
            g = rv1[nm];
            double h = rv1[k];
            // Shift taken from the last 2 x 2 corner of the block, which speeds up the decay of
            // rv1[k].
            double f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0 * h * y);
            g = reg_pythag(f, 1.0);
            f = ((x - z) * (x + z) + h * ((y / (f + withSignOf(g, f))) - h)) / x;
            double c = 1.0, s = 1.0;
            // Each step applies one rotation to columns of V and one to columns of U, pushing the
            // unwanted entry down the diagonals until it drops out at k.
            for (long j = l; j <= nm; ++j) {
                const long i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                double zz = reg_pythag(f, h);
                rv1[j] = zz;
                c = f / zz;
                s = h / zz;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                for (long jj = 0; jj < n; ++jj) {
                    const double xx = V(jj, j), zv = V(jj, i);
                    V(jj, j) = xx * c + zv * s;
                    V(jj, i) = zv * c - xx * s;
                }
                zz = reg_pythag(f, h);
                w[j] = zz;
                if (zz != 0.0) {
                    zz = 1.0 / zz;
                    c = f * zz;
                    s = h * zz;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                for (long jj = 0; jj < m; ++jj) {
                    const double yy = A(jj, j), zu = A(jj, i);
                    A(jj, j) = yy * c + zu * s;
                    A(jj, i) = zu * c - yy * s;
                }
            }
            rv1[l] = 0.0;
            rv1[k] = f;
            w[k] = x;
        }
    }
    std::free(rv1);
    return 0;
}

int reg_svbksb(const double* u, const double* w, const double* v, long m, long n, const double* b, double* x)
{
    double* tmp = static_cast<double*>(std::malloc(sizeof(double) * size_t(n > 0 ? n : 1)));
    if (!tmp) {
        showWarningMessageBox(QStringLiteral("ERROR - Not enough memory for tmp in svbksb"));
        return 1;
    }
    for (long j = 0; j < n; ++j) {
        double s = 0.0;
        // Only an exact 0 is skipped, so a caller that wants tiny singular values ignored has to
        // set them to 0 first; 1e-18 would still divide.
        if (w[j] != 0.0) {
            for (long i = 0; i < m; ++i)
                s += u[i * n + j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    // b is no longer read from here on, so x may be the same array as b.
    for (long j = 0; j < n; ++j) {
        double s = 0.0;
        for (long k = 0; k < n; ++k)
            s += v[j * n + k] * tmp[k];
        x[j] = s;
    }
    std::free(tmp);
    return 0;
}
