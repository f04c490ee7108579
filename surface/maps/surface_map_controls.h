#pragma once
// The rules behind the surface maps dialog's value controls, without
// widgets: how each map type is shown (labels, ranges, steps), the
// corrections of thresholds and lag ranges, the FDR threshold of a map from
// its p values, and thresholds from a p value (optionally Bonferroni).
//
//   SurfaceMapTypeLabels l = surfaceMapTypeLabels(map);   // " t", " 12", 1000, 0.1, ...
//   checkMapControlThresholds(map);                       // t 10 / 3 -> 10 / 12

#include "surface/maps/surface_map_block.h"

#include <QString>

struct SurfaceMapTypeLabels {
    bool known = false;        // false: "Type:", "DF:", maximum and step stay as they are
    QString typeText;
    QString dfText;
    double maximum = 1000.0;
    double step = 0.1;
    QString rangeTitle = QStringLiteral("Confidence range");
};
SurfaceMapTypeLabels surfaceMapTypeLabels(const SurfaceMap& map);

// The overlay's threshold order (checkStatValueThreshMinMax), and z,
// chi-square and beta maps raised like t maps.
void checkMapControlThresholds(SurfaceMap& map);
// Lag range inside 0 .. lags - 1; a map without lags ends with -1 / -1.
void checkLagValues(SurfaceMap& map);

enum class FdrThresholdOutcome { Applied, NoneSurvives, NoPValues, NoConversion };
// The map's lower threshold from its sorted p values at its q and c(V)
// (the corrected thresholds, FDR flag on). NoneSurvives: the threshold lies
// above every value. NoConversion (types without a p conversion) and
// NoPValues change nothing.
FdrThresholdOutcome recomputeFDRThreshFromPValues(SurfaceMap& map);
inline const QString kFdrNoConversionMessage =
    QStringLiteral("INFO - This map type has no conversion from p values; the threshold is left as it is.");
inline const QString kFdrNoneSurvivesMessage =
    QStringLiteral("INFO - No vertex survives the false discovery rate at this q.");

// The Bonferroni count of a threshold from p: the map's value, or the vertex
// count when that is not above 0; 0 (no division) without Bonferroni.
double bonferroniCount(bool bonferroni, int bonferroniValue, int nrOfVertices);
// Sets the lower threshold from p (corrected, FDR flag off) by the volume
// maps' rule; false and the map unchanged for p outside (0, 1) or NaN,
// without degrees of freedom or for types without a conversion.
bool applyThreshFromP(SurfaceMap& map, double p, bool bonferroni, int nrOfVertices);
