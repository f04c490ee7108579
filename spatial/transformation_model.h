#pragma once

// Conversions of a document's spatial transformation: parameters to matrix and
// back, reset, the rotation-order names of volume and TRF ("system") axes, and
// the target-to-source matrix of the resamplers.
//
//   TrfTransformation t;
//   t.rotationZ = 90.0f;
//   t.trfMatrix = trfMatrixFromParameters(t, false, 2);
//   setParametersFromMatrix(t, t.trfMatrix, true, "ZYX");

#include "spatial/transformation_state.h"

#include <QString>

// -a as an angle of Rotate; a half turn stays 180, which Rotate makes exact.
[[nodiscard]] inline float negatedAngle(float a)
{
    return a == 180.0f ? 180.0f : -a;
}

// The matrix of the nine parameters for a direction and transformation type
// (identity for a type other than 0, 1 and 2).
[[nodiscard]] C3dMatrix trfMatrixFromParameters(const TrfTransformation& t, bool direct, int transformationType);

// Sets the nine parameters of t from a matrix; nothing else changes.
void setParametersFromMatrix(TrfTransformation& t, const C3dMatrix& matrix, bool inverse, const QString& axes);

// Translations and rotations 0, scales 256, the matrix identity.
void resetTransformation(TrfTransformation& t);

// Rotation order between volume axis names (X, Y, Z of DimX, DimY, DimZ) and
// the TRF names (x = volume Z, y = volume X, z = volume Y), letter by letter.
// Any text that is not a permutation of "XYZ" (upper case) gives "".
[[nodiscard]] QString rotationOrderVolumeToSystem(const QString& order);
[[nodiscard]] QString rotationOrderSystemToVolume(const QString& order);
// The order the resamplers use: a valid permutation as given, anything else "ZYX".
[[nodiscard]] QString effectiveRotationOrder(const QString& order);
// m becomes m x (the rotation by `angle` degrees about volume axis 'X', 'Y' or 'Z').
void rotateAboutAxis(C3dMatrix& m, QChar axis, float angle);

// The resamplers' target-to-source matrix from the parameters (about the
// volume centres): T(-t) R1(-a1) R2(-a2) R3(-a3) S(s/256), or its exact
// inverse S(256/s) R3(a3) R2(a2) R1(a1) T(t); R1..R3 follow the rotation order.
[[nodiscard]] C3dMatrix resamplingMatrixFromParameters(const TrfTransformation& t, bool inverse);

// Writes the matrix under "Spatial transformation matrix (name):" to the log,
// then its scale, rotation and translation decomposition.
void logResamplingMatrix(const C3dMatrix& m, const QString& name);
