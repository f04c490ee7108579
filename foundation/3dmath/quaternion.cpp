/*
 * Single-precision vectors, column-major 4 x 4 matrices and quaternions, with rotations turned
 * into matrices or into arcs on a sphere. Between vectors * is the dot product and ^ the cross
 * product, and the quaternion product is built from both. Divisions and normalisations first check
 * their divisor, and a failed check ends the process instead of returning an error. A
 * unitquaternion is normalised when made from a quaternion, and its matrix code relies on that
 * length.
 */
#include "foundation/3dmath/quaternion.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Checks a precondition in every build; the text is the condition as reported.
#define MATH3D_REQUIRE(cond, text)                  \
    do {                                            \
        if (!(cond))                                \
            math3d::failedPrecondition(__LINE__, text); \
    } while (false)

namespace math3d {

namespace {
// Absolute tolerance for lengths and divisors; it does not scale with the operands.
constexpr float epsilon = 1e-7f;
}

// Does not return, so code after a check can rely on the condition. The flush comes first because
// abort need not write out buffered streams.
void failedPrecondition(int line, const char* condition)
{
    std::fprintf(stderr, "Assertion failed in 3dmath, line %d: %s\n", line, condition);
    std::fflush(stderr);
    std::abort();
}

const vector ORIGIN(0.0f, 0.0f, 0.0f);
const vector X_AXIS(1.0f, 0.0f, 0.0f);
const vector Y_AXIS(0.0f, 1.0f, 0.0f);
const vector Z_AXIS(0.0f, 0.0f, 1.0f);

// ---- vector

float vector::length() const
{
    return std::sqrt(x * x + y * y + z * z);
}

// Returns the length from before the division; a vector shorter than epsilon aborts.
float vector::normalize()
{
    const float len = length();
    MATH3D_REQUIRE(std::fabs(len) >= epsilon, "fabs(len)>=epsilon");
    x /= len;
    y /= len;
    z /= len;
    return len;
}

vector vector::normalized() const
{
    vector c(*this);
    const float len = length();
    MATH3D_REQUIRE(std::fabs(len) >= epsilon, "fabs(len)>=epsilon");
    c.x /= len;
    c.y /= len;
    c.z /= len;
    return c;
}

// Tests each component on its own, not the length. The address check skips a pointless
// self-assignment.
void vector::EpsilonCorrect(const vector& fallback)
{
    if (std::fabs(x) < epsilon && std::fabs(y) < epsilon && std::fabs(z) < epsilon && &fallback != this)
        *this = fallback;
}

vector& vector::operator/=(float f)
{
    MATH3D_REQUIRE(std::fabs(f) >= epsilon, "fabs(fact) >= epsilon");
    x /= f;
    y /= f;
    z /= f;
    return *this;
}

float operator*(const vector& a, const vector& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

vector operator^(const vector& a, const vector& b)
{
    return vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

vector operator+(const vector& a, const vector& b)
{
    return vector(a.x + b.x, a.y + b.y, a.z + b.z);
}

vector operator-(const vector& a, const vector& b)
{
    return vector(a.x - b.x, a.y - b.y, a.z - b.z);
}

vector operator-(const vector& a)
{
    return vector(-a.x, -a.y, -a.z);
}

vector operator*(const vector& a, float f)
{
    return vector(a.x * f, a.y * f, a.z * f);
}

vector operator*(float f, const vector& a)
{
    return a * f;
}

vector operator/(const vector& a, float f)
{
    MATH3D_REQUIRE(std::fabs(f) >= epsilon, "fabs(fact)>=epsilon");
    return vector(a.x / f, a.y / f, a.z / f);
}

// Unit vector along a + b, which halves the angle when a and b have equal length. Opposite vectors
// cancel: (1, 0, 0) and (-1, 0, 0) give Z_AXIS. The threshold applies to the squared length, so
// sums shorter than about 0.003 take that way and the division below never meets a length under
// epsilon.
vector Bisect(const vector& a, const vector& b)
{
    const vector s = a + b;
    const float sq = s.x * s.x + s.y * s.y + s.z * s.z;
    if (double(sq) < 1e-5)
        return Z_AXIS;
    return s / s.length();
}

// ---- tmatrix

tmatrix::tmatrix(const float& f)
{
    m.fill(f);
}

// An ordermode of 1 transposes while copying: values[1], row 0 and column 1, goes to m[4]. Any
// other mode copies the values as column-major.
tmatrix::tmatrix(const float* values, int ordermode)
{
    for (int i = 0; i < 16; ++i) {
        if (ordermode == 1)
            m[static_cast<size_t>((i % 4) * 4 + i / 4)] = values[i];  // row-major input
        else
            m[static_cast<size_t>(i)] = values[i];
    }
}

// Storage is column by column, so (row, col) = (0, 3) is m[12]. An index outside 0..3 aborts.
float& tmatrix::operator()(const int& row, const int& col)
{
    MATH3D_REQUIRE(row >= 0 && row <= 3, "row>=0 && row<=3");
    MATH3D_REQUIRE(col >= 0 && col <= 3, "col>=0 && col<=3");
    return m[static_cast<size_t>(row + 4 * col)];
}

void tmatrix::loadIdentity()
{
    m.fill(0.0f);
    // Steps of 5 walk down the diagonal: one column on and one row down.
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

tmatrix& tmatrix::operator+=(const tmatrix& o)
{
    for (size_t i = 0; i < 16; ++i)
        m[i] += o.m[i];
    return *this;
}

tmatrix& tmatrix::operator-=(const tmatrix& o)
{
    for (size_t i = 0; i < 16; ++i)
        m[i] -= o.m[i];
    return *this;
}

tmatrix& tmatrix::operator*=(float f)
{
    for (float& e : m)
        e *= f;
    return *this;
}

tmatrix& tmatrix::operator/=(float f)
{
    // No absolute value here, unlike the vector and quaternion divisions: a negative divisor
    // aborts as well.
    MATH3D_REQUIRE(f >= epsilon, "fact>=epsilon");
    for (float& e : m)
        e /= f;
    return *this;
}

// Negates the matrix in place and returns a reference to it, so the operand itself changes.
tmatrix& tmatrix::operator-()
{
    for (float& e : m)
        e = -e;
    return *this;
}

// The product is complete in a temporary before it is assigned, so m *= m works. The right operand
// acts first on column vectors.
tmatrix& tmatrix::operator*=(const tmatrix& o)
{
    *this = *this * o;
    return *this;
}

tmatrix operator+(const tmatrix& a, const tmatrix& b)
{
    tmatrix r(a);
    r += b;
    return r;
}

tmatrix operator-(const tmatrix& a, const tmatrix& b)
{
    tmatrix r(a);
    r -= b;
    return r;
}

// Element (i, j) is row i of a times column j of b; the index i + 4 * k steps along a row in
// column-major storage.
tmatrix operator*(const tmatrix& a, const tmatrix& b)
{
    tmatrix r(0.0f);
    for (size_t i = 0; i < 4; ++i) {
        for (size_t j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (size_t k = 0; k < 4; ++k)
                sum += a.m[i + 4 * k] * b.m[k + 4 * j];
            r.m[i + 4 * j] = sum;
        }
    }
    return r;
}

tmatrix operator*(const tmatrix& a, float f)
{
    tmatrix r(a);
    r *= f;
    return r;
}

tmatrix operator*(float f, const tmatrix& a)
{
    return a * f;
}

tmatrix operator/(const tmatrix& a, float f)
{
    // The same positive-only rule as in operator/=.
    MATH3D_REQUIRE(f >= epsilon, "fact>=epsilon");
    tmatrix r(a);
    for (float& e : r.m)
        e /= f;
    return r;
}

// ---- quaternion

float quaternion::norm() const
{
    return s * s + v.x * v.x + v.y * v.y + v.z * v.z;
}

float quaternion::length() const
{
    return std::sqrt(norm());
}

float quaternion::normalize()
{
    const float len = length();
    MATH3D_REQUIRE(std::fabs(len) >= epsilon, "fabs(len)>=epsilon");
    s /= len;
    v.x /= len;
    v.y /= len;
    v.z /= len;
    return len;
}

quaternion quaternion::normalized() const
{
    quaternion c(*this);
    c.normalize();
    return c;
}

// The conjugate divided by the squared length; dividing v by -n does both at once. Returns the old
// norm. As n is a square, lengths below about 0.0003 already abort, although normalize would still
// accept them.
float quaternion::inverse()
{
    const float n = norm();
    MATH3D_REQUIRE(std::fabs(n) >= epsilon, "fabs(n)>=epsilon");
    s /= n;
    v.x /= -n;
    v.y /= -n;
    v.z /= -n;
    return n;
}

quaternion quaternion::inversed() const
{
    quaternion c(*this);
    c.inverse();
    return c;
}

quaternion& quaternion::operator*=(const quaternion& q)
{
    // Both parts are computed before either is stored, because each needs the old s and v. This
    // also lets q be the same object.
    const float ns = s * q.s - v * q.v;
    // The parentheses are needed, as ^ binds more loosely than + in C++.
    const vector nv = s * q.v + q.s * v + (v ^ q.v);
    s = ns;
    v = nv;
    return *this;
}

// Multiplies by the inverse from the right; the order matters because quaternion products do not
// commute.
quaternion& quaternion::operator/=(const quaternion& q)
{
    return *this *= q.inversed();
}

tmatrix quaternion::getRotMatrix() const
{
    const float n = norm();
    // Scaling by 2 / n makes the matrix independent of the quaternion's length. A zero quaternion
    // gets f = 0 and yields the identity.
    const float f = n > 0.0f ? float(2.0 / double(n)) : 0.0f;
    const float xx = f * v.x * v.x, yy = f * v.y * v.y, zz = f * v.z * v.z;
    const float xy = f * v.x * v.y, xz = f * v.x * v.z, yz = f * v.y * v.z;
    const float sx = f * s * v.x, sy = f * s * v.y, sz = f * s * v.z;
    tmatrix r(0.0f);
    r(0, 0) = 1.0f - (yy + zz);
    r(1, 1) = 1.0f - (xx + zz);
    r(2, 2) = 1.0f - (xx + yy);
    // The signs suit row vectors: row i is the image of axis i. A quarter turn about z has zz = sz
    // = 1, so row 0 is (0, 1, 0) and x turns into y. With column vectors the matrix turns the
    // other way.
    r(1, 0) = xy - sz;
    r(0, 1) = xy + sz;
    r(2, 0) = xz + sy;
    r(0, 2) = xz - sy;
    r(2, 1) = yz - sx;
    r(1, 2) = yz + sx;
    r(3, 3) = 1.0f;
    return r;
}

quaternion operator*(const quaternion& a, const quaternion& b)
{
    quaternion r(a);
    r *= b;
    return r;
}

quaternion operator/(const quaternion& a, const quaternion& b)
{
    return a * b.inversed();
}

quaternion operator+(const quaternion& a, const quaternion& b)
{
    return quaternion(a.s + b.s, a.v + b.v);
}

quaternion operator-(const quaternion& a, const quaternion& b)
{
    return quaternion(a.s - b.s, a.v - b.v);
}

quaternion operator-(const quaternion& a)
{
    return quaternion(-a.s, -a.v);
}

quaternion operator*(const quaternion& a, float f)
{
    return quaternion(a.s * f, a.v * f);
}

quaternion operator*(float f, const quaternion& a)
{
    return a * f;
}

quaternion operator/(const quaternion& a, float f)
{
    MATH3D_REQUIRE(std::fabs(f) >= epsilon, "fabs(fact)>=epsilon");
    return quaternion(a.s / f, vector(a.v.x / f, a.v.y / f, a.v.z / f));
}

// Exact comparison without tolerance. q and -q describe the same rotation but compare unequal.
bool operator==(const quaternion& a, const quaternion& b)
{
    return a.s == b.s && a.v.x == b.v.x && a.v.y == b.v.y && a.v.z == b.v.z;
}

bool operator!=(const quaternion& a, const quaternion& b)
{
    return !(a == b);  // a component that is not a number never compares equal
}

// ---- unitquaternion

unitquaternion::unitquaternion(const quaternion& q) : quaternion(q)
{
    // A quaternion of nearly zero length has no direction and aborts here.
    normalize();
}

unitquaternion& unitquaternion::operator*=(const unitquaternion& q)
{
    // The qualified name selects the base version; a plain *= would call this function again. The
    // product of unit quaternions has length 1 up to rounding, so it is not normalised again.
    quaternion::operator*=(q);
    return *this;
}

tmatrix unitquaternion::getRotMatrix() const
{
    // Products 2ab in double from the single-precision components, rounded to single.
    auto twice = [](float a, float b) { return float(2.0 * double(a) * double(b)); };
    // No division by the norm as in the base class, because the length is taken to be 1. The sign
    // layout is the same.
    const float xx = twice(v.x, v.x), yy = twice(v.y, v.y), zz = twice(v.z, v.z);
    const float xy = twice(v.x, v.y), xz = twice(v.x, v.z), yz = twice(v.y, v.z);
    const float sx = twice(s, v.x), sy = twice(s, v.y), sz = twice(s, v.z);
    tmatrix r(0.0f);
    r(0, 0) = float(1.0 - (double(yy) + double(zz)));
    r(1, 1) = float(1.0 - (double(xx) + double(zz)));
    r(2, 2) = float(1.0 - (double(xx) + double(yy)));
    r(1, 0) = xy - sz;
    r(0, 1) = xy + sz;
    r(2, 0) = xz + sy;
    r(0, 2) = xz - sy;
    r(2, 1) = yz - sx;
    r(1, 2) = yz + sx;
    r(3, 3) = 1.0f;
    return r;
}

// Gives two unit vectors perpendicular to the rotation axis whose arc shows the rotation. Squaring
// doubles the angle, so the scalar part of q is the cosine of the full angle. A quarter turn about
// z squares to s = 0, v = (0, 0, 1), which gives from = (0, 1, 0) and to = (-1, 0, 0), 90 degrees
// apart.
void unitquaternion::getVectorsOnSphere(vector& from, vector& to) const
{
    const unitquaternion q(*this * *this);
    const float r = std::sqrt(q.v.x * q.v.x + q.v.y * q.v.y);
    // With the axis along z the x-y part vanishes and any direction in that plane is
    // perpendicular, so a fixed one is used. The isnan test sends invalid input through the
    // division, so it shows up in the result.
    if (r > epsilon || std::isnan(r))
        from = vector(-q.v.y / r, q.v.x / r, 0.0f);
    else
        from = Y_AXIS;
    // q.s * from + q.v x from, written out with from.z = 0.
    to = vector(q.s * from.x - q.v.z * from.y, q.s * from.y + q.v.z * from.x, q.v.x * from.y - q.v.y * from.x);
    // Squaring loses the sign of the quaternion, and s brings it back. to is computed before the
    // flip and keeps its value.
    if (s < 0.0f)
        from = -from;
}

// A sum of unit quaternions is in general not of unit length. Without these overloads the operands
// would convert to quaternion and the base operators would accept them; here the call aborts, and
// the return only satisfies the signature.
unitquaternion operator+(const unitquaternion& a, const unitquaternion&)
{
    MATH3D_REQUIRE(false, "false");
    return a;
}

unitquaternion operator-(const unitquaternion& a, const unitquaternion&)
{
    MATH3D_REQUIRE(false, "false");
    return a;
}

// Scaling would change the length too, so the factor is not even named.
unitquaternion operator*(const unitquaternion& a, float)
{
    MATH3D_REQUIRE(false, "false");
    return a;
}

unitquaternion operator*(float, const unitquaternion& a)
{
    MATH3D_REQUIRE(false, "false");
    return a;
}

unitquaternion operator/(const unitquaternion& a, float)
{
    MATH3D_REQUIRE(false, "false");
    return a;
}

}  // namespace math3d
