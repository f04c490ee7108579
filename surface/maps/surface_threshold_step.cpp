/*
 * Moves the threshold of the first shown map by one step and has the display updated. steppedInQ
 * decides whether the step is made in q, with the threshold derived from it, or directly in the
 * statistic.
 */
#include "surface/maps/surface_threshold_step.h"

#include "maps/threshold_step.h"
#include "surface/maps/surface_map_service.h"

namespace {

bool steppedInQ(const SurfaceMap& m)
{
    const bool type = m.smpType == kSmpTypeT || m.smpType == kSmpTypeR || m.smpType == kSmpTypeLags ||
                      m.smpType == kSmpTypeChiSquare || (m.smpType == kSmpTypeF && m.smpDF2 > 0);
    return m.smpThreshFromFDR && type && m.smpDF1 > 0 && !m.smpSortedPValues.empty();
}

}  // namespace

bool stepSurfaceMapThreshold(SurfaceMapService& maps, bool increase)
{
    SurfaceMesh* mesh = maps.currentMesh();
    SurfaceMapSet* set = mesh ? surfaceMapsOf(*mesh) : nullptr;
    if (!set || set->smpShownMaps.empty())
        return false;
    const int index = set->smpShownMaps.front();
    if (index < 0 || index >= set->smpNrOfMaps())
        return false;
    SurfaceMap& m = set->maps[size_t(index)];
    bool thresholdStep = true;
    if (steppedInQ(m)) {
        if (stepFdrQ(m.smpFDRQ, increase)) {
            thresholdStep = false;
            const float t = maps.getThresholdFromFDR(index, m.smpFDRQ);
            // Without a threshold for the new q, the old one stays while q keeps its step.
            if (t != kNoFdrThreshold)
                m.smpThreshMin = t;
        } else {
            // Once q can't be stepped, the map leaves rate-based thresholding and this same call
            // steps the statistic instead.
            m.smpThreshFromFDR = 0;
            m.smpFDRQ = 0.05f;
        }
    }
    if (thresholdStep) {
        const float s = thresholdStepForType(m.smpType);
        if (increase)
            m.smpThreshMin += s;
        else
            m.smpThreshMin = m.smpThreshMin - s > 0.0f ? m.smpThreshMin - s : 0.0f;
    }
    maps.checkStatValueThreshMinMax(index);
    maps.updateDisplayOfSMPsAndSHMs();
    return true;
}
