#pragma once
// One statistical map from a fitted GLM's per-element maps: the contrast t,
// the extra-sum-of-squares F, the two-set relative contribution (RC), the
// conjunction (smallest t over all contrasts), the old random-effects t over
// subjects, percent signal change and the contrast value. The design-side
// work (reduced designs, their inverses, the AR(1) levels) is done once;
// elements run on the worker pool and never depend on each other.
//
//   GlmContrastInput in;  in.maps = glmBetaMaps.data();  ...
//   GlmContrastMap map = computeGlmContrastMap(in, pool);
//   store(map.values, map.type, map.name, map.df1, map.df2);

#include "document/functional_data_type.h"
#include "maps/fdr_table.h"
#include "maps/map_type.h"

#include <QString>

#include <cstdint>
#include <vector>

class WorkerPool;

struct GlmContrastInput {
    const float* maps = nullptr;   // 2P + 3 maps (2P + 4 with serialCorrelation) of N values
    std::int64_t N = 0;
    int P = 0, T = 0, S = 1;
    bool serialCorrelation = false;
    std::vector<float> X;          // T x P design, row after row
    std::vector<float> xtxInverse; // P x P
    // Fits whose design differs per element (the GLM across referenced
    // VTCs): N x P x P, each element's own (X'X)^-1, used in place of
    // xtxInverse; null for one shared design.
    const float* voxelInverse = nullptr;
    std::vector<float> contrast;   // P weights of the current contrast
    std::vector<std::vector<float>> contrasts;   // every contrast (conjunctions)
    // Options of the overlay.
    bool twoSetRC = false;
    bool showPositive = true;
    bool showNegative = true;
    bool onlyPlusAsContrast = true;
    bool conjunction = false;
    bool rfx = false;
    bool rfxOfConjunction = false;
    float extremeFraction = 0.0f;
    bool twoSetShowSignificance = false;
    float twoSetPThreshold = 0.0001f;
    bool rfxTwoGroups = false;
    std::vector<int> subjectFirst, subjectLength;   // predictor range of each subject
    std::vector<int> subjectGroup;                  // 1 or 2 per subject
    bool psc = false;
    bool betaMap = false;
    int target = FunctionalDataType::VTC;   // MTC mesh, VTC volume, else slice maps
};

struct GlmContrastMap {
    std::vector<float> values;
    int type = kMapTypeT;
    QString name;
    int df1 = 0, df2 = 0;
    bool twoSet = false;
    int dropped = 0;               // inversions of the reduced designs or AR(1) levels that failed or left a zero column out
};

// Subject ranges walked over the predictors of interest by the subject part
// of their names ("S01: Faces"); at most nrOfSubjects ranges.
void glmSubjectRanges(const std::vector<QString>& subjectOfPredictor, int nrOfSubjects, std::vector<int>& first,
                      std::vector<int>& length);

GlmContrastMap computeGlmContrastMap(const GlmContrastInput& in, WorkerPool* pool);

// FDR over the non-zero values of a map (cross-correlation values by their
// r; slice maps unfolded first): the step-up search of maps/fdr.h. V gets the
// number of p values; false when none passes (threshold then lies above
// every value).
bool glmFdrThreshold(const float* values, std::int64_t n, int type, int df1, int df2, float q, bool independent,
                     bool sliceFold, float& threshold, int& V, FdrTable* sortedP = nullptr);

// The value of smallest magnitude; 0 when the signs differ (or none is given).
double conjunctionOf(const std::vector<double>& values);
// One-sample t of the values; 0 for fewer than two or a squared standard
// error below `bound`.
double oneSampleT(const std::vector<double>& values, double bound);
