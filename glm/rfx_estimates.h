#pragma once
// The per-subject estimates of a random-effects GLM over N elements, built
// from one single-study fit per study: each study's constant and its
// predictors of interest (matched to the first study's names) are added
// into its subject's maps, then averaged over the subject's studies; an
// element where a study was not fitted marks its subject invalid there, and
// the first map says where every subject is valid.
//
//   RfxEstimates r;
//   if (!allocateRfxEstimates(r, N, subjects, K)) ...
//   addRfxStudy(r, h, study, pool);        // for each study of subject h
//   finishRfxSubject(r, h, studies, named, untransformed, pool);
//   setRfxValidity(r);

#include "glm/glm_rfx_maps.h"
#include "glm/glm_state.h"

#include <cstdint>
#include <utility>
#include <vector>

class WorkerPool;

// The value a subject's constant holds where one of its studies was not fitted.
inline constexpr float kInvalidRfxSubject = -999.999f;

struct RfxEstimates {
    std::int64_t N = 0;
    int subjects = 0;
    int K = 0;        // predictors of interest per subject; K + 1 maps each with the constant
    MapValues maps;   // 1 + subjects x (K + 1) maps of N values (rfxMapIndex)
    float& at(std::int64_t map, std::int64_t e) { return maps[size_t(map * N + e)]; }
};
// All maps 0; false when the memory can not be had.
[[nodiscard]] bool allocateRfxEstimates(RfxEstimates& r, std::int64_t N, int subjects, int K);

// One study's single-study maps (2P + 3 or more maps of Ns values; the
// constant is predictor P - 1) and where the run's elements lie in them.
struct RfxStudyMaps {
    const float* maps = nullptr;
    std::int64_t Ns = 0;
    int P = 0;
    std::vector<std::pair<int, int>> mapped;   // (predictor, name index) of its predictors of interest
    // Volume studies: element e of the run's nx x ny x nz box lies at offset
    // (ox, oy, oz) of the study's nxs x nys grid; otherwise e is the study's e.
    bool volume = false;
    int nx = 0, ny = 0;
    std::int64_t ox = 0, oy = 0, oz = 0, nxs = 0, nys = 0;
    // Untransformed data: predictors are taken relative to the constant.
    bool untransformed = false;
};
void addRfxStudy(RfxEstimates& r, int subject, const RfxStudyMaps& study, WorkerPool* pool);

// The means over the subject's `studies`; named[g] is how many of them had
// name g (none: 0). Untransformed data are scaled back by the mean constant.
void finishRfxSubject(RfxEstimates& r, int subject, int studies, const std::vector<int>& named, bool untransformed,
                      WorkerPool* pool);

// Map 0: 1 where every subject is valid, else 0.
void setRfxValidity(RfxEstimates& r);
