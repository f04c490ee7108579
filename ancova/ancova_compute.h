#pragma once
// The map-wise ANCOVA: every voxel's (or vertex's) table of subject values is
// gathered from its input and handed to the design's model; the result maps
// hold the model's values, voxel after voxel in each map. Voxel blocks run on
// the worker pool, each voxel on one worker, so the maps are the same for any
// thread count.
//
//   AncovaMapSource src;  src.maps = ...;        // n x V map pointers, subject-major
//   AncovaRun run;  run.threads = NrOfWorkerThreads;
//   AncovaResult result;
//   if (computeAncovaMaps(block, src, nVox, run, result, why) == AncovaRunStatus::Done) ...

#include "ancova/ancova_kernels.h"
#include "ancova/ancova_state.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

// Subject values from maps: value j of subject s is maps[s * V + j] at the voxel.
struct AncovaMapSource {
    std::vector<const float*> maps;
    int V = 0;
};

// Subject values from a multi-study GLM's result maps (map after map over the elements).
struct AncovaGlmSource {
    const float* glmMaps = nullptr;
    int predictors = 0;          // P
    int studies = 0;             // S
    int V = 0;                   // values per subject, baseline included
    bool rfxLayout = false;      // n blocks of V predictors, the subject's constant last
    int betaOffset = 2;          // map of beta 0
    std::vector<int> studySubject;   // subject index of every study
};

// Values per subject of a GLM input; 0 with the message in `why` when they do not fit.
int ancovaValuesPerSubject(const AncovaGlmSource& glm, int subjects, QString& why);

struct AncovaRun {
    int threads = 1;
    std::function<bool()> cancelled;          // asked between voxel groups
    std::function<void(int percent)> progress;
};

struct AncovaResult {
    int designType = 0;
    UnsetVector<float> maps;   // every value written by the fits
    std::vector<std::vector<float>> covariateGroupMeans;   // design 11
    std::vector<std::vector<float>> inverseXtX;           // design 11
    // Per-subject maps: voxels left out where some subject's value is not a
    // number (or 0, in the designs whose GLM input skips a 0); voxels where
    // no subject has a value are not counted.
    std::int64_t leftOutVoxels = 0;
};

enum class AncovaRunStatus { Done, Refused, Cancelled };

AncovaRunStatus computeAncovaMaps(const ANCOVAState& design, const AncovaMapSource& source, std::int64_t nVox,
                                  const AncovaRun& run, AncovaResult& result, QString& why);
AncovaRunStatus computeAncovaMaps(const ANCOVAState& design, const AncovaGlmSource& source, std::int64_t nVox,
                                  const AncovaRun& run, AncovaResult& result, QString& why);
