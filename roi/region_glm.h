#pragma once
// The region GLM over plain arrays: the transformation of the region time
// courses of a study list, the least-squares fit of one time course with its
// ANOVA, predictor, contrast and contribution statistics, the AR(1) refit,
// the random-effects t tests over subjects, the per-subject combination of
// single-study betas, and the result store the VOI tables read.
//
//   RegionGlmResult r;
//   QString error;
//   if (!fitRegionGlm(y.data(), X.data(), n, p, c, contrasts, r, error)) showWarningMessageBox(error);
//
// Matrices are row-major n x p float arrays; sums run in double precision.
// Nothing here keeps state between calls.

#include <QString>
#include <QStringList>

#include <vector>

struct RegionGlmContrast {
    QString name;
    std::vector<float> weights;   // per predictor; missing weights count as 0
};

struct RegionGlmStat {
    float value = 0.0f, se = 0.0f, t = 0.0f, p = 1.0f;
};

struct RegionGlmContribution {
    int contrast = 0;   // index into the contrast list
    int df = 0;
    float ss = 0.0f, ms = 0.0f, F = 0.0f, p = 1.0f;
};

// One fit of y on X (the plain model, or the AR(1)-transformed one).
struct RegionGlmModel {
    int n = 0, p = 0, c = 0;
    std::vector<double> inverse;       // (X'X)^-1, p x p
    std::vector<float> b, yhat, e;
    double mean = 0.0, sst = 0.0, ssr = 0.0, sse = 0.0, mse = 0.0;
    float R = 0.0f, adjR = 0.0f, F = 0.0f, pF = 1.0f;
    int dfRegression = 1, dfResidual = 1;
    // The model beyond the confounds.
    double ssrConfounds = 0.0, ssBeyond = 0.0;
    float fBeyond = 0.0f, pBeyond = 1.0f, rBeyond = 0.0f, adjRBeyond = 0.0f;
    int dfBeyond = 1;
    std::vector<RegionGlmStat> predictors;   // all p: beta, se, t, p
    std::vector<RegionGlmStat> contrasts;
    std::vector<RegionGlmContribution> contributions;
    bool noVariance = false;   // SSR <= 0
};

struct RegionGlmResult {
    RegionGlmModel ols;
    std::vector<float> acf;           // r_0 .. r_L of the plain residuals
    float rho = 0.0f;                 // AR(1) coefficient used
    bool arFitted = false;            // false with fewer than 4 points
    RegionGlmModel ar;                // the refit on y_t+1 - rho y_t
    std::vector<float> acfCorrected;  // r*_0 .. r*_L
};

// Fits y (n) on X (n x p) whose last c columns are the confounds. False with
// a message when n <= p, the sizes are not usable or a column is a linear
// combination of the columns before it (named by names, the design's
// predictor names).
bool fitRegionModel(const float* y, const float* X, int n, int p, int c, const std::vector<RegionGlmContrast>& contrasts,
                    RegionGlmModel& out, QString& error, const QStringList& names = {});

// r_k, k = 0 .. maxLag, the Pearson correlation of (e_t+k, e_t); 0 where a
// series has no variance.
std::vector<float> regionAutocorrelation(const float* e, int n, int maxLag);
inline int regionAutocorrelationMaxLag(int n) { return n / 4 < 40 ? n / 4 : 40; }

// The plain fit, the residual autocorrelation and the AR(1) refit. With fewer
// than 4 points the refit is skipped (rho 0); a refit without residual degrees
// of freedom is refused.
bool fitRegionGlm(const float* y, const float* X, int n, int p, int c, const std::vector<RegionGlmContrast>& contrasts,
                  RegionGlmResult& out, QString& error, const QStringList& names = {});

// Transformation of the region time courses of all studies (in place): z of
// each study (1), z on the baseline time points (2; fewer than 10 in a study
// falls back to 1 for this call and logs it), then percent signal change
// (studies with mean <= 0 stay). Returns the z mode used.
struct RegionTransformOptions {
    int zTransformation = 0;
    float baselineThreshold = 0.0f;
    bool psc = false;
};
int transformRegionTimeCourses(std::vector<float>& y, const std::vector<int>& studyNrOfTimePoints, const float* X,
                               int p, int nrOfStudies, const RegionTransformOptions& options);

// Random-effects t tests over subject contrast values: one sample against 0,
// and group 1 against group 2 (subjects in neither group left out, df
// N1 + N2 - 2). t is 0 when se <= 1e-6. False with a message when there are
// too few values or the group list does not fit.
struct RegionRfxTest {
    int df = 0, n1 = 0, n2 = 0;
    float mean1 = 0.0f, mean2 = 0.0f, se = 0.0f, t = 0.0f, p = 1.0f;
};
bool regionOneSampleTTest(const std::vector<float>& x, RegionRfxTest& out, QString& error);
bool regionTwoGroupTTest(const std::vector<float>& x, const std::vector<int>& groupOfSubject, RegionRfxTest& out,
                         QString& error);

// One study of a subject for the per-subject fit: its region time course and
// single-study design (designValues column after column, N values each).
struct RegionSubjectStudy {
    std::vector<float> y;
    std::vector<float> designValues;
    QStringList predictorNames;        // one per design column
    int nrOfPredictors = 0;
    int nrOfPredictorsOfInterest = 0;
    bool includesConstant = true;
};

// Fits every study of every subject and combines the betas by predictor name
// into S x (P + 1) values (the constant last). Without transformation a
// value is mean(beta / constant) times the mean constant; with one, the mean
// beta. False with a message (out unchanged) for no subject or a bad study.
bool fitRegionSubjects(const QStringList& subjectPredictorNames,
                       const std::vector<std::vector<RegionSubjectStudy>>& subjects, bool untransformed,
                       std::vector<float>& out, QString& error);

// The region GLM result store held by the main window: 4 x P values (beta,
// se, t, p per predictor) after a region fit, S x (P + 1) after a per-subject fit.
struct RegionGlmStore {
    enum class Kind { Empty, RegionFit, PerSubject };
    Kind kind = Kind::Empty;
    int roiGLMNrOfSubjects = 0;
    int roiGLMNrOfConstantBetas = 0;
    QStringList roiGLMPredictorNames;
    QStringList roiGLMSubjectIDs;
    std::vector<float> roiGLMResults;
    std::vector<int> roiGLMStudySubjectIndex;
};

// The store after a region fit: 4 values (beta, se, t, p) for each of the
// first P predictors, of the plain fit or of the AR(1) refit.
RegionGlmStore regionFitStore(const RegionGlmResult& result, int P, bool corrected, const QStringList& predictorNames,
                              int nrOfSubjects, int nrOfStudies, const QStringList& subjectIDs,
                              const std::vector<int>& studySubjectIndex);
