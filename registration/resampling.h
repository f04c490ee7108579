#pragma once
// Spline model of a byte volume: its gradient, and resampling through a fit
// forward (output voxel p reads the input at o + A (p - o) - d) or backward
// (through the inverted fit). A mask travels with the data by nearest
// neighbour; where the resampled mask is set the value is interpolated,
// elsewhere the nearest input byte is taken; outside the input both are 0.
// Work is split by z slabs over the worker pool handed in (null: the calling
// thread; the result is the same for every thread count); progress and cancel
// stay on the calling thread. Results: 0 done (also after a cancel), 1 after a
// warning box.
//
//   float* g[3] = {gx, gy, gz};
//   spatialGradient(g, volume, nx, ny, nz, 2, pool);
//   dirMskTransform(&fit, in, out, maskIn, maskOut, nx, ny, nz, 0, 2, progress, pool);

#include "registration/bspline.h"

class ProgressDialogHandle;
struct fitRec;

int spatialGradient(float** gradient, const unsigned char* volume, int nx, int ny, int nz, iDegree interpolation,
                    WorkerPool* pool = nullptr);
int dirMskTransform(const fitRec* fit, const unsigned char* in, unsigned char* out, const unsigned char* maskIn,
                    unsigned char* maskOut, int nx, int ny, int nz, int applyGreyScaling, iDegree interpolation,
                    ProgressDialogHandle* progress, WorkerPool* pool = nullptr);
int invTransform(const fitRec* fit, const unsigned char* in, const double* coefficients, unsigned char* out,
                 const unsigned char* maskIn, unsigned char* maskOut, int nx, int ny, int nz, iDegree interpolation,
                 WorkerPool* pool = nullptr);
