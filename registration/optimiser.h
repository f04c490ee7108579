#pragma once
// Levenberg-Marquardt fit of one pyramid level: the gradient of the test
// volume, the spline coefficients of the reference and the Hessian are made
// once per level, then damped trial steps run until they converge, with the
// fit shown in the document after every iteration. The passes run on the
// request's worker pool (op->pool). Results: 0 done (also after a cancel), 1
// after a warning box.

#include "registration/records.h"

class ProgressDialogHandle;
class RegistrationHost;

// How the optimiser shows a fit of a level: brought to full resolution by the
// pyramid's size tables and handed to the host.
struct FitDisplay {
    RegistrationHost* host = nullptr;
    const long* nx = nullptr;
    const long* ny = nullptr;
    const long* nz = nullptr;
    int zSqueeze = 1;
};

// Shows the fit of `level` at full resolution (axes the pyramid kept are not scaled).
void upscaleFitParamsAndUpdateDocTRFValues(const fitRec* fit, int level, const FitDisplay& display);

// One trial step; the criterion comes back negative when the fit has converged.
int marquardt(const rOper* op, fitRec* fit, double* criterion, double* lambda, const unsigned char* test,
              const unsigned char* reference, const double* coefficients, const unsigned char* testMask,
              const unsigned char* referenceMask, unsigned char* resampledMask, unsigned char* resampled,
              float* const* gradient, const int* freeParameters, const double (*H)[13], double* beta,
              double firstLambda, double lambdaScale, double epsilon, double minGain, int nx, int ny, int nz);

int optimize(fitRec* fit, rOper* op, const int* freeParameters, const unsigned char* test,
             const unsigned char* reference, const unsigned char* testMask, const unsigned char* referenceMask,
             unsigned char* resampled, unsigned char* resampledMask, double* lambda, double firstLambda,
             double lambdaScale, double epsilon, double minGain, int nx, int ny, int nz,
             ProgressDialogHandle* progress, int level, int levels, int lastLevel, const FitDisplay& display);
