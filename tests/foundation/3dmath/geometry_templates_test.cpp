/*
 * Checks the small matrix templates and the plane quadrics against answers found another way:
 * numpy for determinants and inverses, closed forms for viewing matrices, known meeting points and
 * a brute-force grid for quadric minima. The constant matrices are shared by several tests, and
 * flatten passes them to the Python script as arguments. The quadric tests build their input
 * through planeQuadric and then sum, scale or minimise it. Exact comparisons are used where the
 * arithmetic leaves no rounding, tolerances elsewhere.
 */
#include "foundation/3dmath/geometry_templates.h"
#include "foundation/3dmath/quadric.h"

#include "tests/support/python_reference.h"

#include <gtest/gtest.h>

namespace {

// Awkward but well-conditioned matrices, and one singular of each size.
const Mat3 kA3(Vec3(2.5, -1, 0.75), Vec3(0.3, 4, -2), Vec3(-1.25, 0.5, 3));
const Mat4 kA4(Vec4(4, -2, 1, 0.5), Vec4(0.25, 3, -1, 2), Vec4(-1, 0.5, 5, -3), Vec4(2, 1, -0.75, 6));
// The diagonal is all zero, so elimination has to exchange rows before its first division. The
// determinant is 3 * -2 * 0.5 * 7 = -21, with a plus sign because the permutation is two swaps.
const Mat4 kPermuted(Vec4(0, 0, 3, 0), Vec4(0, 0, 0, -2), Vec4(0.5, 0, 0, 0), Vec4(0, 7, 0, 0));

// The n x n elements row by row, at full precision.
template <class M>
QStringList flatten(const M& m, int n)
{
    // Seventeen significant digits bring a double back unchanged, so numpy works on exactly the
    // same matrix.
    QStringList s;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s << QString::number(m(i, j), 'g', 17);
    return s;
}

// Stands for the plane ax + by + cz + d = 0. The callers pass normals of length 1, which makes
// evaluate the squared distance to the plane; area is kept in r and does not scale that error.
Quadric planeQuadric(double a, double b, double c, double d, double area = 1.0)
{
    Quadric q;
    q.init(a, b, c, d, area);
    return q;
}

}  // namespace

TEST(GeometryTemplates, InversesAndDeterminantsMatchNumpy)
{
    const std::vector<double> ref = referenceNumbers(QStringLiteral("import numpy as np, sys\n"
                                                                    "v = [float(t) for t in sys.argv[1:]]\n"
                                                                    "a = np.array(v[:9]).reshape(3, 3)\n"
                                                                    "b = np.array(v[9:25]).reshape(4, 4)\n"
                                                                    "c = np.array(v[25:]).reshape(4, 4)\n"
                                                                    "for m in (a, b, c):\n"
                                                                    "    print(np.linalg.det(m), *np.linalg.inv(m).ravel())\n"),
                                                     flatten(kA3, 3) + flatten(kA4, 4) + flatten(kPermuted, 4));
    // Each matrix prints its determinant and then its inverse row by row: 1 + 9 numbers for the 3
    // x 3 and 1 + 16 for each 4 x 4. A failed script must stop here, before ref is indexed.
    ASSERT_EQ(ref.size(), size_t(10 + 17 + 17));

    Mat3 inv3;
    EXPECT_NEAR(invert(inv3, kA3), ref[0], 1e-12);
    // e runs through the inverse row by row: e = 5 is element (1, 2) and is compared with ref[6],
    // one further on because of the determinant.
    for (int e = 0; e < 9; ++e)
        EXPECT_NEAR(inv3(e / 3, e % 3), ref[1 + e], 1e-13);

    // Points at the determinant of the current 4 x 4 block; the first such block starts after the
    // ten numbers of kA3.
    const double* r4 = &ref[10];
    for (const Mat4* m : {&kA4, &kPermuted}) {
        Mat4 inv, invC;
        EXPECT_NEAR(invert(inv, *m), r4[0], 1e-10);  // pivoting elimination
        EXPECT_NEAR(invert_cramer(invC, *m), r4[0], 1e-10);
        for (int e = 0; e < 16; ++e) {
            EXPECT_NEAR(inv(e / 4, e % 4), r4[1 + e], 1e-13);
            EXPECT_NEAR(invC(e / 4, e % 4), r4[1 + e], 1e-13);
        }
        // Moves to the next block, so the loop must take the matrices in the order in which they
        // were handed to the script.
        r4 += 17;
    }
}

TEST(GeometryTemplates, SingularMatricesReturnZeroAndIdentityInvertsToItself)
{
    Mat4 inv;
    EXPECT_EQ(invert(inv, Mat4::I()), 1.0);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_EQ(inv(i, j), i == j ? 1.0 : 0.0);

    // A column of zeros stays zero under row operations, so elimination finds no pivot in it and
    // the determinant is exactly 0.
    Mat4 zeroColumn = kA4;
    for (int i = 0; i < 4; ++i)
        zeroColumn(i, 2) = 0.0;
    // Just the return value is checked for the pivoting 4 x 4 version; the contents of inv are not
    // compared after this call.
    EXPECT_EQ(invert(inv, zeroColumn), 0.0);

    Mat3 untouched = Mat3::diag(7.0);
    // The outer product of a vector with itself has rank 1, so its 2 x 2 minors vanish. With small
    // integers they cancel without rounding, hence the exact 0.
    EXPECT_EQ(invert(untouched, Mat3::outer_product(Vec3(1, 2, 3))), 0.0);
    EXPECT_EQ(untouched(0, 0), 7.0);  // left as it was
    Mat4 untouched4 = Mat4::I();
    EXPECT_EQ(invert_cramer(untouched4, zeroColumn), 0.0);
    EXPECT_EQ(untouched4(1, 1), 1.0);
}

TEST(GeometryTemplates, AdjointProductsAndBuilders)
{
    // The adjoint here is the cofactor matrix before transposing. A row times its own cofactors
    // gives the determinant, a row times another row's cofactors gives 0.
    const Mat3 adj = adjoint(kA3);
    Mat3 inv;
    const double det = invert(inv, kA3);
    const Mat3 prod = kA3 * transpose(adj);  // A times the transposed adjoint is det I
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_NEAR(prod(i, j), i == j ? det : 0.0, 1e-12);

    Mat4 adj4 = adjoint(kA4);
    Mat4 p4 = kA4 * transpose(adj4);
    Mat4 inv4;
    const double det4 = invert(inv4, kA4);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(p4(i, j), i == j ? det4 : 0.0, 1e-9);

    // Element (i, j) is a[i] * b[j]: (1, 2) is 2 * 6 and (2, 0) is 3 * 4, so both checks expect
    // 12.
    const Mat3 op = Mat3::outer_product(Vec3(1, 2, 3), Vec3(4, 5, 6));
    EXPECT_EQ(op(1, 2), 12.0);
    EXPECT_EQ(op.col(0)[2], 12.0);
    EXPECT_EQ(diag(Vec3(1, 2, 3))(2, 2), 3.0);
    Mat3 filled;
    // Assigning a plain number fills the matrix, including places off the diagonal.
    filled = 2.5;
    EXPECT_EQ(filled(2, 0), 2.5);

    // The 4D cross product takes three vectors and gives one that is perpendicular to each of
    // them.
    const Vec4 v = cross(kA4[0], kA4[1], kA4[2]);
    EXPECT_NEAR(v * kA4[0], 0.0, 1e-12);
    EXPECT_NEAR(v * kA4[1], 0.0, 1e-12);
    EXPECT_NEAR(v * kA4[2], 0.0, 1e-12);
}

TEST(GeometryTemplates, ViewingMatrices)
{
    // The angle is the full vertical one in degrees, so the cotangent is taken of 30 degrees, or
    // pi / 6. With near 1 and far 100 the depth row is (1 + 100) / (1 - 100) and 2 * 100 / (1 -
    // 100).
    const Mat4 p = perspective_matrix(60, 1.5, 1, 100);
    EXPECT_NEAR(p(1, 1), 1.0 / std::tan(M_PI / 6), 1e-12);
    EXPECT_NEAR(p(0, 0), p(1, 1) / 1.5, 1e-12);
    EXPECT_NEAR(p(2, 2), -101.0 / 99.0, 1e-12);
    EXPECT_NEAR(p(2, 3), -200.0 / 99.0, 1e-12);
    EXPECT_EQ(p(3, 2), -1.0);
    const Mat4 inf = perspective_matrix(60, 1.5, 1, 0);
    EXPECT_EQ(inf(2, 2), 1.0);
    EXPECT_EQ(inf(2, 3), 1.0);

    // The negative y scale turns the picture over, as image rows run downwards: y = 1 lands on
    // -240 + 240 = 0 and y = -1 on 480.
    const Mat4 vp = viewport_matrix(640, 480);
    EXPECT_EQ(vp(0, 3), 320.0);
    EXPECT_EQ(vp(1, 3), 240.0);
    EXPECT_EQ(vp(1, 1), -240.0);

    // Looking from +z at the origin: the eye goes to the origin, the target onto -z.
    const Mat4 look = lookat_matrix(Vec3(0, 0, 5), Vec3(0, 0, 0), Vec3(0, 2, 0));
    // The product is written out row by row on the point (0, 0, 0, 1); the fourth component is
    // simply set to 1.
    const Vec4 target = Vec4(look[0] * Vec4(0, 0, 0, 1), look[1] * Vec4(0, 0, 0, 1), look[2] * Vec4(0, 0, 0, 1), 1);
    EXPECT_NEAR(target[0], 0, 1e-12);
    EXPECT_NEAR(target[1], 0, 1e-12);
    EXPECT_NEAR(target[2], -5, 1e-12);

    // A quarter turn about an unnormalised z axis of length 1 maps x to y.
    const Mat4 r = rotation_matrix_rad(M_PI / 2, Vec3(0, 0, 1));
    // Column 0 holds the image of x, which is y, and column 1 the image of y, which is -x.
    EXPECT_NEAR(r(1, 0), 1.0, 1e-15);
    EXPECT_NEAR(r(0, 1), -1.0, 1e-15);
    // The scaling acts first, so the offset stays 3. In the reverse order it would be scaled as
    // well and come out as 4 * 3 = 12.
    const Mat4 t = translation_matrix(Vec3(1, 2, 3)) * scaling_matrix(Vec3(2, 3, 4));
    EXPECT_EQ(t(2, 2), 4.0);
    EXPECT_EQ(t(2, 3), 3.0);
}

TEST(Quadric, PlaneQuadricVanishesOnItsPlane)
{
    const Quadric q = planeQuadric(0, 0, 1, -5, 2);  // z = 5
    EXPECT_EQ(q.evaluate(0, 0, 5), 0.0);
    EXPECT_EQ(q.evaluate(-3.5, 12, 5), 0.0);
    EXPECT_EQ(q.evaluate(0, 0, 6), 1.0);
    EXPECT_EQ(q.r, 2.0);

    // The homogeneous form gives the same error as evaluate.
    const Quadric tilted = planeQuadric(0.48, -0.6, 0.64, 1.5);
    const Mat4 h = tilted.homogeneous();
    // With w = 1 the product p * H * p includes the linear and constant terms. The signed distance
    // is 0.144 + 1.2 + 0.8 + 1.5 = 3.644, so the error is about 13.2787.
    const Vec4 p(0.3, -2, 1.25, 1);
    const Vec4 hp(h[0] * p, h[1] * p, h[2] * p, h[3] * p);
    EXPECT_NEAR(p * hp, tilted.evaluate(0.3, -2, 1.25), 1e-12);
    Quadric fromMatrix;
    // The matrix carries no area, so it is given separately and differs on purpose from that of
    // tilted.
    fromMatrix.init(h, 3.0);
    EXPECT_EQ(fromMatrix.evaluate(1, 2, 3), tilted.evaluate(1, 2, 3));
    EXPECT_EQ(fromMatrix.r, 3.0);
}

TEST(Quadric, ScalingAndAccumulationTreatAreaAsWeight)
{
    Quadric q = planeQuadric(0, 1, 0, -2, 1.5);
    const double e = q.evaluate(0, 5, 0);
    // Scaling multiplies the error, here from 9 to 27, but leaves the area alone.
    q *= 3;
    EXPECT_EQ(q.evaluate(0, 5, 0), 3 * e);
    EXPECT_EQ(q.r, 1.5);
    q += planeQuadric(1, 0, 0, 0, 2);
    EXPECT_EQ(q.r, 3.5);
    // Subtracting must undo the addition. At x = 7 the plane x = 0 would otherwise still add 49 to
    // the 27 expected below.
    q -= planeQuadric(1, 0, 0, 0, 2);
    EXPECT_EQ(q.r, 1.5);
    EXPECT_EQ(q.evaluate(7, 5, 0), 3 * e);
}

TEST(Quadric, ThreePlanesOptimiseToTheirIntersection)
{
    // Table of plane triples (a, b, c, d) and where they meet.
    struct Case
    {
        double planes[3][4];
        Vec3 meet;
    };
    // Brings the normals (1, 1, 0) and (1, -1, 0) to length 1. The second case then reads x + y =
    // 3, x - y = -1 and z = -4, which meet at (1, 2, -4).
    const double s = 1.0 / std::sqrt(2.0);
    const Case cases[] = {
        {{{1, 0, 0, -1}, {0, 1, 0, -2}, {0, 0, 1, -3}}, Vec3(1, 2, 3)},
        {{{s, s, 0, -s * 3}, {s, -s, 0, -s * -1}, {0, 0, 1, 4}}, Vec3(1, 2, -4)},
    };
    for (const Case& c : cases) {
        // The sum starts from a default Quadric, which therefore has to act as zero.
        Quadric q;
        for (const auto& p : c.planes)
            q += planeQuadric(p[0], p[1], p[2], p[3], 1.0);
        Vec3 v;
        ASSERT_TRUE(q.optimize(v));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(v[i], c.meet[i], 1e-12);
        EXPECT_NEAR(q.evaluate(v), 0.0, 1e-20);
        float x = 0, y = 0, z = 0;
        ASSERT_TRUE(q.optimize(&x, &y, &z));
        EXPECT_FLOAT_EQ(x, float(c.meet[0]));
        EXPECT_FLOAT_EQ(z, float(c.meet[2]));
    }
}

TEST(Quadric, SingularTensorLeavesOutputsUntouched)
{
    Quadric q = planeQuadric(0, 0, 1, -5);
    q += planeQuadric(0, 1, 0, 0);  // two planes: a line of minima
    // Three different values, so a partial or swapped write would show.
    float x = 9, y = 8, z = 7;
    EXPECT_FALSE(q.optimize(&x, &y, &z));
    EXPECT_EQ(x, 9.0f);
    EXPECT_EQ(y, 8.0f);
    EXPECT_EQ(z, 7.0f);
    Vec3 v(1, 1, 1);
    EXPECT_FALSE(planeQuadric(0, 0, 1, -5).optimize(v));
    EXPECT_EQ(v[0], 1.0);
}

TEST(Quadric, SegmentOptimisationClampsToItsEnds)
{
    const Quadric q = planeQuadric(1, 0, 0, -10);  // least error on x = 10
    Vec3 v;
    // Here x runs from 0 to 2, and the error (x - 10) squared is least at the end nearest to 10.
    ASSERT_TRUE(q.optimize(v, Vec3(2, 1, 0), Vec3(0, 1, 0)));
    EXPECT_EQ(v[0], 2.0);  // beyond v1: v1
    ASSERT_TRUE(q.optimize(v, Vec3(0, 0, 0), Vec3(20, 0, 0)));
    EXPECT_NEAR(v[0], 10.0, 1e-12);
    // x stays 10 along this segment, so the error is constant and no single point is best.
    EXPECT_FALSE(q.optimize(v, Vec3(10, 0, 0), Vec3(10, 5, 0)));  // no curvature along the segment
}

TEST(Quadric, TriangleOptimisationFindsTheConstrainedMinimum)
{
    // Three tilted planes meeting at (0.2, 0.3, 0.4); the triangles hold that
    // point, miss it on one side, or lie far off. A fine barycentric grid is
    // the reference.
    Quadric q = planeQuadric(0.6, 0.8, 0, -(0.6 * 0.2 + 0.8 * 0.3));
    // Each d is minus the dot product of the normal with the meeting point, here -(0.18 + 0.32) =
    // -0.5, so the summed error is zero at that point.
    q += planeQuadric(0, 0.6, 0.8, -(0.6 * 0.3 + 0.8 * 0.4));
    q += planeQuadric(0.8, 0, -0.6, -(0.8 * 0.2 - 0.6 * 0.4));
    const Vec3 tri[][3] = {
        {Vec3(0, 0, 0.4), Vec3(1, 0, 0.4), Vec3(0, 1, 0.4)},
        {Vec3(1, 0, 0), Vec3(2, 1, 0), Vec3(1, 2, 1)},
        {Vec3(-3, 4, 2), Vec3(-1, 5, 2.5), Vec3(-2, 3, 4)},
    };
    for (const auto& t : tri) {
        Vec3 v;
        ASSERT_TRUE(q.optimize(v, t[0], t[1], t[2]));
        double best = 1e300;
        const int n = 400;
        for (int i = 0; i <= n; ++i)
            for (int j = 0; i + j <= n; ++j) {
                // The weights are i / n for t[0], j / n for t[1] and the rest for t[2]. Stopping
                // at i + j = n keeps the last one from going negative, so the grid never leaves
                // the triangle.
                const Vec3 p = t[2] + (double(i) / n) * (t[0] - t[2]) + (double(j) / n) * (t[1] - t[2]);
                best = std::min(best, q.evaluate(p));
            }
        // The result may not be worse than the best grid point. The lower bound below catches a
        // result outside the triangle, which could have a much smaller error than a point inside.
        EXPECT_LE(q.evaluate(v), best + 1e-9);
        EXPECT_GE(q.evaluate(v), best - 1e-3 * std::max(1.0, best));  // the grid misses by at most a step
    }
}
