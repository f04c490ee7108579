#pragma once
// Masks and image preparation of the registration engine, over byte volumes
// of nx * ny * nz voxels (x fastest) owned by the caller: a head mask from the
// data (smoothing, then a two-class Lloyd-Max split), the combination of two
// masks, the agreement of two volumes inside masks, a separable recursive
// Gaussian, and copying or framing of byte volumes. Results: 0 done, 1 after
// a warning box. The smoothing runs on the worker pool handed in (null: the
// calling thread); the result is the same for every thread count.
//
//   maskFromData(vmr, mask, 256, 256, 256, 2.0, 2.0, 2.0, 2, progress, host, pool);  // 0 background, 1 head

class ProgressDialogHandle;
class RegistrationHost;
class WorkerPool;

// Rules of two mask bytes: 0 or, 1 nor, 2 and, 3 nand (1 or 0), 4 differs, 5 equal.
using mBrands = int;

// Smooths through the host (FWHM sigmaX truncated, none below 1) or, with a
// null host, anisoGauss3d (standard deviations); then labels the classes
// 0, 1, ... from dark to bright.
int maskFromData(unsigned char* data, unsigned char* mask, int nx, int ny, int nz, double sigmaX, double sigmaY,
                 double sigmaZ, unsigned int classes, ProgressDialogHandle* progress, RegistrationHost* host,
                 WorkerPool* pool = nullptr);
// m2 <- rule(m1, m2) per voxel; another rule leaves m2 unchanged.
void combineMasks(const unsigned char* m1, unsigned char* m2, mBrands rule, int nx, int ny, int nz);
// Mean squared difference and 10 log10(sum r^2 / sum (r - t)^2) over the voxels the rule selects.
void computeMskSnr(double* err, double* snr, const unsigned char* reference, const unsigned char* test,
                   const unsigned char* referenceMask, const unsigned char* testMask, mBrands rule, int nx, int ny,
                   int nz);
// Three recursive passes per axis with the variance sigma^2, rounded to grey
// bytes after each axis; an axis with sigma <= 0 is left unsmoothed. 0 done or
// cancelled, 1 out of memory.
int anisoGauss3d(const unsigned char* in, unsigned char* out, int nx, int ny, int nz, double sigmaX, double sigmaY,
                 double sigmaZ, ProgressDialogHandle* progress, WorkerPool* pool = nullptr);
// The part of source that fits into target, at the same positions; the rest of target is 0.
void copyClip(const unsigned char* source, int snx, int sny, int snz, unsigned char* target, int tnx, int tny,
              int tnz);
// Masks out everything beyond the inner box and, when paint is set, gives every
// masked-out voxel the value floor(value + 0.5).
void adornImage(unsigned char* image, unsigned char* mask, int nx, int ny, int nz, int inx, int iny, int inz,
                int paint, float value);
