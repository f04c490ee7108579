#pragma once
// Turns one requested test of an ANCOVA result into a statistical map: its
// values voxel by voxel (F, contrast t, correlation r or t), map type,
// degrees of freedom, default thresholds and name. The result is left as it was.
//
//   const AncovaOverlay o = buildAncovaOverlay(block, nVox, surface);
//   block.ancovaTestType = o.testType;   // 1 when the contrast did not fit

#include "ancova/ancova_state.h"
#include "maps/map_type.h"

#include <QString>

#include <cstdint>
#include <vector>

struct AncovaOverlay {
    std::vector<float> values;
    int mapType = kMapTypeF; // 1 t, 2 r, 4 F
    int df1 = 0;
    int df2 = 0;
    float lower = 8.0f;
    float upper = 16.0f;
    QString name;
    int testType = 1;       // the test made
};

AncovaOverlay buildAncovaOverlay(const ANCOVAState& block, std::int64_t nVox, bool surface);

// False-discovery-rate threshold of a surface map by the FDR search of every
// other map (maps/fdr.h): p in double of every non-zero finite value (t, F,
// or r with its absolute value), the statistic of the last value that passes
// the step-up search, so that value is shown. When no p value passes, a
// threshold above every value. False when the map has no p values.
bool ancovaSurfaceFDRThreshold(const std::vector<float>& values, int mapType, int df1, int df2, float q,
                               bool cvOne, float& threshold);
