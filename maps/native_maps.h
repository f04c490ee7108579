#pragma once

// Rules of the native-resolution maps window that need no widgets: the
// probability map of a store, the row -> map order of a sorted list, the
// subject/condition check of map names before an ANCOVA, the threshold of
// a p value, the lag clamp, the file-kind texts and the place of the
// time-course window.
//
//   std::vector<float> pm = probabilityMapValues(store);   // 0..100 per voxel
//   int m = mapOfRow(row, order);                          // the map a list row shows

#include "maps/map_store.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

// Per voxel the percentage of the store's maps whose value is strictly above
// their own lower threshold (single precision); empty without maps. Blocks
// of voxels go to at most `threads` worker threads.
std::vector<float> probabilityMapValues(const MapStoreNR& store, int threads = 1);

// Appends the probability map of the store's maps, or with removeSources
// makes it the store's only map (no time points, no parameters). Returns
// its index, -1 without maps.
int addProbabilityMap(MapStoreNR& store, bool removeSources, int threads = 1);
// A document's maps go only after its question (freeCMPsMemory).
int addProbabilityMap(class CerebrixZnDoc& doc, bool removeSources, int threads = 1) = delete;

// Map numbers (1-based) in ascending order of the values (nr::indexx); empty
// for no values.
std::vector<std::uint32_t> ascendingMapOrder(const std::vector<float>& values);

// The order of the first n maps by component parameter p (0 for a map
// without it), as ascendingMapOrder gives it.
std::vector<std::uint32_t> ascendingParamOrder(const MapStoreNR& store, int p, int n);

// The map shown in list row `row`: without an order (or one of another
// length) the row itself, else the map of entry n - 1 - row, so row 0 holds
// the largest value. -1 for a row outside the list.
int mapOfRow(int row, int nrOfMaps, const std::vector<std::uint32_t>& order);

// Number of conditions when the names run through the same conditions in the
// same order for every subject ("subject: condition"), else nothing.
std::optional<int> ancovaConditionCount(const QStringList& names);

// Lower threshold for a p value of a map: t, r and cross-correlation and z
// two-tailed, F upper tail; Bonferroni divides p by V, or by gridVoxels when
// V is not above 0. Nothing when p is not in (0, 1), a df is missing, or the
// type has no conversion.
std::optional<float> thresholdFromP(double p, const VolumeMapNR& map, bool bonferroni, std::int64_t gridVoxels);

// The store's shown maps (its first cmpNrOfShownMaps entries) from 0 to
// limit - 1, in their order.
std::vector<int> shownMapsBelow(const MapStoreNR& store, int limit);

// The shown-map list after map m is deleted: m dropped, later maps one down.
std::vector<int> shownMapsAfterDelete(const std::vector<int>& shown, int m);

// The store's overlay options; the sign code of a map: 1 positive values
// shown, 2 negative, 3 both, 0 none.
void keepOverlayOptions(MapStoreNR& store, bool interpolate, bool positive, bool negative);
int shownSignsCode(bool positive, bool negative);

// Clamps the lag range of a map to 0..nrOfLags - 1 with lo <= hi.
void clampLagRange(VolumeMapNR& map);

// File kind texts: the file filter, the "Open"/"Save" caption, a save name
// with the kind's extension, the window title of a map set's file name.
QString nativeMapsFileFilter(const QString& fileKind);
QString nativeMapsFileCaption(const QString& fileKind, bool save);
QString withFileKindExtension(const QString& name, const QString& fileKind);
QString nativeMapsTitle(const QString& mapSetFileName);
// The file kind and window title of a component loader's registration text
// "Title (ext)".
QString componentLoaderFileKind(const QString& registration);
QString componentLoaderTitle(const QString& registration);

// Top-left of a window of frame height `height` placed below a dialog whose
// frame is `dialogFrame`, kept inside a desktop of height `desktopHeight`.
QPoint timeCourseWindowPlace(const QRect& dialogFrame, int height, int desktopHeight);

// Texts and ranges of the settings panel for a map type: type field, the two
// df fields, the threshold boxes' maximum and step, and the entry of the
// map-type box (-1: leave it). Nothing for a type the panel leaves as it was.
struct NativeMapTypeDisplay {
    QString typeText;
    QString df1Text;
    QString df2Text;
    double maximum = 0.0;
    double step = 0.0;
    int typeEntry = -1;
};
std::optional<NativeMapTypeDisplay> nativeMapTypeDisplay(int type, int df1, int df2);
// Map type of an entry of the map-type box (0..5), 0 for another entry.
int mapTypeOfEntry(int entry);
