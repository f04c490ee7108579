#pragma once
// Minimum cluster size of a surface map by Monte Carlo: noise maps on the
// same mesh, smoothed to the map's estimated FWHM and thresholded at its
// vertex-level false-positive rate, give a table of cluster size against
// familywise error; the smallest size with alpha <= 0.05 is the answer.
// Every noise map gets the same smoothing: the pass count with which the
// first one reached the map's FWHM.
// Iterations after the first run on the worker pool, each on its own copy
// and its own deviate stream derived from the run seed, so the result does
// not depend on the thread count. The map's values, lower threshold and
// type are restored on every path.
//
//   ClusterThresholdOptions o;  o.iterations = 500;  o.pool = &pool;
//   o.log = [&](const QString& line) { appendLogLine(line); };
//   ClusterThresholdResult r = estimateSurfaceClusterThreshold(mesh, m, o);

#include "surface/maps/surface_clusters.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class WorkerPool;

inline constexpr int kClusterTableSize = 10000;  // sizes 1..10000; the top one holds all larger clusters
inline constexpr int kMinItsForClusterAlpha = 20;

struct ClusterThresholdOptions {
    int iterations = 500;
    std::uint32_t seed = 1;
    WorkerPool* pool = nullptr;
    // Fills `values` (n floats) with the standard normal deviates of an
    // iteration (1..N); called from worker threads. Empty: the built-in
    // generator on a stream of its own per iteration.
    std::function<void(int iteration, float* values, int n)> deviates;
    std::function<void(const QString& line)> log;
    // After each batch: iterations done; map m holds the last noise map of
    // the batch and its threshold when `visualize` is set.
    std::function<void(int done, int total)> progress;
    bool visualize = false;
};

struct ClusterThresholdResult {
    enum class Status { Done, WrongType, NoDf, NoFwhm, Undetermined, NoMap };
    Status status = Status::NoMap;
    QString message;  // for the information box; empty when Done
    float p = 0;
    int expectedFalse = 0;
    int activeVertices = 0;
    float fwhm = 0;
    int smoothings = 0;          // passes given to every noise map
    std::vector<float> noiseFwhm;   // per iteration, the estimated FWHM of its smoothed noise map
    std::vector<int> maxima;     // per iteration, largest counted cluster (0 none)
    std::vector<int> histogram;  // [s]: iterations whose maximum is s, s = 0..10000
    int largest = 0;             // L
    std::vector<float> alpha;    // [s - 1] for s = 1..L
    int minimumSize = 0;
    SurfaceClusterReport realClusters;
};

// Preparation, statistics and simulation. Map m becomes the only shown map
// and its cluster filter is switched off before any check; on success its
// minimum cluster size is set and the filter switched on.
ClusterThresholdResult estimateSurfaceClusterThreshold(SurfaceMesh& mesh, int map, const ClusterThresholdOptions& options);
