#pragma once
// Double-precision 3- and 4-vectors and row-major 3 x 3 and 4 x 4 matrices
// (element (i, j) is row i, column j) with adjoints, inverses and the usual
// modelling and viewing matrices. Used by the quadric error metric of mesh
// simplification.
//
//   Mat3 a = Mat3::outer_product(n), inv;
//   if (invert(inv, a) != 0.0) x = inv * b;
//   Mat4 view = lookat_matrix(eye, centre, up) * translation_matrix(d);

#include <cmath>
#include <cstddef>
#include <type_traits>

template <class T>
class TVec3
{
public:
    TVec3() = default;
    TVec3(T x, T y, T z) : elt{x, y, z} {}
    T& operator[](int i) { return elt[i]; }
    const T& operator[](int i) const { return elt[i]; }

private:
    T elt[3] = {T(0), T(0), T(0)};
};

template <class T>
class TVec4
{
public:
    TVec4() = default;
    TVec4(T x, T y, T z, T w) : elt{x, y, z, w} {}
    TVec4(const TVec3<T>& v, T w) : elt{v[0], v[1], v[2], w} {}
    T& operator[](int i) { return elt[i]; }
    const T& operator[](int i) const { return elt[i]; }

private:
    T elt[4] = {T(0), T(0), T(0), T(0)};
};

using Vec3 = TVec3<double>;
using Vec4 = TVec4<double>;

// ---- 3-vectors

template <class T>
inline TVec3<T> operator+(const TVec3<T>& a, const TVec3<T>& b)
{
    return TVec3<T>(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
template <class T>
inline TVec3<T> operator-(const TVec3<T>& a, const TVec3<T>& b)
{
    return TVec3<T>(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}
template <class T>
inline TVec3<T> operator-(const TVec3<T>& a)
{
    return TVec3<T>(-a[0], -a[1], -a[2]);
}
template <class T>
inline TVec3<T> operator*(std::type_identity_t<T> s, const TVec3<T>& a)
{
    return TVec3<T>(s * a[0], s * a[1], s * a[2]);
}
template <class T>
inline TVec3<T> operator/(const TVec3<T>& a, std::type_identity_t<T> s)
{
    return TVec3<T>(a[0] / s, a[1] / s, a[2] / s);
}
// Dot product.
template <class T>
inline T operator*(const TVec3<T>& a, const TVec3<T>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
template <class T>
inline TVec3<T> cross(const TVec3<T>& a, const TVec3<T>& b)
{
    return TVec3<T>(a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]);
}
template <class T>
inline T norm2(const TVec3<T>& v)
{
    return v * v;
}
template <class T>
inline T norm(const TVec3<T>& v)
{
    return std::sqrt(norm2(v));
}
// Divides by the length; unchanged when the squared length is exactly 0 or 1.
template <class T>
inline void unitize(TVec3<T>& v)
{
    const T l = norm2(v);
    if (l != T(1) && l != T(0))
        v = v / std::sqrt(l);
}

// ---- Triangles
// The plane of the triangle (a, b, c): the unit normal n of (b - a) x (c - a)
// and the offset d = -n . a; all zero for a degenerate triangle.
template <class T>
inline TVec4<T> triangle_plane(const TVec3<T>& a, const TVec3<T>& b, const TVec3<T>& c)
{
    TVec3<T> n = cross(b - a, c - a);
    const T l = norm(n);
    if (l == T(0))
        return TVec4<T>();
    n = n / l;
    return TVec4<T>(n, -(n * a));
}

template <class T>
inline T triangle_area(const TVec3<T>& a, const TVec3<T>& b, const TVec3<T>& c)
{
    return T(0.5) * norm(cross(b - a, c - a));
}

// ---- 4-vectors

template <class T>
inline TVec4<T> operator-(const TVec4<T>& a)
{
    return TVec4<T>(-a[0], -a[1], -a[2], -a[3]);
}
template <class T>
inline TVec4<T> operator/(const TVec4<T>& a, std::type_identity_t<T> s)
{
    return TVec4<T>(a[0] / s, a[1] / s, a[2] / s, a[3] / s);
}
// Dot product.
template <class T>
inline T operator*(const TVec4<T>& a, const TVec4<T>& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
}
// The 4-vector orthogonal to a, b and c.
template <class T>
inline TVec4<T> cross(const TVec4<T>& a, const TVec4<T>& b, const TVec4<T>& c)
{
    const T d1 = b[2] * c[3] - b[3] * c[2];
    const T d2 = b[1] * c[3] - b[3] * c[1];
    const T d3 = b[1] * c[2] - b[2] * c[1];
    const T d4 = b[0] * c[3] - b[3] * c[0];
    const T d5 = b[0] * c[2] - b[2] * c[0];
    const T d6 = b[0] * c[1] - b[1] * c[0];
    return TVec4<T>(-a[1] * d1 + a[2] * d2 - a[3] * d3, a[0] * d1 - a[2] * d4 + a[3] * d5,
                    -a[0] * d2 + a[1] * d4 - a[3] * d6, a[0] * d3 - a[1] * d5 + a[2] * d6);
}

// ---- matrices

class Mat3
{
public:
    Mat3() = default;  // all zero
    Mat3(const Vec3& r0, const Vec3& r1, const Vec3& r2) : row{r0, r1, r2} {}
    Mat3& operator=(double s);  // every element s

    double& operator()(int i, int j) { return row[i][j]; }
    double operator()(int i, int j) const { return row[i][j]; }
    Vec3& operator[](int i) { return row[i]; }
    const Vec3& operator[](int i) const { return row[i]; }
    Vec3 col(int j) const { return Vec3(row[0][j], row[1][j], row[2][j]); }

    static Mat3 I();
    static Mat3 diag(double s);
    static Mat3 outer_product(const Vec3& v);
    static Mat3 outer_product(const Vec3& u, const Vec3& v);

private:
    Vec3 row[3];
};

class Mat4
{
public:
    Mat4() = default;  // all zero
    Mat4(const Vec4& r0, const Vec4& r1, const Vec4& r2, const Vec4& r3) : row{r0, r1, r2, r3} {}
    Mat4& operator=(double s);  // every element s

    double& operator()(int i, int j) { return row[i][j]; }
    double operator()(int i, int j) const { return row[i][j]; }
    Vec4& operator[](int i) { return row[i]; }
    const Vec4& operator[](int i) const { return row[i]; }
    Vec4 col(int j) const { return Vec4(row[0][j], row[1][j], row[2][j], row[3][j]); }

    static Mat4 I();

private:
    Vec4 row[4];
};

Mat3 diag(const Vec3& v);
Mat3 operator*(const Mat3& a, const Mat3& b);
Vec3 operator*(const Mat3& a, const Vec3& v);
Mat3 transpose(const Mat3& m);
Mat3 operator/(const Mat3& m, double s);
Mat3 adjoint(const Mat3& m);
// Inverse through the adjoint; returns the determinant (0: singular, inv untouched).
double invert(Mat3& inv, const Mat3& m);

Mat4 operator*(const Mat4& a, const Mat4& b);
Mat4 transpose(const Mat4& m);
Mat4 operator/(const Mat4& m, double s);
// Cofactor matrix (adjoint(I) = I), so that inv = transpose(adjoint(m)) / det.
Mat4 adjoint(const Mat4& m);
// Gaussian elimination with partial pivoting; returns the determinant (0: singular).
double invert(Mat4& inv, const Mat4& m);
double invert_cramer(Mat4& inv, const Mat4& m);

Mat4 translation_matrix(const Vec3& d);
Mat4 scaling_matrix(const Vec3& s);
// Rotation by theta radians about the axis as given (not normalised).
Mat4 rotation_matrix_rad(double theta, const Vec3& axis);
Mat4 perspective_matrix(double fovy, double aspect, double zmin, double zmax);
Mat4 viewport_matrix(double w, double h);
Mat4 lookat_matrix(const Vec3& from, const Vec3& at, const Vec3& up);
