/*
 * Takes the columns of a strided matrix in order, strips from each its part along the earlier
 * ones, and stops at the first with next to nothing left. Back-substitution then finds which
 * earlier columns build it. Both entry points share one template, and linearCombinationMessage
 * turns the resulting 0-based indices into text.
 */
#include "foundation/numerics/design_rank.h"

#include <cmath>

namespace {

double dotOf(const std::vector<double>& a, const std::vector<double>& b)
{
    double s = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        s += a[i] * b[i];
    return s;
}

template <class V>
DependentColumn firstDependent(const V* X, int rows, int columns, std::ptrdiff_t rs, std::ptrdiff_t cs)
{
    DependentColumn out;
    if (!X || rows < 1 || columns < 1)
        return out;
    std::vector<std::vector<double>> q;   // orthonormal directions of the columns kept
    std::vector<std::vector<double>> r;   // kept column k = sum over i <= k of r[k][i] q[i]
    // Leads from a position in q and r to the matrix column; the two differ once a column has been
    // skipped.
    std::vector<int> kept;
    std::vector<double> lengths;
    std::vector<double> v(static_cast<size_t>(rows));
    for (int c = 0; c < columns; ++c) {
        for (int t = 0; t < rows; ++t)
            v[size_t(t)] = double(X[std::ptrdiff_t(t) * rs + std::ptrdiff_t(c) * cs]);
        const double length = std::sqrt(dotOf(v, v));
        // The negated comparison also catches NaN. A skipped column is neither reported nor used
        // against later ones.
        if (!(length > 0.0) || !std::isfinite(length))
            continue;
        std::vector<double> weights(q.size(), 0.0);
        // The second pass removes what rounding left behind; weights sums both passes, so it still
        // describes the original column.
        for (int pass = 0; pass < 2; ++pass)
            for (size_t k = 0; k < q.size(); ++k) {
                const double w = dotOf(q[k], v);
                weights[k] += w;
                for (int t = 0; t < rows; ++t)
                    v[size_t(t)] -= w * q[k][size_t(t)];
            }
        const double left = std::sqrt(dotOf(v, v));
        if (left <= kDependentColumnTolerance * length) {
            // Weights on the kept columns: back-substitution through r.
            const size_t K = q.size();
            std::vector<double> b(K, 0.0);
            // r is triangular, so the last weight is solved first. With kept columns (1,0) and
            // (1,1), column (3,2) has weights 3 and 2: b[1] = 2, then b[0] = 3 - 2 * 1 = 1.
            for (size_t i = K; i-- > 0;) {
                double s = weights[i];
                for (size_t j = i + 1; j < K; ++j)
                    s -= b[j] * r[j][i];
                b[i] = s / r[i][i];
            }
            out.column = c;
            for (size_t j = 0; j < K; ++j)
                if (std::fabs(b[j]) * lengths[j] > kDependentColumnTolerance * length)
                    out.combination.push_back(kept[j]);
            return out;
        }
        for (double& x : v)
            x /= left;
        // Becomes the diagonal entry r[k][k], the divisor in the back-substitution.
        weights.push_back(left);
        q.push_back(v);
        r.push_back(std::move(weights));
        kept.push_back(c);
        lengths.push_back(length);
    }
    return out;
}

QString nameOf(const QStringList& names, int c)
{
    return c < names.size() && !names[c].isEmpty() ? names[c] : QStringLiteral("Predictor %1").arg(c + 1);
}

}  // namespace

DependentColumn firstDependentColumn(const float* X, int rows, int columns, std::ptrdiff_t rowStride,
                                     std::ptrdiff_t columnStride)
{
    return firstDependent(X, rows, columns, rowStride, columnStride);
}

DependentColumn firstDependentColumn(const double* X, int rows, int columns, std::ptrdiff_t rowStride,
                                     std::ptrdiff_t columnStride)
{
    return firstDependent(X, rows, columns, rowStride, columnStride);
}

// Call it only with dep.column >= 0, since nameOf checks just the upper end of names.
QString linearCombinationMessage(const QStringList& names, const DependentColumn& dep)
{
    QStringList of;
    for (int c : dep.combination)
        of << QStringLiteral("\"%1\"").arg(nameOf(names, c));
    return QStringLiteral("Predictor \"%1\" is a linear combination of %2.")
        .arg(nameOf(names, dep.column), of.join(QStringLiteral(", ")));
}
