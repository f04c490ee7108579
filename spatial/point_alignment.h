#pragma once

// Closed-form rigid fit of index-aligned point pairs: the rotation is the unit
// quaternion of the largest eigenvalue of the 4 x 4 matrix built from the
// cross-covariance of the centred sets, the translation maps the source
// centroid onto the target centroid.
//
//   RigidFit fit;
//   if (fitRigidPoints(source.data(), target.data(), n, fit))
//       C3dVector q = fit.matrix * source[0];   // close to target[0]

#include "foundation/3dmath/c3d_matrix.h"
#include "foundation/3dmath/c3d_vector.h"

struct RigidFit {
    C3dMatrix matrix;                          // source -> target
    float quaternion[4] = {1.0f, 0.0f, 0.0f, 0.0f};   // q0 scalar, then q1..q3
};

// False for fewer than one pair (the callers ask for three) or when the
// eigen-solver's work arrays can not be allocated.
[[nodiscard]] bool fitRigidPoints(const C3dVector* source, const C3dVector* target, int n, RigidFit& out);
