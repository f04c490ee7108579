#pragma once
// Entry points of the image registration engine: multi-scale rigid or affine
// alignment of two byte volumes of equal size (the fit is shown in the host's
// document while it runs and left there), and cubic B-spline resampling of a
// byte volume through a 4 x 4 matrix (3 x 3 part transposed, shift negated).
// The entry points run their passes on `threads` worker threads; the result is
// the same for every count.
//
//   DocumentRegistrationHost host(doc);
//   if (coregisterWithSplineInterpolation(&host, source, target, 256, 256, 256, true, 4, 2, 3, 0, false, threads))
//       use(doc->trfMatrix);

#include "foundation/3dmath/c3d_matrix.h"
#include "registration/records.h"

#include <QString>

class ProgressDialogHandle;
class RegistrationHost;

// Runs one registration from a filled request, its passes on request->pool.
// 0 when it ran to its end (also after a cancel or with nothing to estimate),
// 1 after a warning box.
int regFloat3d(rParam* request, ProgressDialogHandle* progress, RegistrationHost* host);

// The 13 free-parameter flags of a level of nx x ny x nz voxels.
void levelFreeParameters(const rOper& op, long ny, long nz, int* freeParameters);

// False after a refused request, a failure or a cancel; the host's document
// then keeps the transformation it had before the call.
bool coregisterWithSplineInterpolation(RegistrationHost* host, unsigned char* source, unsigned char* target, int nx,
                                       int ny, int nz, bool rigid, int levels, int lastLevel, int maskRule, int masks,
                                       bool fmrToVmr, int threads = 1);
bool coregisterWithSplineInterpolationFileNames(RegistrationHost* host, const QString& sourceFile,
                                                const QString& targetFile, bool rigid, int levels, int lastLevel,
                                                int maskRule, int masks, bool fmrToVmr, int threads = 1);
// True when the whole resampled volume was written to target; false after a
// failure (also of the mask step) or a cancel.
bool applyTransformationUsingSplineInterpolation(RegistrationHost* host, const unsigned char* source,
                                                 unsigned char* target, C3dMatrix matrix, int nx, int ny, int nz,
                                                 int threads = 1);

// Sets the engine's entries of the spatial hooks; they take the program's
// worker-thread setting at each call.
void installRegistrationEngine();
