/*
 * Builds, combines, inverts and takes apart single-precision 4 x 4 transformations. Rotate,
 * Translate and Scale each form a factor matrix and multiply it onto the right of the current one,
 * so the order of calls decides the result. The inverses rely on that structure: they undo the
 * known factors in reverse order instead of solving a general system. The angle decomposition
 * makes an estimate from single elements, then rebuilds candidate matrices with Rotate and
 * compares them through the tolerant operator==.
 */
#include "foundation/3dmath/c3d_matrix.h"

#include "foundation/feedback.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kDegToRad = 0.01745329251994;  // the system's fixed value, not full-precision pi/180
constexpr double kRadToDeg = 57.29577951308232;
constexpr double kHalfPi = 1.570796326794895;

// Sine and cosine of an angle in degrees, exact at the quarter turns.
void sinCosDegrees(float a, float& s, float& c)
{
    // The quarter turns are compared exactly because a sine or cosine computed from rounded
    // radians leaves a tiny non-zero where 0 belongs. Angles not listed here, such as -180 or 360,
    // take the general path and may carry that residue.
    if (a == 0.0f) {
        s = 0.0f;
        c = 1.0f;
    } else if (a == 90.0f) {
        s = 1.0f;
        c = 0.0f;
    } else if (a == -90.0f || a == 270.0f) {
        s = -1.0f;
        c = 0.0f;
    } else if (a == 180.0f) {
        s = 0.0f;
        c = -1.0f;
    } else {
        const double r = double(a) * kDegToRad;
        s = float(std::sin(r));
        c = float(std::cos(r));
    }
}

// atan2 in double of single-precision elements, rounded to single.
float atan2f64(float y, float x)
{
    return float(std::atan2(double(y), double(x)));
}

float toDegrees(float radians)
{
    return float(double(radians) * kRadToDeg);
}

// The angles to try for one axis: the estimate alone, or all quarter turns when it is one.
std::vector<float> candidatesFor(float estimate)
{
    // An estimate at a quarter turn may have an equivalent triple with smaller angles, so the
    // other quarter turns are tried too. The estimate stays first, which lets it win ties in the
    // search.
    if (estimate == 0.0f || estimate == 90.0f || estimate == -90.0f || estimate == 180.0f)
        return {estimate, -90.0f, 0.0f, 90.0f, 180.0f};
    return {estimate};
}

}  // namespace

C3dMatrix::C3dMatrix()
{
    makeIdentity();
}

C3dMatrix::C3dMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13,
                     float m20, float m21, float m22, float m23, float m30, float m31, float m32, float m33)
    : m{m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33}
{
}

void C3dMatrix::makeIdentity()
{
    m.fill(0.0f);
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

bool C3dMatrix::isIdentity() const
{
    // There is no tolerance here: a matrix that operator== accepts as the identity can fail this
    // test by one rounding error.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if ((*this)(r, c) != (r == c ? 1.0f : 0.0f))
                return false;
    return true;
}

bool C3dMatrix::operator==(const C3dMatrix& o) const
{
    // The negated comparison makes a NaN element count as different. The tolerance is absolute, so
    // it is far stricter, relatively, for translations in the hundreds than for rotation elements.
    for (size_t i = 0; i < 16; ++i)
        if (!(std::fabs(m[i] - o.m[i]) < 1e-6f))
            return false;
    return true;
}

C3dMatrix& C3dMatrix::operator+=(const C3dMatrix& o)
{
    for (size_t i = 0; i < 16; ++i)
        m[i] += o.m[i];
    return *this;
}

C3dMatrix& C3dMatrix::operator*=(const C3dMatrix& o)
{
    *this = *this * o;
    return *this;
}

// The three turns are multiplied first and then applied on the right, so a point is turned about
// z, then y, then x, before the earlier content of this matrix acts. With the exact quarter turns,
// four calls of Rotate(0, 0, 90) on an identity return exactly to it.
void C3dMatrix::Rotate(float ax, float ay, float az)
{
    float sx, cx, sy, cy, sz, cz;
    sinCosDegrees(ax, sx, cx);
    sinCosDegrees(ay, sy, cy);
    sinCosDegrees(az, sz, cz);
    const C3dMatrix rx(1, 0, 0, 0, 0, cx, -sx, 0, 0, sx, cx, 0, 0, 0, 0, 1);
    const C3dMatrix ry(cy, 0, sy, 0, 0, 1, 0, 0, -sy, 0, cy, 0, 0, 0, 0, 1);
    const C3dMatrix rz(cz, -sz, 0, 0, sz, cz, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    *this = *this * (rx * ry * rz);
}

// The shift is along the axes as already transformed: after Rotate(0, 0, 90) on an identity,
// Translate(1, 0, 0) moves points by (0, 1, 0).
void C3dMatrix::Translate(float tx, float ty, float tz)
{
    C3dMatrix t;
    t(0, 3) = tx;
    t(1, 3) = ty;
    t(2, 3) = tz;
    *this = *this * t;
}

// Multiplying on the right scales columns 0 to 2 and leaves the translation column alone; the
// scale inverse and decomposition read the factors back as column lengths for this reason.
void C3dMatrix::Scale(float sx, float sy, float sz)
{
    C3dMatrix s;
    s(0, 0) = sx;
    s(1, 1) = sy;
    s(2, 2) = sz;
    *this = *this * s;
}

void C3dMatrix::Transpose()
{
    // Starting at c = r + 1 swaps each pair once; running over the full row would swap every pair
    // back.
    for (int r = 0; r < 4; ++r)
        for (int c = r + 1; c < 4; ++c)
            std::swap((*this)(r, c), (*this)(c, r));
}

void C3dMatrix::invertRotationTranslationMatrix()
{
    // For M = T R the inverse is R transposed times T(-t). Transposing undoes only a pure
    // rotation, so the translation is cleared from the copy first and read again from the still
    // unchanged matrix.
    C3dMatrix rt(*this);
    rt(0, 3) = rt(1, 3) = rt(2, 3) = 0.0f;
    rt.Transpose();
    C3dMatrix t;
    t(0, 3) = -(*this)(0, 3);
    t(1, 3) = -(*this)(1, 3);
    t(2, 3) = -(*this)(2, 3);
    *this = rt * t;
}

void C3dMatrix::invertRotationTranslationScaleMatrix()
{
    C3dMatrix rt(*this);
    float s[3];
    // Dividing each column by its length leaves the pure rotation, whose transpose is its inverse.
    for (int c = 0; c < 3; ++c) {
        const C3dVector col((*this)(0, c), (*this)(1, c), (*this)(2, c));
        s[c] = col.Mag();
        for (int r = 0; r < 3; ++r)
            rt(r, c) /= s[c];
    }
    rt(0, 3) = rt(1, 3) = rt(2, 3) = 0.0f;
    rt.Transpose();
    C3dMatrix d;
    // For M = T R S the inverse is S^-1 R^T T(-t), so the reciprocal scale stands leftmost and
    // acts last. A column of length 2 gives the factor 0.5.
    d.Scale(1.0f / s[0], 1.0f / s[1], 1.0f / s[2]);
    C3dMatrix t;
    t(0, 3) = -(*this)(0, 3);
    t(1, 3) = -(*this)(1, 3);
    t(2, 3) = -(*this)(2, 3);
    *this = d * rt * t;
}

void C3dMatrix::decomposeRotationXYZ(float& ax, float& ay, float& az) const
{
    iterateDecomposeRotation(ax, ay, az, QStringLiteral("XYZ"));
}

void C3dMatrix::decomposeRotationZYX(float& ax, float& ay, float& az) const
{
    iterateDecomposeRotation(ax, ay, az, QStringLiteral("ZYX"));
}

void C3dMatrix::iterateDecomposeRotation(float& ax, float& ay, float& az, const QString& order) const
{
    const C3dMatrix& a = *this;
    const bool xyz = order == QLatin1String("XYZ");
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    if (xyz) {
        // Here a(0, 2) is sin y. In single precision asin(1) rounds to slightly more than kHalfPi,
        // so the >= test catches an exact 90 degrees. There cos y is 0 and the usual atan2
        // arguments vanish, so x stays 0 and z carries the whole remaining turn.
        y = std::asin(a(0, 2));
        if (std::isnan(y) || y >= kHalfPi) {
            z = atan2f64(a(1, 0), a(1, 1));
        } else if (y <= -kHalfPi) {
            z = atan2f64(a(1, 0), a(1, 1));  // at y = -90 only z - x is fixed; with x = 0 row 1 is (sin z, cos z, 0)
        } else {
            x = atan2f64(-a(1, 2), a(2, 2));
            z = atan2f64(-a(0, 1), a(0, 0));
        }
    } else {
        // In this order a(2, 0) is -sin y, hence the sign.
        y = std::asin(-a(2, 0));
        if (std::isnan(y) || y >= kHalfPi) {
            z = atan2f64(-a(0, 1), a(0, 2));
        } else if (y <= -kHalfPi) {
            z = atan2f64(-a(0, 1), -a(0, 2));  // at y = -90 only x + z is fixed; with x = 0 row 0 is (0, -sin z, -cos z)
        } else {
            x = atan2f64(a(2, 1), a(2, 2));
            z = atan2f64(a(1, 0), a(0, 0));
        }
    }
    ax = toDegrees(x);
    ay = toDegrees(y);
    az = toDegrees(z);

    bool found = false;
    const std::vector<float> cx = candidatesFor(ax), cy = candidatesFor(ay), cz = candidatesFor(az);
    for (float tz : cz) {
        for (float ty : cy) {
            for (float tx : cx) {
                // Each candidate is rebuilt in the requested order. Since Rotate multiplies on the
                // right, the ZYX product needs three separate calls, z first.
                C3dMatrix rebuilt;
                if (xyz) {
                    rebuilt.Rotate(tx, ty, tz);
                } else {
                    rebuilt.Rotate(0.0f, 0.0f, tz);
                    rebuilt.Rotate(0.0f, ty, 0.0f);
                    rebuilt.Rotate(tx, 0.0f, 0.0f);
                }
                if (!(rebuilt == a))
                    continue;
                const float size = std::fabs(tx) + std::fabs(ty) + std::fabs(tz);
                // The first match replaces the estimate; later ones win only with a smaller sum of
                // absolute angles. For ZYX and diag(-1, 1, -1, 1) the estimate (180, 0, 180)
                // matches with sum 360, then (0, 180, 0) replaces it with 180. If no candidate
                // matches, the estimate is returned as it is.
                if (!found || size < std::fabs(ax) + std::fabs(ay) + std::fabs(az)) {
                    ax = tx;
                    ay = ty;
                    az = tz;
                }
                found = true;
            }
        }
    }
}

void C3dMatrix::decomposeRotationTranslation(float& rx, float& ry, float& rz, float& tx, float& ty,
                                             float& tz) const
{
    const C3dMatrix& a = *this;
    // These are the closed ZYX formulas without the candidate search, so a scale must be divided
    // out beforehand.
    ry = toDegrees(std::asin(-a(2, 0)));
    rx = toDegrees(atan2f64(a(2, 1), a(2, 2)));
    rz = toDegrees(atan2f64(a(1, 0), a(0, 0)));
    tx = a(0, 3);
    ty = a(1, 3);
    tz = a(2, 3);
}

void C3dMatrix::decomposeScaleRotationTranslation(float& sx, float& sy, float& sz, float& rx, float& ry, float& rz,
                                                  float& tx, float& ty, float& tz) const
{
    C3dMatrix n(*this);
    float s[3];
    for (int c = 0; c < 3; ++c) {
        const C3dVector col(n(0, c), n(1, c), n(2, c));
        // Lengths carry no sign, so a mirroring does not show in the scales;
        // checkCoordinateSystemFlip reports it. Column 3 is not divided, and the translation comes
        // out unscaled.
        s[c] = col.Mag();
        for (int r = 0; r < 3; ++r)
            n(r, c) /= s[c];
    }
    sx = s[0];
    sy = s[1];
    sz = s[2];
    n.decomposeRotationTranslation(rx, ry, rz, tx, ty, tz);  // rotation of the unit-length columns
}

bool C3dMatrix::checkCoordinateSystemFlip() const
{
    const C3dMatrix& a = *this;
    // The determinant is expanded along column 0. One negative scale factor makes it negative, two
    // cancel out, and a singular block gives 0, which counts as not flipped.
    const float det = a(0, 0) * (a(1, 1) * a(2, 2) - a(2, 1) * a(1, 2)) +
                      a(1, 0) * (a(2, 1) * a(0, 2) - a(2, 2) * a(0, 1)) +
                      a(2, 0) * (a(0, 1) * a(1, 2) - a(1, 1) * a(0, 2));
    return det < 0.0f;
}

void C3dMatrix::log(const QString& caption) const
{
    auto fmt = [](float v) { return QString::asprintf("%10.4f", double(v)); };
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// ") + caption);
    for (int r = 0; r < 4; ++r) {
        const C3dMatrix& a = *this;
        appendLogLine(QStringLiteral("// %1 %2 %3 %4").arg(fmt(a(r, 0)), fmt(a(r, 1)), fmt(a(r, 2)), fmt(a(r, 3))));
    }
}

C3dMatrix operator+(const C3dMatrix& a, const C3dMatrix& b)
{
    C3dMatrix s(a);
    s += b;
    return s;
}

C3dMatrix operator*(const C3dMatrix& a, const C3dMatrix& b)
{
    // The product is built in its own matrix, so statements such as *this = *this * t never read
    // half-written elements.
    C3dMatrix p;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a(r, k) * b(k, c);
            p(r, c) = sum;
        }
    }
    return p;
}

C3dVector operator*(const C3dMatrix& a, const C3dVector& v)
{
    return C3dVector(a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z + a(0, 3),
                     a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z + a(1, 3),
                     a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z + a(2, 3));
}
