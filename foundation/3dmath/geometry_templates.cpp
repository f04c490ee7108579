/*
 * Provides double-precision 3 x 3 and 4 x 4 matrix arithmetic, inversion, and builders for model,
 * projection and viewing transformations. Matrices are handled as rows, and the product of two row
 * vectors is their scalar product, unlike C3dVector, where the same operator is the cross product.
 * Points are column vectors, so translations sit in the last column and the rightmost factor acts
 * first. Both inversion methods return the determinant, with 0 for a matrix they could not invert.
 */
#include "foundation/3dmath/geometry_templates.h"

#include <utility>

// ---- Mat3

Mat3& Mat3::operator=(double s)
{
    // Assigning a number fills every element with it; a multiple of the identity comes from
    // diag(s).
    for (int i = 0; i < 3; ++i)
        row[i] = Vec3(s, s, s);
    return *this;
}

Mat3 Mat3::I()
{
    return Mat3(Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1));
}

Mat3 Mat3::diag(double s)
{
    return Mat3(Vec3(s, 0, 0), Vec3(0, s, 0), Vec3(0, 0, s));
}

Mat3 Mat3::outer_product(const Vec3& v)
{
    return outer_product(v, v);
}

Mat3 Mat3::outer_product(const Vec3& u, const Vec3& v)
{
    Mat3 a;
    // Element (i, j) is u[i] * v[j]: for (1, 2, 3) and (4, 5, 6), a(1, 2) is 2 * 6 = 12.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            a(i, j) = u[i] * v[j];
    return a;
}

Mat3 diag(const Vec3& v)
{
    return Mat3(Vec3(v[0], 0, 0), Vec3(0, v[1], 0), Vec3(0, 0, v[2]));
}

Mat3 operator*(const Mat3& a, const Mat3& b)
{
    Mat3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r(i, j) = a[i] * b.col(j);
    return r;
}

Vec3 operator*(const Mat3& a, const Vec3& v)
{
    return Vec3(a[0] * v, a[1] * v, a[2] * v);
}

Mat3 transpose(const Mat3& m)
{
    return Mat3(m.col(0), m.col(1), m.col(2));
}

Mat3 operator/(const Mat3& m, double s)
{
    return Mat3(m[0] / s, m[1] / s, m[2] / s);
}

Mat3 adjoint(const Mat3& m)
{
    // These are the cofactor rows, not yet transposed; invertByAdjoint depends on that for both
    // its determinant and its transpose.
    return Mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
}

namespace {

// Cramer's rule: the determinant is the first row times its cofactors; a
// singular matrix leaves inv alone and gives 0.
template <typename Mat>
double invertByAdjoint(Mat& inv, const Mat& m)
{
    const Mat a = adjoint(m);
    const double det = a[0] * m[0];
    if (det == 0.0)
        return 0.0;
    // The cofactors and the determinant are complete before inv is written, so inv may be the same
    // object as m. For diag(2) the cofactors are 4, the determinant is 8, and the inverse has 4 /
    // 8 = 0.5 on its diagonal.
    inv = transpose(a) / det;
    return det;
}

}  // namespace

double invert(Mat3& inv, const Mat3& m)
{
    return invertByAdjoint(inv, m);
}

// ---- Mat4

Mat4& Mat4::operator=(double s)
{
    for (int i = 0; i < 4; ++i)
        row[i] = Vec4(s, s, s, s);
    return *this;
}

Mat4 Mat4::I()
{
    return Mat4(Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0), Vec4(0, 0, 1, 0), Vec4(0, 0, 0, 1));
}

Mat4 operator*(const Mat4& a, const Mat4& b)
{
    Mat4 r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r(i, j) = a[i] * b.col(j);
    return r;
}

Mat4 transpose(const Mat4& m)
{
    return Mat4(m.col(0), m.col(1), m.col(2), m.col(3));
}

Mat4 operator/(const Mat4& m, double s)
{
    return Mat4(m[0] / s, m[1] / s, m[2] / s, m[3] / s);
}

// Rows are the cofactor rows, as for Mat3 (adjoint(I) = I): the 4-vector cross
// product of the three other rows is the negated cofactor row, hence the signs.
Mat4 adjoint(const Mat4& m)
{
    return Mat4(-cross(m[1], m[2], m[3]), -cross(-m[0], m[2], m[3]), -cross(m[0], m[1], m[3]),
                -cross(-m[0], m[1], m[2]));
}

// Gaussian elimination with row pivoting turns a copy of m into a triangle while the same steps
// turn the identity into the inverse. The copy is taken before inv is overwritten, so both
// arguments may be one object. Unlike invert_cramer, a return of 0 leaves partly processed values
// in inv.
double invert(Mat4& inv, const Mat4& m)
{
    Mat4 a(m);
    inv = Mat4::I();
    double det = 1.0;
    for (int i = 0; i < 4; ++i) {
        // Taking the largest element of the column as pivot limits rounding errors and avoids
        // dividing by a zero on the diagonal.
        int pivot = i;
        double largest = std::fabs(a(i, i));
        for (int j = i + 1; j < 4; ++j) {
            if (std::fabs(a(j, i)) > largest) {
                largest = std::fabs(a(j, i));
                pivot = j;
            }
        }
        // The negated test also stops on a NaN pivot.
        if (!(largest > 0.0))
            return 0.0;
        if (pivot != i) {
            std::swap(a[i], a[pivot]);
            std::swap(inv[i], inv[pivot]);
            // Each row swap flips the sign of the determinant, which is otherwise the product of
            // the pivots.
            det = -det;
        }
        const double p = a(i, i);
        det *= p;
        // Elements of a at and below the pivot in column i are not updated because no later step
        // reads them.
        for (int k = i + 1; k < 4; ++k)
            a(i, k) /= p;
        for (int k = 0; k < 4; ++k)
            inv(i, k) /= p;
        for (int j = i + 1; j < 4; ++j) {
            const double f = a(j, i);
            for (int k = i + 1; k < 4; ++k)
                a(j, k) -= f * a(i, k);
            for (int k = 0; k < 4; ++k)
                inv(j, k) -= f * inv(i, k);
        }
    }
    // Back substitution: the working copy is unit upper triangular now.
    for (int i = 3; i > 0; --i) {
        // Going from the last row up, row i of inv is final before it is subtracted from the rows
        // above. The working copy needs no update, as the remaining factors would not change.
        for (int j = 0; j < i; ++j) {
            const double f = a(j, i);
            for (int k = 0; k < 4; ++k)
                inv(j, k) -= f * inv(i, k);
        }
    }
    return det;
}

double invert_cramer(Mat4& inv, const Mat4& m)
{
    return invertByAdjoint(inv, m);
}

Mat4 translation_matrix(const Vec3& d)
{
    return Mat4(Vec4(1, 0, 0, d[0]), Vec4(0, 1, 0, d[1]), Vec4(0, 0, 1, d[2]), Vec4(0, 0, 0, 1));
}

Mat4 scaling_matrix(const Vec3& s)
{
    return Mat4(Vec4(s[0], 0, 0, 0), Vec4(0, s[1], 0, 0), Vec4(0, 0, s[2], 0), Vec4(0, 0, 0, 1));
}

Mat4 rotation_matrix_rad(double theta, const Vec3& axis)
{
    // This is the axis-angle formula, which needs an axis of unit length. A quarter turn about z
    // has c = 0, s = 1, t = 1 and takes the x axis to the y axis.
    const double c = std::cos(theta), s = std::sin(theta), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    return Mat4(Vec4(x * x * t + c, x * y * t - z * s, x * z * t + y * s, 0),
                Vec4(x * y * t + z * s, y * y * t + c, y * z * t - x * s, 0),
                Vec4(x * z * t - y * s, y * z * t + x * s, z * z * t + c, 0), Vec4(0, 0, 0, 1));
}

Mat4 perspective_matrix(double fovy, double aspect, double zmin, double zmax)
{
    // The vertical opening angle is in degrees; 90 gives f = 1.
    const double f = 1.0 / std::tan(fovy * M_PI / 180.0 / 2.0);
    Mat4 p;
    p(0, 0) = f / aspect;
    p(1, 1) = f;
    if (zmax == 0.0) {
        p(2, 2) = 1.0;  // infinite far plane
        p(2, 3) = 1.0;
    } else {
        // Depths from -zmin to -zmax map to -1 to 1 after division by w = -z. With zmin = 1 and
        // zmax = 3 the elements are -2 and -3, so z = -3 gives (6 - 3) / 3 = 1.
        p(2, 2) = (zmin + zmax) / (zmin - zmax);
        p(2, 3) = 2.0 * zmin * zmax / (zmin - zmax);
    }
    p(3, 2) = -1.0;
    return p;
}

Mat4 viewport_matrix(double w, double h)
{
    // The shift acts first, then the scaling with y turned over: (-1, 1) goes to the pixel corner
    // (0, 0) and (1, -1) to (w, h).
    return scaling_matrix(Vec3(w / 2.0, -h / 2.0, 1.0)) * translation_matrix(Vec3(1.0, -1.0, 0.0));
}

Mat4 lookat_matrix(const Vec3& from, const Vec3& at, const Vec3& up)
{
    Vec3 up0 = up;
    unitize(up0);
    Vec3 f = at - from;
    unitize(f);
    // The cross products give the right and the true up axis, so up need not be perpendicular to
    // the viewing direction, but it must not be parallel to it.
    Vec3 s = cross(f, up0);
    Vec3 u = cross(s, f);
    unitize(s);
    unitize(u);
    const Mat4 m(Vec4(s, 0), Vec4(u, 0), Vec4(-f, 0), Vec4(0, 0, 0, 1));
    // The eye is moved to the origin before the axes are turned, and the view then looks along -z:
    // from (0, 0, 5) towards the origin, the origin lands at z = -5.
    return m * translation_matrix(-from);
}
