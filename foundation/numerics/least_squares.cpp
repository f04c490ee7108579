/*
 * Turns a design matrix into a pseudo-inverse and an inverse cross-product matrix that can be
 * applied to many data vectors. A factorisation first refuses non-finite values, then settles
 * which columns take part, and only then scales, reduces and inverts; results are written back at
 * the original column positions, so a column left out keeps zeros. The apply and contrast routines
 * just read the finished design and need a factorisation that returned true. A separate Cholesky
 * path inverts a cross-product matrix when the design itself is not at hand.
 */
#include "foundation/numerics/least_squares.h"

#include <algorithm>
#include <cmath>

namespace {

// Falls back to a 1-based label when the list is too short or the entry is empty: column 2 without
// a name becomes "Predictor 3".
QString nameOf(const QStringList& names, int c)
{
    return c < names.size() && !names[c].isEmpty() ? names[c] : QStringLiteral("Predictor %1").arg(c + 1);
}

// The columns of the fit: without the all-zero ones, and with Drop without
// the ones the rank test finds determined by those before them.
template <class V>
bool keptColumns(const V* X, int rows, int columns, std::ptrdiff_t rs, std::ptrdiff_t cs, bool drop,
                 LeastSquaresDesign& out)
{
    std::vector<double> gathered;
    std::vector<int> kept;
    // All-zero columns are left out in both modes and do not cause a refusal while another column
    // remains. The values are known to be finite here because factor scans them first.
    for (int c = 0; c < columns; ++c) {
        bool any = false;
        for (int t = 0; t < rows && !any; ++t)
            any = X[std::ptrdiff_t(t) * rs + std::ptrdiff_t(c) * cs] != V(0);
        if (any)
            kept.push_back(c);
    }
    // Each pass tests the columns still kept, packed side by side. A pass either ends the loop,
    // refuses the design or removes one column, so the loop is finite; the test is repeated
    // because removing a column changes the set being judged.
    for (;;) {
        const int m = int(kept.size());
        gathered.assign(size_t(rows) * size_t(m), 0.0);
        for (int k = 0; k < m; ++k)
            for (int t = 0; t < rows; ++t)
                gathered[size_t(k) * size_t(rows) + size_t(t)] =
                    double(X[std::ptrdiff_t(t) * rs + std::ptrdiff_t(kept[size_t(k)]) * cs]);
        DependentColumn dep = firstDependentColumn(gathered.data(), rows, m, 1, rows);
        if (dep.column < 0)
            break;
        // The rank test counts within the packed matrix, so its indices are translated to design
        // columns. With column 1 all zero, kept is {0, 2, 3} and a reported column 2 means design
        // column 3.
        for (int& c : dep.combination)
            c = kept[size_t(c)];
        dep.column = kept[size_t(dep.column)];
        if (!drop) {
            out.dependent = std::move(dep);
            return false;
        }
        kept.erase(std::find(kept.begin(), kept.end(), dep.column));
    }
    out.kept = std::move(kept);
    return true;
}

template <class V>
bool factor(const V* X, int rows, int columns, std::ptrdiff_t rs, std::ptrdiff_t cs, LeastSquaresDesign& out,
            const LeastSquaresOptions& options)
{
    // Starting from a fresh result keeps a refusal or matrix of an earlier call from showing
    // through when out is reused.
    out = LeastSquaresDesign();
    out.rows = std::max(rows, 0);
    out.columns = std::max(columns, 0);
    if (!X || rows < 1 || columns < 1)
        return false;
    // The scan goes down one column before moving to the next, so the position reported is the
    // first bad row of the first bad column. It must precede the rank test, whose decision would
    // mean nothing with NaN in the data.
    for (int c = 0; c < columns; ++c)
        for (int t = 0; t < rows; ++t)
            if (!std::isfinite(double(X[std::ptrdiff_t(t) * rs + std::ptrdiff_t(c) * cs]))) {
                out.nonFiniteColumn = c;
                out.nonFiniteRow = t;
                return false;
            }
    if (!keptColumns(X, rows, columns, rs, cs, options.dependentColumns == LeastSquaresOptions::Dependent::Drop, out))
        return false;
    const int n = rows, m = int(out.kept.size()), P = columns;
    out.rank = m;
    out.residualDf = n - m;
    // Sized for the original columns, not the kept ones; the rows and columns of those left out
    // are simply not written later and stay 0.
    out.inverse.assign(size_t(P) * size_t(P), 0.0);
    if (options.solveMatrix)
        out.solve.assign(size_t(P) * size_t(n), 0.0);
    if (m == 0)
        return false;

    // A: the kept columns scaled to unit length, column after column.
    std::vector<double> A(size_t(n) * size_t(m));
    std::vector<double> scale(static_cast<size_t>(m));
    for (int k = 0; k < m; ++k) {
        double* a = A.data() + size_t(k) * n;
        double ss = 0.0;
        for (int t = 0; t < n; ++t) {
            a[t] = double(X[std::ptrdiff_t(t) * rs + std::ptrdiff_t(out.kept[size_t(k)]) * cs]);
            ss += a[t] * a[t];
        }
        // Unit length makes the factorisation independent of the units of a predictor. A column
        // (3, 4) has ss = 25 and s = 0.2, giving (0.6, 0.8); the factor is kept in scale because
        // it has to be put back into both results.
        const double s = 1.0 / std::sqrt(ss);
        scale[size_t(k)] = s;
        for (int t = 0; t < n; ++t)
            a[t] *= s;
    }
    // Householder QR: column k of A keeps the reflector v_k below the
    // diagonal (and on it), R above it.
    std::vector<double> R(size_t(m) * size_t(m), 0.0);
    std::vector<double> beta(static_cast<size_t>(m), 0.0);
    for (int k = 0; k < m; ++k) {
        double* a = A.data() + size_t(k) * n;
        double norm = 0.0;
        for (int t = k; t < n; ++t)
            norm += a[t] * a[t];
        norm = std::sqrt(norm);
        // alpha takes the sign opposite to a[k], so the subtraction below adds magnitudes and
        // loses no digits. For (0.6, 0.8) alpha is -1, v is (1.6, 0.8) and beta is 2 / 3.2 =
        // 0.625; the reflection turns the column into (-1, 0).
        const double alpha = a[k] > 0.0 ? -norm : norm;
        const double v0 = a[k] - alpha;
        a[k] = v0;
        double vv = 0.0;
        for (int t = k; t < n; ++t)
            vv += a[t] * a[t];
        beta[size_t(k)] = vv > 0.0 ? 2.0 / vv : 0.0;
        R[size_t(k) * m + k] = alpha;
        for (int j = k + 1; j < m; ++j) {
            double* aj = A.data() + size_t(j) * n;
            double s = 0.0;
            for (int t = k; t < n; ++t)
                s += a[t] * aj[t];
            s *= beta[size_t(k)];
            for (int t = k; t < n; ++t)
                aj[t] -= s * a[t];
            // Row k of this column is final now, as later reflectors start at row k + 1. It is
            // copied to R because the diagonal place in A is taken by the reflector.
            R[size_t(k) * m + j] = aj[k];
        }
    }
    // Rinv = R^-1 (upper triangular).
    std::vector<double> Rinv(size_t(m) * size_t(m), 0.0);
    for (int j = 0; j < m; ++j) {
        Rinv[size_t(j) * m + j] = 1.0 / R[size_t(j) * m + j];
        // Rows are solved upwards from the diagonal, since row i needs the entries of rows i + 1
        // to j of the same column.
        for (int i = j - 1; i >= 0; --i) {
            double s = 0.0;
            for (int k = i + 1; k <= j; ++k)
                s += R[size_t(i) * m + k] * Rinv[size_t(k) * m + j];
            Rinv[size_t(i) * m + j] = -s / R[size_t(i) * m + i];
        }
    }
    // (X'X)^-1 = S Rinv Rinv' S in the columns' own scale.
    for (int i = 0; i < m; ++i)
        for (int j = i; j < m; ++j) {
            double s = 0.0;
            // Starts at j, the larger index, because row j of Rinv is 0 left of its diagonal.
            for (int k = j; k < m; ++k)
                s += Rinv[size_t(i) * m + k] * Rinv[size_t(j) * m + k];
            s *= scale[size_t(i)] * scale[size_t(j)];
            const size_t a = size_t(out.kept[size_t(i)]), b = size_t(out.kept[size_t(j)]);
            out.inverse[a * P + b] = out.inverse[b * P + a] = s;
        }
    if (!options.solveMatrix)
        return true;
    // Q (n x m, column after column): the reflectors applied to the first m unit vectors.
    std::vector<double> Q(size_t(n) * size_t(m), 0.0);
    for (int j = 0; j < m; ++j) {
        double* q = Q.data() + size_t(j) * n;
        q[j] = 1.0;
        // Q is the product of the reflectors in ascending order, so they act on a unit vector in
        // descending order. Those above j are skipped: they touch rows where unit vector j is
        // still 0.
        for (int k = std::min(j, m - 1); k >= 0; --k) {
            const double* v = A.data() + size_t(k) * n;
            double s = 0.0;
            for (int t = k; t < n; ++t)
                s += v[t] * q[t];
            s *= beta[size_t(k)];
            for (int t = k; t < n; ++t)
                q[t] -= s * v[t];
        }
    }
    // solve = S Rinv Q'.
    for (int i = 0; i < m; ++i) {
        double* row = out.solve.data() + size_t(out.kept[size_t(i)]) * n;
        for (int k = i; k < m; ++k) {
            // The fit was made on scaled columns, so the coefficient of a predictor in its own
            // units is the scaled coefficient times its scale.
            const double w = Rinv[size_t(i) * m + k] * scale[size_t(i)];
            const double* q = Q.data() + size_t(k) * n;
            for (int t = 0; t < n; ++t)
                row[t] += w * q[t];
        }
    }
    return true;
}

template <class V>
void apply(const LeastSquaresDesign& ls, const V* y, double* b)
{
    // Needs ls.solve, hence a successful factorisation with solveMatrix on. b receives one value
    // per design column, 0 for a dropped one, and must not overlap y, which is read again for the
    // next coefficient.
    const int n = ls.rows;
    for (int j = 0; j < ls.columns; ++j) {
        const double* row = ls.solve.data() + size_t(j) * n;
        double s = 0.0;
        for (int t = 0; t < n; ++t)
            s += row[t] * double(y[t]);
        b[j] = s;
    }
}

}  // namespace

bool factorLeastSquares(const double* X, int rows, int columns, std::ptrdiff_t rowStride, std::ptrdiff_t columnStride,
                        LeastSquaresDesign& out, const LeastSquaresOptions& options)
{
    return factor(X, rows, columns, rowStride, columnStride, out, options);
}

bool factorLeastSquares(const float* X, int rows, int columns, std::ptrdiff_t rowStride, std::ptrdiff_t columnStride,
                        LeastSquaresDesign& out, const LeastSquaresOptions& options)
{
    return factor(X, rows, columns, rowStride, columnStride, out, options);
}

void applyLeastSquares(const LeastSquaresDesign& ls, const float* y, double* b) { apply(ls, y, b); }
void applyLeastSquares(const LeastSquaresDesign& ls, const double* y, double* b) { apply(ls, y, b); }

bool invertCrossProducts(const std::vector<double>& a, int n, std::vector<double>& inverse)
{
    // Zeroed before any test so that each failing return leaves zeros. This also means inverse
    // must not be the same vector as a.
    inverse.assign(size_t(std::max(n, 0)) * size_t(std::max(n, 0)), 0.0);
    if (n < 1 || a.size() < size_t(n) * size_t(n))
        return false;
    std::vector<double> d(static_cast<size_t>(n)), L(size_t(n) * size_t(n), 0.0);
    for (int i = 0; i < n; ++i) {
        const double v = a[size_t(i) * n + i];
        // The negated comparison catches NaN along with zero and negative diagonals; infinity
        // needs the second test.
        if (!(v > 0.0) || !std::isfinite(v))
            return false;
        d[size_t(i)] = 1.0 / std::sqrt(v);
    }
    // L L' = D A D.
    for (int j = 0; j < n; ++j) {
        // i starts at the diagonal, so the pivot exists before the entries below divide by it.
        // Just the lower triangle of a is read. For diagonal 4 and 9 with 3 beside it, the scaled
        // entry is 3 / (2 * 3) = 0.5 and the second pivot is sqrt(1 - 0.25).
        for (int i = j; i < n; ++i) {
            double s = a[size_t(i) * n + j] * d[size_t(i)] * d[size_t(j)];
            for (int k = 0; k < j; ++k)
                s -= L[size_t(i) * n + k] * L[size_t(j) * n + k];
            if (i == j) {
                // A pivot of 0 or less means the matrix is not positive definite: with 6 in place
                // of 3 above, the scaled entry is 1 and s becomes 1 - 1 = 0.
                if (!(s > 0.0) || !std::isfinite(s))
                    return false;
                L[size_t(j) * n + j] = std::sqrt(s);
            } else {
                L[size_t(i) * n + j] = s / L[size_t(j) * n + j];
            }
        }
    }
    // Linv = L^-1 (lower triangular); A^-1 = D Linv' Linv D.
    std::vector<double> Linv(size_t(n) * size_t(n), 0.0);
    for (int j = 0; j < n; ++j) {
        Linv[size_t(j) * n + j] = 1.0 / L[size_t(j) * n + j];
        for (int i = j + 1; i < n; ++i) {
            double s = 0.0;
            for (int k = j; k < i; ++k)
                s += L[size_t(i) * n + k] * Linv[size_t(k) * n + j];
            Linv[size_t(i) * n + j] = -s / L[size_t(i) * n + i];
        }
    }
    for (int i = 0; i < n; ++i)
        for (int j = i; j < n; ++j) {
            double s = 0.0;
            // Column j of Linv is 0 above row j, so the sum starts there. In the example with 3,
            // the off-diagonal result is -2/3 * 1/6 = -1/9.
            for (int k = j; k < n; ++k)
                s += Linv[size_t(k) * n + i] * Linv[size_t(k) * n + j];
            inverse[size_t(i) * n + j] = inverse[size_t(j) * n + i] = s * d[size_t(i)] * d[size_t(j)];
        }
    return true;
}

double leastSquaresContrastVariance(const LeastSquaresDesign& ls, const double* c)
{
    // c holds one weight per design column. Weights on dropped columns add nothing because their
    // rows and columns of the inverse are 0; the residual variance is not multiplied in.
    const int P = ls.columns;
    double v = 0.0;
    for (int i = 0; i < P; ++i) {
        double s = 0.0;
        for (int j = 0; j < P; ++j)
            s += ls.inverse[size_t(i) * P + j] * c[j];
        v += c[i] * s;
    }
    return v;
}

QString nonFiniteDesignMessage(const QStringList& names, int column, int row)
{
    return QStringLiteral("Predictor \"%1\" holds a value that is not a finite number in row %2.")
        .arg(nameOf(names, column))
        .arg(row + 1);
}

QString LeastSquaresDesign::refusal(const QStringList& names) const
{
    // The order of the tests matters: rank is also 0 after a non-finite value or a dependent
    // column, so the general message has to come last.
    if (nonFiniteColumn >= 0)
        return nonFiniteDesignMessage(names, nonFiniteColumn, nonFiniteRow);
    if (dependent.column >= 0)
        return linearCombinationMessage(names, dependent);
    if (rank == 0)
        return QStringLiteral("The design has no predictor with a value.");
    return {};
}
