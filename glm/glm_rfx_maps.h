#pragma once
// Second-level maps of a random-effects GLM: per element the subjects'
// contrast values give a one-group or two-group t, a conjunction of
// random-effects t values, a random-effects t of per-subject conjunctions,
// a percent-signal-change map or the summed contrast value. Elements run on
// the worker pool and never depend on each other.
//
//   RfxContrastInput in;  in.maps = glmBetaMaps.data();  in.N = N;  ...
//   std::vector<float> t = computeRfxContrastMap(in, pool);

#include <cstdint>
#include <vector>

class WorkerPool;

// Map of subject h's predictor j (j < K - 1) and of its constant (j = K - 1)
// in a random-effects GLM: one validity map comes first, then each subject's
// K maps.
inline std::int64_t rfxMapIndex(int subject, int j, int K) { return 1 + std::int64_t(subject) * K + j; }

struct RfxContrastInput {
    const float* maps = nullptr;   // 1 + n x K maps of N values
    std::int64_t N = 0;
    int n = 0;                     // subjects
    int K = 0;                     // maps per subject, the constant included
    // Weights over the GLM's predictors: every subject's K - 1 predictors of
    // interest (subject after subject), then the n constants.
    std::vector<float> contrast;
    std::vector<std::vector<float>> contrasts;     // every contrast (conjunctions)
    std::vector<int> subjectFirst, subjectLength;  // predictor range of each subject
    std::vector<int> subjectGroup;                 // 1 or 2 per subject (two groups)
    bool conjunction = false;
    bool rfxOfConjunction = false;
    bool twoGroups = false;
    bool psc = false;
    bool betaMap = false;
    bool showPositive = true;
    bool showNegative = true;
};

// Empty when the map cannot be allocated.
std::vector<float> computeRfxContrastMap(const RfxContrastInput& in, WorkerPool* pool);
