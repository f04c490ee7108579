#pragma once
// Least-squares criterion of the registration at one pyramid level: the mean
// squared difference chi between the resampled reference u and the test
// volume t over a mask, its gradient beta (13 slots) and its Hessian H (13 x 13,
// row-major, both triangles), for the affine and the rotation layouts of the
// fit. Coordinates are taken relative to the fit's origin. Sums are made per
// z slice over the worker pool handed in (null: the calling thread) and added
// in slice order, so results do not depend on the number of threads.
//
//   computeSkewHessian(H, t, gx, gy, gz, mask, nx, ny, nz, ox, oy, oz, pool);
//   computeSkewChisq(beta, t, mask, u, gx, gy, gz, &chi, nx, ny, nz, ox, oy, oz, pool);

class WorkerPool;
struct fitRec;

void computeSkewChisq(double* beta, const unsigned char* test, const unsigned char* mask,
                      const unsigned char* resampled, const float* gx, const float* gy, const float* gz, double* chi,
                      int nx, int ny, int nz, double ox, double oy, double oz, WorkerPool* pool = nullptr);
void computeRotChisq(double* beta, const unsigned char* test, const unsigned char* mask,
                     const unsigned char* resampled, const float* gx, const float* gy, const float* gz, double* chi,
                     int nx, int ny, int nz, double ox, double oy, double oz, WorkerPool* pool = nullptr);
void computeSkewHessian(double (*hessian)[13], const unsigned char* test, const float* gx, const float* gy,
                        const float* gz, const unsigned char* mask, int nx, int ny, int nz, double ox, double oy,
                        double oz, WorkerPool* pool = nullptr);
// The rotation-layout Hessian (slots 0..7).
void computeRotHessian(double (*hessian)[13], const unsigned char* test, const float* gx, const float* gy,
                       const float* gz, const unsigned char* mask, int nx, int ny, int nz, double ox, double oy,
                       double oz, WorkerPool* pool = nullptr);
// fit->a = Rx(phi) Ry(tht) Rz(psi); nothing else changes.
void eulerRotation(fitRec* fit);
double absDeterminant(const double (*a)[3]);
// Frees the three float volumes (nulling them) and the double volume; null pointers are fine.
void freeTmp(float** gradient, double* coefficients);
