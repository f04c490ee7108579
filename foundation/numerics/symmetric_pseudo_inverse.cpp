/*
 * Inverts a symmetric matrix through its eigenvalues, leaving out directions whose eigenvalue is
 * close to 0. jacobiEigen splits the matrix into eigenvalues and eigenvectors, and
 * symmetricPseudoInverseQuiet turns the eigenvalues into reciprocals and multiplies the parts
 * together again. symmetricPseudoInverse wraps that with a message box and log lines, and turns
 * the count of dropped eigenvalues into a 1 or 0 result.
 */
#include "foundation/numerics/symmetric_pseudo_inverse.h"

#include "foundation/feedback.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Cyclic Jacobi: a = V diag(d) V^T for a symmetric matrix.
void jacobiEigen(std::vector<double> a, int n, std::vector<double>& d, std::vector<double>& v)
{
    // v starts as the identity and collects each rotation, so its columns end up as the
    // eigenvectors, column k belonging to d[k]. The eigenvalues come out unsorted.
    v.assign(size_t(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        v[size_t(i) * n + i] = 1.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0, diag = 0.0;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                (i == j ? diag : off) += a[size_t(i) * n + j] * a[size_t(i) * n + j];
        // Both sums are of squares, so 1e-30 means off-diagonal values about 1e-15 of the diagonal
        // ones, near double precision. The cap of 100 sweeps ends the loop if that is not reached.
        if (off <= 1e-30 * diag || off == 0.0)
            break;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[size_t(p) * n + q];
                if (apq == 0.0)
                    continue;
                const double app = a[size_t(p) * n + p], aqq = a[size_t(q) * n + q];
                const double theta = (aqq - app) / (2.0 * apq);
                // This is the smaller root of t^2 + 2 * theta * t - 1 = 0, which keeps the
                // rotation within 45 degrees. For app = aqq = 2 and apq = 1, theta is 0 and t is
                // 1, and the diagonal becomes 1 and 3.
                const double t = (theta >= 0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // The columns are rotated first and the rows second, which together keep a
                // symmetric and bring apq to 0 up to rounding. Both old values are read before
                // either is overwritten.
                for (int k = 0; k < n; ++k) {
                    const double akp = a[size_t(k) * n + p], akq = a[size_t(k) * n + q];
                    a[size_t(k) * n + p] = c * akp - s * akq;
                    a[size_t(k) * n + q] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[size_t(p) * n + k], aqk = a[size_t(q) * n + k];
                    a[size_t(p) * n + k] = c * apk - s * aqk;
                    a[size_t(q) * n + k] = s * apk + c * aqk;
                }
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[size_t(k) * n + p], vkq = v[size_t(k) * n + q];
                    v[size_t(k) * n + p] = c * vkp - s * vkq;
                    v[size_t(k) * n + q] = s * vkp + c * vkq;
                }
            }
        }
    }
    d.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        d[size_t(i)] = a[size_t(i) * n + i];
}

} // namespace

int symmetricPseudoInverseQuiet(const std::vector<double>& a, int n, std::vector<double>& inverse,
                                std::vector<double>* reciprocals)
{
    std::vector<double> d, v;
    // The matrix is passed by value, and a is not read again after this call, so inverse may be
    // the same vector as a.
    jacobiEigen(a, n, d, v);
    double wmax = 0.0;
    for (double& w : d) {
        w = std::fabs(w);
        wmax = std::max(wmax, w);
    }
    const double threshold = 1.0e-6 * wmax;
    int dropped = 0;
    for (double& w : d) {
        // The test for 0 is needed for an all-zero matrix: the threshold is then 0 too, nothing
        // lies below it, and 1 / 0 would follow. With a largest value of 100 the cut lies at
        // 0.0001.
        if (w < threshold || w == 0.0) {
            w = 0.0;
            ++dropped;
        } else {
            w = 1.0 / w;
        }
    }
    inverse.assign(size_t(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double sum = 0.0;
            for (int k = 0; k < n; ++k)
                sum += v[size_t(i) * n + k] * d[size_t(k)] * v[size_t(j) * n + k];
            inverse[size_t(i) * n + j] = sum;
        }
    if (reciprocals)
        *reciprocals = std::move(d);
    return dropped;
}

int symmetricPseudoInverse(const std::vector<double>& a, int n, std::vector<double>& inverse)
{
    std::vector<double> d;
    const bool singular = symmetricPseudoInverseQuiet(a, n, inverse, &d) > 0;
    if (singular)
        showInfoMessageBox(QStringLiteral("INFO - A matrix has been inverted which is (close to) singular. For "
                                          "details, inspect the Log tab in the sidebar."));
    // The logged numbers are the reciprocals, not the eigenvalues, so a 0 marks a dropped
    // direction and a large number a weak one that was kept.
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// Matrix inversion using Singular Value Decomposition (SVD)"));
    appendLogLine(QStringLiteral("// SVD: Check for singular matrix using values of diagonal elements of matrix \"w\" "));
    appendLogLine(QStringLiteral("// SVD: Matrix \"w\" - zero values indicate reduced dimensionality: "));
    for (int i = 0; i < n; ++i)
        appendLogLine(QStringLiteral("// %1:  %2").arg(i + 1).arg(QString::number(d[size_t(i)], 'g', 6)));
    return singular ? 0 : 1;
}
