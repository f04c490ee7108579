#pragma once
// Nearest-neighbour smoothing of a surface map: every vertex takes the mean
// over itself and its non-deleted neighbours, computed from the old values
// (lag maps: r and, if asked, the lag, linearly or on the lag circle).
// Deleted vertices keep their values. Also smoothing until an estimated
// full width at half maximum is reached.
//
//   smoothSMP(mesh, 0, true, false, false, &pool);
//   SmoothingToFwhm s = smoothSMPUntilFWHM(mesh, 0, 6.0f, 1.2f, &pool);

#include "surface/maps/surface_map_block.h"

class WorkerPool;

// `passes` passes over map `map` (one by default); false (map unchanged)
// when the mesh has no such map, or circular lags are asked for a map
// without lags.
bool smoothSMP(SurfaceMesh& mesh, int map, bool smoothValues, bool averageLags, bool circularLags,
               WorkerPool* pool = nullptr, int passes = 1);

// Smoothness of a map's values on the mesh: spacing x sqrt(-2 ln 2 / ln(1 -
// var(d) / (2 var(v)))) over neighbour differences d; 1.0 when undefined.
float estimateSurfaceMapFwhm(const SurfaceMesh& mesh, const std::vector<float>& values, float vertexSpacing);

// Per non-deleted vertex: itself, then its non-deleted neighbours in ring
// order (deleted vertices get an empty list and keep their values). One
// pass over `from` into `to` is the pass of smoothSMP for plain maps.
struct SmoothingLists {
    std::vector<int> offsets;
    std::vector<int> members;
};
SmoothingLists smoothingLists(const SurfaceMesh& mesh, int n, WorkerPool* pool = nullptr);
void smoothOnLists(const SmoothingLists& lists, const float* from, float* to, int first, int end);

inline constexpr int kMaxFwhmSmoothingPasses = 500;
struct SmoothingToFwhm {
    int passes = 0;        // passes made minus one, at least 0
    int made = 0;          // passes made: the count that reached the target
    bool reached = false;  // false: the estimate stayed below the target within the cap
};
SmoothingToFwhm smoothSMPUntilFWHM(SurfaceMesh& mesh, int map, float targetFWHM, float vertexSpacing,
                                   WorkerPool* pool = nullptr, int maxPasses = kMaxFwhmSmoothingPasses);
