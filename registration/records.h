#pragma once
// Records of the registration engine: the fit (the current estimate of the
// spatial transformation and grey-level gain between a test volume and a
// reference volume), the registration request and the small routines that
// create, re-centre and rescale a fit between pyramid levels.
//
// A fit maps the reference grid onto the test volume: output voxel p samples
// the test volume at a (p - origin) + origin - dx.
//
//   fitRec fit;
//   initialEstimate(&fit, 256, 256, 256);      // identity, origin 127.5
//   downscaleFit(&fit, nxs, nys, nzs, 0, 1);   // the same fit at level 1

#include "registration/bspline.h"
#include "registration/masks.h"

struct fitRec {
    double dx[3] = {0.0, 0.0, 0.0};          // translation, voxels of the level
    double a[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    double gam = 0.0;                         // ln of the grey-level gain
    double phi = 0.0, tht = 0.0, psi = 0.0;   // radians
    double lbd = 0.0;                         // ln of the isotropic scale
    double origin[3] = {0.0, 0.0, 0.0};       // voxels of the level
};

// The request's leading settings, which the level optimiser reads and writes.
struct rOper {
    mBrands maskCombination = 0;
    int referenceMask = 0;     // 0 all voxels, 1 the given mask, 2 made from the data
    int testMask = 0;
    iDegree interpolation = 2;
    int convergence = 1;       // 0 centre of gravity, 1 Levenberg-Marquardt
    int paintBackground = 0;
    int importFit = 0;         // 0 none, 1 read, -1 read and invert
    int exportFitFile = 0;
    int xTrans = 0, yTrans = 0, zTrans = 0;
    int xRot = 0, yRot = 0, zRot = 0;
    int isoScaling = 0;
    int xSkew = 0, ySkew = 0, zSkew = 0;
    int greyScaling = 0;
    int applyGreyScaling = 0;
    int zeroMean = 0;
    int zSqueeze = 1;
    int andMasksAtLastLevel = 0;
    bool fmrToVmr = false;
    // The worker threads of the run's passes, made by the caller for the whole
    // run; null runs them on the calling thread. Results are the same either way.
    WorkerPool* pool = nullptr;
};

struct rParam : rOper {
    unsigned char* testImage = nullptr;
    unsigned char* referenceImage = nullptr;
    unsigned char* testMaskImage = nullptr;
    unsigned char* referenceMaskImage = nullptr;
    unsigned char* outImage = nullptr;
    unsigned char* outMaskImage = nullptr;
    const char* importFileName = "import.txt";
    const char* exportFileName = "export.txt";
    double sigmaX = 2.0, sigmaY = 2.0, sigmaZ = 2.0;
    double firstLambda = 1.0;
    double lambdaScale = 4.0;
    double minGain = 0.0;
    double epsilon = 1.192092896e-07;
    float backgroundValue = 0.0f;
    int nx = 0, ny = 0, nz = 0;
    int levels = 1;
    int lastLevel = 1;
};

constexpr int kMaxRegistrationLevels = 6;
constexpr int kFitParameters = 13;

// True for the rotation layout of the parameter vector (angles, scale, gain).
inline bool rotationLayout(const rOper& op)
{
    return (op.xRot || op.yRot || op.zRot || op.isoScaling) && !(op.xSkew || op.ySkew || op.zSkew);
}

// Identity fit centred on ((nx - 1) / 2, (ny - 1) / 2, (nz - 1) / 2).
void initialEstimate(fitRec* fit, int nx, int ny, int nz);
// Moves the origin to `origin` without changing the mapping; the old origin comes back in the array.
void convertOrigin(fitRec* fit, double* origin);
// The fit of `level` expressed at level + 1 (coarser) and at level - 1 (finer).
void downscaleFit(fitRec* fit, const long* nx, const long* ny, const long* nz, int level, int zSqueeze);
void upscaleFit(fitRec* fit, const long* nx, const long* ny, const long* nz, int level, int zSqueeze);
// Intensity-weighted centre of the masked voxels, relative to the integer half sizes; 1 when weightless.
int getCenter(const unsigned char* image, const unsigned char* mask, int nx, int ny, int nz, double* cx, double* cy,
              double* cz);
// Frees the first `levels` volumes of four per-level tables and empties them.
void freePyramids(unsigned char** p1, unsigned char** p2, unsigned char** p3, unsigned char** p4, int levels);
