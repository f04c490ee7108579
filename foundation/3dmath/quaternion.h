#pragma once
// Small self-contained rotation math in single precision: a 3-vector, a 4 x 4
// matrix stored column after column (element (row, col) at row + 4 col), a
// general quaternion and a unit quaternion with its rotation matrix and the two
// arc points on the unit sphere it stands for. Preconditions are checked in
// every build; a violation names the module, the line and the condition, and
// stops the program (they are programming errors, never input errors).
//
//   math3d::unitquaternion q(math3d::quaternion(c, axis * s));
//   math3d::tmatrix r = q.getRotMatrix();
//   math3d::vector from, to;
//   q.getVectorsOnSphere(from, to);

#include <array>

namespace math3d {

// Reports a failed precondition of this module and aborts.
[[noreturn]] void failedPrecondition(int line, const char* condition);

class vector
{
public:
    vector() = default;
    vector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    float length() const;
    // Divides by the length in place and returns the length (length >= 1e-7).
    float normalize();
    vector normalized() const;
    // Becomes `fallback` when all components are below 1e-7 in magnitude.
    void EpsilonCorrect(const vector& fallback);
    vector& operator/=(float f);

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

extern const vector ORIGIN;
extern const vector X_AXIS;
extern const vector Y_AXIS;
extern const vector Z_AXIS;

float operator*(const vector& a, const vector& b);  // dot product
vector operator^(const vector& a, const vector& b);  // cross product a x b
vector operator+(const vector& a, const vector& b);
vector operator-(const vector& a, const vector& b);
vector operator-(const vector& a);
vector operator*(const vector& a, float f);
vector operator*(float f, const vector& a);
vector operator/(const vector& a, float f);
// Unit bisector of a and b; Z_AXIS when they cancel.
vector Bisect(const vector& a, const vector& b);

class tmatrix
{
public:
    // Elements stay unset; fill them, for example with loadIdentity.
    tmatrix() {}  // NOLINT: deliberately uninitialised
    explicit tmatrix(const float& f);
    // order 1: values given row after row; any other order: column after column.
    tmatrix(const float* values, int ordermode);

    float& operator()(const int& row, const int& col);
    void loadIdentity();

    tmatrix& operator+=(const tmatrix& o);
    tmatrix& operator-=(const tmatrix& o);
    tmatrix& operator*=(float f);
    tmatrix& operator/=(float f);  // f >= 1e-7 (a negative factor is refused too)
    tmatrix& operator-();          // negates in place
    tmatrix& operator*=(const tmatrix& o);

    std::array<float, 16> m;  // column after column
};

tmatrix operator+(const tmatrix& a, const tmatrix& b);
tmatrix operator-(const tmatrix& a, const tmatrix& b);
tmatrix operator*(const tmatrix& a, const tmatrix& b);
tmatrix operator*(const tmatrix& a, float f);
tmatrix operator*(float f, const tmatrix& a);
tmatrix operator/(const tmatrix& a, float f);

class quaternion
{
public:
    quaternion(const float& s_, const vector& v_) : s(s_), v(v_) {}
    quaternion(const quaternion&) = default;
    quaternion& operator=(const quaternion&) = default;
    virtual ~quaternion() = default;

    float norm() const;  // s² + x² + y² + z²
    float length() const;
    float normalize();  // returns the length (>= 1e-7)
    quaternion normalized() const;
    float inverse();  // in place; returns the norm (>= 1e-7)
    quaternion inversed() const;

    quaternion& operator*=(const quaternion& q);  // Hamilton product
    quaternion& operator/=(const quaternion& q);

    // Rotation matrix; a quaternion of any non-zero length, the identity for zero.
    virtual tmatrix getRotMatrix() const;

    float s;
    vector v;
};

quaternion operator*(const quaternion& a, const quaternion& b);
quaternion operator/(const quaternion& a, const quaternion& b);
quaternion operator+(const quaternion& a, const quaternion& b);
quaternion operator-(const quaternion& a, const quaternion& b);
quaternion operator-(const quaternion& a);
quaternion operator*(const quaternion& a, float f);
quaternion operator*(float f, const quaternion& a);
// Every component divided by f (|f| >= 1e-7).
quaternion operator/(const quaternion& a, float f);
bool operator==(const quaternion& a, const quaternion& b);
bool operator!=(const quaternion& a, const quaternion& b);

class unitquaternion : public quaternion
{
public:
    // Copies and normalises.
    explicit unitquaternion(const quaternion& q);
    unitquaternion(const unitquaternion&) = default;
    unitquaternion& operator=(const unitquaternion&) = default;
    ~unitquaternion() override = default;

    unitquaternion& operator*=(const unitquaternion& q);  // not renormalised
    tmatrix getRotMatrix() const override;
    // The two points on the unit sphere joined by the arc this rotation stands for.
    void getVectorsOnSphere(vector& from, vector& to) const;
};

// Refused: the result would not have length 1.
unitquaternion operator+(const unitquaternion& a, const unitquaternion& b);
unitquaternion operator-(const unitquaternion& a, const unitquaternion& b);
unitquaternion operator*(const unitquaternion& a, float f);
unitquaternion operator*(float f, const unitquaternion& a);
unitquaternion operator/(const unitquaternion& a, float f);

}  // namespace math3d
