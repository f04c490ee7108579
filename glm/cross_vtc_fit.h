#pragma once
// The GLM across referenced VTCs: each voxel's time course fitted on the
// same voxel's time courses of the references (each z-normalised, the
// constant added), over plain sample blocks. The document reads its files,
// checks their sizes and boxes and hands the fit one z plane at a time.
//
//   CrossVtcRun run;
//   run.T = T, run.P = refs + 1, run.N = N, run.plane = nx * ny, run.threshold = 100.0f;
//   if (!allocateCrossVtcRun(run)) ...
//   fitCrossVtcPlane(run, z, {source, references}, pool);   // for every z
//   const CrossVtcSummary s = summariseCrossVtcRun(run);

#include "glm/glm_state.h"

#include <cstdint>
#include <vector>

class WorkerPool;

struct CrossVtcRun {
    int T = 0;
    int P = 0;                 // the references and the constant
    std::int64_t N = 0;        // voxels of the box
    int plane = 0;             // voxels of a z plane
    float threshold = 0.0f;    // the mean of the middle and the last sample must lie above it
    std::vector<std::uint8_t> mask;   // over the N voxels; empty: every voxel
    MapValues maps;                   // 2P + 3 maps of N values, map k at k x N
    std::vector<float> inverses;      // each voxel's (X'X)^-1, P x P at e x P x P; 0 where not fitted
    std::vector<char> passed;         // 1: fitted, counted in the mask
    std::vector<char> dropped;        // 1: the fit cut a singular value
};

// One z plane of samples: plane x T little-endian int16 values, voxel after
// voxel, of the source and of each reference.
struct CrossVtcPlane {
    const char* source = nullptr;
    std::vector<const char*> references;
};

// Sizes the maps and flags; false when the memory can not be had.
[[nodiscard]] bool allocateCrossVtcRun(CrossVtcRun& run);
// Fits the voxels of plane z (maps 0 where a voxel is masked out, below the
// threshold or not fitted); the voxels are split over the pool.
void fitCrossVtcPlane(CrossVtcRun& run, int z, const CrossVtcPlane& data, WorkerPool& pool);

struct CrossVtcSummary {
    std::int64_t maskVoxels = 0;
    std::int64_t lastFitted = -1;   // the voxel whose design is kept; -1: none
    bool anyDropped = false;
};
CrossVtcSummary summariseCrossVtcRun(const CrossVtcRun& run);

// The design (T x P, row after row) of one voxel: its references
// z-normalised as the fit takes them, the constant last. source and each
// reference hold the voxel's T samples.
std::vector<float> crossVtcVoxelDesign(const char* source, const std::vector<const char*>& references, int T, int P);
