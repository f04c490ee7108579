#pragma once
// The false-discovery-rate settings of the maps and the p values of the map
// thresholded last (its FDR table), and the functions every folder changes
// them through (none writes the fields itself). The document carries them
// with its GLM state (glm/glm_state.h).
//
//   setFdrSettings(doc, true, true, 0.05f, true);
//   setFdrPValues(doc, fdrTableOfValues(values, n, type, df1, df2, false, threads));

#include "maps/fdr_table.h"

struct FdrState {
    bool fdrEnabled = true;        // the ANCOVA command clears it
    bool fdrIndependent = true;    // c(V) = 1
    float fdrQ = 0.05f;
    bool fdrUseTimeCourseResolution = true;   // VMR correlation maps: p values at the VTC grid
    FdrTable fdrPValues;   // ascending p with their statistics; its size is the count
};

void setFdrSettings(FdrState& s, bool enabled, bool independent, float q, bool useTimeCourseResolution);
void setFdrEnabled(FdrState& s, bool enabled);
void setFdrQ(FdrState& s, float q);
void setFdrPValues(FdrState& s, FdrTable&& table);
void clearFdrPValues(FdrState& s);
// The table handed out; the state keeps none.
FdrTable takeFdrPValues(FdrState& s);
