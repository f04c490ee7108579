/*
 * Works on small dense matrices held as row-pointer arrays: singular value decomposition with the
 * solving, covariance and inversion that build on it, Gauss-Jordan elimination, Jacobi eigenvalues
 * and plain products. The decomposition first shrinks a tall input by QR, then brings it to
 * bidiagonal form, accumulates the left and right transformations and iterates the superdiagonal
 * away. The decompositions and solvers index from 1, the products at the end from 0, and
 * copy_matrix moves data between the two. A decomposition that runs out of iterations still
 * delivers its result and sets the shared NoConvergenceInSVD, which the next svdcmp call resets,
 * so it has to be read before then.
 */
#include "foundation/numerics/linear_algebra.h"

#include "foundation/feedback.h"
#include "foundation/numerics/float_lanes.h"
#include "foundation/numerics/nr_arrays.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace nr {

namespace {

// Values below this count as zero in the SVD, whatever the matrix norm.
constexpr float kSvdNegligible = 1.0e-6f;
// The limit holds per singular value, not for the whole decomposition. The log text in
// getInverseMatrixUsingSVD spells out the same number, so change both together.
constexpr int kSvdMaxIterations = 100;

// Zero in b counts as positive. Callers negate the result to get g with the sign opposite to f, so
// f - g adds magnitudes instead of cancelling: f = 3 and a root of 5 give g = -5 and f - g = 8.
inline float signOf(float a, float b) { return b >= 0.0f ? std::fabs(a) : -std::fabs(a); }

using nr::lanes::Lanes;
using nr::lanes::load;
using nr::lanes::store;

// s[j] += x * row[j] for j = lo..hi.
inline void accumulateScaled(float* s, float x, const float* row, int lo, int hi)
{
    const Lanes xv = {x, x, x, x};
    int j = lo;
    // hi is inclusive, so a block of four fits while j + 3 <= hi. For lo = 2 and hi = 8 one block
    // covers 2..5 and the tail loop does 6, 7 and 8; with lo > hi neither loop runs, which the
    // callers use at the last column.
    for (; j + 3 <= hi; j += 4)
        store(s + j, load(s + j) + xv * load(row + j));
    for (; j <= hi; ++j)
        s[j] += x * row[j];
}

// row[j] += f[j] * x for j = lo..hi.
inline void addScaledBy(float* row, const float* f, float x, int lo, int hi)
{
    const Lanes xv = {x, x, x, x};
    int j = lo;
    for (; j + 3 <= hi; j += 4)
        store(row + j, load(row + j) + load(f + j) * xv);
    for (; j <= hi; ++j)
        row[j] += f[j] * x;
}

// The loops below sweep along rows: for each column j the same products are
// summed in the same order as column by column, so the results are the same
// to the bit; `work` holds one value per column.

// Householder reduction of a[1..m][1..n] to bidiagonal form; w gets the
// diagonal, rv1 the superdiagonal. Returns the norm estimate.
float bidiagonalize(float** a, int m, int n, float w[], float rv1[], float work[])
{
    // g and scale carry the row reflection of step i into step i + 1, where their product becomes
    // rv1[i + 1]. Both start at zero, so rv1[1] is zero, and diagonalize relies on that to stop
    // its search.
    float g = 0.0f, scale = 0.0f, anorm = 0.0f;
    // Step i clears column i below the diagonal with a reflection from the left, then row i beyond
    // the superdiagonal with one from the right. The reflection vectors stay in the cleared places
    // of a, where the accumulate functions read them.
    for (int i = 1; i <= n; ++i) {
        const int l = i + 1;
        rv1[i] = scale * g;
        g = scale = 0.0f;
        float s = 0.0f;
        if (i <= m) {
            for (int k = i; k <= m; ++k)
                scale += std::fabs(a[k][i]);
            // Dividing by the sum of magnitudes keeps the squares in s from overflowing or
            // vanishing. A zero sum means there is nothing to reflect; g stays zero and so does
            // w[i].
            if (scale != 0.0f) {
                for (int k = i; k <= m; ++k) {
                    a[k][i] /= scale;
                    s += a[k][i] * a[k][i];
                }
                // Example with the column (3, 4): scale = 7, s = 25/49, f = 3/7, g = -5/7 and h =
                // -40/49. The diagonal entry becomes 8/7, and w[i] = 7 * -5/7 = -5, the negated
                // column length.
                float f = a[i][i];
                g = -signOf(std::sqrt(s), f);
                const float h = f * g - s;
                a[i][i] = f - g;
                for (int j = l; j <= n; ++j)
                    work[j] = 0.0f;
                // Gathers in work[j] the dot product of column i with every later column j, row by
                // row. All sums must be complete before the update below changes the rows.
                for (int k = i; k <= m; ++k)
                    accumulateScaled(work, a[k][i], a[k], l, n);
                for (int j = l; j <= n; ++j)
                    work[j] = work[j] / h;
                for (int k = i; k <= m; ++k)
                    addScaledBy(a[k], work, a[k][i], l, n);
                // The update needs the scaled vector, so the scale goes back in only now.
                // accumulateLeft expects the unscaled vector, to match w[i].
                for (int k = i; k <= m; ++k)
                    a[k][i] *= scale;
            }
        }
        w[i] = scale * g;
        g = s = scale = 0.0f;
        // At i == n no superdiagonal is left. For i > m there is no such row, and w[i] has just
        // become zero.
        if (i <= m && i != n) {
            for (int k = l; k <= n; ++k)
                scale += std::fabs(a[i][k]);
            if (scale != 0.0f) {
                for (int k = l; k <= n; ++k) {
                    a[i][k] /= scale;
                    s += a[i][k] * a[i][k];
                }
                const float f = a[i][l];
                g = -signOf(std::sqrt(s), f);
                const float h = f * g - s;
                a[i][l] = f - g;
                // The part of rv1 from l on serves as scratch for the vector divided by h. That is
                // harmless to the result because rv1[i] is assigned at the start of its own step,
                // after this use.
                for (int k = l; k <= n; ++k)
                    rv1[k] = a[i][k] / h;
                for (int j = l; j <= m; ++j) {
                    s = 0.0f;
                    for (int k = l; k <= n; ++k)
                        s += a[j][k] * a[i][k];
                    addScaledBy(a[j], rv1, s, l, n);
                }
                for (int k = l; k <= n; ++k)
                    a[i][k] *= scale;
            }
        }
        anorm = std::fmax(anorm, std::fabs(w[i]) + std::fabs(rv1[i]));
    }
    return anorm;
}

// Accumulates the right-hand transformations into v.
void accumulateRight(float** a, int n, const float rv1[], float** v, float work[])
{
    float g = 0.0f;
    int l = n + 1;
    // Runs from the last row upwards, so the part of v below and right of i is already finished
    // when reflection i is applied to it. On entry g is rv1[i + 1] and l is i + 1, both left by
    // the previous pass; at i = n there is no reflection and v starts from a single 1.
    for (int i = n; i >= 1; --i) {
        if (i < n) {
            if (g != 0.0f) {
                // Column i of v temporarily holds the row vector divided by a[i][l] * g.
                // Multiplied by the vector still stored in a, this gives the reflection term, with
                // the scale used in bidiagonalize cancelled out.
                for (int j = l; j <= n; ++j)
                    v[j][i] = (a[i][j] / a[i][l]) / g;  // two divisions avoid a possible underflow
                for (int j = l; j <= n; ++j)
                    work[j] = 0.0f;
                for (int k = l; k <= n; ++k)
                    accumulateScaled(work, a[i][k], v[k], l, n);
                for (int k = l; k <= n; ++k)
                    addScaledBy(v[k], work, v[k][i], l, n);
            }
            // Clears row and column i outside the diagonal, including the scratch values in
            // v[j][i], so this must follow the update above.
            for (int j = l; j <= n; ++j)
                v[i][j] = v[j][i] = 0.0f;
        }
        v[i][i] = 1.0f;
        g = rv1[i];
        l = i;
    }
}

// Accumulates the left-hand transformations into a (U).
void accumulateLeft(float** a, int m, int n, const float w[], float work[])
{
    // Only the first min(m, n) columns have a left reflection. As on the right side, going
    // backwards means each reflection meets an already accumulated block.
    for (int i = std::min(m, n); i >= 1; --i) {
        const int l = i + 1;
        float g = w[i];
        // This wipes the row vectors that accumulateRight reads from a, so that function must have
        // run before.
        for (int j = l; j <= n; ++j)
            a[i][j] = 0.0f;
        if (g != 0.0f) {
            g = 1.0f / g;
            for (int j = l; j <= n; ++j)
                work[j] = 0.0f;
            // The sums start at row l because row i right of the diagonal has just been zeroed and
            // would add nothing. The update below starts at row i, since the reflection does
            // change that row.
            for (int k = l; k <= m; ++k)
                accumulateScaled(work, a[k][i], a[k], l, n);
            for (int j = l; j <= n; ++j)
                work[j] = (work[j] / a[i][i]) * g;
            for (int k = i; k <= m; ++k)
                addScaledBy(a[k], work, a[k][i], l, n);
            // Column i of the reflection is the stored vector over w[i], plus 1 on the diagonal,
            // added below. For the column (3, 4) the stored vector is (8, 4) and w[i] = -5: (-1.6,
            // -0.8) becomes (-0.6, -0.8), which is a unit vector.
            for (int j = i; j <= m; ++j)
                a[j][i] *= g;
        } else {
            // No reflection was made for this column, so with the 1 added below it becomes a
            // column of the identity.
            for (int j = i; j <= m; ++j)
                a[j][i] = 0.0f;
        }
        ++a[i][i];
    }
}

// The columns of a 1-based matrix as the QR steps turn them, in place.
class MatrixColumns
{
public:
    // Keeps only the caller's row pointers, so rotations land in that matrix directly and need no
    // copying back. It offers the same rotate and negate as ContiguousColumns, because diagonalize
    // is instantiated with both.
    MatrixColumns(float** x, int rows) : m_x(x), m_rows(rows) {}
    void rotate(int c1, int c2, float c, float s)
    {
        for (int j = 1; j <= m_rows; ++j) {
            // Both old values are read before either is written, since each new value depends on
            // both.
            const float y = m_x[j][c1];
            const float z = m_x[j][c2];
            m_x[j][c1] = y * c + z * s;
            m_x[j][c2] = z * c - y * s;
        }
    }
    void negate(int k)
    {
        for (int j = 1; j <= m_rows; ++j)
            m_x[j][k] = -m_x[j][k];
    }

private:
    float** m_x;
    int m_rows;
};

// The same columns copied out one after the other (padded with zeros to a
// multiple of 4 rows), so that a rotation runs over contiguous values; the
// same operations on each value, so the result is the same to the bit.
class ContiguousColumns
{
public:
    // Rounds the column length up to a multiple of 4: 5 rows give (5 + 3) & ~3 = 8, and 8 rows
    // stay 8.
    ContiguousColumns(float** x, int rows, int cols) : m_rows(rows), m_cols(cols), m_ld((rows + 3) & ~3)
    {
        // calloc supplies the zeros of the padding. If it fails the object holds no data, and
        // allocated() must be checked before any other call.
        m_data = static_cast<float*>(std::calloc(std::size_t(m_ld) * std::size_t(cols), sizeof(float)));
        if (!m_data)
            return;
        for (int j = 1; j <= rows; ++j)
            for (int k = 1; k <= cols; ++k)
                column(k)[j - 1] = x[j][k];
    }
    ~ContiguousColumns() { std::free(m_data); }
    // The object owns its block; a copy would free it a second time.
    ContiguousColumns(const ContiguousColumns&) = delete;
    ContiguousColumns& operator=(const ContiguousColumns&) = delete;

    bool allocated() const { return m_data != nullptr; }
    void rotate(int c1, int c2, float c, float s)
    {
        float* p = column(c1);
        float* q = column(c2);
        const Lanes cv = {c, c, c, c}, sv = {s, s, s, s};
        // Runs over the padding too, where zeros turn into zeros, so no tail loop is needed.
        for (int r = 0; r < m_ld; r += 4) {
            const Lanes y = load(p + r);
            const Lanes z = load(q + r);
            store(p + r, y * cv + z * sv);
            store(q + r, z * cv - y * sv);
        }
    }
    void negate(int k)
    {
        float* p = column(k);
        for (int r = 0; r < m_rows; ++r)
            p[r] = -p[r];
    }
    // Until this call the rotations exist only in the copy, and x still holds the values from
    // before.
    void copyTo(float** x) const
    {
        for (int j = 1; j <= m_rows; ++j)
            for (int k = 1; k <= m_cols; ++k)
                x[j][k] = m_data[std::size_t(k - 1) * m_ld + (j - 1)];
    }

private:
    // k counts from 1 while rows inside the column count from 0: with m_ld = 8, x[3][2] sits at 8
    // + 2 = 10.
    float* column(int k) { return m_data + std::size_t(k - 1) * m_ld; }

    int m_rows, m_cols, m_ld;
    float* m_data = nullptr;
};

// Diagonalises the bidiagonal form by implicit shifted QR steps; the
// rotations go to the columns of U (a) and V (v).
template <typename Columns>
void diagonalize(Columns& a, int n, float w[], float rv1[], Columns& v)
{
    // Settles the singular values from the last to the first. Each pass of the inner loop finds
    // the independent block l..k that ends at k and applies one QR step to it, until the block has
    // shrunk to k alone.
    for (int k = n; k >= 1; --k) {
        for (int its = 1; its <= kSvdMaxIterations; ++its) {
            bool flag = true;
            int l = k;
            int nm = 0;
            for (; l >= 1; --l) {  // rv1[1] is always zero, so the loop stops at l = 1
                nm = l - 1;
                // rv1[l] must be tested before w[nm]: at l = 1 this break keeps w[0], which lies
                // outside the array, from being read. Leaving here means the block already starts
                // cleanly at l.
                if (std::fabs(rv1[l]) < kSvdNegligible) {
                    flag = false;
                    break;
                }
                if (std::fabs(w[nm]) < kSvdNegligible)
                    break;
            }
            if (flag) {  // cancel rv1[l] when w[l-1] is negligible
                // With c = 0 and s = 1 the first pass moves rv1[l] into f and sets it to zero.
                // Each rotation of columns nm and i then pushes the remainder one place further,
                // until it is negligible or k is reached.
                float c = 0.0f, s = 1.0f;
                for (int i = l; i <= k; ++i) {
                    const float f = s * rv1[i];
                    rv1[i] = c * rv1[i];
                    if (std::fabs(f) < kSvdNegligible)
                        break;
                    const float g = w[i];
                    float h = pythag(f, g);
                    w[i] = h;
                    h = 1.0f / h;
                    c = g * h;
                    s = -f * h;
                    a.rotate(nm, i, c, s);
                }
            }
            float z = w[k];
            if (l == k) {  // converged
                // Singular values are delivered non-negative. Flipping the sign of column k of V
                // together with w[k] leaves the product U W V^T unchanged.
                if (z < 0.0f) {
                    w[k] = -z;
                    v.negate(k);
                }
                break;
            }
            // The loop ends after this step and work goes on with the next k, so w[k] may be left
            // unconverged and without the sign correction above.
            if (its == kSvdMaxIterations)
                NoConvergenceInSVD = 1;  // the shift below is still applied
            float x = w[l];
            nm = k - 1;
            float y = w[nm];
            float g = rv1[nm];
            float h = rv1[k];
            // Derives the shift from the last two diagonal and superdiagonal values of the block.
            // Values near a singular value make rv1[k] shrink quickly from step to step.
            float f = ((y - z) * (y + z) + (g - h) * (g + h)) / (2.0f * h * y);
            g = pythag(f, 1.0f);
            f = ((x - z) * (x + z) + h * ((y / (f + signOf(g, f))) - h)) / x;
            float c = 1.0f, s = 1.0f;
            // Chases the disturbance caused by the shift down the block. The first rotation of
            // each pass acts on V and creates a value below the diagonal; the second acts on U,
            // removes it and moves the disturbance to the next superdiagonal place.
            for (int j = l; j <= nm; ++j) {
                const int i = j + 1;
                g = rv1[i];
                y = w[i];
                h = s * g;
                g = c * g;
                z = pythag(f, h);
                rv1[j] = z;
                c = f / z;
                s = h / z;
                f = x * c + g * s;
                g = g * c - x * s;
                h = y * s;
                y *= c;
                v.rotate(j, i, c, s);
                z = pythag(f, h);
                w[j] = z;
                // With z zero both inputs are zero and any rotation fits, so c and s simply keep
                // the values of the V rotation.
                if (z != 0.0f) {
                    z = 1.0f / z;
                    c = f * z;
                    s = h * z;
                }
                f = c * g + s * y;
                x = c * y - s * g;
                a.rotate(j, i, c, s);
            }
            // The block's leading superdiagonal entry is zero again. f and x hold the last
            // superdiagonal and diagonal values, which the loop did not store.
            rv1[l] = 0.0f;
            rv1[k] = f;
            w[k] = x;
        }
    }
}

// c_j -= tau (h . c_j) h for each of the columns c_j, over count values
// (a multiple of 4); four columns at a time share the loads of h.
inline void reflectColumns(const float* h, float tau, float* const* cols, int ncols, int count)
{
    // Each column needs two passes, because its full dot product with h must be known before any
    // of its values change. With ncols = 0, as for the last reflector in factor, nothing happens.
    int j = 0;
    for (; j + 4 <= ncols; j += 4) {
        float* c0 = cols[j];
        float* c1 = cols[j + 1];
        float* c2 = cols[j + 2];
        float* c3 = cols[j + 3];
        Lanes s0 = {0.0f, 0.0f, 0.0f, 0.0f}, s1 = s0, s2 = s0, s3 = s0;
        for (int k = 0; k < count; k += 4) {
            const Lanes x = load(h + k);
            s0 += x * load(c0 + k);
            s1 += x * load(c1 + k);
            s2 += x * load(c2 + k);
            s3 += x * load(c3 + k);
        }
        // The lanes are added in the same pairs as in the single-column loop below, so both paths
        // sum a column in the same order. Keep the two alike.
        const float f0 = tau * ((s0[0] + s0[1]) + (s0[2] + s0[3]));
        const float f1 = tau * ((s1[0] + s1[1]) + (s1[2] + s1[3]));
        const float f2 = tau * ((s2[0] + s2[1]) + (s2[2] + s2[3]));
        const float f3 = tau * ((s3[0] + s3[1]) + (s3[2] + s3[3]));
        const Lanes g0 = {f0, f0, f0, f0}, g1 = {f1, f1, f1, f1}, g2 = {f2, f2, f2, f2}, g3 = {f3, f3, f3, f3};
        for (int k = 0; k < count; k += 4) {
            const Lanes x = load(h + k);
            store(c0 + k, load(c0 + k) - g0 * x);
            store(c1 + k, load(c1 + k) - g1 * x);
            store(c2 + k, load(c2 + k) - g2 * x);
            store(c3 + k, load(c3 + k) - g3 * x);
        }
    }
    // Takes the columns left over from the groups of four: of 6 columns, the last 2.
    for (; j < ncols; ++j) {
        float* c = cols[j];
        Lanes s0 = {0.0f, 0.0f, 0.0f, 0.0f};
        for (int k = 0; k < count; k += 4)
            s0 += load(h + k) * load(c + k);
        const float f = tau * ((s0[0] + s0[1]) + (s0[2] + s0[3]));
        const Lanes g = {f, f, f, f};
        for (int k = 0; k < count; k += 4)
            store(c + k, load(c + k) - g * load(h + k));
    }
}

// Householder QR of a tall a[1..m][1..n] (m >= n) in column-major work
// arrays whose columns are padded with zeros to a multiple of 4 rows. The
// reflector H_i = I - tau_i h_i h_i^T has h_i zero above row i and h_i[i] = 1.
class TallQr
{
public:
    // Any of the four allocations may fail on its own, so allocated() must be checked before
    // factor or applyQ. The zeros matter: they pad the columns, form the empty top of each
    // reflector and mark skipped reflectors with tau 0.
    TallQr(int m, int n) : m_m(m), m_n(n), m_ld((m + 3) & ~3)
    {
        const std::size_t count = std::size_t(m_ld) * std::size_t(n);
        m_cols = static_cast<float*>(std::calloc(count, sizeof(float)));
        m_reflectors = static_cast<float*>(std::calloc(count, sizeof(float)));
        m_tau = static_cast<float*>(std::calloc(std::size_t(n), sizeof(float)));
        // Scratch list of column addresses, filled anew before each reflectColumns call in factor
        // and applyQ.
        m_columnStarts = static_cast<float**>(std::calloc(std::size_t(n), sizeof(float*)));
    }
    ~TallQr()
    {
        std::free(m_cols);
        std::free(m_reflectors);
        std::free(m_tau);
        std::free(m_columnStarts);
    }
    TallQr(const TallQr&) = delete;
    TallQr& operator=(const TallQr&) = delete;

    bool allocated() const { return m_cols && m_reflectors && m_tau && m_columnStarts; }

    // Factors a and leaves R in a[1..n][1..n]; the rows below are not touched.
    void factor(float** a)
    {
        // From here on the work happens in the column-major copy, which leaves a free to receive R
        // column by column.
        for (int i = 1; i <= m_m; ++i)
            for (int j = 1; j <= m_n; ++j)
                m_cols[std::size_t(j - 1) * m_ld + (i - 1)] = a[i][j];
        for (int i = 0; i < m_n; ++i) {
            float* col = column(i);
            // Squares of float values fit in double without overflow, so the scaling done in
            // bidiagonalize is not needed here.
            const double alpha = col[i];
            double sigma = 0.0;
            for (int k = i + 1; k < m_m; ++k)
                sigma += double(col[k]) * double(col[k]);
            float diagonal = col[i];
            if (sigma != 0.0) {  // otherwise H_i = I (tau 0)
                const double norm = std::sqrt(alpha * alpha + sigma);
                // beta takes the sign opposite to alpha, so alpha - beta does not cancel. For the
                // column (3, 4): sigma = 16, beta = -5, scale = 1/8, h = (1, 0.5) and tau = -8 /
                // -5 = 1.6, which maps the column to (-5, 0).
                const double beta = alpha >= 0.0 ? -norm : norm;
                const double scale = 1.0 / (alpha - beta);
                float* h = reflector(i);
                h[i] = 1.0f;
                for (int k = i + 1; k < m_m; ++k)
                    h[k] = float(double(col[k]) * scale);
                m_tau[i] = float((beta - alpha) / beta);
                diagonal = float(beta);
                // Starting at a multiple of 4 keeps the length m_ld - first a multiple of 4, as
                // reflectColumns requires. For i = 6 it starts at row 4; h is zero in rows 4 and
                // 5, so those rows keep their values.
                const int first = i & ~3;
                for (int j = i + 1; j < m_n; ++j)
                    m_columnStarts[j - i - 1] = column(j) + first;
                reflectColumns(h + first, m_tau[i], m_columnStarts, m_n - i - 1, m_ld - first);
            }
            // The rows above i were finished by the earlier reflectors. The diagonal comes from
            // its own variable, as the reflector is not applied to column i itself.
            for (int r = 0; r < i; ++r)
                a[r + 1][i + 1] = col[r];
            a[i + 1][i + 1] = diagonal;
            for (int r = i + 1; r < m_n; ++r)
                a[r + 1][i + 1] = 0.0f;
        }
    }

    // a[1..m][1..n] = Q [a[1..n][1..n]; 0].
    void applyQ(float** a)
    {
        // Reuses the column storage, whose old contents are no longer needed: R went to a and the
        // reflectors have their own array. The zero fill extends the n x n input to m rows.
        for (int j = 0; j < m_n; ++j) {
            float* col = column(j);
            std::fill(col, col + m_ld, 0.0f);
            for (int r = 0; r < m_n; ++r)
                col[r] = a[r + 1][j + 1];
        }
        // Q is the product H_1 ... H_n, so the last reflector has to act first.
        for (int i = m_n - 1; i >= 0; --i) {
            if (m_tau[i] == 0.0f)
                continue;
            const int first = i & ~3;
            for (int j = 0; j < m_n; ++j)
                m_columnStarts[j] = column(j) + first;
            reflectColumns(reflector(i) + first, m_tau[i], m_columnStarts, m_n, m_ld - first);
        }
        for (int r = 1; r <= m_m; ++r)
            for (int j = 1; j <= m_n; ++j)
                a[r][j] = m_cols[std::size_t(j - 1) * m_ld + (r - 1)];
    }

private:
    float* column(int j) { return m_cols + std::size_t(j) * m_ld; }
    float* reflector(int i) { return m_reflectors + std::size_t(i) * m_ld; }

    int m_m, m_n, m_ld;
    float* m_cols = nullptr;
    float* m_reflectors = nullptr;
    float* m_tau = nullptr;
    float** m_columnStarts = nullptr;
};

void svdBidiagonal(float** a, int m, int n, float w[], float rv1[], float** v, float work[])
{
    bidiagonalize(a, m, n, w, rv1, work);
    // accumulateRight must come before accumulateLeft, which overwrites the row vectors, and both
    // must precede diagonalize, which changes w and rv1.
    accumulateRight(a, n, rv1, v, work);
    accumulateLeft(a, m, n, w, work);
    ContiguousColumns u(a, m, n), vc(v, n, n);
    // Both copies are needed, as diagonalize takes one column type for U and V. If either
    // allocation failed, a and v are still as accumulated and are rotated in place.
    if (u.allocated() && vc.allocated()) {
        diagonalize(u, n, w, rv1, vc);
        u.copyTo(a);
        vc.copyTo(v);
    } else {
        MatrixColumns ua(a, m), va(v, n);
        diagonalize(ua, n, w, rv1, va);
    }
}

}  // namespace

float pythag(float a, float b)
{
    // Computes sqrt(a^2 + b^2) by factoring out the larger magnitude, so that only a ratio of at
    // most 1 is squared. For 3 and 4: r = 0.75 and 4 * sqrt(1.5625) = 5.
    const float absa = std::fabs(a);
    const float absb = std::fabs(b);
    if (absa > absb) {
        const float r = absb / absa;
        return float(absa * std::sqrt(1.0 + double(r * r)));
    }
    // Reached with absb at least as large as absa, so zero here means both are zero and the ratio
    // below would be 0/0.
    if (absb == 0.0f)
        return 0.0f;
    const float r = absa / absb;
    return float(absb * std::sqrt(1.0 + double(r * r)));
}

bool svdcmp(float** a, int m, int n, float w[], float** v)
{
    // Cleared on each call; diagonalize sets it. The return value reports only whether the scratch
    // vectors could be allocated, so callers must check this flag for convergence. The singular
    // values in w are not sorted.
    NoConvergenceInSVD = 0;
    float* rv1 = vector(1, n);
    float* work = vector(1, n);
    if (!rv1 || !work) {
        free_vector(rv1, 1, n);
        free_vector(work, 1, n);
        return false;
    }
    // A tall matrix is first reduced to its n x n triangle R = Q^T a; the
    // SVD of R gives w and V, and U = Q U_R. Without room for the work
    // arrays the decomposition runs on a itself.
    bool reduced = false;
    // For n = 3 the QR route starts at m = 6. With fewer rows the extra factorisation is skipped.
    if (n >= 1 && m >= 2 * n) {
        TallQr qr(m, n);
        if (qr.allocated()) {
            qr.factor(a);
            // Only the top n x n part of a takes part here: it holds R on entry and U_R
            // afterwards. applyQ then writes all m rows, so the three calls must stay in this
            // order.
            svdBidiagonal(a, n, n, w, rv1, v, work);
            qr.applyQ(a);
            reduced = true;
        }
    }
    if (!reduced)
        svdBidiagonal(a, m, n, w, rv1, v, work);
    free_vector(rv1, 1, n);
    free_vector(work, 1, n);
    return true;
}

bool svbksb(float** u, float w[], float** v, int m, int n, float b[], float x[])
{
    float* tmp = vector(1, n);
    if (!tmp)
        return false;
    for (int j = 1; j <= n; ++j) {
        float s = 0.0f;
        // A zero in w drops that component instead of dividing by it. The test is exact, so a
        // caller who wants tiny singular values ignored has to set them to zero beforehand.
        if (w[j] != 0.0f) {
            for (int i = 1; i <= m; ++i)
                s += u[i][j] * b[i];
            s /= w[j];
        }
        tmp[j] = s;
    }
    // Multiplies by V to get x = V diag(1/w) U^T b. b is no longer read at this point.
    for (int j = 1; j <= n; ++j) {
        float s = 0.0f;
        for (int jj = 1; jj <= n; ++jj)
            s += v[j][jj] * tmp[jj];
        x[j] = s;
    }
    free_vector(tmp, 1, n);
    return true;
}

bool svdvar(float** v, int ma, float w[], float** cvm)
{
    float* wti = vector(1, ma);
    if (!wti)
        return false;
    // A zero singular value adds nothing to the covariance instead of an infinite term; w = 2
    // gives a weight of 0.25.
    for (int i = 1; i <= ma; ++i)
        wti[i] = w[i] != 0.0f ? 1.0f / (w[i] * w[i]) : 0.0f;
    // The result V diag(1/w^2) V^T is symmetric, so only the lower triangle is computed and then
    // mirrored.
    for (int i = 1; i <= ma; ++i) {
        for (int j = 1; j <= i; ++j) {
            float sum = 0.0f;
            for (int k = 1; k <= ma; ++k)
                sum += v[i][k] * v[j][k] * wti[k];
            cvm[j][i] = cvm[i][j] = sum;
        }
    }
    free_vector(wti, 1, ma);
    return true;
}

int getInverseMatrixUsingSVD(float** a, float** ainv, int n)
{
    // u, v and w count from 1 for svdcmp; u0, v0, ut and w0 hold the same data counted from 0 for
    // the product functions.
    float** u = matrix(1, n, 1, n);
    float** v = matrix(1, n, 1, n);
    float* w = vector(1, n);
    float** u0 = matrix(0, n - 1, 0, n - 1);
    float** v0 = matrix(0, n - 1, 0, n - 1);
    float** ut = matrix(0, n - 1, 0, n - 1);
    float* w0 = vector(0, n - 1);
    const auto freeAll = [&] {
        free_matrix(u, 1, n, 1, n);
        free_matrix(v, 1, n, 1, n);
        free_vector(w, 1, n);
        free_matrix(u0, 0, n - 1, 0, n - 1);
        free_matrix(v0, 0, n - 1, 0, n - 1);
        free_matrix(ut, 0, n - 1, 0, n - 1);
        free_vector(w0, 0, n - 1);
    };
    if (!u || !v || !w || !u0 || !v0 || !ut || !w0) {
        freeAll();
        return 0;
    }

    // svdcmp overwrites its input, so it works on a copy and a stays unchanged. Mode 2 shifts from
    // 0-based to 1-based.
    copy_matrix(a, u, n, n, 2);
    if (!svdcmp(u, n, n, w, v)) {
        freeAll();
        return 0;
    }
    if (NoConvergenceInSVD) {
        for (int i = 1; i <= n; ++i)
            w[i] = std::fabs(w[i]);
    }
    float wmax = 0.0f;
    for (int i = 1; i <= n; ++i)
        wmax = std::max(wmax, w[i]);
    // The limit is relative to the largest singular value: wmax = 2 gives 2e-6.
    const float threshold = float(1.0e-6 * double(wmax));
    bool isSingular = false;
    for (int i = 1; i <= n; ++i) {
        // From here on w holds reciprocals, with 0 for dropped directions, and the log below
        // prints these rather than the singular values.
        if (w[i] < threshold) {
            w[i] = 0.0f;
            isSingular = true;
        } else {
            w[i] = 1.0f / w[i];
        }
    }
    // Only informs the user; the calculation goes on and ainv receives the pseudo-inverse built
    // from the remaining directions.
    if (isSingular)
        showInfoMessageBox(QStringLiteral("INFO - A matrix has been inverted which is (close to) singular. For "
                                          "details, inspect the Log tab in the sidebar."));

    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Matrix inversion using Singular Value Decomposition (SVD)"));
    if (NoConvergenceInSVD)
        appendLogLine(QStringLiteral("// SVD: No convergence reached in 100 iterations !"));
    appendLogLine(QStringLiteral("// SVD: Check for singular matrix using values of diagonal elements of matrix \"w\" "));
    appendLogLine(QStringLiteral("// SVD: Matrix \"w\" - zero values indicate reduced dimensionality: "));
    for (int i = 1; i <= n; ++i)
        appendLogLine(QStringLiteral("// %1:  %2").arg(i).arg(QString::number(w[i], 'g', 6)));

    // ainv = V diag(w') U^T
    copy_matrix(u, u0, n, n, 3);
    copy_matrix(v, v0, n, n, 3);
    for (int i = 0; i < n; ++i)
        w0[i] = w[i + 1];
    // diagmatrix_matrix_mult scales the rows of ut in place, so the transpose must be ready before
    // it and the product with v0 must come after.
    matrix_transpose(u0, ut, n, n);
    diagmatrix_matrix_mult(w0, ut, n, n);
    matrix_matrix_mult(v0, ut, ainv, n, n, n);
    freeAll();
    // Returns 0 for a singular matrix as well as for lack of memory, but only in the singular case
    // has ainv been written.
    return isSingular ? 0 : 1;
}

GaussJordanOutcome gaussJordan(double** a, int n, double** b, int m)
{
    // Gauss-Jordan elimination with full pivoting: on success a is replaced by its inverse and the
    // m columns of b by the solutions. After a singular outcome both may be partly transformed.
    int* indxc = ivector(1, n);
    int* indxr = ivector(1, n);
    int* ipiv = ivector(1, n);
    const auto freeAll = [&] {
        free_ivector(ipiv, 1, n);
        free_ivector(indxr, 1, n);
        free_ivector(indxc, 1, n);
    };
    if (!indxc || !indxr || !ipiv) {
        freeAll();
        return GaussJordanOutcome::NoMemory;
    }
    // ipiv[k] becomes 1 once column k has supplied a pivot; its row and column then drop out of
    // the search.
    for (int j = 1; j <= n; ++j)
        ipiv[j] = 0;
    for (int i = 1; i <= n; ++i) {
        double big = 0.0;
        int irow = 0, icol = 0;
        for (int j = 1; j <= n; ++j) {
            if (ipiv[j] == 1)
                continue;
            for (int k = 1; k <= n; ++k) {
                if (ipiv[k] == 0) {
                    // Since big starts at 0, >= accepts even a zero entry as candidate, so an
                    // all-zero remainder still yields a position and is caught by the pivot test
                    // below.
                    if (std::fabs(a[j][k]) >= big) {  // among equals the last one scanned wins
                        big = std::fabs(a[j][k]);
                        irow = j;
                        icol = k;
                    }
                } else if (ipiv[k] > 1) {
                    freeAll();
                    return GaussJordanOutcome::Singular1;
                }
            }
        }
        // No candidate at all happens only with NaN entries: treat as a zero pivot.
        if (icol == 0) {
            freeAll();
            return GaussJordanOutcome::Singular2;
        }
        ++ipiv[icol];
        // Puts the pivot on the diagonal by swapping rows, in b as well, so the equations stay
        // matched.
        if (irow != icol) {
            for (int l = 1; l <= n; ++l)
                std::swap(a[irow][l], a[icol][l]);
            for (int l = 1; l <= m; ++l)
                std::swap(b[irow][l], b[icol][l]);
        }
        indxr[i] = irow;
        indxc[i] = icol;
        // Only an exact zero is rejected; a nearly singular matrix passes with a very large
        // pivinv.
        if (a[icol][icol] == 0.0) {
            freeAll();
            return GaussJordanOutcome::Singular2;
        }
        const double pivinv = 1.0 / a[icol][icol];
        // Builds the inverse in the storage of a: the pivot is replaced by the 1 of the identity
        // matrix before the row is scaled. For a 1 x 1 matrix holding 4, the entry goes to 1 and
        // then to 0.25.
        a[icol][icol] = 1.0;
        for (int l = 1; l <= n; ++l)
            a[icol][l] *= pivinv;
        for (int l = 1; l <= m; ++l)
            b[icol][l] *= pivinv;
        for (int ll = 1; ll <= n; ++ll) {
            if (ll == icol)
                continue;
            // The factor must be saved before its place is zeroed. That zero is the identity's
            // entry, and the subtraction then turns it into an entry of the inverse.
            const double dum = a[ll][icol];
            a[ll][icol] = 0.0;
            for (int l = 1; l <= n; ++l)
                a[ll][l] -= a[icol][l] * dum;
            for (int l = 1; l <= m; ++l)
                b[ll][l] -= b[icol][l] * dum;
        }
    }
    // The row swaps made above show up as swapped columns in the inverse. They are undone in
    // reverse order; b needs no such step.
    for (int l = n; l >= 1; --l) {
        if (indxr[l] != indxc[l]) {
            for (int k = 1; k <= n; ++k)
                std::swap(a[k][indxr[l]], a[k][indxc[l]]);
        }
    }
    freeAll();
    return GaussJordanOutcome::Solved;
}

bool gaussj(double** a, int n, double** b, int m)
{
    switch (gaussJordan(a, n, b, m)) {
    case GaussJordanOutcome::Solved:
        return true;
    case GaussJordanOutcome::Singular1:
        nrerror("gaussj: Singular Matrix-1");
        return false;
    case GaussJordanOutcome::Singular2:
        nrerror("gaussj: Singular Matrix-2");
        return false;
    case GaussJordanOutcome::NoMemory:
        return false;   // reported by the allocator
    }
    return false;
}

int jacobi(float** a, int n, float d[], float** v, int* nrot)
{
    // b keeps the diagonal as of the start of a sweep and z sums the changes made during it, so d
    // can be refreshed at the end of the sweep.
    float* b = vector(1, n);
    float* z = vector(1, n);
    const auto freeAll = [&] {
        free_vector(z, 1, n);
        free_vector(b, 1, n);
    };
    if (!b || !z) {
        freeAll();
        return 0;
    }
    for (int ip = 1; ip <= n; ++ip) {
        for (int iq = 1; iq <= n; ++iq)
            v[ip][iq] = 0.0f;
        v[ip][ip] = 1.0f;
    }
    for (int ip = 1; ip <= n; ++ip) {
        b[ip] = d[ip] = a[ip][ip];
        z[ip] = 0.0f;
    }
    *nrot = 0;
    // Applies a rotation as a small correction to the old values, which loses less to rounding.
    // With tau = s / (1 + c), g - s * (h + g * tau) equals c * g - s * h.
    const auto rotate = [](float** x, int i, int j, int k, int l, float s, float tau) {
        const float g = x[i][j];
        const float h = x[k][l];
        x[i][j] = g - s * (h + g * tau);
        x[k][l] = h + s * (g - h * tau);
    };
    for (int sweep = 1; sweep <= 50; ++sweep) {
        // Only elements above the diagonal are summed and rotated. a must therefore be symmetric,
        // its lower triangle is not read, and its upper triangle is destroyed.
        float sm = 0.0f;
        for (int ip = 1; ip <= n - 1; ++ip)
            for (int iq = ip + 1; iq <= n; ++iq)
                sm += std::fabs(a[ip][iq]);
        // Success needs the sum to be exactly zero, which the zeroing of negligible elements below
        // makes reachable. Otherwise the function returns 0 after 50 sweeps, the same value as for
        // lack of memory.
        if (sm == 0.0f) {
            freeAll();
            return 1;
        }
        // The first three sweeps rotate only the larger elements: sm = 9 with n = 3 gives a limit
        // of 0.2. Later sweeps take every nonzero one.
        const float tresh = sweep < 4 ? 0.2f * sm / float(n * n) : 0.0f;
        for (int ip = 1; ip <= n - 1; ++ip) {
            for (int iq = ip + 1; iq <= n; ++iq) {
                const float g = 100.0f * std::fabs(a[ip][iq]);
                // After four sweeps an element so small that even 100 times its size does not
                // change either diagonal value in float is set to zero without a rotation.
                if (sweep > 4 && std::fabs(d[ip]) + g == std::fabs(d[ip])
                    && std::fabs(d[iq]) + g == std::fabs(d[iq])) {
                    a[ip][iq] = 0.0f;
                } else if (std::fabs(a[ip][iq]) > tresh) {
                    float h = d[iq] - d[ip];
                    float t;
                    // When h dwarfs the element, t = a / h is accurate enough and avoids squaring
                    // a huge theta.
                    if (std::fabs(h) + g == std::fabs(h)) {
                        t = a[ip][iq] / h;
                    } else {
                        // Picks the smaller root, so |t| <= 1 and the angle is at most 45 degrees.
                        // For diagonal values 1 and 4 with element 2: h = 3, theta = 0.75, t =
                        // 0.5, and the diagonal changes by 1 to 0 and 5, the eigenvalues.
                        const float theta = 0.5f * h / a[ip][iq];
                        t = 1.0f / (std::fabs(theta) + std::sqrt(1.0f + theta * theta));
                        if (theta < 0.0f)
                            t = -t;
                    }
                    const float c = 1.0f / std::sqrt(1.0f + t * t);
                    const float s = t * c;
                    const float tau = s / (1.0f + c);
                    h = t * a[ip][iq];
                    z[ip] -= h;
                    z[iq] += h;
                    d[ip] -= h;
                    d[iq] += h;
                    a[ip][iq] = 0.0f;
                    // The three ranges of j split at ip and iq so that each access stays above the
                    // diagonal.
                    for (int j = 1; j <= ip - 1; ++j)
                        rotate(a, j, ip, j, iq, s, tau);
                    for (int j = ip + 1; j <= iq - 1; ++j)
                        rotate(a, ip, j, j, iq, s, tau);
                    for (int j = iq + 1; j <= n; ++j)
                        rotate(a, ip, j, iq, j, s, tau);
                    for (int j = 1; j <= n; ++j)
                        rotate(v, j, ip, j, iq, s, tau);
                    ++*nrot;
                }
            }
        }
        // Rebuilding d from b plus the summed changes keeps rounding errors of the many single
        // updates from piling up.
        for (int ip = 1; ip <= n; ++ip) {
            b[ip] += z[ip];
            d[ip] = b[ip];
            z[ip] = 0.0f;
        }
    }
    freeAll();
    return 0;
}

void eigsrt(float d[], float** v, int n)
{
    // Selection sort into descending order. The columns of v are swapped along with d, so each
    // eigenvector stays with its eigenvalue.
    for (int i = 1; i < n; ++i) {
        int k = i;
        float p = d[k];
        for (int j = i + 1; j <= n; ++j) {
            if (d[j] >= p) {  // among equal values the last wins
                k = j;
                p = d[k];
            }
        }
        if (k != i) {
            d[k] = d[i];
            d[i] = p;
            for (int j = 1; j <= n; ++j)
                std::swap(v[j][i], v[j][k]);
        }
    }
}

void matrix_matrix_mult(float** a, float** b, float** c, int n, int m, int p)
{
    // Multiplies an n x m by an m x p matrix. c must not share storage with a or b, as it is
    // written while they are still being read.
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < p; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < m; ++k)
                sum += a[i][k] * b[k][j];
            c[i][j] = sum;
        }
    }
}

void transposematrix_matrix_mult(float** a, float** c, int n, int m)
{
    // Each entry is the dot product of two rows of a, so c is a times its transpose, n x n.
    // Symmetry allows computing only j <= i and mirroring.
    for (int i = 0; i < n; ++i) {
        const float* ai = a[i];
        for (int j = 0; j <= i; ++j) {
            const float* aj = a[j];
            float sum = 0.0f;
            for (int k = 0; k < m; ++k)
                sum += ai[k] * aj[k];
            c[i][j] = c[j][i] = sum;
        }
    }
}

void fast_matrix_matrix_mult(float** a, float** /*b*/, float** c, int n1, int /*n2*/, int n3, bool /*ta*/,
                             bool /*tb*/)
{
    // The result depends only on a, taken as n1 rows by n3 columns, and is a times its own
    // transpose; b, n2 and the two flags have no influence.
    transposematrix_matrix_mult(a, c, n1, n3);
}

void matrix_vector_mult(float** a, float* x, float* y, int n, int m)
{
    // y must be separate from x, whose values are needed again for each row.
    for (int i = 0; i < n; ++i) {
        float sum = 0.0f;
        for (int j = 0; j < m; ++j)
            sum += a[i][j] * x[j];
        y[i] = sum;
    }
}

void fast_matrix_vector_mult(float** a, float* x, float* y, int n, int m) { matrix_vector_mult(a, x, y, n, m); }

float vector_vector_mult(float* x, float* y, int n)
{
    float sum = 0.0f;
    for (int i = 0; i < n; ++i)
        sum += x[i] * y[i];
    return sum;
}

void matrix_transpose(float** a, float** b, int n, int m)
{
    // b needs m rows and n columns, and must not be a itself: entries would be overwritten before
    // they are read.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            b[j][i] = a[i][j];
}

void diagmatrix_matrix_mult(float* d, float** a, int n, int m)
{
    // Multiplies from the left by a diagonal matrix, in place: row i of a is scaled by d[i].
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            a[i][j] *= d[i];
}

void copy_matrix(float** src, float** dst, int n, int m, int mode)
{
    // The mode chooses the index base of each side: 0 keeps both at 0, 1 keeps both at 1, 2 goes
    // from 0 to 1 and 3 from 1 to 0. In mode 2, src[0][0] lands in dst[1][1]. Any other mode
    // returns without copying or reporting anything.
    int srcOff = 0, dstOff = 0;
    switch (mode) {
    case 0: break;
    case 1: srcOff = dstOff = 1; break;
    case 2: dstOff = 1; break;
    case 3: srcOff = 1; break;
    default: return;
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < m; ++j)
            dst[i + dstOff][j + dstOff] = src[i + srcOff][j + srcOff];
}

}  // namespace nr
