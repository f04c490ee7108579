// The document's statistics of map voxels, FDR thresholds and threshold
// clamps (maps/map_statistics.h, maps/fdr.h).
#include "document/cerebrix_zn_doc.h"

#include "app/settings_globals.h"
#include "foundation/feedback.h"
#include "maps/fdr_state.h"
#include "maps/fdr.h"
#include "maps/map_statistics.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"

#include <cmath>
#include <new>

namespace {

// Looks up the statistic and p value of single voxels, turns a false discovery rate q into a
// threshold and keeps thresholds within the limits of their map type. computeFDRThresholdTableCMP
// stores the sorted p values of one native map in fdrPValues, and getThresholdFromFDR reads that
// list, so its answer belongs to whatever filled the list last. overlayOf gathers the document's
// current map type, degrees of freedom and group settings for the lookups and for the
// random-effects case.
OverlayStatState overlayOf(const CerebrixZnDoc& d)
{
    return {d.currentMapType, d.currentDF1, d.currentDF2, d.rfxMaps, d.rfxTwoGroups, d.glmNrOfSubjects};
}

}  // namespace

// False means that the point or map index is out of range, and stat and p are then left as they
// were. True with both at 0 can also mean that the map holds no value at that place.
bool CerebrixZnDoc::getStatAndPValueVMP(int x, int y, int z, int map, float& stat, float& p)
{
    if (map < 0 || map >= vmpNrOfMaps || x < vmpXStart || x > vmpXEnd || y < vmpYStart || y > vmpYEnd ||
        z < vmpZStart || z > vmpZEnd)
        return false;
    stat = 0.0f;
    p = 0.0f;
    if (size_t(map) >= VMPs.size())
        return true;
    const VolumeMapAR& m = VMPs[size_t(map)];
    const std::int64_t nx = vmpXEnd - vmpXStart + 1, ny = vmpYEnd - vmpYStart + 1;
    // x runs fastest, then y, then z: in a box 10 wide and 10 high, the offsets 2, 3 and 4 give 4
    // * 100 + 3 * 10 + 2 = 432. The 64-bit sizes keep the product from overflowing an int.
    const std::int64_t at = (z - vmpZStart) * nx * ny + (y - vmpYStart) * nx + (x - vmpXStart);
    if (at >= std::int64_t(m.vmpData.size()))
        return true;
    const StatAndP r = statAndPOfVolumeValue(m.vmpData[size_t(at)], overlayOf(*this), m.vmpDF1, m.vmpDF2);
    stat = r.stat;
    p = r.p;
    return true;
}

// The slice has no upper limit of its own: one without a map still returns true, with stat and p
// at 0.
bool CerebrixZnDoc::getStatAndPValueFMR(int x, int y, int slice, float& stat, float& p)
{
    if (x < 0 || x >= ResolutionX || y < 0 || y >= ResolutionY || slice < 0)
        return false;
    stat = 0.0f;
    p = 0.0f;
    if (size_t(slice) >= sliceMaps.size())
        return true;
    const std::vector<float>& image = sliceMaps[size_t(slice)];
    // Rows follow each other: with 64 columns, x = 5 and y = 2 give 2 * 64 + 5 = 133.
    const size_t at = size_t(y) * size_t(ResolutionX) + size_t(x);
    if (at >= image.size())
        return true;
    const StatAndP r = statAndPOfSliceValue(image[at], overlayOf(*this));
    stat = r.stat;
    p = r.p;
    return true;
}

bool CerebrixZnDoc::getPForStatVal(float stat, int type, int df1, int df2, float& p, QString& label)
{
    pForStatValue(stat, type, df1, df2, p, label);
    return true;
}

// The clamped q is stored even when there are no p values yet; the current lower threshold is then
// returned unchanged.
float CerebrixZnDoc::getThresholdFromFDR(float q)
{
    q = std::clamp(q, 0.0f, 1.0f);
    setFdrQ(*this, q);
    if (fdrPValues.empty())
        return currentThreshMin;
    // The table's step-up rule: tied p, as in maps of a few distinct values, pass or fail together.
    const long j = fdrStepUpIndex(fdrPValues, fdrLevel(q), fdrConstant(fdrPValues.size(), fdrIndependent));
    // Lag maps use the second degrees of freedom when it is set, and a random-effects map
    // overrides either choice.
    int df = currentDF1;
    if (currentMapType == kMapTypeCrossCorrelation && currentDF2 > 0)
        df = currentDF2;
    if (rfxMaps)
        df = dfRFX(overlayOf(*this));
    // A negative j means that no value passes. Entry 0 then serves as the starting point, and the
    // result is lifted above every statistic at the end.
    const float threshold = fdrThresholdAt(fdrPValues, std::max(0L, j), currentMapType, df, currentDF2);
    if (j >= 0 || std::isnan(threshold))
        return threshold;
    showInfoMessageBox(QStringLiteral("INFO: No value survives the false discovery rate threshold at q = %1.")
                           .arg(double(q)));
    return aboveEveryStatistic(threshold);
}

// Computes the threshold table of one native map and leaves its p values in the document. The
// early refusals change nothing.
bool CerebrixZnDoc::computeFDRThresholdTableCMP(int map)
{
    if (map < 0 || map >= cmpNrOfMaps || size_t(map) >= CMPs.size())
        return false;
    VolumeMapNR& m = CMPs[size_t(map)];
    const int type = m.cmpMapType;
    int df1 = m.cmpDF1;
    const int df2 = m.cmpDF2;
    if (type > kMapTypeZ || type < kMapTypeT)
        return false;
    if (type == kMapTypeCrossCorrelation && df2 > 0)
        df1 = df2;
    // r and lag maps without df would give p = 1 for every voxel.
    if ((type == kMapTypeF && (df1 <= 0 || df2 <= 0)) || (type != kMapTypeF && type != kMapTypeZ && df1 <= 0))
        return false;
    // The smaller of grid size and data length is used, so a short data vector is never read past
    // its end.
    const std::int64_t voxels = std::min<std::int64_t>(cmpGridVoxels(*this), std::int64_t(m.cmpData.size()));
    FdrTable sorted;
    try {
        sorted = fdrTableOfValues(m.cmpData.data(), voxels, type, df1, df2, false, std::max(1, NrOfWorkerThreads));
    } catch (const std::bad_alloc&) {
        showWarningMessageBox(QStringLiteral("ERROR: Insufficient memory for FDR computation!"));
        terminateCerebrix();
    }
    setFdrPValues(*this, std::move(sorted));
    // Without p values the table is emptied and FDR switched off for this map, so that thresholds
    // from an earlier run can not be applied.
    if (fdrPValues.empty()) {
        m.cmpFDRTable.clear();
        m.cmpFDRNrOfLevels = 0;
        m.cmpFDRLevelIndex = 0;
        m.cmpUseFDR = false;
        return false;
    }
    int noneSurvive = 0;
    m.cmpFDRTable = fdrThresholdTable(fdrPValues, type, df1, df2, noneSurvive);
    m.cmpFDRNrOfLevels = 8;
    m.cmpFDRNrOfPValues = int(fdrPValues.size());
    if (noneSurvive > 0)
        appendLogLine(QStringLiteral("// FDR table of map \"%1\": no value survives at %2 of its 16 levels; those "
                                     "thresholds lie above every value.")
                          .arg(m.cmpMapName)
                          .arg(noneSurvive));
    return true;
}

void CerebrixZnDoc::checkStatValueThreshMinMaxArVMP(int map)
{
    if (map < 0 || map >= vmpNrOfMaps || size_t(map) >= VMPs.size())
        return;
    VolumeMapAR& m = VMPs[size_t(map)];
    clampMapThresholds(m.vmpMapType, m.vmpThreshMin, m.vmpThreshMax);
}

void CerebrixZnDoc::checkStatValueThreshMinMaxNrVMP(int map)
{
    if (map < 0 || map >= cmpNrOfMaps || size_t(map) >= CMPs.size())
        return;
    VolumeMapNR& m = CMPs[size_t(map)];
    clampMapThresholds(m.cmpMapType, m.cmpThreshMin, m.cmpThreshMax);
}

// Clamps the document's thresholds first and then copies them to the shown map of each store. With
// two or more maps shown in a store, none of them is touched.
void CerebrixZnDoc::checkConfThreshMinMax()
{
    clampCurrentThresholds(currentMapType, currentThreshMin, currentThreshMax);
    if (cmpNrOfShownMaps == 1 && !cmpShownMaps.empty()) {
        const int m = cmpShownMaps.front();
        if (m >= 0 && size_t(m) < CMPs.size()) {
            CMPs[size_t(m)].cmpThreshMin = currentThreshMin;
            CMPs[size_t(m)].cmpThreshMax = currentThreshMax;
        }
    }
    if (vmpNrOfShownMaps == 1 && !vmpShownMaps.empty()) {
        const int m = vmpShownMaps.front();
        if (m >= 0 && size_t(m) < VMPs.size()) {
            VMPs[size_t(m)].vmpThreshMin = currentThreshMin;
            VMPs[size_t(m)].vmpThreshMax = currentThreshMax;
        }
    }
}
