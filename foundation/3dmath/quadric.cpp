/*
 * Keeps the ten distinct coefficients of a symmetric 4 x 4 quadratic form and finds the points
 * where its value is least. Quadrics start from a plane or a matrix, are summed and scaled, and
 * are then evaluated or optimised. The optimize overloads search all space, a segment or a
 * triangle, the last falling back on its edges. Each returns false for a nearly singular system,
 * so callers need a fallback point of their own.
 */
#include "foundation/3dmath/quadric.h"

#include <algorithm>

namespace {
// Determinants and curvatures smaller than this in absolute value count as zero.
constexpr double kSingular = 1e-12;

double clamp01(double a)
{
    return std::clamp(a, 0.0, 1.0);
}
}  // namespace

void Quadric::init(double a, double b, double c, double d, double area)
{
    a2 = a * a;
    ab = a * b;
    ac = a * c;
    ad = a * d;
    b2 = b * b;
    bc = b * c;
    bd = b * d;
    c2 = c * c;
    cd = c * d;
    d2 = d * d;
    r = area;
}

// Entries below the diagonal are not read, so q is taken to be symmetric.
void Quadric::init(const Mat4& q, double area)
{
    a2 = q(0, 0);
    ab = q(0, 1);
    ac = q(0, 2);
    ad = q(0, 3);
    b2 = q(1, 1);
    bc = q(1, 2);
    bd = q(1, 3);
    c2 = q(2, 2);
    cd = q(2, 3);
    d2 = q(3, 3);
    r = area;
}

Quadric& Quadric::operator+=(const Quadric& q)
{
    a2 += q.a2;
    ab += q.ab;
    ac += q.ac;
    ad += q.ad;
    b2 += q.b2;
    bc += q.bc;
    bd += q.bd;
    c2 += q.c2;
    cd += q.cd;
    d2 += q.d2;
    r += q.r;
    return *this;
}

Quadric& Quadric::operator-=(const Quadric& q)
{
    a2 -= q.a2;
    ab -= q.ab;
    ac -= q.ac;
    ad -= q.ad;
    b2 -= q.b2;
    bc -= q.bc;
    bd -= q.bd;
    c2 -= q.c2;
    cd -= q.cd;
    d2 -= q.d2;
    r -= q.r;
    return *this;
}

Quadric& Quadric::operator*=(double s)
{
    a2 *= s;
    ab *= s;
    ac *= s;
    ad *= s;
    b2 *= s;
    bc *= s;
    bd *= s;
    c2 *= s;
    cd *= s;
    d2 *= s;
    return *this;
}

// Off-diagonal terms occur twice in the full matrix, hence the factors 2. The plane z = 2, stored
// from (0, 0, 1, -2), gives 25 - 20 + 4 = 9 at z = 5, the square of the distance 3.
double Quadric::evaluate(double x, double y, double z) const
{
    return x * x * a2 + 2 * x * y * ab + 2 * x * z * ac + 2 * x * ad + y * y * b2 + 2 * y * z * bc + 2 * y * bd +
           z * z * c2 + 2 * z * cd + d2;
}

Mat3 Quadric::tensor() const
{
    return Mat3(Vec3(a2, ab, ac), Vec3(ab, b2, bc), Vec3(ac, bc, c2));
}

Mat4 Quadric::homogeneous() const
{
    return Mat4(Vec4(a2, ab, ac, ad), Vec4(ab, b2, bc, bd), Vec4(ac, bc, c2, cd), Vec4(ad, bd, cd, d2));
}

bool Quadric::optimize(Vec3& v) const
{
    Mat3 inv;
    const double det = invert(inv, tensor());
    if (std::fabs(det) < kSingular)
        return false;
    // The gradient 2 (A p + b) is zero at p = -inverse(A) b, with A the tensor and b the vector
    // part.
    v = -(inv * vector());
    return true;
}

bool Quadric::optimize(float* x, float* y, float* z) const
{
    Vec3 v;
    if (!optimize(v))
        return false;
    *x = float(v[0]);
    *y = float(v[1]);
    *z = float(v[2]);
    return true;
}

bool Quadric::optimize(Vec3& v, const Vec3& v1, const Vec3& v2) const
{
    // With p = v2 + a d the error is a parabola in a; a = 0 is v2 and a = 1 is v1.
    const Vec3 d = v1 - v2;
    const Mat3 A = tensor();
    const Vec3 Av2 = A * v2;
    const Vec3 Ad = A * d;
    // Second derivative along d, near zero when the end points coincide or the error does not bend
    // along the segment; v then stays as it was.
    const double denom = (2.0 * d) * Ad;
    if (std::fabs(denom) < kSingular)
        return false;
    const double a = (-2.0 * (vector() * d) - d * Av2 - v2 * Ad) / (2.0 * (d * Ad));
    // On a convex parabola the nearest allowed a is the best one: 1.4 becomes 1 and gives v1.
    v = clamp01(a) * d + v2;
    return true;
}

// Minimises over p = v3 + a d13 + b d23 with a, b >= 0 and a + b <= 1. The
// interior stationary point solves the 2 x 2 normal equations; when it lies
// outside the triangle the minimum of a convex form is on one of its edges.
bool Quadric::optimize(Vec3& v, const Vec3& v1, const Vec3& v2, const Vec3& v3) const
{
    const Vec3 d13 = v1 - v3;
    const Vec3 d23 = v2 - v3;
    const Mat3 A = tensor();
    const Vec3 B = vector();
    const Vec3 Ad13 = A * d13, Ad23 = A * d23, Av3 = A * v3;
    const double d13Ad23 = d13 * Ad23;
    const double d13Ad13 = d13 * Ad13;
    const double d23Ad23 = d23 * Ad23;
    const double g13 = B * d13 + d13 * Av3;  // half the gradient along d13 at v3
    const double g23 = B * d23 + d23 * Av3;
    // Near zero for a degenerate triangle or a form that is flat in some direction of its plane.
    // The edges are not tried then and v is untouched.
    const double denom = d13Ad13 * d23Ad23 - d13Ad23 * d13Ad23;
    if (std::fabs(denom) < kSingular)
        return false;
    // Cramer's rule for a d13Ad13 + b d13Ad23 = -g13 and a d13Ad23 + b d23Ad23 = -g23.
    const double a = (d13Ad23 * g23 - d23Ad23 * g13) / denom;
    const double b = (d13Ad23 * g13 - d13Ad13 * g23) / denom;
    if (a >= 0.0 && b >= 0.0 && a + b <= 1.0) {
        v = v3 + a * d13 + b * d23;
        return true;
    }
    const Vec3 ends[3][2] = {{v1, v2}, {v2, v3}, {v3, v1}};
    bool found = false;
    double best = 0.0;
    for (const auto& e : ends) {
        Vec3 p;
        if (!optimize(p, e[0], e[1]))
            p = evaluate(e[0]) <= evaluate(e[1]) ? e[0] : e[1];  // no curvature along this edge
        const double err = evaluate(p);
        // found lets the first edge in whatever its error; on a tie the earlier edge stays.
        if (!found || err < best) {
            best = err;
            v = p;
            found = true;
        }
    }
    return true;
}
