/*
 * Holds the rules by which the surface maps dialog shows a map's type and corrects its thresholds
 * and lags. A new lower threshold, from the false discovery rate or from a p value, is written to
 * the map first and then passed through checkMapControlThresholds, which may raise the upper one.
 * The FDR flag is set last and records which of the two ways was used. When no threshold can be
 * derived, the map is left unchanged.
 */
#include "surface/maps/surface_map_controls.h"

#include "maps/map_statistics.h"
#include "surface/maps/surface_clusters.h"
#include "surface/maps/surface_map_overlay.h"

#include <algorithm>

SurfaceMapTypeLabels surfaceMapTypeLabels(const SurfaceMap& map)
{
    SurfaceMapTypeLabels l;
    l.known = true;
    const QString df1 = QStringLiteral(" %1").arg(map.smpDF1);
    switch (map.smpType) {
    case kSmpTypeT: l.typeText = QStringLiteral(" t"); l.dfText = df1; break;
    case kSmpTypeR:
        l.typeText = QStringLiteral(" r"); l.dfText = df1;
        l.maximum = 1.0; l.step = double(0.01f); l.rangeTitle = QStringLiteral("Correlation range");
        break;
    case kSmpTypeLags:
        // A second df above 0 marks the value as a multiple correlation and is then the df shown;
        // otherwise the first df is shown.
        l.typeText = map.smpDF2 > 0 ? QStringLiteral(" R") : QStringLiteral(" CC");
        l.dfText = QStringLiteral(" %1").arg(map.smpDF2 > 0 ? map.smpDF2 : map.smpDF1);
        l.maximum = 1.0; l.step = double(0.01f); l.rangeTitle = QStringLiteral("MaxCrossCorr range");
        break;
    case kSmpTypeF:
        l.typeText = QStringLiteral(" F"); l.dfText = QStringLiteral(" %1 / %2").arg(map.smpDF1).arg(map.smpDF2);
        break;
    case kSmpTypeZ: l.typeText = QStringLiteral(" z"); break;
    case kSmpTypeChiSquare: l.typeText = QStringLiteral(" X2"); l.dfText = df1; break;
    case kSmpTypeBeta: l.typeText = QStringLiteral(" b"); break;
    case kSmpTypeProbability:
        l.typeText = QStringLiteral(" PM [%]"); l.dfText = df1; l.maximum = 100.0; l.step = 10.0;
        break;
    default: l.known = false; break;
    }
    // The exact comparison finds the untouched default, which is replaced by the float 0.1 widened
    // to double, like the 0.01f steps above.
    if (l.step == 0.1)
        l.step = double(0.1f);
    return l;
}

void checkMapControlThresholds(SurfaceMap& map)
{
    checkStatValueThreshMinMax(map);
    // The overlay's check leaves these three types alone when the order is wrong, so a z map at 3
    // / 2 becomes 3 / 5 only here.
    const int t = map.smpType;
    // The dialog also keeps z, chi-square and beta maps two apart.
    if (map.smpThreshMin >= map.smpThreshMax && (t == kSmpTypeZ || t == kSmpTypeChiSquare || t == kSmpTypeBeta))
        map.smpThreshMax = map.smpThreshMin + 2.0f;
}

void checkLagValues(SurfaceMap& map)
{
    // The upper lag is limited after the lower one, which is then pulled down to it: with 5 lags,
    // 7 / 9 becomes 4 / 4. Without lags the cap is -1, so both end at -1.
    int mn = std::max(map.smpMinLag, 0);
    const int mx = std::min(std::max(map.smpMaxLag, mn), map.smpNrOfLags - 1);
    mn = std::min(mn, mx);
    map.smpMinLag = mn;
    map.smpMaxLag = mx;
}

FdrThresholdOutcome recomputeFDRThreshFromPValues(SurfaceMap& map)
{
    if (map.smpSortedPValues.empty() || map.smpNrOfPValues <= 0)
        return FdrThresholdOutcome::NoPValues;
    // This is a range test on the type codes, so it depends on their numeric order in
    // maps/map_type.h.
    if (map.smpType < kSmpTypeT || map.smpType > kSmpTypeZ)
        return FdrThresholdOutcome::NoConversion;
    bool none = false;
    const float t = getThresholdFromFDR(map, map.smpFDRQ, none);
    if (t == kNoFdrThreshold)
        return FdrThresholdOutcome::NoPValues;
    // The threshold is applied even when nothing survives; only the returned outcome tells the two
    // cases apart.
    map.smpThreshMin = t;
    checkMapControlThresholds(map);
    map.smpThreshFromFDR = 1;
    return none ? FdrThresholdOutcome::NoneSurvives : FdrThresholdOutcome::Applied;
}

double bonferroniCount(bool bonferroni, int bonferroniValue, int nrOfVertices)
{
    if (!bonferroni)
        return 0.0;
    return bonferroniValue > 0 ? double(bonferroniValue) : double(std::max(nrOfVertices, 0));
}

bool applyThreshFromP(SurfaceMap& map, double p, bool bonferroni, int nrOfVertices)
{
    const auto t = thresholdOfP(p, bonferroniCount(bonferroni, map.smpBonferroniValue, nrOfVertices), map.smpType,
                                map.smpDF1, map.smpDF2);
    if (!t)
        return false;
    map.smpThreshMin = *t;
    checkMapControlThresholds(map);
    map.smpThreshFromFDR = 0;
    return true;
}
