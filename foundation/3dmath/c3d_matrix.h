#pragma once
// Single-precision 4 x 4 transformation between anatomical, functional and
// standard spaces. Stored row after row (element (r, c) is m[4 r + c]); points
// are column vectors and the translation is column 3. Every composing call
// multiplies its factor on the right, so the factor of the last call acts
// first on a point. Angles are in degrees.
//
//   C3dMatrix m;                        // identity
//   m.Translate(tx, ty, tz);            // applied second
//   m.Rotate(0.f, 0.f, 90.f);           // applied first
//   C3dVector q = m * p;

#include "foundation/3dmath/c3d_vector.h"

#include <QString>

#include <array>

class C3dMatrix
{
public:
    C3dMatrix();
    C3dMatrix(float m00, float m01, float m02, float m03, float m10, float m11, float m12, float m13, float m20,
              float m21, float m22, float m23, float m30, float m31, float m32, float m33);
    C3dMatrix(const C3dMatrix&) = default;
    C3dMatrix& operator=(const C3dMatrix&) = default;
    virtual ~C3dMatrix() = default;

    float& operator()(int r, int c) { return m[static_cast<size_t>(4 * r + c)]; }
    float operator()(int r, int c) const { return m[static_cast<size_t>(4 * r + c)]; }

    void makeIdentity();
    // Exact comparison with the identity.
    bool isIdentity() const;
    // Every element within 1e-6 of the other's.
    bool operator==(const C3dMatrix& o) const;

    C3dMatrix& operator+=(const C3dMatrix& o);
    C3dMatrix& operator*=(const C3dMatrix& o);

    // this becomes this x Rx x Ry x Rz; exact sines and cosines at 0, 90, -90/270 and 180.
    void Rotate(float ax, float ay, float az);
    void Translate(float tx, float ty, float tz);
    void Scale(float sx, float sy, float sz);
    void Transpose();

    // In-place inverse of a rotation plus translation (row 3 must be 0, 0, 0, 1).
    void invertRotationTranslationMatrix();
    // In-place inverse of rotation x per-axis scale plus translation (no zero column).
    void invertRotationTranslationScaleMatrix();

    // Angles in degrees for M = Rx Ry Rz ("XYZ", one Rotate(x, y, z)) and M = Rz Ry Rx ("ZYX").
    void decomposeRotationXYZ(float& ax, float& ay, float& az) const;
    void decomposeRotationZYX(float& ax, float& ay, float& az) const;
    void iterateDecomposeRotation(float& ax, float& ay, float& az, const QString& order) const;
    // Z-Y-X angles in degrees and translation of a rigid matrix.
    void decomposeRotationTranslation(float& rx, float& ry, float& rz, float& tx, float& ty, float& tz) const;
    void decomposeScaleRotationTranslation(float& sx, float& sy, float& sz, float& rx, float& ry, float& rz,
                                           float& tx, float& ty, float& tz) const;
    // True when the upper 3 x 3 block mirrors (negative determinant).
    bool checkCoordinateSystemFlip() const;

    // Writes the caption and the four rows to the log.
    void log(const QString& caption) const;

    std::array<float, 16> m;
};

C3dMatrix operator+(const C3dMatrix& a, const C3dMatrix& b);
C3dMatrix operator*(const C3dMatrix& a, const C3dMatrix& b);
// Affine point transform: upper 3 x 4 block times (x, y, z, 1); row 3 is ignored.
C3dVector operator*(const C3dMatrix& a, const C3dVector& v);
