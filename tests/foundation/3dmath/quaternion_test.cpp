/*
 * Exercises the vector, matrix and quaternion classes of math3d with results that can be worked
 * out by hand. Matrices built from quaternions are checked against fixed tables and against the
 * plain product q p q^-1, which brings out that they turn the opposite way. Other tests cover
 * in-place operators, the fallbacks for degenerate input and the preconditions that end the
 * program. Comparisons go through expectVector and expectMatrixNear, where a tolerance of 0 asks
 * for equality.
 */
#include "foundation/3dmath/quaternion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

using namespace math3d;

namespace {

void expectVector(const vector& v, float x, float y, float z, float tol = 1e-6f)
{
    EXPECT_NEAR(v.x, x, tol);
    EXPECT_NEAR(v.y, y, tol);
    EXPECT_NEAR(v.z, z, tol);
}

void expectMatrixNear(tmatrix a, tmatrix b, float tol)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(a(r, c), b(r, c), tol) << r << "," << c;
}

// Rotating a point with the matrix of q must agree with q p q^-1.
vector rotateByHamilton(const quaternion& q, const vector& p)
{
    // The point travels as a quaternion with scalar part 0, and the result is the vector part.
    // Dividing out the norm through inversed means q need not have length 1.
    const quaternion r = q * quaternion(0.0f, p) * q.inversed();
    return r.v;
}

vector apply(tmatrix m, const vector& p)
{
    // Uses the upper left 3 x 3 part, with p as a column vector.
    return vector(m(0, 0) * p.x + m(0, 1) * p.y + m(0, 2) * p.z, m(1, 0) * p.x + m(1, 1) * p.y + m(1, 2) * p.z,
                  m(2, 0) * p.x + m(2, 1) * p.y + m(2, 2) * p.z);
}

}  // namespace

TEST(Math3dVector, BasicOperations)
{
    expectVector(vector(), 0, 0, 0);
    EXPECT_FLOAT_EQ(vector(1, 2, 3) * vector(4, -5, 6), 12.0f);
    expectVector(X_AXIS ^ Y_AXIS, 0, 0, 1);
    vector v(3, 0, 4);
    // normalize returns the length from before the change, here 5 for (3, 0, 4).
    EXPECT_FLOAT_EQ(v.normalize(), 5.0f);
    expectVector(v, 0.6f, 0, 0.8f);
    expectVector(vector(2, 4, 6) / -2.0f, -1, -2, -3);  // a negative divisor is fine for vectors
    expectVector(2.0f * vector(1, 2, 3) - vector(1, 1, 1), 1, 3, 5);
}

TEST(Math3dVector, BisectAndEpsilonCorrect)
{
    // Opposite vectors add up to zero and have no middle direction, so a perpendicular one is
    // expected instead.
    expectVector(Bisect(vector(1, 0, 0), vector(-1, 0, 0)), 0, 0, 1);
    expectVector(Bisect(vector(1, 0, 0), vector(0, 1, 0)), 0.7071068f, 0.7071068f, 0);
    // The length 1e-8 counts as zero and is replaced by the axis passed in, while 1e-6 below is
    // kept exactly as it was.
    vector tiny(1e-8f, 0, 0);
    tiny.EpsilonCorrect(Z_AXIS);
    expectVector(tiny, 0, 0, 1);
    vector small(1e-6f, 0, 0);
    small.EpsilonCorrect(Z_AXIS);
    expectVector(small, 1e-6f, 0, 0, 0);
}

TEST(Math3dMatrix, StorageIsColumnMajorAndOrderOneTransposes)
{
    std::array<float, 16> values;
    for (int i = 0; i < 16; ++i)
        values[size_t(i)] = float(i);
    // With order 1 the sixteen values are read row by row, so value 1 lands in (0, 1) and value 4
    // in (1, 0). With order 0 they are read column by column and the two change places.
    tmatrix rows(values.data(), 1);
    EXPECT_EQ(rows(0, 1), 1.0f);
    EXPECT_EQ(rows(1, 0), 4.0f);
    tmatrix cols(values.data(), 0);
    EXPECT_EQ(cols(0, 1), 4.0f);

    tmatrix id;
    id.loadIdentity();
    expectMatrixNear(rows * id, rows, 0);
    // (A B)(0, 1) = row 0 of A times column 1 of B = 0*1 + 1*5 + 2*9 + 3*13
    EXPECT_FLOAT_EQ((rows * rows)(0, 1), 62.0f);
    expectMatrixNear(tmatrix(2.0f) / 2.0f, tmatrix(1.0f), 0);
    // A single number fills the matrix. The minus stands as a statement of its own, so n itself
    // must be negated for the check to hold.
    tmatrix n(3.0f);
    -n;
    EXPECT_EQ(n(2, 3), -3.0f);
}

TEST(Math3dQuaternion, RotationMatrixOfQuarterTurnAboutZ)
{
    // Scalar and z part are the cosine and sine of 45 degrees, half the angle of the turn.
    const quaternion q(0.7071068f, vector(0, 0, 0.7071068f));
    const tmatrix r = unitquaternion(q).getRotMatrix();
    // With s = z = 0.7071068 the entry 2(xy - sz) is 2 * (0 - 0.5) = -1, and its mirror with a
    // plus sign is 1.
    tmatrix expected(0.0f);
    expected(1, 0) = -1;  // the table's placement: (1, 0) holds xy - sz
    expected(0, 1) = 1;
    expected(2, 2) = 1;
    expected(3, 3) = 1;
    expectMatrixNear(r, expected, 1e-6f);
    expectMatrixNear(q.getRotMatrix(), expected, 1e-6f);
    // Tripling q multiplies both the products of its components and the norm by 9, so their
    // quotient is unchanged.
    expectMatrixNear((q * 3.0f).getRotMatrix(), expected, 1e-6f);  // the general form divides by the norm

    tmatrix id;
    id.loadIdentity();
    // The zero quaternion has norm 0 and cannot be divided by it; the identity is expected.
    expectMatrixNear(quaternion(0, vector(0, 0, 0)).getRotMatrix(), id, 0);
}

TEST(Math3dQuaternion, MatrixIsTransposeOfHamiltonRotation)
{
    // The table places the terms so that the matrix rotates by the conjugate.
    const unitquaternion q(quaternion(0.9f, vector(0.1f, -0.3f, 0.2f)));
    const tmatrix m = q.getRotMatrix();
    const vector p(0.3f, -1.2f, 2.0f);
    const vector viaMatrix = apply(m, p);
    // Negating the vector part gives the conjugate, which turns by the same angle the other way.
    const vector viaConjugate = rotateByHamilton(quaternion(q.s, -q.v), p);
    expectVector(viaMatrix, viaConjugate.x, viaConjugate.y, viaConjugate.z, 1e-5f);
}

TEST(Math3dQuaternion, HamiltonProductInverseAndEquality)
{
    const quaternion i(0, X_AXIS), j(0, Y_AXIS), k(0, Z_AXIS);
    EXPECT_TRUE(i * j == k);
    EXPECT_TRUE(j * i == -k);
    EXPECT_TRUE(i * i == quaternion(-1, ORIGIN));

    quaternion two(2, ORIGIN);
    // inverse changes the object and returns the squared length it divided by: 2 becomes 2 / 4 =
    // 0.5.
    EXPECT_FLOAT_EQ(two.inverse(), 4.0f);
    EXPECT_TRUE(two == quaternion(0.5f, ORIGIN));

    const quaternion a(1, vector(2, 3, 4)), b(0.5f, vector(-1, 0.25f, 2));
    // Division has to multiply by the inverse on the right. On the left the scalar part would
    // still match, so the vector part is what tells the two apart.
    const quaternion back = (a * b) / b;
    EXPECT_NEAR(back.s, a.s, 1e-5f);
    expectVector(back.v, 2, 3, 4, 1e-5f);
    quaternion c(a);
    c /= b;
    c *= b;
    EXPECT_NEAR(c.s, 1.0f, 1e-5f);

    // NaN differs from itself, so != has to be true even for one and the same object.
    const quaternion nanq(std::nanf(""), ORIGIN);
    EXPECT_TRUE(nanq != nanq);
    EXPECT_TRUE(a / 2.0f == quaternion(0.5f, vector(1, 1.5f, 2)));
}

TEST(Math3dQuaternion, VectorsOnSphere)
{
    const unitquaternion id(quaternion(1, ORIGIN));
    vector from, to;
    id.getVectorsOnSphere(from, to);
    expectVector(from, 0, 1, 0);
    expectVector(to, 0, 1, 0);

    // About z the squared quaternion has no x, y part: from falls back to the y axis.
    unitquaternion(quaternion(0.7071068f, vector(0, 0, 0.7071068f))).getVectorsOnSphere(from, to);
    // The quarter turn about z takes the start point y to -x, the end point expected next.
    expectVector(from, 0, 1, 0);
    expectVector(to, -1, 0, 0);
    // A quarter turn about x joins y and z.
    unitquaternion(quaternion(0.7071068f, vector(0.7071068f, 0, 0))).getVectorsOnSphere(from, to);
    expectVector(from, 0, 1, 0);
    expectVector(to, 0, 0, 1);
    // A negative scalar part flips from after the construction.
    unitquaternion(quaternion(-0.7071068f, vector(0.7071068f, 0, 0))).getVectorsOnSphere(from, to);
    expectVector(from, 0, 1, 0);
    expectVector(to, 0, 0, 1);
}

TEST(Math3dDeathTest, PreconditionsStopWithModuleLineAndCondition)
{
    // The threadsafe style runs the test program afresh for each death test instead of going on
    // from a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    tmatrix m(1.0f);
    // The pattern leaves the line number open, so edits to the module do not break the test.
    EXPECT_DEATH(m(4, 0), "3dmath, line [0-9]+: row>=0 && row<=3");
    EXPECT_DEATH(m(0, -1), "3dmath, line [0-9]+: col>=0 && col<=3");
    // The matrix divisor has to be positive, whereas vectors accept a negative one.
    EXPECT_DEATH(m /= -2.0f, "fact>=epsilon");
    EXPECT_DEATH(vector(0, 0, 0).normalize(), "fabs\\(len\\)>=epsilon");
    EXPECT_DEATH(quaternion(0, ORIGIN).inverse(), "fabs\\(n\\)>=epsilon");
    const unitquaternion u(quaternion(1, ORIGIN));
    // The sum or multiple of unit quaternions is in general not of length 1, so these operators
    // stop the program.
    EXPECT_DEATH(u + u, "3dmath, line [0-9]+: false");
    EXPECT_DEATH(u * 2.0f, "3dmath, line [0-9]+: false");
}
