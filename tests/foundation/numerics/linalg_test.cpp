// SVD, pseudo-inverse, Gauss-Jordan and Jacobi against numpy.linalg, run at
// test time through /usr/bin/python3. The decompositions run in single
// precision, so float results are held to ~1e-5 of the matrix scale; gaussj is
// double and is held to 1e-10.

#include "foundation/numerics/design_rank.h"
#include "foundation/numerics/linear_algebra.h"
#include "foundation/numerics/nr_arrays.h"

#include "foundation/recording_feedback.h"
#include "tests/support/python_reference.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// A small matrix in double precision that serves both as input for the routines and as the
// reference in the checks, since several routines overwrite their argument. Indices are
// zero-based, and values must hold rows * cols numbers because at() does no range check.
struct Dense
{
    const char* name;
    int rows;
    int cols;
    std::vector<double> values;  // row-major
    double at(int i, int j) const { return values[std::size_t(i * cols + j)]; }
};

// Writes the matrix as a nested Python list. Seventeen significant digits let numpy read back
// exactly the same double. The text becomes part of the script, which limits how large a matrix
// can be passed this way.
QString pyMatrix(const Dense& d)
{
    QStringList rows;
    for (int i = 0; i < d.rows; ++i) {
        QStringList row;
        for (int j = 0; j < d.cols; ++j)
            row << QString::number(d.at(i, j), 'g', 17);
        rows << QLatin1Char('[') + row.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return QStringLiteral("np.array([%1], dtype=float)").arg(rows.join(QLatin1Char(',')));
}

// Runs "import numpy as np" plus body and returns the printed numbers.
std::vector<double> numpy(const QString& body)
{
    return referenceNumbers(QStringLiteral("import numpy as np\n") + body);
}

// The largest magnitude, from which the tests derive their absolute tolerances; it is 0 for a
// matrix without values.
double maxAbs(const Dense& d)
{
    double m = 0.0;
    for (double v : d.values)
        m = std::max(m, std::fabs(v));
    return m;
}

// 1-based float copy of d; freed by the caller.
float** toMatrix1(const Dense& d)
{
    // The bounds given here, 1 to rows and 1 to cols, have to be repeated in the matching
    // free_matrix call.
    float** m = nr::matrix(1, d.rows, 1, d.cols);
    for (int i = 0; i < d.rows; ++i)
        for (int j = 0; j < d.cols; ++j)
            m[i + 1][j + 1] = float(d.at(i, j));
    return m;
}

const std::vector<Dense>& svdFixtures()
{
    // In singularSquare3x3 the second row is twice the first. In wide2x4 at most two of the four
    // singular values can differ from zero.
    static const std::vector<Dense> fixtures = {
        {"wellConditioned5x3", 5, 3, {4, 1, -2, 1, 3, 0.5, -2, 0.5, 5, 0.7, -1.1, 2.2, 3.3, 0.1, -0.4}},
        {"rankDeficient4x3", 4, 3, {1, 2, 3, 2, 4, 6, -1, 0, 1, 0, 2, 4}},  // col3 = 2 col2 - col1
        {"singularSquare3x3", 3, 3, {2, 1, 3, 4, 2, 6, 1, -1, 0}},
        {"wide2x4", 2, 4, {1, 0, 2, -1, 3, 1, 0, 2}},
    };
    return fixtures;
}

TEST(LinearAlgebra, SvdReconstructsAndMatchesNumpySingularValues)
{
    for (const Dense& fx : svdFixtures()) {
        SCOPED_TRACE(fx.name);
        const int m = std::max(fx.rows, fx.cols);  // svdcmp wants m >= n: pad wide matrices with zero rows
        const int n = fx.cols;
        float** a = nr::matrix(1, m, 1, n);
        float** v = nr::matrix(1, n, 1, n);
        float* w = nr::vector(1, n);
        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= n; ++j)
                a[i][j] = i <= fx.rows ? float(fx.at(i - 1, j - 1)) : 0.0f;
        // svdcmp overwrites a with U, so from here on the original values are read from fx. w
        // receives the singular values and v receives V itself, not its transpose.
        ASSERT_TRUE(nr::svdcmp(a, m, n, w, v));
        EXPECT_EQ(nr::NoConvergenceInSVD, 0);

        const double tol = 1e-5 * maxAbs(fx);
        for (int i = 1; i <= fx.rows; ++i)
            for (int j = 1; j <= n; ++j) {
                // Entry (i, j) of U diag(w) V^T. The column index j picks a row of v because V is
                // not stored transposed. The zero rows added to a wide matrix are left out of the
                // comparison.
                double s = 0.0;
                for (int k = 1; k <= n; ++k)
                    s += double(a[i][k]) * w[k] * v[j][k];
                EXPECT_NEAR(s, fx.at(i - 1, j - 1), tol) << i << "," << j;
            }
        // V has to be orthonormal in full, including the columns that belong to zero singular
        // values.
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double vtv = 0.0;
                for (int k = 1; k <= n; ++k)
                    vtv += double(v[k][i]) * v[k][j];
                EXPECT_NEAR(vtv, i == j ? 1.0 : 0.0, 1e-5);
            }

        std::vector<double> ours;
        for (int j = 1; j <= n; ++j) {
            EXPECT_GE(w[j], 0.0f);
            ours.push_back(w[j]);
        }
        // svdcmp does not sort its values, so both lists are put in ascending order before they
        // are compared. numpy returns min(rows, cols) values, 2 for wide2x4, and the script adds
        // zeros until there are n = 4.
        std::sort(ours.begin(), ours.end());
        std::vector<double> ref =
            numpy(QStringLiteral("s=np.linalg.svd(%1, compute_uv=False)\ns=np.concatenate([s, np.zeros(%2-len(s))])\n"
                                 "print(*np.sort(s))")
                      .arg(pyMatrix(fx))
                      .arg(n));
        ASSERT_EQ(ref.size(), ours.size());
        for (std::size_t k = 0; k < ref.size(); ++k)
            EXPECT_NEAR(ours[k], ref[k], tol);
        nr::free_matrix(a, 1, m, 1, n);
        nr::free_matrix(v, 1, n, 1, n);
        nr::free_vector(w, 1, n);
    }
}

TEST(LinearAlgebra, SvdKeepsItsOwnOrderOfSingularValues)
{
    // diag(1, 3, 2) is already diagonal: the values come back where they are,
    // unsorted, also below zero rows (a tall matrix, reduced to its triangle first).
    const std::vector<Dense> cases = {
        {"diag", 3, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2}},
        {"diagOverZeros", 7, 3, {1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Dense& d : cases) {
        SCOPED_TRACE(d.name);
        float** a = toMatrix1(d);
        float** v = nr::matrix(1, 3, 1, 3);
        float* w = nr::vector(1, 3);
        ASSERT_TRUE(nr::svdcmp(a, d.rows, 3, w, v));
        EXPECT_FLOAT_EQ(w[1], 1.0f);
        EXPECT_FLOAT_EQ(w[2], 3.0f);
        EXPECT_FLOAT_EQ(w[3], 2.0f);
        // U is compared by magnitude because a column of U and its partner in V may both change
        // sign without changing the product.
        for (int i = 1; i <= d.rows; ++i)
            for (int j = 1; j <= 3; ++j)
                EXPECT_FLOAT_EQ(std::fabs(a[i][j]), i == j ? 1.0f : 0.0f) << i << "," << j;
        nr::free_matrix(a, 1, d.rows, 1, 3);
        nr::free_matrix(v, 1, 3, 1, 3);
        nr::free_vector(w, 1, 3);
    }
}

// Tall matrices (at least twice as many rows as columns) against
// numpy.linalg.svd(full_matrices=False): the singular values, U diag(w) V^T
// giving back A, orthonormal V and U columns, and for each well separated
// value the singular vectors of numpy up to one common sign of u and v.
TEST(LinearAlgebra, TallSvdMatchesNumpySvd)
{
    // Fills values row by row from a formula with zero-based indices; the inner loop has to run
    // over the columns to give the row-major order Dense expects.
    const auto tall = [](const char* name, int rows, int cols, const std::function<double(int, int)>& f) {
        Dense d{name, rows, cols, {}};
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < cols; ++j)
                d.values.push_back(f(i, j));
        return d;
    };
    // designInNumpy repeats this formula and the 300 x 30 size in Python. A change to one has to
    // be made in the other, or the two sides factor different matrices.
    const auto design = [](int i, int j) { return std::sin(0.013 * (i + 1) * (j + 1)) + (i == j ? 2.0 : 0.0); };
    const auto mixed = [](int i, int j) { return std::cos(0.7 * i + 1.3 * j * j) + 0.1 * (i % (j + 2)); };
    // The bench's GLM-sized design is too long for a command line: numpy builds it itself.
    const QString designInNumpy = QStringLiteral(
        "(lambda i, j: np.sin(0.013 * (i + 1) * (j + 1)) + 2.0 * (i == j))(np.arange(300.)[:, None], np.arange(30.))");
    const std::vector<Dense> fixtures = {
        tall("design300x30", 300, 30, design),
        tall("mixed41x6", 41, 6, mixed),
        // column 4 = column 1 + column 2, column 5 = -2 column 3: rank 3
        tall("rankDeficient24x5", 24, 5,
             [&](int i, int j) {
                 return j == 3 ? mixed(i, 0) + mixed(i, 1) : j == 4 ? -2.0 * mixed(i, 2) : mixed(i, j);
             }),
        tall("oneColumn12x1", 12, 1, [](int i, int) { return 0.5 * i - 2.0; }),
        tall("zeroColumn20x4", 20, 4, [&](int i, int j) { return j == 1 ? 0.0 : mixed(i, j); }),
    };
    for (const Dense& fx : fixtures) {
        SCOPED_TRACE(fx.name);
        const int m = fx.rows, n = fx.cols;
        float** a = toMatrix1(fx);
        float** v = nr::matrix(1, n, 1, n);
        float* w = nr::vector(1, n);
        ASSERT_TRUE(nr::svdcmp(a, m, n, w, v));
        EXPECT_EQ(nr::NoConvergenceInSVD, 0);

        // The first output line holds the singular values; each further line holds one u, m
        // numbers, followed by its v, n numbers. The 300 x 30 design has 9000 entries and takes
        // the formula, while the next largest fixture, 41 x 6, has 246 and is written out. Another
        // fixture above 1000 entries would be compared with that same design.
        const std::vector<std::vector<double>> ref = referenceLines(
            QStringLiteral("import numpy as np\nu,s,vt=np.linalg.svd(%1, full_matrices=False)\n"
                           "print(*s)\nfor k in range(len(s)): print(*u[:,k], *vt[k])")
                .arg(fx.rows * fx.cols > 1000 ? designInNumpy : pyMatrix(fx)));
        ASSERT_EQ(ref.size(), std::size_t(n + 1));
        const std::vector<double>& s = ref[0];  // descending
        ASSERT_EQ(s.size(), std::size_t(n));
        // A column of m entries has a Euclidean length of at most maxAbs * sqrt(m), so the
        // tolerance grows with the height of the matrix. For oneColumn12x1 the largest entry is
        // 3.5, which gives a scale of about 12.1 and a tol of about 1.2e-4.
        const double scale = maxAbs(fx) * std::sqrt(double(m));
        const double tol = 1e-5 * scale;

        std::vector<double> ours;
        for (int j = 1; j <= n; ++j) {
            EXPECT_GE(w[j], 0.0f);
            ours.push_back(w[j]);
        }
        std::sort(ours.begin(), ours.end(), std::greater<>());
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR(ours[std::size_t(k)], s[std::size_t(k)], tol) << "value " << k;

        for (int i = 1; i <= m; ++i)
            for (int j = 1; j <= n; ++j) {
                double sum = 0.0;
                for (int k = 1; k <= n; ++k)
                    sum += double(a[i][k]) * w[k] * v[j][k];
                // ASSERT stops at the first entry that is off, so a wrong decomposition of the
                // large design does not print thousands of failures.
                ASSERT_NEAR(sum, fx.at(i - 1, j - 1), 1e-5 * scale) << i << "," << j;
            }
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                double vtv = 0.0, utu = 0.0;
                for (int k = 1; k <= n; ++k)
                    vtv += double(v[k][i]) * v[k][j];
                for (int k = 1; k <= m; ++k)
                    utu += double(a[k][i]) * a[k][j];
                EXPECT_NEAR(vtv, i == j ? 1.0 : 0.0, 1e-5) << i << "," << j;
                // Columns of U are tested for orthonormality just where both singular values stand
                // above the tolerance. A value of about zero adds nothing to the product, so A
                // does not determine its column of U.
                if (w[i] > tol && w[j] > tol) {
                    EXPECT_NEAR(utu, i == j ? 1.0 : 0.0, 1e-4) << i << "," << j;
                }
            }

        for (int j = 1; j <= n; ++j) {
            // svdcmp keeps its own order, so the matching numpy vector is looked up by the closest
            // singular value and not by position.
            int nearest = 0;
            for (int k = 1; k < n; ++k)
                if (std::fabs(s[std::size_t(k)] - w[j]) < std::fabs(s[std::size_t(nearest)] - w[j]))
                    nearest = k;
            // Singular vectors can be compared one by one if their value is well above rounding,
            // here 1 percent of scale, and no other value lies within 1 percent of the largest.
            // For values close together any rotation within their common subspace is nearly as
            // good, so the vectors may differ although both results are right.
            bool separated = s[std::size_t(nearest)] > 1e3 * tol;
            for (int k = 0; k < n; ++k)
                if (k != nearest && std::fabs(s[std::size_t(k)] - s[std::size_t(nearest)]) < 1e-2 * s[0])
                    separated = false;
            if (!separated)
                continue;
            const std::vector<double>& r = ref[std::size_t(nearest) + 1];
            double du = 0.0, dv = 0.0;
            for (int i = 1; i <= m; ++i)
                du += double(a[i][j]) * r[std::size_t(i - 1)];
            for (int i = 1; i <= n; ++i)
                dv += double(v[i][j]) * r[std::size_t(m + i - 1)];
            EXPECT_NEAR(std::fabs(dv), 1.0, 1e-3) << "v of value " << w[j];
            // If u and v are both flipped, du and dv are both about -1 and the product is still 1.
            // If one of them is flipped alone, the product is about -1 and the check fails.
            EXPECT_NEAR(du * dv, 1.0, 2e-3) << "u of value " << w[j];
        }

        // A zero column of A is a zero row of V outside the null space, so a
        // least-squares fit through svbksb gives that coefficient 0.
        if (fx.name == std::string("zeroColumn20x4")) {
            // The zero column has index 1 in the fixture and so is row 2 of the 1-based v.
            for (int k = 1; k <= n; ++k) {
                if (w[k] > tol) {
                    EXPECT_NEAR(v[2][k], 0.0f, 1e-5) << k;
                }
            }
        }
        nr::free_matrix(a, 1, m, 1, n);
        nr::free_matrix(v, 1, n, 1, n);
        nr::free_vector(w, 1, n);
    }
}

// One matrix to invert with the expected return value. An empty logged list means that the text of
// the reciprocal lines is not compared; the number of zero reciprocals is still checked.
struct PinvCase
{
    Dense matrix;
    int result;           // 1 regular, 0 (close to) singular
    QStringList logged;   // the reciprocal lines
};

TEST(LinearAlgebra, PseudoInverseMatchesNumpyAndReportsSingularInputOnce)
{
    const std::vector<PinvCase> cases = {
        {{"identity2", 2, 2, {1, 0, 0, 1}}, 1, {"// 1:  1", "// 2:  1"}},
        {{"wellConditioned4x4", 4, 4, {4, 1, 0, 2, 1, 5, 1, 0, 0, 1, 6, 1, 2, 0, 1, 3}}, 1, {}},
        {{"equalRows2x2", 2, 2, {1, 2, 1, 2}}, 0, {}},
        {{"singular3x3", 3, 3, {2, 1, 3, 4, 2, 6, 1, -1, 0}}, 0, {}},
        {{"diagTinySecond", 2, 2, {1, 0, 0, 1e-7}}, 0, {"// 1:  1", "// 2:  0"}},
    };
    for (const PinvCase& c : cases) {
        const Dense& fx = c.matrix;
        SCOPED_TRACE(fx.name);
        // A new recorder for each matrix, so the message and log counts below belong to a single
        // inversion.
        RecordingFeedback rec;
        const int n = fx.rows;
        // This routine takes matrices indexed from 0, unlike svdcmp and its 1-based arrays. The
        // free calls at the end repeat the same bounds.
        float** a = nr::matrix(0, n - 1, 0, n - 1);
        float** ainv = nr::matrix(0, n - 1, 0, n - 1);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                a[i][j] = float(fx.at(i, j));

        EXPECT_EQ(nr::getInverseMatrixUsingSVD(a, ainv, n), c.result);
        if (c.result == 1) {
            EXPECT_TRUE(rec.messages.empty());
        } else {
            ASSERT_EQ(rec.messages.size(), 1u);
            EXPECT_EQ(rec.messages[0].text,
                      "INFO - A matrix has been inverted which is (close to) singular. For details, inspect the "
                      "Log tab in the sidebar.");
        }
        // Four fixed lines come first, a blank, a title and two headings, followed by one
        // reciprocal per singular value: 6 lines for a 2 x 2 matrix. The size is asserted before
        // the lines are indexed.
        ASSERT_GE(rec.logLines.size(), 4 + n);
        EXPECT_EQ(rec.logLines[0], " ");
        EXPECT_EQ(rec.logLines[1], "// Matrix inversion using Singular Value Decomposition (SVD)");
        EXPECT_EQ(rec.logLines[2],
                  "// SVD: Check for singular matrix using values of diagonal elements of matrix \"w\" ");
        EXPECT_EQ(rec.logLines.size(), 4 + n);  // no non-convergence line
        EXPECT_EQ(rec.logLines[3], "// SVD: Matrix \"w\" - zero values indicate reduced dimensionality: ");
        const QStringList reciprocals = rec.logLines.mid(rec.logLines.size() - n);
        if (!c.logged.isEmpty()) {
            EXPECT_EQ(reciprocals, c.logged);
        }
        // Each singular fixture lacks exactly one dimension, so exactly one reciprocal must have
        // been set to 0. The $ anchors the match at the end of the line, so that a value such as
        // 0.25 does not count.
        EXPECT_EQ(reciprocals.filter(QRegularExpression(QStringLiteral(":  0$"))).size(), c.result == 1 ? 0 : 1)
            << reciprocals.join(QLatin1Char('|')).toStdString();

        // The cutoff of 1e-6 matters for diagTinySecond: 1e-7 lies below 1e-6 times the largest
        // singular value 1, so numpy also treats it as zero and returns 0 there instead of 1e7.
        const std::vector<double> ref = numpy(QStringLiteral("print(*np.linalg.pinv(%1, rcond=1e-6).ravel())").arg(pyMatrix(fx)));
        ASSERT_EQ(ref.size(), std::size_t(n * n));
        // The comparator ranks entries by magnitude. Because scale is never below 1, the tolerance
        // never falls below 1e-5.
        const double scale = std::max(1.0, *std::max_element(ref.begin(), ref.end(), [](double x, double y) {
            return std::fabs(x) < std::fabs(y);
        }));
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_NEAR(ainv[i][j], ref[std::size_t(i * n + j)], 1e-5 * std::fabs(scale)) << i << "," << j;
        nr::free_matrix(a, 0, n - 1, 0, n - 1);
        nr::free_matrix(ainv, 0, n - 1, 0, n - 1);
    }
}

// The rank test of designs against numpy: the first column whose addition
// leaves numpy's matrix_rank unchanged, and the earlier columns with a weight
// in its lstsq fit; fed the float values. A zero column is passed over; raw
// values near 10,000 with an SD of 3 beside the constant are independent.
TEST(LinearAlgebra, RankTestNamesTheColumnsNumpyFindsDependent)
{
    SKIP_WITHOUT_PYTHON("numpy");
    // The names stand in the order of the designs list in the script and are paired with it by
    // position; a new design needs an entry in both.
    const char* names[] = {"independent", "AplusB", "A twice", "2.5 A - 1e-3 B", "zero column", "raw near 10000",
                           "constant times 7"};
    const auto lines = referenceLines(QStringLiteral(R"(
import numpy as np
T = 60; t = np.arange(T); rng = np.random.default_rng(5)
A = ((t // 6) % 3 == 1).astype(float); B = ((t // 6) % 3 == 2).astype(float); one = np.ones(T)
drift = t / (T - 1) - 0.5; raw = 10000 + 3 * rng.standard_normal(T)
designs = [[one, A, B, drift], [A, B, A + B, one], [A, A, one], [A, B, 2.5 * A - 1e-3 * B, one],
           [A, np.zeros(T), B, one], [one, raw, A], [A, one, B, 7 * one]]
def first_dependent(X):
    kept = []
    for c in range(X.shape[1]):
        col = X[:, c]
        if not col.any():
            continue
        if kept and np.linalg.matrix_rank(X[:, kept + [c]]) < len(kept) + 1:
            w = np.linalg.lstsq(X[:, kept], col, rcond=None)[0]
            return [c] + [kept[i] for i in range(len(kept))
                          if abs(w[i]) * np.linalg.norm(X[:, kept[i]]) > 1e-5 * np.linalg.norm(col)]
        kept.append(c)
    return [-1]
for d in designs:
    X = np.column_stack(d)
    print(X.shape[1], *[repr(float(v)) for v in X.astype(np.float32).ravel()])
    print(*first_dependent(X))
)"));
    // Each design prints two lines, the matrix and then the expected answer, so design k is at 2k
    // and 2k + 1.
    ASSERT_EQ(lines.size(), 2 * std::size(names));
    for (size_t k = 0; k < std::size(names); ++k) {
        SCOPED_TRACE(names[k]);
        const std::vector<double>& flat = lines[2 * k];
        ASSERT_FALSE(flat.empty());
        // The line starts with the number of columns, followed by the entries row by row. With 4
        // columns it holds 241 numbers, and 240 / 4 gives the 60 rows.
        const int P = int(flat[0]);
        const int T = int(flat.size() - 1) / P;
        ASSERT_EQ(T, 60);
        std::vector<float> X;
        for (size_t i = 1; i < flat.size(); ++i) {
            ASSERT_TRUE(std::isfinite(flat[i]));
            // The script rounded to float32 before printing in full, so the cast back to float
            // loses nothing.
            X.push_back(float(flat[i]));
        }
        // The expected line gives the zero-based dependent column, or -1 if there is none, and
        // then the earlier columns it is made of. For AplusB that is 2 followed by 0 and 1; for
        // the constant times 7 it is 3 followed by 1.
        const DependentColumn dep = firstDependentColumn(X.data(), T, P, P, 1);
        const std::vector<double>& want = lines[2 * k + 1];
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(dep.column, int(want[0]));
        EXPECT_EQ(std::vector<double>(dep.combination.begin(), dep.combination.end()),
                  std::vector<double>(want.begin() + 1, want.end()));
        // The same design column after column, in double.
        std::vector<double> columns(X.size());
        // Transposes the storage, so the steps passed below change from P and 1 to 1 and T. The
        // answer must depend neither on the layout nor on the element type.
        for (int t = 0; t < T; ++t)
            for (int c = 0; c < P; ++c)
                columns[size_t(c) * T + size_t(t)] = X[size_t(t) * P + size_t(c)];
        EXPECT_EQ(firstDependentColumn(columns.data(), T, P, 1, T).column, dep.column);
    }
    // The indices are zero-based, but the fallback for a missing name counts from 1: with one name
    // given, column 2 is called Predictor 3 and column 1 Predictor 2.
    const DependentColumn dep{2, {0, 1}};
    EXPECT_EQ(linearCombinationMessage({"A", "B", "AplusB"}, dep),
              QStringLiteral("Predictor \"AplusB\" is a linear combination of \"A\", \"B\"."));
    EXPECT_EQ(linearCombinationMessage({"A"}, dep),
              QStringLiteral("Predictor \"Predictor 3\" is a linear combination of \"A\", \"Predictor 2\"."));
}

TEST(LinearAlgebra, GaussjInvertsAndSolvesLikeNumpy)
{
    const Dense fx{"gauss4x4", 4, 4, {2, -1, 0, 3, 1, 4, -2, 0, 0, 3, 5, 1, -1, 0, 2, 6}};
    const Dense rhs{"rhs", 4, 2, {1, 0, 2, 1, -1, 3, 0.5, -2}};
    const int n = 4, m = 2;
    double** a = nr::dmatrix(1, n, 1, n);
    double** b = nr::dmatrix(1, n, 1, m);
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            a[i][j] = fx.at(i - 1, j - 1);
        for (int j = 1; j <= m; ++j)
            b[i][j] = rhs.at(i - 1, j - 1);
    }
    // gaussj works in place: a becomes its inverse and each column of b becomes the solution for
    // that right-hand side. The reference is therefore computed from fx and rhs, which stay
    // unchanged.
    ASSERT_TRUE(nr::gaussj(a, n, b, m));
    const std::vector<double> ref = numpy(QStringLiteral("A=%1\nB=%2\nprint(*np.linalg.inv(A).ravel(), *np.linalg.solve(A,B).ravel())")
                                              .arg(pyMatrix(fx), pyMatrix(rhs)));
    // The 16 entries of the inverse come first, then the 8 of the solution, so the solution is
    // read from offset n * n.
    ASSERT_EQ(ref.size(), std::size_t(n * n + n * m));
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j)
            EXPECT_NEAR(a[i][j], ref[std::size_t((i - 1) * n + j - 1)], 1e-10);
        for (int j = 1; j <= m; ++j)
            EXPECT_NEAR(b[i][j], ref[std::size_t(n * n + (i - 1) * m + j - 1)], 1e-10);
    }
    nr::free_dmatrix(a, 1, n, 1, n);
    nr::free_dmatrix(b, 1, n, 1, m);
}

TEST(LinearAlgebra, GaussjReportsSingularMatrixAndReturnsFalse)
{
    // Singularity shows in three ways: a row of zeros, rows that turn out dependent during
    // elimination, and NaN entries, for which every ordered comparison is false.
    const std::vector<Dense> singular = {
        {"zeroRow", 3, 3, {1, 2, 3, 0, 0, 0, 4, 5, 7}},
        {"proportionalRows", 2, 2, {1, 2, 2, 4}},
        {"nanEntries", 2, 2, {NAN, NAN, NAN, NAN}},
    };
    for (const Dense& fx : singular) {
        SCOPED_TRACE(fx.name);
        RecordingFeedback rec;
        double** a = nr::dmatrix(1, fx.rows, 1, fx.cols);
        double** b = nr::dmatrix(1, fx.rows, 1, 1);
        for (int i = 1; i <= fx.rows; ++i) {
            for (int j = 1; j <= fx.cols; ++j)
                a[i][j] = fx.at(i - 1, j - 1);
            b[i][1] = 1.0;
        }
        // A singular matrix has to give false and exactly one critical message; the contents of a
        // and b are not examined afterwards.
        EXPECT_FALSE(nr::gaussj(a, fx.rows, b, 1));
        ASSERT_EQ(rec.messages.size(), 1u);
        EXPECT_EQ(rec.messages[0].kind, MessageKind::Critical);
        EXPECT_TRUE(rec.messages[0].text.contains("gaussj: Singular Matrix-2")) << rec.messages[0].text.toStdString();
        nr::free_dmatrix(a, 1, fx.rows, 1, fx.cols);
        nr::free_dmatrix(b, 1, fx.rows, 1, 1);
    }
}

TEST(LinearAlgebra, JacobiFindsTheEigenpairsOfNumpyEigh)
{
    const Dense fx{"sym5", 5, 5, {4, 1, -2, 0.5, 0, 1, 3, 0, 1, -1, -2, 0, 5, 0.3, 2, 0.5, 1, 0.3, 2, 0, 0, -1, 2, 0, 1}};
    const int n = 5;
    float** a = toMatrix1(fx);
    float** v = nr::matrix(1, n, 1, n);
    float* d = nr::vector(1, n);
    // Starting at -1 makes a count that jacobi never wrote fail the check below.
    int nrot = -1;
    ASSERT_EQ(nr::jacobi(a, n, d, v, &nrot), 1);
    EXPECT_GT(nrot, 0);
    // jacobi gives the eigenvalues in no promised order. eigsrt puts them in descending order and
    // moves the columns of v along, which matches the reversed numpy output; without it the
    // comparison by position would not hold.
    nr::eigsrt(d, v, n);

    // numpy gives ascending values; eigenvectors up to sign.
    const std::vector<double> ref =
        numpy(QStringLiteral("w,V=np.linalg.eigh(%1)\nprint(*w[::-1], *V[:, ::-1].T.ravel())").arg(pyMatrix(fx)));
    // The n eigenvalues come first, then the eigenvectors one after another, so component i of
    // vector k is at n + (k - 1) * n + i - 1.
    ASSERT_EQ(ref.size(), std::size_t(n + n * n));
    for (int k = 1; k <= n; ++k) {
        EXPECT_NEAR(d[k], ref[std::size_t(k - 1)], 1e-5 * 8.0);
        // For two unit vectors the product is 1 or -1 exactly when they lie on the same line,
        // which leaves the sign of the eigenvector free.
        double dot = 0.0;
        for (int i = 1; i <= n; ++i)
            dot += double(v[i][k]) * ref[std::size_t(n + (k - 1) * n + i - 1)];
        EXPECT_NEAR(std::fabs(dot), 1.0, 1e-5) << "eigenvector " << k;
    }
    nr::free_matrix(a, 1, n, 1, n);
    nr::free_matrix(v, 1, n, 1, n);
    nr::free_vector(d, 1, n);
}

TEST(LinearAlgebra, JacobiOnDiagonalMatrixNeedsNoRotation)
{
    const Dense fx{"diag", 3, 3, {2, 0, 0, 0, -1, 0, 0, 0, 7}};
    float** a = toMatrix1(fx);
    float** v = nr::matrix(1, 3, 1, 3);
    float* d = nr::vector(1, 3);
    int nrot = -1;
    EXPECT_EQ(nr::jacobi(a, 3, d, v, &nrot), 1);
    EXPECT_EQ(nrot, 0);
    for (int i = 1; i <= 3; ++i) {
        // With no rotation nothing is computed, so exact equality is right: the eigenvalues are
        // the diagonal in its own order, 2, -1, 7, and v is the identity.
        EXPECT_EQ(d[i], a[i][i]);
        for (int j = 1; j <= 3; ++j)
            EXPECT_EQ(v[i][j], i == j ? 1.0f : 0.0f);
    }
    nr::free_matrix(a, 1, 3, 1, 3);
    nr::free_matrix(v, 1, 3, 1, 3);
    nr::free_vector(d, 1, 3);
}

TEST(LinearAlgebra, EigsrtSortsDescendingAndLastEqualWins)
{
    // Element 0 is a filler, since eigsrt counts from 1; the values to sort are 1, 3, 3.
    float d[4] = {0, 1, 3, 3};
    float** v = nr::matrix(1, 3, 1, 3);
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 3; ++j)
            v[i][j] = float(10 * i + j);  // column j tagged by j
    // For position 1 the largest value is taken from its last occurrence, position 3, and swapped
    // with the 1, which gives 3, 3, 1. Position 2 then already holds the largest of the rest, so
    // the columns end in the order 3, 2, 1.
    nr::eigsrt(d, v, 3);
    EXPECT_EQ(d[1], 3.0f);
    EXPECT_EQ(d[2], 3.0f);
    EXPECT_EQ(d[3], 1.0f);
    EXPECT_EQ(v[1][1], 13.0f);  // the first 3 came from the third position
    EXPECT_EQ(v[1][2], 12.0f);
    EXPECT_EQ(v[1][3], 11.0f);
    nr::free_matrix(v, 1, 3, 1, 3);
}

TEST(LinearAlgebra, ProductsAndCopies)
{
    // x is a 4 x 2 design; fast_matrix_matrix_mult(x^T, x, ...) gives x^T x.
    const int t = 4, p = 2;
    float** x = nr::matrix(0, t - 1, 0, p - 1);
    float** xt = nr::matrix(0, p - 1, 0, t - 1);
    float** c = nr::matrix(0, p - 1, 0, p - 1);
    const float xs[t][p] = {{1, 2}, {1, -1}, {1, 0.5f}, {1, 3}};
    for (int i = 0; i < t; ++i)
        for (int j = 0; j < p; ++j)
            x[i][j] = xs[i][j];
    nr::matrix_transpose(x, xt, t, p);
    // The sizes passed are the rows and columns of the result and then the shared inner length t.
    // Worked by hand, the off-diagonal entry is 2 - 1 + 0.5 + 3 = 4.5 and the last one 4 + 1 +
    // 0.25 + 9 = 14.25.
    nr::fast_matrix_matrix_mult(xt, x, c, p, p, t, false, false);
    EXPECT_FLOAT_EQ(c[0][0], 4.0f);
    EXPECT_FLOAT_EQ(c[0][1], 4.5f);
    EXPECT_FLOAT_EQ(c[1][0], 4.5f);
    EXPECT_FLOAT_EQ(c[1][1], 14.25f);

    float y[t];
    float coef[p] = {2.0f, -1.0f};
    // Each y is 2 minus the second column of x, which gives 0, 3, 1.5 and -1, and the sum of their
    // squares is 12.25.
    nr::matrix_vector_mult(x, coef, y, t, p);
    EXPECT_FLOAT_EQ(y[1], 3.0f);
    EXPECT_FLOAT_EQ(nr::vector_vector_mult(y, y, t), 0.0f + 0 * 0 + 9 + 1.5f * 1.5f + 1);

    float** one = nr::matrix(1, t, 1, p);
    // Mode 2 copies from 0-based to 1-based indexing, so x[3][1] arrives at one[4][2]. Mode 3
    // below goes the other way.
    nr::copy_matrix(x, one, t, p, 2);
    EXPECT_EQ(one[4][2], 3.0f);
    // The 42 marks the 1-based copy, so x[0][0] shows whether anything was copied back: it stays 1
    // after mode 4 and becomes 42 after mode 3.
    one[1][1] = 42.0f;
    nr::copy_matrix(one, x, t, p, 4);  // unknown mode: nothing copied
    EXPECT_EQ(x[0][0], 1.0f);
    nr::copy_matrix(one, x, t, p, 3);
    EXPECT_EQ(x[0][0], 42.0f);
    nr::free_matrix(one, 1, t, 1, p);
    nr::free_matrix(x, 0, t - 1, 0, p - 1);
    nr::free_matrix(xt, 0, p - 1, 0, t - 1);
    nr::free_matrix(c, 0, p - 1, 0, p - 1);
}

}  // namespace
