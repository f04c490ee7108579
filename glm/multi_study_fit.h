#pragma once
// The fixed-effects fit of a study list over plain records: the per-study
// normalisation of a stacked time course (z over each study, or over its
// baseline points, percent signal change per study) and the fit of one block
// of stacked courses, each tested against the smallest of its studies'
// intensities before it is normalised and fitted.
//
//   StudyNormalisation norm = studyNormalisation({lengths, zMode, psc, mesh}, X.data(), T, P, threshold);
//   fitMultiStudyBlock(design, options, norm, intensityThreshold, block, run, pool);

#include "glm/glm_block_fit.h"

#include <vector>

// The per-study normalisations of a stacked time course.
struct StudyNormalisation {
    std::vector<int> first, length;   // rows of each study
    int zMode = 0;                    // 0 none, 1 z, 2 z on the baseline
    std::vector<char> baseline;       // z mode 2: one flag per row
    bool psc = false;
    bool wholeZ = false;              // mesh data: the whole course once more after the parts

    // The intensity test: the smallest mean of a study's first and last value.
    bool above(const float* y, float threshold) const;
    // Normalises the T stacked values in place.
    void apply(float* y, int T) const;
};

struct StudyNormalisationParams {
    std::vector<int> studyLengths;   // rows per study, in stacking order
    int zMode = 0;
    bool psc = false;
    bool wholeZ = false;
};
// The normalisation of a stacked design X (T x P row after row, T the sum of
// the study lengths; its last S columns the study constants). Baseline rows
// are those whose predictors of interest are all at most baselineThreshold
// in absolute value; a study with fewer than 10 of them turns z mode 2 into 1.
StudyNormalisation studyNormalisation(const StudyNormalisationParams& p, const float* X, int T, int P,
                                      float baselineThreshold);

// Fits a block of stacked courses: an element read and above the intensity
// threshold is normalised, fitted and counted in the mask.
void fitMultiStudyBlock(const GlmFitDesign& d, const GlmFitOptions& o, const StudyNormalisation& norm,
                        float intensityThreshold, const GlmBlock& block, GlmRunMaps& run, WorkerPool& pool);
