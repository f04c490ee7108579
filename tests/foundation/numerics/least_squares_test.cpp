// The least-squares solver against numpy.linalg.lstsq and numpy.linalg.pinv
// on the designs that lose a direction when X'X is cut at 1e-6 of its
// largest eigenvalue: a column x 1,000 or x 0.001, a drift given as the
// volume number over 2,000 volumes, monomials on [0, 1]; a dependent design
// and one holding a NaN are refused by name. The inverse formed from X'X
// alone (a block of an inverse) is held to the same reference.

#include "foundation/numerics/least_squares.h"

#include "tests/support/python_reference.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

// One design of T rows and P columns, held as a formula instead of stored numbers. x takes a
// zero-based row and column, so the test can fill the row-major matrix from it and also look up a
// single entry, such as the last row of a column.
struct Case {
    const char* name;
    int T, P;
    std::function<double(int t, int j)> x;
};

// Noise without a pattern the design could follow.
double noise(int t) { return std::sin(12.9898 * t + 78.233) * 43758.5453 - std::floor(std::sin(12.9898 * t + 78.233) * 43758.5453) - 0.5; }

// Integer division makes blocks of 15 rows that alternate between 0 and 1, starting with 0: rows 0
// to 14 give 0, rows 15 to 29 give 1 and row 30 gives 0 again.
double boxcar(int t) { return (t / 15) % 2 ? 1.0 : 0.0; }

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        {"columnTimes1000", 300, 3, [](int t, int j) { return j == 0 ? 1000.0 * boxcar(t) : j == 1 ? std::sin(0.05 * t) : 1.0; }},
        {"columnTimes0001", 300, 3, [](int t, int j) { return j == 0 ? 0.001 * boxcar(t) : j == 1 ? std::sin(0.05 * t) : 1.0; }},
        {"volumeNumberDrift2000", 2000, 3, [](int t, int j) { return j == 0 ? boxcar(t) : j == 1 ? double(t + 1) : 1.0; }},
        {"monomialsOnUnitInterval", 400, 6, [](int t, int j) { return std::pow(t / 399.0, j); }},
    };
    return all;
}

// Writes the doubles as raw bytes without a header, the layout np.fromfile reads by default, so no
// digits are lost on the way to numpy. The shape is not stored; the script has to reshape with T
// and P. ASSERT_TRUE needs the void return type and leaves this function alone, not the calling
// test.
void writeDoubles(const QString& path, const std::vector<double>& v)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(reinterpret_cast<const char*>(v.data()), qint64(v.size() * sizeof(double)));
}

TEST(LeastSquares, FullRankDesignsAtAnyColumnScaleEqualNumpy)
{
    SKIP_WITHOUT_PYTHON("numpy");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        std::vector<double> X(size_t(c.T) * c.P), y(size_t(c.T));
        for (int t = 0; t < c.T; ++t) {
            // The base level is 100 and the noise stays within 1.5 of it, so y does not lie
            // exactly in the span of the design.
            double v = 100.0 + 3.0 * noise(t);
            for (int j = 0; j < c.P; ++j) {
                X[size_t(t) * c.P + j] = c.x(t, j);
                // Dividing by the column's last-row magnitude, but never by less than 1, keeps a
                // large column from swamping y. The volume number ends at 2000, so in the last row
                // it adds 1.4 * 2000 / 2000 = 1.4. The column scaled by 0.001 is divided by 1 and
                // adds just 0.0007.
                v += (j + 1) * 0.7 * X[size_t(t) * c.P + j] / std::max(1.0, std::fabs(c.x(c.T - 1, j)));
            }
            y[size_t(t)] = v;
        }
        const QString xPath = dir.filePath(QStringLiteral("%1_X.bin").arg(c.name));
        const QString yPath = dir.filePath(QStringLiteral("%1_y.bin").arg(c.name));
        writeDoubles(xPath, X);
        writeDoubles(yPath, y);

        LeastSquaresDesign ls;
        // X lies row after row, so the next row is P values away and the next column 1 value away.
        ASSERT_TRUE(factorLeastSquares(X.data(), c.T, c.P, c.P, 1, ls)) << ls.refusal({}).toStdString();
        EXPECT_EQ(ls.rank, c.P);
        EXPECT_EQ(ls.residualDf, c.T - c.P);
        // X'X is summed directly from the design to feed invertCrossProducts. Forming it squares
        // the condition number, which is why results from this route get a wider tolerance below
        // than those of the factorization.
        std::vector<double> xtx(size_t(c.P) * c.P, 0.0), fromCrossProducts;
        for (int t = 0; t < c.T; ++t)
            for (int i = 0; i < c.P; ++i)
                for (int j = 0; j < c.P; ++j)
                    xtx[size_t(i) * c.P + j] += X[size_t(t) * c.P + i] * X[size_t(t) * c.P + j];
        ASSERT_TRUE(invertCrossProducts(xtx, c.P, fromCrossProducts));
        std::vector<double> b(size_t(c.P)), bFromInverse(size_t(c.P), 0.0);
        applyLeastSquares(ls, y.data(), b.data());
        for (int i = 0; i < c.P; ++i)
            for (int j = 0; j < c.P; ++j) {
                // Beta i is row i of the inverse times X'y; xty is element j of X'y. This checks
                // that ls.inverse can stand in for the solve matrix, at 1e-7 relative where
                // applyLeastSquares is held to 1e-9.
                double xty = 0.0;
                for (int t = 0; t < c.T; ++t)
                    xty += X[size_t(t) * c.P + j] * y[size_t(t)];
                bFromInverse[size_t(i)] += ls.inverse[size_t(i) * c.P + j] * xty;
            }

        // b; diag((X'X)^-1) = row sums of pinv^2; pinv itself at three rows.
        const auto ref = referenceLines(
            QStringLiteral("import numpy as np, sys\nT, P = %1, %2\n"
                           "X = np.fromfile(sys.argv[1]).reshape(T, P); y = np.fromfile(sys.argv[2])\n"
                           "print(*np.linalg.lstsq(X, y, rcond=None)[0])\n"
                           "pinv = np.linalg.pinv(X, rcond=1e-15); print(*(pinv @ pinv.T).ravel())\n"
                           "print(*pinv[:, [0, T // 2, T - 1]].ravel())\n")
                .arg(c.T)
                .arg(c.P),
            {xPath, yPath});
        ASSERT_EQ(ref.size(), 3u);
        ASSERT_EQ(ref[0].size(), size_t(c.P));
        ASSERT_EQ(ref[1].size(), size_t(c.P) * c.P);
        for (int j = 0; j < c.P; ++j) {
            const double bj = ref[0][size_t(j)];
            EXPECT_NEAR(b[size_t(j)], bj, 1e-9 * std::fabs(bj) + 1e-12) << "beta " << j;
            EXPECT_NEAR(bFromInverse[size_t(j)], bj, 1e-7 * std::fabs(bj) + 1e-12) << "beta from the inverse " << j;
            for (int k = 0; k < c.P; ++k) {
                const double r = ref[1][size_t(j) * c.P + k];
                // An entry of this matrix cannot exceed the root of the product of its two
                // diagonal entries, so s is its natural size. The tolerance therefore follows the
                // column scale: multiplying a column by 1,000 divides its diagonal entry by a
                // million.
                const double s = std::sqrt(ref[1][size_t(j) * c.P + j] * ref[1][size_t(k) * c.P + k]);
                EXPECT_NEAR(ls.inverse[size_t(j) * c.P + k], r, 1e-9 * s) << "inverse " << j << "," << k;
                EXPECT_NEAR(fromCrossProducts[size_t(j) * c.P + k], r, 1e-6 * s) << "from X'X " << j << "," << k;
            }
            // The first, middle and last rows, 0, 150 and 299 for T = 300, in the same order as
            // the script prints them. solve holds T values per coefficient. The squares of one
            // pinv row sum to the diagonal entry of the inverse, so its root bounds each value
            // compared here.
            const int cols[3] = {0, c.T / 2, c.T - 1};
            for (int k = 0; k < 3; ++k) {
                const double r = ref[2][size_t(j) * 3 + k];
                EXPECT_NEAR(ls.solve[size_t(j) * c.T + cols[k]], r, 1e-9 * std::sqrt(ref[1][size_t(j) * c.P + j]))
                    << "solve " << j << "," << cols[k];
            }
        }
    }
}

TEST(LeastSquares, DependentAndNonFiniteDesignsAreRefusedByName)
{
    const int T = 40;
    std::vector<double> X(size_t(T) * 4);
    for (int t = 0; t < T; ++t) {
        const double a = boxcar(t), b = std::sin(0.3 * t);
        // The sum carries A at 1,000 times its scale: dependence is found at any scale.
        X[size_t(t) * 4 + 0] = 1000.0 * a;
        X[size_t(t) * 4 + 1] = b;
        X[size_t(t) * 4 + 2] = a + 2.0 * b;
        X[size_t(t) * 4 + 3] = 1.0;
    }
    const QStringList names{"A", "B", "AplusB", "Constant"};
    LeastSquaresDesign ls;
    // Without options a dependent column means refusal. The third column equals 0.001 times the
    // first plus 2 times the second, and the message lists those two but not the constant, which
    // has no weight in the sum.
    EXPECT_FALSE(factorLeastSquares(X.data(), T, 4, 4, 1, ls));
    EXPECT_TRUE(ls.refused());
    EXPECT_EQ(ls.refusal(names), QStringLiteral("Predictor \"AplusB\" is a linear combination of \"A\", \"B\"."));

    // Leaving the dependent column out instead: the rank and df of the rest.
    LeastSquaresOptions drop;
    drop.dependentColumns = LeastSquaresOptions::Dependent::Drop;
    // The same ls is used again, so a successful factorization has to replace the earlier refusal.
    // The dropped column keeps its place as a row of zeros in solve, so coefficients stay at their
    // design index, and kept lists the zero-based columns that remain.
    ASSERT_TRUE(factorLeastSquares(X.data(), T, 4, 4, 1, ls, drop));
    EXPECT_EQ(ls.rank, 3);
    EXPECT_EQ(ls.residualDf, T - 3);
    EXPECT_EQ(ls.kept, (std::vector<int>{0, 1, 3}));
    for (int t = 0; t < T; ++t)
        EXPECT_EQ(ls.solve[size_t(2) * T + t], 0.0);

    // Dropping covers dependent columns, not bad values: the design is refused although drop is
    // passed. The value sits at zero-based row 11, which the message counts as row 12. Y is copied
    // anew for each value, and its third column was computed from the finite one, so column B
    // alone is affected.
    for (const double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        std::vector<double> Y = X;
        Y[size_t(11) * 4 + 1] = bad;
        EXPECT_FALSE(factorLeastSquares(Y.data(), T, 4, 4, 1, ls, drop));
        EXPECT_TRUE(ls.refused());
        EXPECT_EQ(ls.refusal(names), QStringLiteral("Predictor \"B\" holds a value that is not a finite number in row 12."));
    }
}

}  // namespace
