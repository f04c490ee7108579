/*
 * Implements the arithmetic of single-precision 3-vectors and their log output. The in-place
 * operators change the vector and return it for chaining, while the free operators return new
 * vectors. Direction work builds on Mag and Normalize: Coincident compares normalised copies, and
 * GenerateUp uses both that test and the cross product.
 */
#include "foundation/3dmath/c3d_vector.h"

#include "foundation/feedback.h"

#include <cmath>

C3dVector& C3dVector::operator+=(const C3dVector& v)
{
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

C3dVector& C3dVector::operator-=(const C3dVector& v)
{
    x -= v.x;
    y -= v.y;
    z -= v.z;
    return *this;
}

C3dVector& C3dVector::operator*=(float f)
{
    x *= f;
    y *= f;
    z *= f;
    return *this;
}

C3dVector& C3dVector::operator/=(float f)
{
    if (f == 0.0f)
        return *this;
    x /= f;
    y /= f;
    z /= f;
    return *this;
}

C3dVector& C3dVector::operator*=(const C3dVector& v)
{
    *this = *this * v;
    return *this;
}

float C3dVector::Dot(const C3dVector& v) const
{
    return x * v.x + y * v.y + z * v.z;
}

float C3dVector::Mag() const
{
    // The squares are summed in single precision, so components beyond about 1.8e19 overflow to
    // infinity and extremely small ones can give length 0 although IsNull is false.
    return std::sqrt(x * x + y * y + z * z);
}

bool C3dVector::IsNull() const
{
    return x == 0.0f && y == 0.0f && z == 0.0f;
}

bool C3dVector::Normalize()
{
    const float len = Mag();
    if (len == 0.0f)
        return false;
    x /= len;
    y /= len;
    z /= len;
    return true;
}

bool C3dVector::Coincident(const C3dVector& v) const
{
    // Copies are normalised so that neither operand changes. (0, 0, 2) and (0, 0, 5) coincide,
    // opposite directions do not, and two zero vectors do.
    C3dVector a(*this);
    C3dVector b(v);
    a.Normalize();
    b.Normalize();
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

C3dVector C3dVector::GenerateUp()
{
    Normalize();
    // Along the y axis the cross product below would be zero, so the x axis serves as up instead.
    if (Coincident(C3dVector(0.0f, 1.0f, 0.0f)) || Coincident(C3dVector(0.0f, -1.0f, 0.0f)))
        return C3dVector(1.0f, 0.0f, 0.0f);
    const C3dVector up(0.0f, 1.0f, 0.0f);
    // The result is perpendicular but not of unit length: (0.6, 0.8, 0) gives (-0.48, 0.36, 0), of
    // length 0.6. A zero vector gives a zero up direction.
    return (*this * up) * *this;  // the up axis without its part along this direction
}

C3dVector C3dVector::operator-() const
{
    return C3dVector(-x, -y, -z);
}

void C3dVector::log(const QString& caption, bool vertical) const
{
    auto fmt = [](float v) { return QString::asprintf("%10.4f", double(v)); };
    appendLogLine(QStringLiteral(" "));
    appendLogLine(QStringLiteral("// ") + caption);
    if (vertical) {
        appendLogLine(QStringLiteral("// %1").arg(fmt(x)));
        appendLogLine(QStringLiteral("// %1").arg(fmt(y)));
        appendLogLine(QStringLiteral("// %1").arg(fmt(z)));
    } else {
        appendLogLine(QStringLiteral("// %1 %2 %3").arg(fmt(x), fmt(y), fmt(z)));
    }
}

C3dVector operator+(const C3dVector& a, const C3dVector& b)
{
    return C3dVector(a.x + b.x, a.y + b.y, a.z + b.z);
}

C3dVector operator-(const C3dVector& a, const C3dVector& b)
{
    return C3dVector(a.x - b.x, a.y - b.y, a.z - b.z);
}

C3dVector operator*(const C3dVector& a, const C3dVector& b)
{
    // The order of the operands matters: (1, 0, 0) * (0, 1, 0) is (0, 0, 1), and swapping them
    // flips the sign.
    return C3dVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

C3dVector operator*(const C3dVector& a, float f)
{
    return C3dVector(a.x * f, a.y * f, a.z * f);
}
