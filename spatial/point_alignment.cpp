/*
 * One pass over the pairs collects sums, which become centroids and a covariance, then a symmetric
 * 4 x 4 matrix whose leading eigenvector is the rotation quaternion. The translation comes last
 * because it depends on the rotation. The result is written only on success, so a failed call
 * leaves out untouched.
 */
#include "spatial/point_alignment.h"

#include "foundation/numerics/linear_algebra.h"
#include "foundation/numerics/nr_arrays.h"

bool fitRigidPoints(const C3dVector* source, const C3dVector* target, int n, RigidFit& out)
{
    if (n < 1)
        return false;
    float cs[3] = {0, 0, 0}, ct[3] = {0, 0, 0}, st[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (int k = 0; k < n; ++k) {
        const float s[3] = {source[k].x, source[k].y, source[k].z};
        const float t[3] = {target[k].x, target[k].y, target[k].z};
        for (int i = 0; i < 3; ++i) {
            cs[i] += s[i];
            ct[i] += t[i];
            for (int j = 0; j < 3; ++j)
                st[i][j] += s[i] * t[j];
        }
    }
    const float count = float(n);
    for (int i = 0; i < 3; ++i) {
        cs[i] /= count;
        ct[i] /= count;
    }
    // Mean of products minus product of means, which avoids a second pass with centred points. For
    // s = 1, 3 and t = 2, 4 this is 7 - 2 * 3 = 1.
    float m[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            m[i][j] = st[i][j] / count - cs[i] * ct[j];

    float nm[4][4];
    // A diagonal covariance with positive entries makes this the largest eigenvalue, with vector
    // (1, 0, 0, 0), which is no rotation.
    nm[0][0] = m[0][0] + m[1][1] + m[2][2];
    nm[0][1] = nm[1][0] = m[1][2] - m[2][1];
    nm[0][2] = nm[2][0] = m[2][0] - m[0][2];
    nm[0][3] = nm[3][0] = m[0][1] - m[1][0];
    nm[1][1] = m[0][0] - m[1][1] - m[2][2];
    nm[1][2] = nm[2][1] = m[0][1] + m[1][0];
    nm[1][3] = nm[3][1] = m[2][0] + m[0][2];
    nm[2][2] = m[1][1] - m[0][0] - m[2][2];
    nm[2][3] = nm[3][2] = m[1][2] + m[2][1];
    nm[3][3] = m[2][2] - m[0][0] - m[1][1];

    float** a = nr::matrix(1, 4, 1, 4);
    float** v = nr::matrix(1, 4, 1, 4);
    float* d = nr::vector(1, 4);
    if (!a || !v || !d) {
        nr::free_matrix(a, 1, 4, 1, 4);
        nr::free_matrix(v, 1, 4, 1, 4);
        nr::free_vector(d, 1, 4);
        return false;
    }
    // The solver's arrays count from 1, hence the shift.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            a[i + 1][j + 1] = nm[i][j];
    int rotations = 0;
    (void)nr::jacobi(a, 4, d, v, &rotations);   // unconverged vectors are used as they stand
    // Sorting is descending, so column 1 holds the wanted vector only after this call.
    nr::eigsrt(d, v, 4);
    const float q0 = v[1][1], q1 = v[2][1], q2 = v[3][1], q3 = v[4][1];
    nr::free_matrix(a, 1, 4, 1, 4);
    nr::free_matrix(v, 1, 4, 1, 4);
    nr::free_vector(d, 1, 4);

    // Each term is a product of two components, so q and -q give the same matrix.
    C3dMatrix r;
    r(0, 0) = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;
    r(0, 1) = 2.0f * (q1 * q2 - q0 * q3);
    r(0, 2) = 2.0f * (q1 * q3 + q0 * q2);
    r(1, 0) = 2.0f * (q1 * q2 + q0 * q3);
    r(1, 1) = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;
    r(1, 2) = 2.0f * (q2 * q3 - q0 * q1);
    r(2, 0) = 2.0f * (q1 * q3 - q0 * q2);
    r(2, 1) = 2.0f * (q2 * q3 + q0 * q1);
    r(2, 2) = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
    // Taken before column 3 is filled, otherwise the product would already include the shift.
    const C3dVector rc = r * C3dVector(cs[0], cs[1], cs[2]);
    r(0, 3) = ct[0] - rc.x;
    r(1, 3) = ct[1] - rc.y;
    r(2, 3) = ct[2] - rc.z;
    out.matrix = r;
    out.quaternion[0] = q0;
    out.quaternion[1] = q1;
    out.quaternion[2] = q2;
    out.quaternion[3] = q3;
    return true;
}
