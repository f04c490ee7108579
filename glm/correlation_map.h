#pragma once
// The correlation map of a run: the reference taken from a design column and
// each element's correlation with it (plain, rank, or the best over lags,
// encoded as the map stores it). Callers read the data in blocks and hand
// each block over with a reader that fills one element's used samples; the
// elements of a block are split over the worker pool and never depend on
// each other, so any thread count gives the same map.
//
//   const CorrelationReference ref = correlationReference(column, T);
//   CorrelationParams p; p.lags = 20;
//   counted += correlateBlock(ref, p, count, [&](int i, float* d) { ...; return true; }, values + first, pool);

#include <functional>
#include <vector>

class WorkerPool;

// The used points of a reference column of T values: those other than -1.
struct CorrelationReference {
    std::vector<float> values;   // K values
    std::vector<int> points;     // their time indices
    int size() const { return int(values.size()); }
};
CorrelationReference correlationReference(const std::vector<float>& column, int T);

struct CorrelationParams {
    int lags = 0;                      // <= 0: plain correlation, else the best of lags 0 .. lags - 1
    bool spearman = false;
    float intensityThreshold = 100.0f; // on the mean of the middle and last used sample
    int lagScale = 1;                  // lag encoding (1 volumes and slices, 1000 meshes)
    bool sliceFold = false;            // slice maps keep r folded
};

// Correlates elements 0 .. count - 1 into out[0 .. count); read(i, d) gives
// element i's K used samples (false: not correlated, value 0). Returns the
// elements that count for the map: non-zero values (positive ones without lags).
int correlateBlock(const CorrelationReference& ref, const CorrelationParams& p, int count,
                   const std::function<bool(int i, float* d)>& read, float* out, WorkerPool& pool);
