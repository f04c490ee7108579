/*
 * Moves the lower threshold of whatever map a document shows by one step, choosing the path by
 * document kind. Volume maps are stepped directly in their stores and announced by signals. A
 * functional map is stepped through its q while false discovery rate mode applies, and by a plain
 * threshold step once q can go no further.
 */
#include "maps/threshold_step.h"

#include "document/cerebrix_zn_doc.h"
#include "document/document_kind.h"
#include "maps/fdr_state.h"
#include "maps/map_type.h"

#include <algorithm>

float thresholdStepForType(int type)
{
    switch (type) {
    case kMapTypeT:
    case kMapTypeZ:
    case kMapTypeChiSquare:
    case kMapTypeBeta:
        return 0.5f;
    case kMapTypeF:
        return 1.0f;
    case kMapTypePercent:
    case kMapTypeIcaZ:
        return 0.25f;
    case kMapTypeProbability:
        return 10.0f;
    default:
        return 0.02f;
    }
}

bool stepFdrQ(float& q, bool increase)
{
    // A stricter map means a smaller q. Steps shrink near zero: 0.05 goes to 0.04, but 0.01 goes
    // to 0.009. Where no step is left, q stays untouched.
    if (increase) {
        if (q <= 0.001f)
            return false;
        q -= q > 0.01f ? 0.01f : 0.001f;
        return true;
    }
    if (q > 0.2f)
        return false;
    q += q >= 0.01f ? 0.01f : q >= 0.001f ? 0.001f : 0.0001f;
    return true;
}

namespace {

float lowered(float lower, float step)
{
    // Stops at zero: 0.3 lowered by 0.5 gives 0, not -0.2.
    return lower - step > 0.0f ? lower - step : 0.0f;
}

bool stepVolumeMaps(CerebrixZnDoc& doc, bool increase)
{
    if (doc.vmpNrOfShownMaps <= 0 || doc.vmpShownMaps.empty())
        return false;
    const int a = doc.vmpShownMaps.front();
    if (a < 0 || size_t(a) >= doc.VMPs.size())
        return false;
    // The second store is optional; n stays -1 when it has no valid shown map, and the volume map
    // is then stepped alone.
    int n = -1;
    if (doc.cmpNrOfShownMaps > 0 && !doc.cmpShownMaps.empty() && doc.cmpShownMaps.front() >= 0 &&
        size_t(doc.cmpShownMaps.front()) < doc.CMPs.size())
        n = doc.cmpShownMaps.front();
    VolumeMapAR& map = doc.VMPs[size_t(a)];
    // The volume map's type sets the step for both stores, so their thresholds move by the same
    // amount.
    const float step = thresholdStepForType(map.vmpMapType);
    map.vmpUseFDR = false;
    if (n >= 0)
        doc.CMPs[size_t(n)].cmpUseFDR = false;
    if (increase) {
        map.vmpThreshMin += step;
        doc.checkStatValueThreshMinMaxArVMP(a);
        if (n >= 0) {
            doc.CMPs[size_t(n)].cmpThreshMin += step;
            doc.checkStatValueThreshMinMaxNrVMP(n);
        }
    } else {
        map.vmpThreshMin = lowered(map.vmpThreshMin, step);
        if (n >= 0) {
            doc.CMPs[size_t(n)].cmpThreshMin = lowered(doc.CMPs[size_t(n)].cmpThreshMin, step);
            doc.checkStatValueThreshMinMaxNrVMP(n);
        }
    }
    emit doc.volumeMapsChanged();
    emit doc.documentChanged();
    return true;
}

bool stepFunctionalMap(CerebrixZnDoc& doc, bool increase)
{
    const int type = doc.currentMapType;
    // An F map also needs its second degrees of freedom before q can be turned into a threshold;
    // the other types need just the first.
    const bool fdrType = type == kMapTypeT || type == kMapTypeR || type == kMapTypeCrossCorrelation ||
                         (type == kMapTypeF && doc.currentDF2 > 0);
    if (doc.fdrEnabled && !doc.fdrPValues.empty() && fdrType && doc.currentDF1 > 0) {
        float q = doc.fdrQ;
        if (stepFdrQ(q, increase)) {
            doc.currentThreshMin = doc.getThresholdFromFDR(q);
            doc.checkConfThreshMinMax();
            doc.overlayPMap(doc.currentThreshMin, doc.currentThreshMax);
            return true;
        }
        setFdrEnabled(doc, false); // leaves FDR mode; a threshold step follows
        setFdrQ(doc, 0.05f);
    }
    const float step = thresholdStepForType(type);
    doc.currentThreshMin += increase ? step : -step;
    doc.checkConfThreshMinMax();
    doc.overlayPMap(doc.currentThreshMin, doc.currentThreshMax);
    return true;
}

}  // namespace

bool stepMapThreshold(CerebrixZnDoc& doc, bool increase)
{
    if (isDocumentKind(doc.TypeExtension, DocumentKind::VMR))
        return stepVolumeMaps(doc, increase);
    return stepFunctionalMap(doc, increase);
}
