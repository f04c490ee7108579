#pragma once
// Quadric error metric of mesh simplification: the symmetric 4 x 4 form
// (a, b, c, d)^T (a, b, c, d) of face planes, summed per vertex, with the
// accumulated area r as weight. The error of p is (p, 1) Q (p, 1)^T.
//
//   Quadric q; q.init(n[0], n[1], n[2], d, area); q *= area;
//   vertexQuadric[i] += q;
//   if (vertexQuadric[i].optimize(&x, &y, &z)) cost = vertexQuadric[i].evaluate(x, y, z);

#include "foundation/3dmath/geometry_templates.h"

class Quadric
{
public:
    Quadric() = default;

    // The products of the plane (a, b, c, d) with itself; r = area (not weighted).
    void init(double a, double b, double c, double d, double area);
    // The upper triangle of q; r = area.
    void init(const Mat4& q, double area);

    Quadric& operator+=(const Quadric& q);
    Quadric& operator-=(const Quadric& q);
    // Scales the ten coefficients; r stays.
    Quadric& operator*=(double s);

    double evaluate(double x, double y, double z) const;
    double evaluate(const Vec3& v) const { return evaluate(v[0], v[1], v[2]); }
    Mat3 tensor() const;
    Vec3 vector() const { return Vec3(ad, bd, cd); }
    Mat4 homogeneous() const;
    double area() const { return r; }

    // The point of least error; false (v untouched) when the tensor is singular.
    bool optimize(Vec3& v) const;
    bool optimize(float* x, float* y, float* z) const;
    // The point of least error on the segment v1..v2.
    bool optimize(Vec3& v, const Vec3& v1, const Vec3& v2) const;
    // The point of least error in the triangle v1, v2, v3.
    bool optimize(Vec3& v, const Vec3& v1, const Vec3& v2, const Vec3& v3) const;

    double a2 = 0, ab = 0, ac = 0, ad = 0;
    double b2 = 0, bc = 0, bd = 0;
    double c2 = 0, cd = 0;
    double d2 = 0;
    double r = 0;
};
