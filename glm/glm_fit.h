#pragma once
// Kernels of the single-study GLM over plain arrays: the design prepared once
// per run (X'X and its inverse from the least-squares solver, the AR(1) levels), the fit
// of one time course into the per-element maps, the time-course
// normalisations, the correlation of one time course with a reference and
// the fit of one voxel on other time courses. Nothing here reports; callers
// turn the returned counts into messages. Elements never depend on each
// other, so work split over WorkerPool gives the same maps for any count.
//
//   GlmFitDesign d;
//   prepareGlmFitDesign(d, X.data(), T, P, /*ar1*/ true);
//   GlmFitWork w(d);
//   GlmElementFit f = fitGlmElement(d, options, y, maps + e, N, nullptr, w);

#include "foundation/numerics/design_rank.h"
#include "foundation/numerics/least_squares.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// AR(1) levels: level k stands for rho = (k + 1) / 20; k = 0 .. 18 (rho of
// 0.975 and more uses level 18, a rho of 1 would remove the constant).
inline constexpr int kAr1Levels = 19;
int ar1Level(float r);
float ar1Rho(int level);

// The rows of the columns `keep` of X (T x P row-major) as the fit uses
// them, row-major in float: X[t] (rho 0, all T rows) or the quasi-differenced
// X[t+1] - rho X[t] (T - 1 rows).
std::vector<float> glmDesignRows(const float* X, int T, int P, const std::vector<int>& keep, float rho);

// Cross products of those rows, in double.
std::vector<double> glmCrossProducts(const float* X, int T, int P, const std::vector<int>& keep, float rho);

// (X'X)^-1 of those rows by the least-squares solver (m x m, m = keep.size()).
// Returns the number of all-zero columns left out (their rows and columns
// 0), or -1 when the solver refuses the rows (refusal, when given, says
// why; the inverse is then 0).
int glmDesignInverse(const float* X, int T, int P, const std::vector<int>& keep, float rho,
                     std::vector<double>& inverse, LeastSquaresDesign* refusal = nullptr);

// The AR(1) correction tables of a design: per level the inverse of X*'X*
// for the full design and, when asked, for the columns whose contrast weight
// is 0, is <= 0, is >= 0 (order kept), and the column means of X*.
struct Ar1Tables {
    std::vector<std::vector<double>> full, zeroSet, nonPositiveSet, nonNegativeSet, columnMeans;
    std::vector<int> zeroColumns, nonPositiveColumns, nonNegativeColumns;
    int dropped = 0;   // columns left out (all zero) or refused over all inversions
};
Ar1Tables createAR1CorrectedMatrices(const float* X, int T, int P, const float* contrast, bool zeroSet,
                                     bool nonPositiveSet, bool nonNegativeSet, bool columnMeans);

struct GlmFitDesign {
    int T = 0, P = 0;
    std::vector<float> Xt;            // P x T: column after column
    std::vector<double> xtx;          // X'X
    std::vector<double> inverse;      // (X'X)^-1
    std::vector<double> columnSums;
    // AR(1): quasi-differenced designs (P x (T-1)) per level, their
    // cross products, inverses and column sums.
    std::vector<std::vector<float>> arXt;
    std::vector<std::vector<double>> arXtX, arInverse, arColumnSums;
    int dropped = 0;                  // all-zero columns the fits leave out
    DependentColumn dependent;        // set when refused: the column the ones before it determine
    int nonFiniteRow = -1, nonFiniteColumn = -1;   // set when refused: a value that is not a finite number
    // Why the design was refused, with the columns' names (no prefix); empty when it was not.
    QString refusal(const QStringList& names) const;
};
// False when T < 3 or P < 1, or when the least-squares solver refuses X: a
// column is a linear combination of the columns before it (d.dependent says
// which) or a value is not a finite number (d.nonFiniteColumn).
bool prepareGlmFitDesign(GlmFitDesign& d, const float* X, int T, int P, bool ar1);

struct GlmFitOptions {
    float intensityThreshold = 100.0f;
    bool zTransform = false;
    bool psc = false;
    bool serialCorrelation = false;    // refit on the quasi-differenced model
    bool estimateAR1 = false;          // lag-1 autocorrelation of the residuals
    bool residualsAddConstant = false;
};

// Maps per element: 2P + 3, with AR(1) correction 2P + 4.
inline int glmMapCount(int P, bool serialCorrelation) { return 2 * P + 3 + (serialCorrelation ? 1 : 0); }

struct GlmFitWork {
    explicit GlmFitWork(const GlmFitDesign& d);
    std::vector<float> e, ys, es;
};

struct GlmElementFit {
    bool passed = false;   // above the intensity threshold (counted as a mask voxel)
    bool fitted = false;   // maps written
    bool estimated = false;
    float r = 0.0f;        // lag-1 autocorrelation of the residuals (estimated)
    float rAfter = 0.0f;   // the same after the correction (serial correlation)
};

// Fits y (T values; normalised in place) and writes the maps to
// out[k x stride] (0 everywhere when not fitted). residuals, when given, gets
// T values (0 when not fitted).
GlmElementFit fitGlmElement(const GlmFitDesign& d, const GlmFitOptions& o, float* y, float* out, std::size_t stride,
                            float* residuals, GlmFitWork& w);

// Residuals as stored: truncated toward zero and saturated to int16.
std::int16_t saturateResidual(float v);

// ---- Normalisation of one time course ----
// Percent signal change when the mean is positive (single precision).
void pscTransformTimeCourse(float* tc, int n);
// z over all points; false when the sd was below 0.01 (divisor 1).
bool zTransformTimeCourse(float* tc, int n);
// z with the mean and sd of the baseline points (every predictor's absolute
// value at most threshold); design is n x nrOfPredictors row-major. -1 when
// fewer than 10 baseline points (tc unchanged), 0 when the sd was below 0.01,
// 1 otherwise.
int zTransformTimeCourseBaselineOnly(float* tc, int n, const float* design, int nrOfPredictors, float threshold);

// ---- Correlation with a reference ----
// ref: K values; d: the element's K values. lags <= 0: plain correlation.
// With lags (1 .. K) the best positive correlation over circular shifts of
// the reference to later times (ties keep the smaller lag; none positive:
// lag 0, r 0). shifted: K floats of work.
struct LagCorrelation {
    int lag = 0;
    float r = 0.0f;
    bool valid = true;   // r is a number
};
LagCorrelation correlateWithReference(const float* d, const float* ref, int K, int lags, bool spearman,
                                      float* shifted);

// ---- One voxel regressed on other time courses ----
// y (T) and predictors (P - 1 columns of T values, column after column) are
// z-normalised in place; the constant is added as the last column. Writes
// the 2P + 3 maps to out[k x stride]; false (maps 0) when a column is
// constant or a linear combination of the columns before it (dropped -1),
// or the fit has no R. dropped is 0 otherwise;
// inverse (P x P, may be null) the voxel's (X'X)^-1, 0 where not fitted.
bool fitOnTimeCourses(float* y, float* columns, int T, int P, float* out, std::size_t stride, float* residuals,
                      bool residualsAddConstant, int& dropped, float* inverse = nullptr);
// The same voxel's (X'X)^-1 alone, as the fit forms it from the columns
// (z-normalised in place); false (inverse 0) when the fit leaves it out.
bool inverseOfTimeCourseDesign(float* columns, int T, int P, float* inverse);
