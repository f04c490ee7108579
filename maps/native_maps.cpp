/*
 * Holds the widget-free logic of the native-resolution maps window: computing a probability map,
 * ordering list rows, checking condition names, and producing texts and positions. Most functions
 * are pure and return their result; addProbabilityMap, keepOverlayOptions and clampLagRange change
 * the store or map passed in. Sorting passes 1-based map numbers from ascendingMapOrder to
 * mapOfRow, which turns them back into 0-based indices.
 */
#include "maps/native_maps.h"

#include "foundation/numerics/sorting.h"
#include "foundation/numerics/special_functions.h"
#include "foundation/path_helpers.h"
#include "maps/map_statistics.h"
#include "maps/map_store_ops.h"
#include "maps/map_type.h"
#include "preprocessing/worker_pool.h"

#include <algorithm>

// Counts per voxel how many maps exceed their own cmpThreshMin, then scales the count to percent.
// With 4 maps the scale is 25, so a voxel above threshold in 3 of them gets 75.
std::vector<float> probabilityMapValues(const MapStoreNR& store, int threads)
{
    const int n = std::min<int>(store.cmpNrOfMaps, int(store.CMPs.size()));
    if (n <= 0)
        return {};
    const auto voxels = size_t(std::max<std::int64_t>(0, cmpGridVoxels(store)));
    std::vector<float> out(voxels);
    // Blocks of voxels over all maps keep the counters in the first-level cache.
    constexpr size_t kBlock = 4096;
    const float scale = 100.0f / float(n);
    // Rounds up so that a partial last block is included: 10000 voxels give 3 blocks, the last
    // covering 8192 to 9999.
    const int blocks = int((voxels + kBlock - 1) / kBlock);
    // Each block writes only its own range of out and has its own counters, so the workers need no
    // lock.
    forEachIndexOnWorkers(std::max(1, threads), blocks, [&](int b) {
        const size_t begin = size_t(b) * kBlock;
        const size_t end = std::min(voxels, begin + kBlock);
        std::uint32_t count[kBlock] = {};
        for (int i = 0; i < n; ++i) {
            const VolumeMapNR& map = store.CMPs[size_t(i)];
            const float thr = map.cmpThreshMin;
            // A map with fewer values than the grid adds nothing for the voxels it lacks, yet it
            // still counts in the divisor n.
            const size_t last = std::min(end, map.cmpData.size());
            const float* v = map.cmpData.data() + begin;
            if (last - begin == kBlock) {
                // A fixed trip count lets the compiler vectorise the compare.
                for (size_t k = 0; k < kBlock; ++k)
                    count[k] += v[k] > thr ? 1u : 0u;
            } else {
                for (size_t k = 0; begin + k < last; ++k)
                    count[k] += v[k] > thr ? 1u : 0u;
            }
        }
        for (size_t k = begin; k < end; ++k)
            out[k] = float(count[k - begin]) * scale;
    });
    return out;
}

int addProbabilityMap(MapStoreNR& store, bool removeSources, int threads)
{
    const int n = store.cmpNrOfMaps;
    if (n <= 0)
        return -1;
    // Computed before the store is changed, because removeSources frees the very maps that are
    // read here.
    std::vector<float> values = probabilityMapValues(store, threads);
    int index = n;
    if (removeSources) {
        freeCMPsMemory(store);
        allocateCMPsMemory1(store, 1, 0, 0);
        // freeCMPsMemory keeps the box and resolution, so the new map has the same grid as the
        // values computed above.
        allocateCMPsMemory2(store);
        index = 0;
    } else {
        reallocateCMPMemory(store, 1);
    }
    // Taken only now, since growing or refilling CMPs can move the records and would leave an
    // earlier reference dangling.
    VolumeMapNR& map = store.CMPs[size_t(index)];
    map.cmpData = std::move(values);
    map.cmpMapType = kMapTypeProbability;
    map.cmpNrOfLags = 0;
    map.cmpClusterSize = 4;
    map.cmpClusterCheck = true;
    // A voxel where no map passed its threshold holds 0 and so lies below this lower limit.
    map.cmpThreshMin = 0.1f;
    map.cmpThreshMax = 100.0f;
    map.cmpIncludeValuesGreaterMax = 1;
    // Keeps the number of source maps in the first df field, which nativeMapTypeDisplay shows for
    // this type.
    map.cmpDF1 = n;
    map.cmpDF2 = 0;
    map.cmpFDRNrOfPValues = 0;
    map.cmpColorPosMin = {0, 0, 255};
    map.cmpColorPosMax = {255, 255, 0};
    map.cmpColorNegMin = {100, 0, 0};
    map.cmpColorNegMax = {100, 0, 0};
    map.cmpUseMapColors = true;
    map.cmpLUTFileName = QStringLiteral("<default>");
    map.cmpOpacity = 1.0f;
    map.cmpShowPosNeg = 1;
    map.cmpMapName = QStringLiteral("Probability Map");
    return index;
}

// Returns positions, not values: {5, 9, 7} gives {1, 3, 2}, as the smallest value is in map 1 and
// the largest in map 2.
std::vector<std::uint32_t> ascendingMapOrder(const std::vector<float>& values)
{
    const auto n = values.size();
    if (n == 0)
        return {};
    // indexx works on 1-based arrays.
    std::vector<float> a(n + 1, 0.0f);
    std::copy(values.begin(), values.end(), a.begin() + 1);
    std::vector<std::uint32_t> idx(n + 1, 0);
    nr::indexx(n, a.data(), idx.data());
    // Drops the unused element 0; the map numbers themselves stay 1-based.
    return {idx.begin() + 1, idx.end()};
}

void keepOverlayOptions(MapStoreNR& store, bool interpolate, bool positive, bool negative)
{
    store.cmpInterpolate = interpolate;
    store.cmpShowPositive = positive;
    store.cmpShowNegative = negative;
}

int shownSignsCode(bool positive, bool negative)
{
    return (positive ? 1 : 0) + (negative ? 2 : 0);
}

std::vector<int> shownMapsBelow(const MapStoreNR& store, int limit)
{
    const int n = std::min<int>(store.cmpNrOfShownMaps, int(store.cmpShownMaps.size()));
    std::vector<int> maps;
    for (int k = 0; k < n; ++k)
        if (const int m = store.cmpShownMaps[size_t(k)]; m >= 0 && m < limit)
            maps.push_back(m);
    return maps;
}

// n must not exceed the number of records, because CMPs is indexed without a check.
std::vector<std::uint32_t> ascendingParamOrder(const MapStoreNR& store, int p, int n)
{
    std::vector<float> values(size_t(std::max(0, n)), 0.0f);
    for (int m = 0; m < n; ++m) {
        const auto& params = store.CMPs[size_t(m)].cmpComponentParams;
        if (p >= 0 && size_t(p) < params.size())
            values[size_t(m)] = params[size_t(p)];
    }
    return ascendingMapOrder(values);
}

// Reads the ascending order from its end and subtracts 1 from the map number. With order {1, 3,
// 2}, row 0 takes the last entry, 2, and returns map 1.
int mapOfRow(int row, int nrOfMaps, const std::vector<std::uint32_t>& order)
{
    if (row < 0 || row >= nrOfMaps)
        return -1;
    if (order.size() != size_t(nrOfMaps))
        return row;
    const int m = int(order[size_t(nrOfMaps - 1 - row)]) - 1;
    // An entry that names no existing map falls back to the row itself, so a valid row always
    // gives a usable index.
    return m >= 0 && m < nrOfMaps ? m : row;
}

// The first condition that comes up again marks the start of the second subject, so the conditions
// collected until then are the count. "S1: a", "S1: b", "S2: a", "S2: b" gives 2; without the
// fourth name, 3 is not divisible by 2 and nothing is returned.
std::optional<int> ancovaConditionCount(const QStringList& names)
{
    QStringList conditions;
    for (const QString& name : names) {
        const int colon = name.indexOf(QLatin1Char(':'));
        if (colon < 0)
            return std::nullopt;
        // Skips the colon and the one character after it, normally a space.
        const QString condition = name.mid(colon + 2);
        if (conditions.contains(condition)) {
            const auto k = int(conditions.size());
            if (names.size() % k != 0)
                return std::nullopt;
            return k;
        }
        conditions << condition;
    }
    // Reached when no condition repeats, which includes an empty list and a single subject.
    return std::nullopt;
}

std::optional<float> thresholdFromP(double p, const VolumeMapNR& map, bool bonferroni, std::int64_t gridVoxels)
{
    double count = 0.0;
    if (bonferroni)
        count = map.cmpFDRNrOfPValues > 0 ? double(map.cmpFDRNrOfPValues) : double(gridVoxels);
    return thresholdOfP(p, count, map.cmpMapType, map.cmpDF1, map.cmpDF2);
}

// Deleting map 2 from {0, 2, 3} gives {0, 2}: the old map 3 is now map 2. deleteCMP zeroes the
// store's shown count, so the list has to be taken before that call if it is to be kept.
std::vector<int> shownMapsAfterDelete(const std::vector<int>& shown, int m)
{
    std::vector<int> out;
    out.reserve(shown.size());
    for (const int s : shown) {
        if (s == m)
            continue;
        out.push_back(s > m ? s - 1 : s);
    }
    return out;
}

// The order of the steps matters: hi is raised to lo, then cut to the last lag, and lo follows it
// down. With 5 lags, a range of 7 to 3 becomes 7 to 7 and finally 4 to 4. A map without lags ends
// with both at -1.
void clampLagRange(VolumeMapNR& map)
{
    int lo = std::max(map.cmpLagMin, 0);
    int hi = std::max(map.cmpLagMax, lo);
    if (hi > map.cmpNrOfLags - 1)
        hi = map.cmpNrOfLags - 1;
    lo = std::min(lo, hi);
    map.cmpLagMin = lo;
    map.cmpLagMax = hi;
}

QString nativeMapsFileFilter(const QString& fileKind)
{
    const QString upper = fileKind.toUpper();
    if (upper == QLatin1String("VMP"))
        return QStringLiteral("Native resolution volume map files (*.vmp)");
    // The label is in upper case but the pattern keeps the caller's spelling: "ica" gives "ICA
    // Files (*.ica)".
    return upper + QStringLiteral(" Files (*.") + fileKind + QLatin1Char(')');
}

QString nativeMapsFileCaption(const QString& fileKind, bool save)
{
    return (save ? QStringLiteral("Save ") : QStringLiteral("Open ")) + fileKind.toUpper() + QStringLiteral(" File");
}

// The comparison ignores case, so "a.VMP" stays unchanged for kind "vmp", while "map.v2" becomes
// "map.v2.vmp".
QString withFileKindExtension(const QString& name, const QString& fileKind)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot >= 0 ? name.mid(dot + 1) : QString();
    if (dot >= 0 && ext.toLower() == fileKind.toLower())
        return name;
    return name + QLatin1Char('.') + fileKind.toLower();
}

QString nativeMapsTitle(const QString& mapSetFileName)
{
    const QString f = getFileNameFromFullFileName(mapSetFileName);
    return f.isEmpty() ? QStringLiteral(" Volume Maps") : QStringLiteral(" Volume Maps - [%1]").arg(f);
}

QString componentLoaderFileKind(const QString& registration)
{
    const int open = registration.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return {};
    return registration.mid(open + 1).remove(QLatin1Char(')'));
}

QString componentLoaderTitle(const QString& registration)
{
    const int open = registration.lastIndexOf(QLatin1Char('('));
    if (open < 0)
        return registration;
    // Also drops the space before the bracket: "Loader (ica)" gives "Loader". QString::left
    // returns the whole text for a negative length, so the lower bound of 0 is needed when the
    // bracket comes first.
    return registration.left(std::max(0, open - 1));
}

// Puts the window directly under the dialog and moves it up if it would pass the desktop's bottom
// edge. A dialog at y 100 with height 500 and a window of 300 on a desktop of 768 gives y = 468,
// since 600 + 300 is too low.
QPoint timeCourseWindowPlace(const QRect& dialogFrame, int height, int desktopHeight)
{
    const int x = dialogFrame.x() > 0 ? dialogFrame.x() : 0;
    int y0 = dialogFrame.y() + dialogFrame.height();
    if (y0 <= 0)
        y0 = 0;
    const int y = y0 + height > desktopHeight ? desktopHeight - height : y0;
    return {x, y};
}

// The last number of each entry is an index into the list in mapTypeOfEntry, so the two have to be
// changed together.
std::optional<NativeMapTypeDisplay> nativeMapTypeDisplay(int type, int df1, int df2)
{
    const QString none = QStringLiteral(" -");
    const QString d1 = QStringLiteral(" %1").arg(df1);
    switch (type) {
    case kMapTypeT: return NativeMapTypeDisplay{" t", d1, none, 10000, 0.1, 0};
    case kMapTypeR: return NativeMapTypeDisplay{" r", d1, none, 1, 0.01, 1};
    case kMapTypeCrossCorrelation:
        // A positive second df selects the label R with both df values instead of CC.
        if (df2 > 0)
            return NativeMapTypeDisplay{" R", d1, QStringLiteral(" %1").arg(df2), 1, 0.01, 2};
        return NativeMapTypeDisplay{" CC", d1, none, 1, 0.01, 2};
    case kMapTypeF:
        return NativeMapTypeDisplay{" F", QStringLiteral(" %1 ").arg(df1), QStringLiteral(" %1 ").arg(df2), 10000, 0.1, 3};
    case kMapTypeZ: return NativeMapTypeDisplay{" z", none, none, 10000, 0.1, 4};
    case kMapTypePercent: return NativeMapTypeDisplay{" %", none, none, 10000, 0.1, -1};
    case kMapTypeIcaZ: return NativeMapTypeDisplay{" z_ica", none, none, 10000, 0.1, -1};
    case kMapTypeThickness: return NativeMapTypeDisplay{" TH", none, none, 10000, 0.1, -1};
    case kMapTypeChiSquare: return NativeMapTypeDisplay{" X2", none, none, 10000, 0.1, 5};
    case kMapTypeBeta: return NativeMapTypeDisplay{" b", none, none, 10000, 0.1, -1};
    case kMapTypeProbability:
        return NativeMapTypeDisplay{" PM [%]", QStringLiteral(" %1 ").arg(df1), none, 100, 10, -1};
    case kMapTypeMeanDiffusivity: return NativeMapTypeDisplay{" MD", none, none, 10000, 0.1, -1};
    case kMapTypeFractionalAnisotropy: return NativeMapTypeDisplay{" FA", none, none, 10000, 0.1, -1};
    default: return std::nullopt;
    }
}

int mapTypeOfEntry(int entry)
{
    static constexpr int kTypes[] = {kMapTypeT, kMapTypeR, kMapTypeCrossCorrelation,
                                     kMapTypeF, kMapTypeZ, kMapTypeChiSquare};
    return entry >= 0 && entry < 6 ? kTypes[entry] : 0;
}
