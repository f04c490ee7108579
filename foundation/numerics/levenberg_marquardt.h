#pragma once
// Levenberg-Marquardt fitting in three variants of one shape: a step routine
// the caller calls repeatedly and a routine that builds the curvature matrix
// alpha, the gradient beta and chi-square. mrqmin_o fits a model callback to
// (x, y, sigma) data; mrqmin_stc and mrqMin fit the six rigid-body motion
// parameters (translations x, y, z, rotations about x, y, z) of one volume to
// a reference volume through a MotionFitDocument, which owns the reslicing.
//
//   float alamda = -1.0f;                                    // start
//   if (!nr::mrqmin_o(x, y, sig, n, a, ia, ma, covar, alpha, &chisq, model, &alamda)) return false;
//   while (notConverged) if (!nr::mrqmin_o(..., &alamda)) return false;   // alamda > 0: one step
//   alamda = 0.0f; if (!nr::mrqmin_o(..., &alamda)) return false;         // covar, release
//
// The work state between calls belongs to the calling thread: one fit at a
// time per variant and thread (mrqmin_stc and mrqMin share one state), so
// fits may run on several threads at once. All arrays are 1-based.
//
// A step whose damped curvature matrix is singular changes nothing: a, alpha
// and chi-square stay, alamda grows as after a rejected step, the result is
// true and lastStepWasSingular() says so, without a message; the caller
// decides whether to go on (the motion fits keep the estimate so far). A
// finishing call on a singular matrix gives a zero covariance, releases the
// work state and answers false. Any other false result means the step could
// not be made (allocation failure, misuse); it has been reported where the
// user must know.

#include <atomic>

namespace nr {

// Set to 1 by mrqmin_stc on an all-zero curvature matrix; the caller then stops
// fitting. Fits on other threads see it too and stop.
inline std::atomic<unsigned char> g_Terminate{0};

// While set on a thread, mrqmin_stc only sets g_Terminate on an all-zero
// curvature matrix: fits on worker threads leave the warning to the caller,
// which shows it once on its own thread (showZeroCurvatureWarning).
inline thread_local bool tl_quietZeroCurvature = false;
void showZeroCurvatureWarning();

// Whether the last step or finish of any fit on this thread met a singular
// curvature matrix.
[[nodiscard]] bool lastStepWasSingular();

// Number of rigid-body motion parameters and derivative volumes.
inline constexpr int kMotionParameterCount = 6;

// Sampling grid of the slice-based motion fit (mrqcof_stc).
struct MotionFitGrid
{
    int columns = 0;
    int rows = 0;
    int slices = 0;
    int stepX = 1;
    int stepY = 1;
    int stepZ = 1;
};

// Bounding box of the volume time course (mrqcof); counts along an axis are
// (end - start) / resolution.
struct MotionFitBox
{
    int resolution = 1;
    int startX = 0, endX = 0;
    int startY = 0, endY = 0;
    int startZ = 0, endZ = 0;
    int step = 1;
};

// What the motion fits need of the document; the document layer implements it.
class MotionFitDocument
{
public:
    virtual ~MotionFitDocument() = default;
    // Reslices src by the rigid-body parameters into resl and refills the six
    // derivative volumes where ref and resl exceed the intensity threshold.
    virtual void resliceSTCVolAndGradientsLevMrq(short* ref, short* src, short* resl, float tx, float ty, float tz,
                                                 float rx, float ry, float rz) = 0;
    virtual int intensityThreshold() const = 0;
    // Receives the number of voxels used in the last evaluation.
    virtual void setFitVoxelCount(int count) = 0;
    // Derivative volume k (0..5, parameter order), one value per voxel, x fastest.
    virtual const float* derivativeVolume(int k) const = 0;
    virtual MotionFitGrid sliceGrid() const = 0;
    virtual MotionFitBox timeCourseBox() const = 0;
};

// Model callback: ymod and dyda[1..ma] at x for parameters a[1..ma].
using MrqModel = void (*)(float x, double* a, float* ymod, float* dyda, int ma);

// One step of the general fit; alamda < 0 starts, > 0 steps, 0 finishes.
[[nodiscard]] bool mrqmin_o(float x[], float y[], float sig[], int ndata, double a[], int ia[], int ma,
                            double** covar, double** alpha, double* chisq, MrqModel funcs, float* alamda);
[[nodiscard]] bool mrqcof_o(float x[], float y[], float sig[], int ndata, double a[], int ia[], int ma,
                            double** alpha, double beta[], double* chisq, MrqModel funcs);

// One step of the motion fit with reslicing; src is moved onto ref, resl
// receives the resliced volume (0-based, x fastest); ndata is not used.
[[nodiscard]] bool mrqmin_stc(short* src, short* ref, short* resl, int ndata, double a[], int ia[], int ma,
                              double** covar, double** alpha, double* chisq, double* alamda,
                              MotionFitDocument* doc);
[[nodiscard]] bool mrqcof_stc(short* src, short* ref, short* resl, int ndata, double a[], int ia[], int ma,
                              double** alpha, double beta[], double* chisq, MotionFitDocument* doc);

// One step of the motion fit without reslicing, against the document's current
// derivative volumes; y (reference) and sig (resliced) are 1-based handles;
// x and ndata are not used.
[[nodiscard]] bool mrqMin(float x[], short* y, short* sig, int ndata, double a[], int ia[], int ma,
                          double** covar, double** alpha, double* chisq, double* alamda, MotionFitDocument* doc);
[[nodiscard]] bool mrqcof(float x[], short* y, short* sig, int ndata, double a[], int ia[], int ma,
                          double** alpha, double beta[], double* chisq, MotionFitDocument* doc);

// Spreads the mfit x mfit covariance over all ma parameters; fixed ones get
// zero rows and columns.
void covsrt(double** covar, int ma, int ia[], int mfit);

}  // namespace nr
