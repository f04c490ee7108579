#pragma once
// A GLM run over N elements, fitted block by block: the run's maps (M maps
// of N values), the AR(1) estimates and the mask flags, and the fit of one
// block whose time courses a reader gives. Callers read their data (a z
// plane of a VTC, a slice of an FMR, a run of vertices, the stacked studies
// of a multi-study run) and hand each block over; the elements of a block
// are split over the worker pool and never depend on each other, so any
// thread count gives the same maps.
//
//   GlmRunMaps run;
//   if (!allocateGlmRunMaps(run, glmMapCount(P, ar1), N, options.estimateAR1, ar1)) ...
//   fitGlmBlock(design, options, {first, count, [&](int i, float* y) { ...; return true; }}, run, pool);

#include "glm/glm_fit.h"
#include "glm/glm_state.h"

#include <cstdint>
#include <functional>
#include <vector>

class WorkerPool;

struct GlmRunMaps {
    std::int64_t N = 0;
    int M = 0;
    MapValues maps;                       // map k of element e at k * N + e
    std::vector<float> rBefore, rAfter;   // per element, NaN where not estimated; empty when not asked for
    std::vector<char> passed;             // 1: counted in the mask
};
// Sizes the run (rBefore with estimateAR1, rAfter with ar1); false when the
// memory can not be had.
[[nodiscard]] bool allocateGlmRunMaps(GlmRunMaps& run, int M, std::int64_t N, bool estimateAR1, bool ar1);

struct GlmBlock {
    std::int64_t first = 0;   // the block's first element
    int count = 0;
    // Gives element i's T values (first + i in the run); false: not fitted, maps 0.
    std::function<bool(int i, float* y)> read;
    // count x T residuals (saturated to int16, 0 where not fitted), or none.
    std::int16_t* residuals = nullptr;
    // A read element counts in the mask (the reader has made its own intensity
    // test); otherwise the fit's intensity test decides.
    bool passedWhenRead = false;
};
void fitGlmBlock(const GlmFitDesign& d, const GlmFitOptions& o, const GlmBlock& block, GlmRunMaps& run,
                 WorkerPool& pool);
