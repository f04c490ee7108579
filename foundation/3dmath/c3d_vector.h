#pragma once
// Single-precision 3-vector of every spatial computation: positions and
// directions in volume space. A default vector is (1, 1, 1), not zero.
// `a * b` of two vectors is the cross product; `Dot` is the scalar product.
//
//   C3dVector d(0.f, 0.f, 2.f);
//   if (d.Normalize()) up = d.GenerateUp();
//   (m * p).log("Mapped point", false);

#include <QString>

class C3dVector
{
public:
    C3dVector() = default;
    C3dVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    C3dVector(const C3dVector&) = default;
    C3dVector& operator=(const C3dVector&) = default;
    virtual ~C3dVector() = default;

    C3dVector& operator+=(const C3dVector& v);
    C3dVector& operator-=(const C3dVector& v);
    C3dVector& operator*=(float f);
    // A divisor of exactly 0 leaves the vector unchanged.
    C3dVector& operator/=(float f);
    // Cross product in place: this becomes this x v.
    C3dVector& operator*=(const C3dVector& v);

    float Dot(const C3dVector& v) const;
    float Mag() const;
    bool IsNull() const;
    // False (vector unchanged) when the length is exactly 0.
    bool Normalize();
    // True when the normalised copies are exactly equal (a zero vector stays zero).
    bool Coincident(const C3dVector& v) const;
    // An up direction perpendicular to this one; normalises this vector in place.
    C3dVector GenerateUp();

    C3dVector operator-() const;

    // Writes the vector to the log: three lines when `vertical`, else one.
    void log(const QString& caption, bool vertical) const;

    float x = 1.0f;
    float y = 1.0f;
    float z = 1.0f;
};

C3dVector operator+(const C3dVector& a, const C3dVector& b);
C3dVector operator-(const C3dVector& a, const C3dVector& b);
// Cross product a x b.
C3dVector operator*(const C3dVector& a, const C3dVector& b);
C3dVector operator*(const C3dVector& a, float f);
