// svdfit against numpy.linalg.lstsq and the Legendre bases against
// numpy.polynomial.legendre.legvander, run at test time through
// /usr/bin/python3. Everything is single precision, so values are held to
// ~1e-5 relative.

#include "foundation/numerics/linear_least_squares.h"
#include "foundation/numerics/nr_arrays.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Puts the imports in front, so the scripts below can use np and L directly.
std::vector<double> numpy(const QString& body)
{
    return referenceNumbers(QStringLiteral("import numpy as np\nfrom numpy.polynomial import legendre as L\n") + body);
}

// Pass first = 1 for the 1-based vectors so that their padding element is left out. The values are
// floats, but numpy computes with them in double precision.
QString pyList(const std::vector<float>& v, int first = 0)
{
    QStringList s;
    for (std::size_t i = std::size_t(first); i < v.size(); ++i)
        s << QString::number(double(v[i]), 'g', 9);
    return QStringLiteral("np.array([%1], dtype=float)").arg(s.join(QLatin1Char(',')));
}

// Puts the process-wide basis settings back after a test.
struct BasisGlobalsGuard
{
    // The settings are read when the guard is created, so it must be declared before the test
    // changes them. The destructor also runs when an ASSERT leaves the test early.
    int dim = nr::g_dim, dimZ = nr::g_dim_z, nb = nr::g_nbsfns_dim;
    float** design = nr::DesignMatrix;
    ~BasisGlobalsGuard()
    {
        nr::g_dim = dim;
        nr::g_dim_z = dimZ;
        nr::g_nbsfns_dim = nb;
        nr::DesignMatrix = design;
        // The hook goes back to its default and not to an earlier hook, unlike the four settings
        // above.
        nr::resetDocumentDesignMatrixHook();
    }
};

// The basis and the numpy expression must give the same functions in the same column order, and ma
// must equal the number of columns: legvander(x, 5) goes up to degree 5 and has six.
struct FitCase
{
    const char* name;
    nr::BasisFunction basis;
    int ma;
    QString vander;  // numpy expression of the design for x
};

// Fits the same weighted data with two bases and compares coefficients and chi-square with numpy's
// least squares.
TEST(LinearLeastSquares, SvdfitMatchesNumpyLstsq)
{
    const int n = 41;
    std::vector<float> x(n + 1), y(n + 1), sig(n + 1);
    for (int i = 1; i <= n; ++i) {
        // The points run from -1 to 1, the interval on which Legendre polynomials are orthogonal.
        x[i] = -1.0f + 2.0f * float(i - 1) / float(n - 1);
        y[i] = std::exp(x[i]) * std::cos(3.0f * x[i]) + 0.05f * std::sin(17.0f * float(i));
        // The errors cycle through 0.75, 1.0 and 0.5, so leaving out the weights would change the
        // coefficients.
        sig[i] = 0.5f + 0.25f * float(i % 3);
    }
    const FitCase cases[] = {
        {"legendre6", nr::fleg, 6, "L.legvander(x, 5)"},
        {"powers4", nr::fpoly, 4, "np.vander(x, 4, increasing=True)"},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int ma = c.ma;
        std::vector<float> a(ma + 1), w(ma + 1);
        float** u = nr::matrix(1, n, 1, ma);
        float** v = nr::matrix(1, ma, 1, ma);
        // The -1 can never be a sum of squares, so an unwritten result is noticed.
        float chisq = -1.0f;
        ASSERT_TRUE(nr::svdfit(x.data(), y.data(), sig.data(), n, a.data(), ma, u, v, w.data(), &chisq, c.basis));

        // numpy's lstsq has no weights, so each row of the design and each y is divided by its
        // error first. The sum of squares of that scaled system is then the chi-square.
        const std::vector<double> ref = numpy(
            QStringLiteral("x=%1\ny=%2\ns=%3\nA=%4/s[:,None]\nb=y/s\nc=np.linalg.lstsq(A,b,rcond=None)[0]\n"
                           "print(*c, np.sum((A@c-b)**2))")
                .arg(pyList(x, 1), pyList(y, 1), pyList(sig, 1), c.vander));
        // The coefficients come first and chi-square is the last number.
        ASSERT_EQ(ref.size(), std::size_t(ma + 1));
        // The tolerance is relative for large coefficients and 2e-5 absolute for those below 1,
        // which would otherwise be held tighter than single precision allows.
        for (int j = 1; j <= ma; ++j)
            EXPECT_NEAR(a[j], ref[std::size_t(j - 1)], 2e-5 * std::max(1.0, std::fabs(ref[std::size_t(j - 1)])))
                << "coefficient " << j;
        EXPECT_NEAR(chisq, ref[std::size_t(ma)], 1e-4 * ref[std::size_t(ma)]);
        nr::free_matrix(u, 1, n, 1, ma);
        nr::free_matrix(v, 1, ma, 1, ma);
    }
}

// The first fit must hit an exact line. The second adds a function that is 0 at all points, which
// leaves its coefficient undetermined and the design without full rank.
TEST(LinearLeastSquares, SvdfitOfExactLineAndOfAZeroBasisColumn)
{
    const int n = 5;
    float x[n + 1] = {0, 0, 1, 2, 3, 4};
    float y[n + 1], sig[n + 1];
    for (int i = 1; i <= n; ++i) {
        y[i] = 3.0f + 2.0f * x[i];
        sig[i] = 1.0f;
    }
    // Three columns are allocated for the second fit; the first one uses only two of them.
    float** u = nr::matrix(1, n, 1, 3);
    float** v = nr::matrix(1, 3, 1, 3);
    float a[4], w[4], chisq = -1.0f;
    ASSERT_TRUE(nr::svdfit(x, y, sig, n, a, 2, u, v, w, &chisq, nr::fpoly));
    EXPECT_NEAR(a[1], 3.0f, 1e-5);
    EXPECT_NEAR(a[2], 2.0f, 1e-5);
    EXPECT_NEAR(chisq, 0.0f, 1e-8);

    // The third function is identically zero: its singular value is cut and its coefficient is 0.
    const auto lineAndZero = [](float xx, float afunc[], int) {
        afunc[1] = 1.0f;
        afunc[2] = xx;
        afunc[3] = 0.0f;
    };
    ASSERT_TRUE(nr::svdfit(x, y, sig, n, a, 3, u, v, w, &chisq, lineAndZero));
    EXPECT_NEAR(a[1], 3.0f, 1e-5);
    EXPECT_NEAR(a[2], 2.0f, 1e-5);
    // Exactly 0 and not some arbitrary value: a cut singular value adds nothing to the solution.
    EXPECT_EQ(a[3], 0.0f);
    // Counted over all three, because the test does not rely on the position of the cut value.
    int zeros = 0;
    for (int j = 1; j <= 3; ++j)
        zeros += w[j] == 0.0f;
    EXPECT_EQ(zeros, 1);
    nr::free_matrix(u, 1, n, 1, 3);
    nr::free_matrix(v, 1, 3, 1, 3);
}

TEST(LinearLeastSquares, OneDimensionalBasesMatchHandValuesAndLegvander)
{
    float p[5];
    nr::fpoly(2.0f, p, 4);
    EXPECT_EQ(std::vector<float>(p + 1, p + 5), (std::vector<float>{1, 2, 4, 8}));
    nr::fleg(0.5f, p, 4);
    // By hand for x = 0.5: P2 = (3 * 0.25 - 1) / 2 = -0.125 and P3 = (5 * 0.125 - 1.5) / 2 =
    // -0.4375.
    EXPECT_EQ(std::vector<float>(p + 1, p + 5), (std::vector<float>{1, 0.5f, -0.125f, -0.4375f}));

    const std::vector<float> xs = {0, -1.0f, -0.73f, 0.0f, 0.31f, 0.9f, 1.0f};  // 1-based
    const int ma = 9;
    // legvander takes the highest degree, so nine functions need ma - 1 = 8.
    const std::vector<double> ref = numpy(QStringLiteral("print(*L.legvander(%1, %2).ravel())").arg(pyList(xs, 1)).arg(ma - 1));
    ASSERT_EQ(ref.size(), (xs.size() - 1) * std::size_t(ma));
    for (std::size_t i = 1; i < xs.size(); ++i) {
        float pl[ma + 1];
        nr::fleg(xs[i], pl, ma);
        // The reference is flattened row by row: for the second point, P2 (j = 3) is at 9 + 2 =
        // 11.
        for (int j = 1; j <= ma; ++j)
            EXPECT_NEAR(pl[j], ref[(i - 1) * std::size_t(ma) + std::size_t(j - 1)], 1e-6) << xs[i] << " P" << j - 1;
    }
}

// The bases read their size from globals and decode the position from a single float. The expected
// values are products of one-dimensional Legendre values, so these tests fix the decoding, the
// scaling to -1..1 and the order of the terms.
TEST(LinearLeastSquares, TwoAndThreeDimensionalLegendreBasesMatchLegvanderProducts)
{
    BasisGlobalsGuard guard;
    nr::g_nbsfns_dim = 3;
    nr::g_dim = 10;
    nr::g_dim_z = 6;

    // fleg2D: x encodes column c and row r of a 256 x 256 grid.
    struct Pixel { int c, r; };
    const Pixel pixels[] = {{0, 0}, {37, 201}, {255, 128}};
    for (const Pixel px : pixels) {
        SCOPED_TRACE(testing::Message() << "pixel " << px.c << "," << px.r);
        const int ma = 10;  // (nb+1)(nb+2)/2
        float afunc[ma + 1];
        // Pixel (37, 201) becomes 1 + 37 + 256 * 201 = 51494, a whole number that a float holds
        // exactly.
        nr::fleg2D(float(1 + px.c + 256 * px.r), afunc, ma);
        // Column 0 maps to -1, 128 to 0 and 255 to about 0.992. The y degree runs fastest, and the
        // total degree goes up to nb = 3, giving 4 + 3 + 2 + 1 = 10 terms.
        const std::vector<double> ref = numpy(QStringLiteral(
            "nb=3\npx=L.legvander((%1-128)/128, nb)[0]\npy=L.legvander((%2-128)/128, nb)[0]\n"
            "print(*[px[i]*py[j] for i in range(nb+1) for j in range(nb+1-i)])").arg(px.c).arg(px.r));
        ASSERT_EQ(ref.size(), std::size_t(ma));
        for (int k = 1; k <= ma; ++k)
            EXPECT_NEAR(afunc[k], ref[std::size_t(k - 1)], 1e-6) << k;
    }

    // fleg3D on a non-cubic 10 x 10 x 6 grid.
    struct Voxel { int x, y, z; };
    const Voxel voxels[] = {{0, 0, 0}, {7, 2, 5}, {9, 9, 3}};
    for (const Voxel vx : voxels) {
        SCOPED_TRACE(testing::Message() << "voxel " << vx.x << "," << vx.y << "," << vx.z);
        const int ma = 10;  // nb(nb+1)(nb+2)/6
        float afunc[ma + 1];
        // Voxel (7, 2, 5) becomes 1 + 7 + 20 + 500 = 528.
        nr::fleg3D(float(1 + vx.x + 10 * vx.y + 100 * vx.z), afunc, ma);
        // Here nb counts functions per dimension, so the total degree ends at nb - 1 = 2, unlike
        // in the two-dimensional case; 3 * 4 * 5 / 6 again gives 10 terms. The z degree runs
        // fastest, and z is scaled by its own half size of 3.
        const std::vector<double> ref = numpy(QStringLiteral(
            "nb=3\npx=L.legvander((%1-5)/5, nb)[0]\npy=L.legvander((%2-5)/5, nb)[0]\npz=L.legvander((%3-3)/3, nb)[0]\n"
            "print(*[px[i]*py[j]*pz[l] for i in range(nb+1) for j in range(nb+1-i) for l in range(nb-i-j)])")
                                                  .arg(vx.x).arg(vx.y).arg(vx.z));
        ASSERT_EQ(ref.size(), std::size_t(ma));
        for (int k = 1; k <= ma; ++k)
            EXPECT_NEAR(afunc[k], ref[std::size_t(k - 1)], 1e-6) << k;
    }

    // With two functions per dimension: 1, P1(z), P1(y), P1(x); x = 1 is voxel (0,0,0) at -1 on every axis.
    nr::g_nbsfns_dim = 2;
    float four[5];
    nr::fleg3D(1.0f, four, 4);
    EXPECT_EQ(std::vector<float>(four + 1, four + 5), (std::vector<float>{1, -1, -1, -1}));
    nr::fleg3D(float(1 + 5 + 10 * 0 + 100 * 4), four, 4);  // x = 5 -> 0, y = 0 -> -1, z = 4 -> 1/3
    EXPECT_FLOAT_EQ(four[2], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(four[3], -1.0f);
    EXPECT_FLOAT_EQ(four[4], 0.0f);
}

// Sample numbers start at 1 while the matrices have rows and columns from 0. The test also covers
// what the callbacks return when no matrix is supplied.
TEST(LinearLeastSquares, DesignMatrixCallbacksReadTheirRowThroughGlobalsAndHook)
{
    BasisGlobalsGuard guard;
    // Static, so that the hook lambda can read them without capturing anything.
    static float** s_f = nullptr;
    static float** s_r2 = nullptr;
    float** global = nr::matrix(0, 2, 0, 1);
    s_f = nr::matrix(0, 2, 0, 1);
    s_r2 = nr::matrix(0, 2, 0, 1);
    // Each value names its place: 120 is matrix F, row 2, column 0, so a wrong matrix, row or
    // column shows in the number.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            global[i][j] = float(10 * i + j);
            s_f[i][j] = float(100 + 10 * i + j);
            s_r2[i][j] = float(200 + 10 * i + j);
        }
    float afunc[3];

    nr::DesignMatrix = global;
    nr::design_matrix(2.0f, afunc, 2);  // sample 2 = row 1
    EXPECT_EQ(afunc[1], 10.0f);
    EXPECT_EQ(afunc[2], 11.0f);

    nr::design_matrix_f(3.0f, afunc, 2);  // no hook: zeros
    EXPECT_EQ(afunc[1], 0.0f);
    nr::setDocumentDesignMatrixHook([](nr::DocumentDesignMatrix which) -> float** {
        return which == nr::DocumentDesignMatrix::F ? s_f : which == nr::DocumentDesignMatrix::R2 ? s_r2 : nullptr;
    });
    nr::design_matrix_f(3.0f, afunc, 2);
    EXPECT_EQ(afunc[1], 120.0f);
    nr::design_matrix_r2(1.0f, afunc, 2);
    EXPECT_EQ(afunc[2], 201.0f);
    // The hook answers with a null pointer for this matrix, and the callback then gives zeros,
    // just as it does without a hook.
    nr::design_matrix_r(1.0f, afunc, 2);
    EXPECT_EQ(afunc[1], 0.0f);
    nr::resetDocumentDesignMatrixHook();
    // The same call gave 201 with the hook in place.
    nr::design_matrix_r2(1.0f, afunc, 2);
    EXPECT_EQ(afunc[2], 0.0f);

    // The hook is already reset here, and the guard puts the DesignMatrix pointer back when the
    // test returns.
    nr::free_matrix(global, 0, 2, 0, 1);
    nr::free_matrix(s_f, 0, 2, 0, 1);
    nr::free_matrix(s_r2, 0, 2, 0, 1);
}

// Checks the value and the derivatives of fgauss against the formula b * exp(-((x - e) / w)^2),
// summed over groups of three parameters.
TEST(LinearLeastSquares, FgaussSumsGroupsWithTheirDerivatives)
{
    float a[7] = {0, 2.0f, 1.0f, 0.5f, -1.0f, 3.0f, 2.0f};  // two groups (B, E, G)
    float y = 0.0f, dyda[7];
    const float x = 1.3f;
    nr::fgauss(x, a, &y, dyda, 6);
    double expect = 0.0;
    for (int g = 0; g < 2; ++g) {
        const double b = a[1 + 3 * g], e = a[2 + 3 * g], w = a[3 + 3 * g];
        // For the first group arg is (1.3 - 1) / 0.5 = 0.6 and ex is about 0.698, so it adds about
        // 1.395 to y; its derivative by the centre is 1.395 * 1.2 / 0.5, about 3.35.
        const double arg = (x - e) / w, ex = std::exp(-arg * arg);
        expect += b * ex;
        EXPECT_NEAR(dyda[1 + 3 * g], ex, 1e-6);
        EXPECT_NEAR(dyda[2 + 3 * g], b * ex * 2 * arg / w, 1e-5);
        EXPECT_NEAR(dyda[3 + 3 * g], b * ex * 2 * arg * arg / w, 1e-5);
    }
    EXPECT_NEAR(y, expect, 1e-6);
}

}  // namespace
